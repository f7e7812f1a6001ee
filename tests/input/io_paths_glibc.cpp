// The source primitives as the library builds them by default.
#include "io_paths.h"

#include "io_paths_driver.h"

std::vector<long> RunDefaultPath(FILE *f, bool wide, const std::vector<int> &ops) {
  return wide ? vel::RunSourceScript<wchar_t>(f, ops) : vel::RunSourceScript<char>(f, ops);
}
