# Sources, clearing and entry points.  The source tests drive the header-only
# primitives directly, so they see the library's internal headers.
libproperty_add_test(io_source_test ${CMAKE_CURRENT_LIST_DIR}/io_source_test.cpp)
target_include_directories(io_source_test PRIVATE ${PROJECT_SOURCE_DIR}/src)

# Allocation failures and leaks: malloc/free interposed in this binary only.
libproperty_add_test(io_alloc_test
  ${CMAKE_CURRENT_LIST_DIR}/io_alloc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alloc_hook.cpp)
target_include_directories(io_alloc_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(io_alloc_test PRIVATE ${CMAKE_DL_LIBS})
# The hook runs before the sanitizer runtimes are ready: keep it uninstrumented.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/alloc_hook.cpp PROPERTIES
  COMPILE_OPTIONS "-fno-sanitize=all")

libproperty_add_test(io_clear_test ${CMAKE_CURRENT_LIST_DIR}/io_clear_test.cpp)
libproperty_add_test(io_entry_test ${CMAKE_CURRENT_LIST_DIR}/io_entry_test.cpp)
