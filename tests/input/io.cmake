# Sources, clearing and entry points.  The source tests drive the header-only
# primitives directly, so they see the library's internal headers.
libproperty_add_test(io_source_test ${CMAKE_CURRENT_LIST_DIR}/io_source_test.cpp)
target_include_directories(io_source_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
