# Scan engine tests: over hand-built string sources, the decoder directly, and
# against glibc's scanf family.
libproperty_add_test(input_engine_test
  ${CMAKE_CURRENT_LIST_DIR}/engine_frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_integer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_float_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_wide_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_differential_test.cpp)
target_include_directories(input_engine_test PRIVATE ${PROJECT_SOURCE_DIR}/src)

# Heap blocks of the engines: malloc/free interposed through the sources'
# allocation hook.
libproperty_add_test(input_engine_alloc_test
  ${CMAKE_CURRENT_LIST_DIR}/engine_alloc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alloc_hook.cpp)
target_include_directories(input_engine_alloc_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(input_engine_alloc_test PRIVATE ${CMAKE_DL_LIBS})
