// What differs between the narrow and the wide engine: how a format unit is
// classified, where a literal run ends, how texts of the other width are
// written, and which character and string arguments are wide.
#pragma once

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "output/directive.h"

namespace vel {

template <typename Char>
struct Traits;

template <>
struct Traits<char> {
  static CharClass Class(char c) {
    return static_cast<CharClass>(velCharClass.of[static_cast<unsigned char>(c)]);
  }

  static const char *LiteralEnd(const char *p) { return strchrnul(p, '%'); }

  // 'C' and 'S' without a size take a wide argument.
  static constexpr uint32_t kCapitalDefault = PF_WIDE;
  static bool CharIsWide(uint32_t flags) { return (flags & (PF_WIDE | PF_LONG)) != 0; }
  static bool StringIsWide(uint32_t &flags) { return (flags & (PF_WIDE | PF_LONG)) != 0; }

  // Texts the engine built itself (digits, "(nil)") are ASCII.
  static Step WriteNumber(OutputCursor<char> &out, const char *text, int32_t n) {
    return out.Copy(text, n);
  }

  static Step WriteNarrow(OutputCursor<char> &out, const char *text, int32_t n) {
    return out.Copy(text, n);
  }

  // Each wide character becomes its multibyte form in the current locale.
  static Step WriteWide(OutputCursor<char> &out, const wchar_t *text, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      char bytes[17] = {};
      const int r = wctomb(bytes, text[i]);
      if (r < 1) return Step::kError;
      for (int k = 0; k < r; ++k) {
        if (out.Put(bytes[k]) != Step::kGo) return Step::kTruncated;
      }
    }
    return Step::kGo;
  }
};

template <>
struct Traits<wchar_t> {
  // Units above 0x7e, negative ones included, are never part of a directive.
  static CharClass Class(wchar_t c) {
    const auto u = static_cast<uint32_t>(c);
    return u <= 0x7e ? static_cast<CharClass>(velCharClass.of[u]) : CC_OTHER;
  }

  static const wchar_t *LiteralEnd(const wchar_t *p) { return wcschrnul(p, L'%'); }

  // 'C' and 'S' without a size take a narrow argument; plain 'c' a wide one.
  static constexpr uint32_t kCapitalDefault = PF_SHORT;
  static bool CharIsWide(uint32_t flags) { return (flags & PF_SHORT) == 0; }
  static bool StringIsWide(uint32_t &flags) {
    if ((flags & PF_LONG) == 0) flags |= PF_SHORT;
    return (flags & PF_SHORT) == 0;
  }

  // Digits, signs and "(nil)" are ASCII, which every locale maps to the same
  // wide values; widening them directly spares a C library call per digit.
  static Step WriteNumber(OutputCursor<wchar_t> &out, const char *text, int32_t n) {
    const bool fits = n <= out.room;
    const int32_t k = fits ? n : out.room;
    for (int32_t i = 0; i < k; ++i) out.next[i] = static_cast<unsigned char>(text[i]);
    out.Advance(k);
    return fits ? Step::kGo : Step::kTruncated;
  }

  // Narrow text is converted one character at a time; mbtowc is never shown
  // a byte past the end of the text, so a character cut off by that end is a
  // conversion error rather than a read beyond it.
  static Step WriteNarrow(OutputCursor<wchar_t> &out, const char *text, int32_t n) {
    const size_t longest = MB_CUR_MAX;
    size_t left = static_cast<size_t>(n);
    while (left > 0) {
      wchar_t wc = 0;
      const int r = mbtowc(&wc, text, left < longest ? left : longest);
      if (r < 1) return Step::kError;
      if (out.Put(wc) != Step::kGo) return Step::kTruncated;
      text += r;
      left -= static_cast<size_t>(r);
    }
    return Step::kGo;
  }

  static Step WriteWide(OutputCursor<wchar_t> &out, const wchar_t *text, int32_t n) {
    return out.Copy(text, n);
  }
};

}  // namespace vel
