// Floating-point scanning: the characters of a plain decimal number gathered
// into a growable text, converted exactly to the target type.
#pragma once

#include "input/alloc.h"
#include "input/float_convert.h"
#include "input/scan_state.h"

#include <cstdlib>

namespace vel {

inline constexpr size_t kInlineFloatChars = 350;
// Largest storage in bytes the text may grow to.
inline constexpr size_t kFloatTextByteLimit = 214748360;

template <typename Char>
struct FloatText {
  size_t capacity;
  size_t used;
  Char *text;
  Char *heapText;
  Char inlineText[kInlineFloatChars];
};

template <typename Char>
void InitFloatText(FloatText<Char> *ft) {
  ft->capacity = kInlineFloatChars;
  ft->used = 0;
  ft->text = ft->inlineText;
  ft->heapText = nullptr;
}

// Doubles the storage (plus one); the storage given up is zero-filled first.
template <typename Char>
[[gnu::noinline]] int GrowFloatText(FloatText<Char> *ft) {
  const size_t capacity = 2 * ft->capacity + 1;
  const size_t bytes = capacity * sizeof(Char);
  if (bytes > kFloatTextByteLimit) return -1;
  Char *grown = static_cast<Char *>(ScanAlloc(bytes));
  if (grown == nullptr) return -1;
  const size_t oldBytes = ft->capacity * sizeof(Char);
  if (memcpy_s(grown, bytes, ft->text, oldBytes) != ESUCCESS ||
      memset_s(ft->text, oldBytes, 0, oldBytes) != ESUCCESS) {
    free(grown);
    return -1;
  }
  free(ft->heapText);
  ft->text = grown;
  ft->heapText = grown;
  ft->capacity = capacity;
  return 0;
}

// Makes room for one more character behind `used`.  -1 when the text cannot
// grow.
template <typename Char>
[[gnu::always_inline]] inline int VelExtendFloatLen(FloatText<Char> *ft) {
  return ft->used < ft->capacity ? 0 : GrowFloatText(ft);
}

template <typename Char>
[[gnu::always_inline]] inline int AppendFloatChar(FloatText<Char> *ft, int c) {
  ft->text[ft->used++] = static_cast<Char>(c);
  return VelExtendFloatLen(ft);
}

// Zero-fills everything that may hold digits and frees the heap block.
// inlineWritten: the characters of inlineText this scan wrote (the rest
// never held any of its text, and growth already zero-filled what it left).
template <typename Char>
[[gnu::always_inline]] inline void VelReleaseFloatText(FloatText<Char> *ft, size_t inlineWritten) {
  if (inlineWritten != 0) memset_s(ft->inlineText, inlineWritten * sizeof(Char), 0, inlineWritten * sizeof(Char));
  if (ft->heapText != nullptr) {
    const size_t bytes = ft->capacity * sizeof(Char);
    memset_s(ft->heapText, bytes, 0, bytes);
    free(ft->heapText);
    ft->heapText = nullptr;
    ft->text = nullptr;
  }
}

template <typename Char, typename Reader>
[[gnu::always_inline]] inline int VelInputFloatSign(Reader &in, ScanDirective *d, FloatText<Char> *ft) {
  if (d->widthGiven && d->widthLeft < 1) return 0;
  const int c = ReadChar(in, d);
  if (c == '+' || c == '-') {
    if (d->widthGiven) --d->widthLeft;
    if (c == '-' && AppendFloatChar(ft, '-') != 0) return -1;
    return 0;
  }
  PushBackChar(in, d, c);
  return 0;
}

// The loop keeps the counters and the text position in locals: a store of
// a narrow character may alias anything in memory, nothing in registers.
template <bool kWidth, typename Char, typename Reader>
[[gnu::always_inline]] inline int FloatDigitLoop(Reader &in, ScanDirective *d, FloatText<Char> *ft) {
  int widthLeft = d->widthLeft;
  int readCount = d->readCount;
  int c = d->lastChar;
  int result = 0;
  Char *text = ft->text;
  const size_t first = ft->used;
  size_t used = first;
  size_t capacity = ft->capacity;
  while (!kWidth || widthLeft >= 1) {
    c = ReadChar(in, &readCount);
    if (static_cast<unsigned>(c) - '0' > 9) {
      PushBackChar(in, &readCount, c);
      break;
    }
    if (kWidth) --widthLeft;
    text[used++] = static_cast<Char>(c);
    if (used == capacity) [[unlikely]] {
      ft->used = used;
      if (GrowFloatText(ft) != 0) {
        result = -1;
        break;
      }
      text = ft->text;
      capacity = ft->capacity;
    }
  }
  d->widthLeft = widthLeft;
  d->readCount = readCount;
  d->lastChar = c;
  if (used != first) d->digitsSeen = 1;
  ft->used = used;
  return result;
}

template <typename Char, typename Reader>
[[gnu::always_inline]] inline int VelInputFloatDigit(Reader &in, ScanDirective *d, FloatText<Char> *ft) {
  return d->widthGiven ? FloatDigitLoop<true>(in, d, ft) : FloatDigitLoop<false>(in, d, ft);
}

// The value of the gathered text.  The wide text holds nothing but ASCII
// units (the gathering takes no others), so it is narrowed in place: byte i
// lands in unit i / 4, which has been read by then.
template <typename T, typename Char>
bool ConvertFloatText(FloatText<Char> *ft, T *value) {
  if constexpr (sizeof(Char) == 1) {
    return ConvertDecimalText(ft->text, ft->used, value);
  } else {
    char *narrow = reinterpret_cast<char *>(ft->text);
    const Char *wide = ft->text;
    for (size_t i = 0; i < ft->used; ++i) narrow[i] = static_cast<char>(wide[i]);
    narrow[ft->used] = 0;
    return ConvertDecimalText(narrow, ft->used, value);
  }
}

template <typename Char, typename Reader>
[[gnu::always_inline]] inline Outcome ScanFloat(ScanState<Char, Reader> &s, FloatText<Char> *ft) {
  ScanDirective &d = s.d;
  PushBackChar(s.in, &d, d.lastChar);
  ft->used = 0;
  if (VelInputFloatSign<Char>(s.in, &d, ft) != 0 || VelInputFloatDigit<Char>(s.in, &d, ft) != 0) {
    return Outcome::kMatchFailure;
  }
  if (s.WidthLeft()) {
    const int c = ReadChar(s.in, &d);
    if (c == '.') {
      s.TakeWidth();
      if (AppendFloatChar(ft, '.') != 0 || VelInputFloatDigit<Char>(s.in, &d, ft) != 0) {
        return Outcome::kMatchFailure;
      }
    } else {
      PushBackChar(s.in, &d, c);
    }
  }
  if (d.digitsSeen && s.WidthLeft()) {
    const int c = ReadChar(s.in, &d);
    if (c == 'e' || c == 'E') {
      s.TakeWidth();
      if (AppendFloatChar(ft, 'e') != 0 || VelInputFloatSign<Char>(s.in, &d, ft) != 0 ||
          VelInputFloatDigit<Char>(s.in, &d, ft) != 0) {
        return Outcome::kMatchFailure;
      }
    } else {
      PushBackChar(s.in, &d, c);
    }
  }
  ft->text[ft->used] = 0;
  if (!d.digitsSeen) return Outcome::kMatchFailure;
  if (d.noAssign) return Outcome::kSkipped;
  d.destination = va_arg(*s.args, void *);
  if (d.destination == nullptr) return Outcome::kNullDestination;
  // Straight to the target type: a float narrowed from a double would be
  // rounded twice.
  if (d.sizeClass < 2) {
    float value;
    if (!ConvertFloatText(ft, &value)) return Outcome::kMatchFailure;
    *static_cast<float *>(d.destination) = value;
  } else {
    double value;
    if (!ConvertFloatText(ft, &value)) return Outcome::kMatchFailure;
    *static_cast<double *>(d.destination) = value;
  }
  return Outcome::kStored;
}

}  // namespace vel
