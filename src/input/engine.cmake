# The scan engines (narrow and wide instantiations of one template).
target_sources(property PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engines.cpp)
