// The floating-point environment, read and kept without the math library:
// the rounding mode as the C library's printf and strtod read it, and guards
// that leave the caller's exception flags and traps as they found them.
//
// On x86-64 glibc's printf and strtod round by the x87 control word, not by
// SSE's MXCSR (fesetround sets both; a program that sets one alone sees glibc
// follow the x87 one), so that is the mode the float conversions honour.
// Arithmetic on double and float runs on SSE, so code that computes (the
// fast_float path of a scan) also needs MXCSR to round to nearest.
#pragma once

#include <cstdint>

namespace vel {

enum class Rounding : uint8_t { kNearest, kDownward, kUpward, kTowardZero };

// The mode in which the C library rounds a conversion.  Reads a control
// register: no flag is raised, nothing is written.
[[gnu::always_inline]] inline Rounding CurrentRounding() {
#if defined(__x86_64__) || defined(__i386__)
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // Rounding control, bits 10-11: nearest, down, up, toward zero.
  return static_cast<Rounding>((control >> 10) & 3);
#elif defined(__aarch64__)
  uint64_t control;
  __asm__ volatile("mrs %0, fpcr" : "=r"(control));
  // RMode, bits 22-23: nearest, up, down, toward zero.
  static constexpr Rounding kModes[4] = {Rounding::kNearest, Rounding::kUpward,
                                         Rounding::kDownward, Rounding::kTowardZero};
  return kModes[(control >> 22) & 3];
#else
#error "no way to read the rounding mode on this target"
#endif
}

// Arithmetic on exact integers and powers of ten within the normal range
// (fast_float's): correct and silent only when it rounds to nearest with
// every trap disabled, and then the one flag it can raise is inexact.  The
// state is checked on entry; inexact, when it was clear, is cleared again
// on exit.  Cheap: a register read or two, and a write only when the
// caller's inexact flag is clear.
class ArithmeticFlagsGuard {
 public:
  ArithmeticFlagsGuard() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("stmxcsr %0" : "=m"(saved_) : : "memory");
    // Every exception masked (bits 7-12), rounding to nearest (13-14), and
    // the x87 mode the C library honours to nearest as well.
    usable_ = (saved_ & 0x7f80u) == 0x1f80u && CurrentRounding() == Rounding::kNearest;
    restore_ = usable_ && (saved_ & 0x20u) == 0;  // PE, bit 5
#elif defined(__aarch64__)
    uint64_t control;
    __asm__ volatile("mrs %0, fpcr" : "=r"(control) : : "memory");
    // No trap enabled (IOE..IXE bits 8-12, IDE bit 15), RMode nearest.
    usable_ = (control & ((3u << 22) | 0x9f00u)) == 0;
    if (usable_) __asm__ volatile("mrs %0, fpsr" : "=r"(saved_) : : "memory");
    restore_ = usable_ && (saved_ & 0x10u) == 0;  // IXC, bit 4
#endif
  }
  ~ArithmeticFlagsGuard() {
    if (!restore_) return;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("ldmxcsr %0" : : "m"(saved_) : "memory");
#elif defined(__aarch64__)
    __asm__ volatile("msr fpsr, %0" : : "r"(saved_) : "memory");
#endif
  }
  ArithmeticFlagsGuard(const ArithmeticFlagsGuard &) = delete;
  ArithmeticFlagsGuard &operator=(const ArithmeticFlagsGuard &) = delete;

  // False: the arithmetic must not run; the caller takes another way.
  bool Usable() const { return usable_; }

 private:
#if defined(__aarch64__)
  uint64_t saved_ = 0;
#else
  uint32_t saved_;
#endif
  bool usable_;
  bool restore_;
};

// Around a C library conversion (strtod_l, snprintf of a long double), which
// may raise flags and, with a trap enabled, a signal: traps are disabled for
// the call and the whole environment, flags and traps, is put back after it.
// The rounding mode stays as the caller set it.  Costs a few dozen cycles;
// only the slow paths take it.
class QuietEnvironment {
 public:
  QuietEnvironment() {
#if defined(__x86_64__) || defined(__i386__)
    // fnstenv also masks every x87 exception until fldenv puts the saved
    // control word back.
    __asm__ volatile("fnstenv %0" : "=m"(x87_) : : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
    const uint32_t masked = mxcsr_ | 0x1f80u;
    if (masked != mxcsr_) __asm__ volatile("ldmxcsr %0" : : "m"(masked) : "memory");
#elif defined(__aarch64__)
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr_) : : "memory");
    __asm__ volatile("mrs %0, fpsr" : "=r"(fpsr_) : : "memory");
    const uint64_t quiet = fpcr_ & ~uint64_t{0x9f00};
    if (quiet != fpcr_) __asm__ volatile("msr fpcr, %0" : : "r"(quiet) : "memory");
#endif
  }
  ~QuietEnvironment() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("fldenv %0" : : "m"(x87_) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#elif defined(__aarch64__)
    __asm__ volatile("msr fpsr, %0" : : "r"(fpsr_) : "memory");
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr_) : "memory");
#endif
  }
  QuietEnvironment(const QuietEnvironment &) = delete;
  QuietEnvironment &operator=(const QuietEnvironment &) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  struct {
    uint16_t words[14];  // the 28-byte protected-mode environment
  } x87_;
  uint32_t mxcsr_;
#elif defined(__aarch64__)
  uint64_t fpcr_;
  uint64_t fpsr_;
#endif
};

}  // namespace vel
