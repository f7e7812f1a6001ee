// A nonnegative integer of up to 36 32-bit limbs, least significant first,
// with the two steps the exact digits of a double need: divide by 10^9 (an
// integer's digits, the last nine first) and multiply by 10^9 within a fixed
// width (a binary fraction's digits, the first nine first, as the part that
// leaves the top).
#pragma once

#include <cstdint>

namespace vel {

class BigInteger {
 public:
  static constexpr uint32_t kBillion = 1000000000;
  // 1074 fraction bits, aligned to a limb, and the largest integer a double
  // holds (below 2^1024) with room for its shift.
  static constexpr int32_t kMaxLimbs = 36;

  // m × 2^shift, held in `width` limbs: the value is below 2^(32 × width),
  // and width ≤ kMaxLimbs.
  BigInteger(uint64_t m, int32_t shift, int32_t width) : low_(0), high_(width) {
    for (uint32_t &l : limbs_) l = 0;
    const int32_t word = shift / 32;
    const unsigned __int128 shifted = static_cast<unsigned __int128>(m) << (shift % 32);
    for (int32_t i = 0; i < 3 && word + i < kMaxLimbs; ++i) {
      limbs_[word + i] = static_cast<uint32_t>(shifted >> (32 * i));
    }
    TrimLow();
  }

  bool IsZero() const { return low_ >= high_; }

  // this = this / 10^9; returns the remainder.
  uint32_t DivideByBillion() {
    uint64_t rest = 0;
    // The remainder runs down into the low zero limbs too.
    for (int32_t i = high_ - 1; i >= 0; --i) {
      const uint64_t cur = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(cur / kBillion);
      rest = cur % kBillion;
    }
    low_ = 0;
    TrimLow();
    while (high_ > low_ && limbs_[high_ - 1] == 0) --high_;
    return static_cast<uint32_t>(rest);
  }

  // this = this × 10^9 mod 2^(32 × width); returns what left the top, which
  // is below 10^9.
  uint32_t MultiplyByBillion() {
    uint64_t carry = 0;
    for (int32_t i = low_; i < high_; ++i) {
      const uint64_t p = static_cast<uint64_t>(limbs_[i]) * kBillion + carry;
      limbs_[i] = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    TrimLow();
    return static_cast<uint32_t>(carry);
  }

 private:
  // Low zero limbs stay zero under multiplication, which skips them; the
  // width, high_, is fixed for multiplication and shrinks under division.
  void TrimLow() {
    while (low_ < high_ && limbs_[low_] == 0) ++low_;
  }

  int32_t low_;
  int32_t high_;
  uint32_t limbs_[kMaxLimbs];
};

}  // namespace vel
