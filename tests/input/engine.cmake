# Scan engine tests: over hand-built string sources, the decoder directly, and
# against glibc's scanf family.
libproperty_add_test(input_engine_test
  ${CMAKE_CURRENT_LIST_DIR}/engine_frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_integer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_float_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_wide_test.cpp)
target_include_directories(input_engine_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
