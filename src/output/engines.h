// The engine as the entry points call it: over an argument list they own,
// with no copy of its own.  Instantiated once per character type in
// engines.cpp.
#pragma once

#include "output/directive.h"

namespace vel {

template <typename Char>
int VelFormatOutput(Char *dest, size_t dest_size, const Char *format, ArgList &args);

extern template int VelFormatOutput<char>(char *, size_t, const char *, ArgList &);
extern template int VelFormatOutput<wchar_t>(wchar_t *, size_t, const wchar_t *, ArgList &);

}  // namespace vel
