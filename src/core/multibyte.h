// The conversions between wide and multibyte characters of both sides, one
// character at a time, with the shift state always the caller's own (never
// the C library's hidden one, which every thread shares) and errno the
// caller's again after each.
#pragma once

#include <cstddef>
#include <cwchar>

#include "core/errno_guard.h"

namespace vel {

// Longest multibyte form of one character we accept; above the C
// library's MB_LEN_MAX of 16.
inline constexpr size_t kMultibyteMax = 17;

// wc's multibyte form in the current locale into bytes: its length, or 0
// when wc has none (the state is then undefined).  A zero wide character
// becomes the one NUL byte.
inline size_t EncodeMultibyte(char (&bytes)[kMultibyteMax], wchar_t wc, mbstate_t *state) {
  const ErrnoGuard guard;  // EILSEQ on a character with no multibyte form
  const size_t r = wcrtomb(bytes, wc, state);
  return r > kMultibyteMax ? 0 : r;
}

// The character at the front of the n bytes at p into *wc: its length, or 0
// for a NUL byte, an invalid sequence or one that n bytes cut off.  The
// state moves on only with a character.
inline size_t DecodeMultibyte(wchar_t *wc, const char *p, size_t n, mbstate_t *state) {
  mbstate_t attempt = *state;
  const ErrnoGuard guard;  // EILSEQ on bytes that are no character
  const size_t r = mbrtowc(wc, p, n, &attempt);
  if (r == 0 || r > n) return 0;
  *state = attempt;
  return r;
}

}  // namespace vel
