// What differs between the narrow and the wide engine: how a format unit is
// classified, where a literal run ends, how texts of the other width are
// written, and which character and string arguments are wide.
#pragma once

#include <bit>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/multibyte.h"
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
  [[gnu::always_inline]] static Step WriteNumber(OutputCursor<char> &out, const char *text,
                                                 size_t n) {
    return out.Copy(text, n);
  }

  [[gnu::always_inline]] static Step WriteNarrow(OutputCursor<char> &out, const char *text,
                                                 size_t n) {
    return out.CopyInline(text, n);
  }

  // Each wide character becomes its multibyte form in the current locale.
  // The shift state is the call's own, not wctomb's hidden one shared by
  // every thread.  wcrtomb either fails with -1 or stores at least one byte:
  // a zero wide character becomes the NUL byte, which is written and counted.
  [[gnu::always_inline]] static Step WriteWide(OutputCursor<char> &out, const wchar_t *text,
                                               size_t n) {
    mbstate_t state{};
    for (size_t i = 0; i < n; ++i) {
      char bytes[kMultibyteMax] = {};
      const size_t r = EncodeMultibyte(bytes, text[i], &state);
      if (r == 0) return Step::kError;
      for (size_t k = 0; k < r; ++k) {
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
  // Four characters are widened at once, the last four overlapping the ones
  // before when the count is not a multiple of four; nothing outside the
  // text is read, nothing outside the k units written.
  [[gnu::always_inline]] static Step WriteNumber(OutputCursor<wchar_t> &out, const char *text,
                                                 size_t n) {
    const bool fits = n <= out.room;
    const size_t k = fits ? n : out.room;
    if (k >= 4) {
      size_t i = 0;
      for (; i + 4 < k; i += 4) WidenFour(out.next + i, text + i);
      WidenFour(out.next + k - 4, text + k - 4);
    } else {
      for (size_t i = 0; i < k; ++i) out.next[i] = static_cast<unsigned char>(text[i]);
    }
    out.Advance(k);
    return fits ? Step::kGo : Step::kTruncated;
  }

  // Four bytes become two words of two units each, by shifts: the vector
  // form of this is not a native width on every target.
  static void WidenFour(wchar_t *to, const char *from) {
    uint32_t x;
    memcpy(&x, from, sizeof x);
    if constexpr (std::endian::native == std::endian::little) {
      const uint64_t low = (x & 0xffu) | static_cast<uint64_t>(x & 0xff00u) << 24;
      const uint64_t high = (x >> 16 & 0xffu) | static_cast<uint64_t>(x & 0xff000000u) << 8;
      memcpy(to, &low, sizeof low);
      memcpy(to + 2, &high, sizeof high);
    } else {
      for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(from[i]);
    }
  }

  // Narrow text is converted one character at a time and is never read past
  // its end: a character cut off by that end is a conversion error, not a
  // read beyond it.  The shift state is the call's own: mbtowc's hidden one
  // would keep the bytes of a cut character and spoil the next call.
  [[gnu::always_inline]] static Step WriteNarrow(OutputCursor<wchar_t> &out, const char *text,
                                                 size_t n) {
    const size_t longest = MB_CUR_MAX;
    size_t left = n;
    mbstate_t state{};
    while (left > 0) {
      wchar_t wc = 0;
      // 0: a NUL byte, an invalid or an incomplete sequence.
      const size_t r = DecodeMultibyte(&wc, text, left < longest ? left : longest, &state);
      if (r == 0) return Step::kError;
      if (out.Put(wc) != Step::kGo) return Step::kTruncated;
      text += r;
      left -= r;
    }
    return Step::kGo;
  }

  [[gnu::always_inline]] static Step WriteWide(OutputCursor<wchar_t> &out, const wchar_t *text,
                                               size_t n) {
    return out.CopyInline(text, n);
  }
};

}  // namespace vel
