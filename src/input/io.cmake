# Input sources (header-only primitives in source.h), destination clearing
# and the twelve entry points.
target_sources(property PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/source.h)
