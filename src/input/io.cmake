# Input sources (header-only primitives in source.h), destination clearing
# and the twelve entry points.
target_sources(property PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/source.h
  ${CMAKE_CURRENT_LIST_DIR}/clear_dest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_points.cpp)
