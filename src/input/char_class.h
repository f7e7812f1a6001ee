// Character classes of the scan engines, per character type: white space in
// the format and in the input, and literal matching.
#pragma once

#include <cstdint>
#include <cwctype>

namespace vel {

// The six white-space bytes 9 to 13 and 32, with no locale test.
constexpr bool IsAsciiSpace(uint32_t u) { return u == 32 || u - 9 < 5; }

// iswspace without the call where every POSIX locale gives the same answer:
// the six blanks are always in the space class, the printable ASCII
// characters never (they are graph characters).
inline bool IsWideSpace(uint32_t u) {
  if (IsAsciiSpace(u)) return true;
  if (u - 0x21 < 0x5E) return false;
  return iswspace(static_cast<wint_t>(u)) != 0;
}

template <typename Char>
struct ScanTraits;

template <>
struct ScanTraits<char> {
  static bool IsFormatSpace(uint32_t u) { return IsAsciiSpace(u); }
  static bool IsInputSpace(int c) { return IsAsciiSpace(static_cast<uint32_t>(c)); }
  // Literals and conversion characters: byte compare.
  static bool Matches(int c, uint32_t unit) { return static_cast<uint32_t>(c) == unit; }
};

template <>
struct ScanTraits<wchar_t> {
  static bool IsFormatSpace(uint32_t u) { return IsWideSpace(u); }
  static bool IsInputSpace(int c) { return c != -1 && IsWideSpace(static_cast<uint32_t>(c)); }
  // The unit 0xFFFFFFFF reads as end of input, which never matches.
  static bool Matches(int c, uint32_t unit) { return c != -1 && static_cast<uint32_t>(c) == unit; }
};

}  // namespace vel
