// The source primitives as the portable build makes them (standard stdio
// calls only), in a namespace of their own beside the default ones.
#include <cstdio>
#include <vector>

#include "io_paths.h"

#define LIBPROPERTY_PORTABLE_STREAMS 1
#define vel vel_portable
#include "io_paths_driver.h"

std::vector<long> RunPortablePath(FILE *f, bool wide, const std::vector<int> &ops) {
  return wide ? vel::RunSourceScript<wchar_t>(f, ops) : vel::RunSourceScript<char>(f, ops);
}
