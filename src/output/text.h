// Character and string conversions: 'c', 'C', 's', 'S'.
#pragma once

#include <cstring>
#include <cwchar>

#include "output/emit.h"

namespace vel {

// Turns one character or string argument into a field text (pointer, count and a wide flag) and
// hands it to VelEmitField. Traits decides from the size flags whether the argument is wide, and
// this must happen before va_arg, because it selects the type that is read. Characters are stored
// in the directive's own buffer, while strings are used in place.
inline constexpr char strNullString[] = "(null)";
inline constexpr wchar_t wStrNullString[] = L"(null)";

template <typename Char>
[[gnu::always_inline]] inline Step ConvertChar(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                               ArgList &args, Char conv) {
  uint32_t &f = d.flagBits;
  // An explicit size wins over the capital: 'C' alone sets PF_WIDE in the narrow engine but
  // PF_SHORT in the wide one.
  if (conv == 'C' && (f & (PF_SHORT | PF_LONG | PF_WIDE)) == 0) f |= Traits<Char>::kCapitalDefault;
  // A wide character is passed as a wint_t, a narrow one promoted to int.
  f &= ~PF_ZERO;
  if (Traits<Char>::CharIsWide(f)) {
    const auto wc = static_cast<wchar_t>(va_arg(args.ap, wint_t));
    memcpy(d.workBuffer, &wc, sizeof wc);
    d.fieldTextWide = 1;
  } else {
    d.workBuffer[0] = static_cast<char>(va_arg(args.ap, int));
    d.fieldTextWide = 0;
  }
  d.fieldText = d.workBuffer;
  // Set rather than measured, so a zero character still counts as one.
  d.fieldTextCount = 1;
  return VelEmitField<Char, TextKind::kArgument>(out, d);
}

// Length of a narrow string: all of it, or at most `precision` bytes, never
// reading past that limit.
template <typename Char>
[[gnu::always_inline]] inline void VelDecodeTypeSchar(PrintDirective<Char> &d, const char *s) {
  // The precision applies to the replacement too: with precision 3 a null pointer gives "(nu".
  if (s == nullptr) s = strNullString;
  size_t length = 0;
  if (d.precision < 0) {
    length = strlen(s);
    // An over-long string becomes empty, not cut.
    if (length > size_t{SIZE_LIMIT}) length = 0;
  } else if (d.precision > 0) {
    length = strnlen(s, static_cast<size_t>(d.precision));
  }
  d.fieldText = s;
  d.fieldTextCount = length;
  d.fieldTextWide = 0;
}

// Here the precision limits wide characters, not the bytes they may become; a precision of 0
// leaves the string unread.
template <typename Char>
[[gnu::always_inline]] inline void VelDecodeTypeSwchar(PrintDirective<Char> &d, const wchar_t *s) {
  if (s == nullptr) s = wStrNullString;
  size_t length = 0;
  if (d.precision < 0) {
    length = wcslen(s);
  } else if (d.precision > 0) {
    length = wcsnlen(s, static_cast<size_t>(d.precision));
  }
  if (length > size_t{WIDE_SIZE_LIMIT}) length = 0;
  d.fieldText = s;
  d.fieldTextCount = length;
  d.fieldTextWide = 1;
}

template <typename Char>
[[gnu::always_inline]] inline Step ConvertString(OutputCursor<Char> &out, PrintDirective<Char> &d,
                                                 ArgList &args, Char conv) {
  uint32_t &f = d.flagBits;
  if (conv == 'S' && (f & (PF_SHORT | PF_LONG | PF_WIDE)) == 0) f |= Traits<Char>::kCapitalDefault;
  f &= ~PF_ZERO;
  // May change f: the wide engine adds PF_SHORT when PF_LONG is absent, so its plain 's' reads a
  // narrow string.
  if (Traits<Char>::StringIsWide(f)) {
    VelDecodeTypeSwchar(d, va_arg(args.ap, const wchar_t *));
  } else {
    VelDecodeTypeSchar(d, va_arg(args.ap, const char *));
  }
  return VelEmitField<Char, TextKind::kArgument>(out, d);
}

}  // namespace vel
