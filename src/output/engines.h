// The engine as the entry points call it: over an argument list they own,
// with no copy of its own.  Instantiated once per character type in
// engines.cpp.
#pragma once

#include "output/directive.h"

namespace vel {

// Hidden, so that the entry points call it directly rather than through the
// global offset table.
template <typename Char>
__attribute__((visibility("hidden"))) int VelFormatOutput(Char *dest, size_t dest_size,
                                                          const Char *format, ArgList &args);

extern template __attribute__((visibility("hidden"))) int VelFormatOutput<char>(char *, size_t,
                                                                                const char *,
                                                                                ArgList &);
extern template __attribute__((visibility("hidden"))) int VelFormatOutput<wchar_t>(
    wchar_t *, size_t, const wchar_t *, ArgList &);

}  // namespace vel
