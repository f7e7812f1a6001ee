// The integer conversions and %n of the engine: sign, prefix, digits under
// the width, the finishing rules and the one store by the object's type.
#pragma once

#include "input/directive.h"
#include "input/integer.h"
#include "input/scan_state.h"

#include <cstdarg>

namespace vel {

// The digit loop of one base and target width, with or without a width.
template <NumberBase kBase, int kIndex, bool kWidth, typename Input>
[[gnu::always_inline]] inline void DigitLoop(Input &in, ScanDirective *d) {
  bool any = false;
  for (;;) {
    if (kWidth && d->widthLeft < 1) break;
    ReadChar(in, d);
    if (!VelDecodeNumber<kBase, kIndex>(d)) {
      PushBackChar(in, d, d->lastChar);
      break;
    }
    if (kWidth) --d->widthLeft;
    any = true;
  }
  if (any) d->digitsSeen = 1;
}

template <NumberBase kBase, typename Input>
[[gnu::always_inline]] inline void DigitsOfBase(Input &in, ScanDirective *d) {
  if (d->target64) {
    d->widthGiven ? DigitLoop<kBase, 1, true>(in, d) : DigitLoop<kBase, 1, false>(in, d);
  } else {
    d->widthGiven ? DigitLoop<kBase, 0, true>(in, d) : DigitLoop<kBase, 0, false>(in, d);
  }
}

// VelInputNumberDigital: digits under the width, then the finishing routine.
template <typename Char, typename Input>
[[gnu::always_inline]] inline void VelInputNumberDigital(Input &in, ScanDirective *d) {
  switch (d->conversion) {
    case 'x':
    case 'p':
      DigitsOfBase<NumberBase::kHex>(in, d);
      break;
    case 'o':
      DigitsOfBase<NumberBase::kOctal>(in, d);
      break;
    default:
      DigitsOfBase<NumberBase::kDecimal>(in, d);
      break;
  }
  CallByTarget(velFinishNumber, d);
}

// Sign, prefix and digits of an integer field.  False for a matching
// failure (no digit).
template <typename Char, typename Input>
[[gnu::always_inline]] inline bool ReadIntegerField(Input &in, ScanDirective *d) {
  PushBackChar(in, d, d->lastChar);
  const int first = d->lastChar;
  if (first == '+' || first == '-') {
    if (first == '-') d->signNegative = 1;
    if (d->widthGiven) --d->widthLeft;
    ReadChar(in, d);
    PushBackChar(in, d, ReadChar(in, d));
  }

  if (d->conversionAsWritten == 'i') d->conversion = 'd';
  if (d->lastChar == '0' && (d->conversionAsWritten == 'x' || d->conversionAsWritten == 'i')) {
    if (!(d->widthGiven && d->widthLeft < 1)) {
      if (d->widthGiven) --d->widthLeft;
      ReadChar(in, d);
      if (d->widthGiven && d->widthLeft < 1) return true;  // the field is just "0"
      const int c = ReadChar(in, d);
      if (c == 'x' || c == 'X') {
        d->conversion = 'x';
        if (d->widthGiven) --d->widthLeft;
      } else {
        if (d->conversionAsWritten == 'i') d->conversion = 'o';
        PushBackChar(in, d, c);
        d->digitsSeen = 1;
      }
    }
  }
  VelInputNumberDigital<Char>(in, d);
  return d->digitsSeen != 0;
}

// The one integer store: the value, already reduced to the target's width by
// the finishing routine, through the unsigned form of the object's type
// (which may access the signed object too).
[[gnu::always_inline]] inline void StoreInteger(void *dest, StoreType type, uint64_t v) {
  switch (type) {
    case kStoreChar:
      *static_cast<unsigned char *>(dest) = static_cast<unsigned char>(v);
      break;
    case kStoreShort:
      *static_cast<unsigned short *>(dest) = static_cast<unsigned short>(v);
      break;
    case kStoreInt:
      *static_cast<unsigned *>(dest) = static_cast<unsigned>(v);
      break;
    case kStoreLong:
      *static_cast<unsigned long *>(dest) = v;
      break;
    case kStoreLongLong:
      *static_cast<unsigned long long *>(dest) = v;
      break;
    case kStorePointer:
      *static_cast<void **>(dest) = reinterpret_cast<void *>(static_cast<uintptr_t>(v));
      break;
  }
}

// int, short or char by sizeClass (1, 0, below 0).
constexpr StoreType NarrowStoreType(int sizeClass) {
  return sizeClass >= 1 ? kStoreInt : sizeClass == 0 ? kStoreShort : kStoreChar;
}

// Sign, prefix, digits, finishing and store of the integer conversions.
template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ScanInteger(ScanState<Char, Input> &s) {
  ScanDirective &d = s.d;
  const bool matched = ReadIntegerField<Char>(s.in, &d);
  if (!matched) return Outcome::kMatchFailure;
  if (d.noAssign) return Outcome::kSkipped;
  void *dest = va_arg(*s.args, void *);
  d.destination = dest;
  if (dest == nullptr) return Outcome::kNullDestination;
  if (d.target64) {
    StoreInteger(dest, d.type64, d.accum64);
  } else {
    StoreInteger(dest, NarrowStoreType(d.sizeClass), d.accum);
  }
  return Outcome::kStored;
}

// %n: the characters consumed so far; never counted as an assignment.  The
// size letters alone decide the object (%I64n stores an int).
template <typename Char, typename Input>
[[gnu::always_inline]] inline Outcome ScanCount(ScanState<Char, Input> &s) {
  ScanDirective &d = s.d;
  if (d.noAssign) return Outcome::kSkipped;
  d.destination = va_arg(*s.args, void *);
  if (d.destination == nullptr) return Outcome::kNullDestination;
  const uint32_t count = static_cast<uint32_t>(d.readCount);
  StoreInteger(d.destination, d.sizeClass >= 2 ? d.type64 : NarrowStoreType(d.sizeClass), count);
  return Outcome::kSkipped;
}

}  // namespace vel
