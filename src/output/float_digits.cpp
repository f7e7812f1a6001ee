#include "output/float_digits.h"

#include <cstring>

#include "output/big_integer.h"

namespace vel {

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// value = m × 2^e with m odd, or m = 0.
struct Binary {
  uint64_t m;
  int32_t e;
};

Binary Decode(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const uint64_t fraction = bits & ((1ull << 52) - 1);
  const auto biased = static_cast<int32_t>((bits >> 52) & 0x7ff);
  uint64_t m = biased == 0 ? fraction : fraction | (1ull << 52);
  int32_t e = biased == 0 ? -1074 : biased - 1075;
  if (m == 0) return {0, 0};
  const int zeros = __builtin_ctzll(m);
  m >>= zeros;
  e += zeros;
  return {m, e};
}

int32_t BitLength(uint64_t m) { return 64 - __builtin_clzll(m); }

// 1233 / 4096 is just below log10 2: the bit length gives the count or one
// less, and one compare settles it.  q | 1 has the digits of q (no power of
// ten above 1 is odd) and counts 0 as one digit.
int32_t DigitCount(uint64_t q) {
  const uint64_t v = q | 1;
  const int32_t guess = (BitLength(v) * 1233) >> 12;
  return guess + (v >= kPow10[guess] ? 1 : 0);
}

// Writes the n low decimal digits of q, leading zeros included, at out.
[[gnu::always_inline]] inline void PutDigits(uint64_t q, int32_t n, char *out) {
  char *p = out + n;
  while (n >= 2) {
    const auto pair = static_cast<uint32_t>(q % 100);
    q /= 100;
    p -= 2;
    memcpy(p, kPairs + 2 * pair, 2);
    n -= 2;
  }
  if (n == 1) *--p = static_cast<char>('0' + q % 10);
}

[[gnu::always_inline]] inline int32_t PutNumber(uint64_t q, char *out) {
  const int32_t n = DigitCount(q);
  PutDigits(q, n, out);
  return n;
}

// Where the discarded part lies against half a unit of the last kept digit;
// kZero: nothing nonzero was discarded.
enum class Half { kZero, kBelow, kEqual, kAbove };

template <typename T>
Half Compare(T rest, T half) {
  return rest == 0      ? Half::kZero
         : rest < half  ? Half::kBelow
         : rest > half  ? Half::kAbove
                        : Half::kEqual;
}

bool RoundsUp(Half h, bool odd, RoundingRule rule) {
  switch (rule) {
    case RoundingRule::kNearestEven:
      return h == Half::kAbove || (h == Half::kEqual && odd);
    case RoundingRule::kAwayFromZero:
      return h != Half::kZero;
    case RoundingRule::kTowardZero:
      break;
  }
  return false;
}

uint64_t Round(uint64_t q, Half h, RoundingRule rule) {
  return q + (RoundsUp(h, (q & 1) != 0, rule) ? 1 : 0);
}

// ---- 64- and 128-bit paths: one multiplication or division ----

// floor(m × 2^e × 10^s) in q and where the rest lies, when that fits the
// integer types; false otherwise.
[[gnu::always_inline]] inline bool Scale(Binary b, int32_t s, uint64_t &q, Half &h) {
  const int32_t bits = BitLength(b.m);
  if (s >= 0) {
    if (b.e >= 0) {
      if (bits + b.e > 64 || s > 19) return false;
      const u128 product = static_cast<u128>(b.m << b.e) * kPow10[s];
      if ((product >> 64) != 0) return false;
      q = static_cast<uint64_t>(product);
      h = Half::kZero;  // an integer: nothing discarded
      return true;
    }
    const int32_t k = -b.e;
    // m < 2^53 and 10^22 < 2^74: the product stays below 2^127.
    if (k > 127 || s > 22) return false;
    const u128 scale = s <= 19 ? u128{kPow10[s]} : static_cast<u128>(kPow10[19]) * kPow10[s - 19];
    const u128 product = scale * b.m;
    if (k < 64 && (product >> 64) == 0) {  // the common case, in 64 bits
      const auto narrow = static_cast<uint64_t>(product);
      q = narrow >> k;
      h = Compare(narrow & ((1ull << k) - 1), 1ull << (k - 1));
      return true;
    }
    const u128 quotient = product >> k;
    if ((quotient >> 64) != 0) return false;
    q = static_cast<uint64_t>(quotient);
    h = Compare(product - (quotient << k), static_cast<u128>(1) << (k - 1));
    return true;
  }
  const int32_t t = -s;
  if (t > 19) return false;
  if (b.e >= 0) {
    if (bits + b.e > 64) return false;
    const uint64_t n = b.m << b.e;
    q = n / kPow10[t];
    h = Compare(n - q * kPow10[t], kPow10[t] / 2);
    return true;
  }
  const int32_t k = -b.e;
  if (k >= 64 || (kPow10[t] >> (64 - k)) != 0) return false;
  const uint64_t divisor = kPow10[t] << k;
  q = b.m / divisor;
  h = Compare(b.m - q * divisor, divisor / 2);
  return true;
}

bool FixedFast(Binary b, int32_t fraction, RoundingRule rule, char *digits, DecimalDigits &out) {
  if (fraction > 19) return false;
  uint64_t q;
  Half h;
  if (!Scale(b, fraction, q, h) || q == UINT64_MAX) return false;
  q = Round(q, h, rule);
  if (q == 0) {
    out = {0, 0};
    return true;
  }
  const int32_t n = PutNumber(q, digits);
  out = {n, n - fraction};
  return true;
}

bool ScientificFast(Binary b, int32_t significant, RoundingRule rule, char *digits,
                    DecimalDigits &out) {
  if (significant > 18) return false;
  // floor(log10 v) is floor(log10 2^top) or one more; the guess is checked.
  const int32_t top = b.e + BitLength(b.m) - 1;
  int32_t exponent = (top * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    uint64_t q;
    Half h;
    if (!Scale(b, significant - 1 - exponent, q, h)) return false;
    if (q >= kPow10[significant]) {
      ++exponent;
      continue;
    }
    if (q < kPow10[significant - 1]) {
      --exponent;
      continue;
    }
    q = Round(q, h, rule);
    if (q == kPow10[significant]) {
      q = kPow10[significant - 1];
      ++exponent;
    }
    PutDigits(q, significant, digits);
    out = {significant, exponent + 1};
    return true;
  }
  return false;
}

// ---- Exact digits of any double, by big integers ----

// How many digits the general path must produce before it may stop: `want`
// significant digits, or digits through `want` places after the point.
struct Goal {
  bool fixed;
  int32_t want;
  bool Reached(int32_t count, int32_t point) const {
    return fixed ? count - point > want : count > want;
  }
};

// All digits of an integer m × 2^e of more than 64 bits.
DecimalDigits IntegerDigits(Binary b, char *digits) {
  BigInteger n(b.m, b.e, BigInteger::kMaxLimbs);
  uint32_t chunks[40];
  int32_t chunkCount = 0;
  while (!n.IsZero()) chunks[chunkCount++] = n.DivideByBillion();
  int32_t count = PutNumber(chunks[chunkCount - 1], digits);
  for (int32_t i = chunkCount - 2; i >= 0; --i) {
    PutDigits(chunks[i], 9, digits + count);
    count += 9;
  }
  return {count, count};
}

// Digits of m × 2^e, e < 0, until the goal is reached or the fraction ends;
// sticky tells whether anything nonzero was left behind.
DecimalDigits FractionDigits(Binary b, Goal goal, char *digits, bool &sticky) {
  const int32_t k = -b.e;
  int32_t count = 0;
  int32_t point = 0;
  uint64_t fraction = b.m;
  if (k < 64) {
    const uint64_t whole = b.m >> k;
    fraction = b.m & ((1ull << k) - 1);
    if (whole != 0) {
      count = PutNumber(whole, digits);
      point = count;
    }
  }
  // The fraction is fraction / 2^k; shifted so that the point falls on a limb
  // boundary, it is a fixed-point number of whole limbs.
  const int32_t shift = (32 - k % 32) % 32;
  BigInteger rest(fraction, shift, (k + shift) / 32);
  while (!rest.IsZero() && !goal.Reached(count, point)) {
    const uint32_t chunk = rest.MultiplyByBillion();
    if (count == 0) {
      if (chunk == 0) {
        point -= 9;
      } else {
        const int32_t n = PutNumber(chunk, digits);
        point -= 9 - n;
        count = n;
      }
    } else {
      PutDigits(chunk, 9, digits + count);
      count += 9;
    }
  }
  sticky = !rest.IsZero();
  return {count, point};
}

// Keeps the first `keep` digits (none or fewer: the value is below the last
// kept place), rounding by the rule on what follows.
DecimalDigits RoundAt(char *digits, DecimalDigits d, int32_t keep, bool sticky, RoundingRule rule) {
  if (keep >= d.count) return d;
  // Digit `keep` decides against half a unit; places before the first
  // digit are zeros.
  const char r = keep >= 0 ? digits[keep] : '0';
  bool more = sticky;
  for (int32_t i = keep < 0 ? 0 : keep + 1; i < d.count && !more; ++i) more = digits[i] != '0';
  const Half h = r > '5'                ? Half::kAbove
                 : r == '5'             ? (more ? Half::kAbove : Half::kEqual)
                 : r != '0' || more     ? Half::kBelow
                                        : Half::kZero;
  const bool odd = keep > 0 && ((digits[keep - 1] - '0') & 1) != 0;
  if (!RoundsUp(h, odd, rule)) {
    if (keep <= 0) return {0, 0};
    d.count = keep;
    return d;
  }
  int32_t i = keep - 1;
  while (i >= 0 && digits[i] == '9') --i;
  if (i < 0) {
    // One unit in the last kept place.
    digits[0] = '1';
    return {1, d.point + 1 - (keep < 0 ? keep : 0)};
  }
  ++digits[i];
  d.count = i + 1;
  return d;
}

DecimalDigits Exact(Binary b, Goal goal, RoundingRule rule, char *digits) {
  bool sticky = false;
  DecimalDigits d;
  if (b.e >= 0) {
    if (BitLength(b.m) + b.e <= 64) {
      const int32_t n = PutNumber(b.m << b.e, digits);
      d = {n, n};
    } else {
      d = IntegerDigits(b, digits);
    }
  } else {
    d = FractionDigits(b, goal, digits, sticky);
  }
  if (d.count == 0) {
    // Every digit up to the goal was zero: only the discarded rest is left.
    if (!RoundsUp(Half::kBelow, false, rule)) return {0, 0};
    digits[0] = '1';
    return {1, 1 - goal.want};
  }
  const int32_t keep = goal.fixed ? d.point + goal.want : goal.want;
  return RoundAt(digits, d, keep, sticky, rule);
}

}  // namespace

DecimalDigits VelFixedDigits(double value, int32_t fraction, RoundingRule rule,
                             char (&digits)[kDigitBufferSize]) {
  const Binary b = Decode(value);
  if (b.m == 0) return {0, 0};
  DecimalDigits d;
  if (FixedFast(b, fraction, rule, digits, d)) return d;
  return Exact(b, Goal{true, fraction}, rule, digits);
}

DecimalDigits VelScientificDigits(double value, int32_t significant, RoundingRule rule,
                                  char (&digits)[kDigitBufferSize]) {
  const Binary b = Decode(value);
  if (b.m == 0) return {0, 0};
  DecimalDigits d;
  if (ScientificFast(b, significant, rule, digits, d)) return d;
  return Exact(b, Goal{false, significant}, rule, digits);
}

}  // namespace vel
