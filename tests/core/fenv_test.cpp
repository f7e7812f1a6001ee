// The library's one reader of the floating-point environment: the rounding
// mode as the C library's conversions read it, and the guards that must give
// the caller's flags and traps back exactly.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "core/fenv.h"
#include "support/float_env.h"

namespace {

TEST(Rounding, ReadsEveryMode) {
  const struct {
    int mode;
    vel::Rounding expected;
  } kModes[] = {{FE_TONEAREST, vel::Rounding::kNearest},
                {FE_UPWARD, vel::Rounding::kUpward},
                {FE_DOWNWARD, vel::Rounding::kDownward},
                {FE_TOWARDZERO, vel::Rounding::kTowardZero}};
  for (const auto &m : kModes) {
    SCOPED_TRACE(test::RoundingName(m.mode));
    ASSERT_EQ(0, fesetround(m.mode));
    EXPECT_TRUE(test::KeepsFlags([&] { EXPECT_EQ(m.expected, vel::CurrentRounding()); }));
  }
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
}

#if defined(__x86_64__)
// glibc's printf and strtod follow the x87 control word; a program that sets
// only SSE's mode does not change theirs, nor the library's.
TEST(Rounding, FollowsTheX87ControlWordOnly) {
  uint32_t mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  const uint32_t upward = (mxcsr & ~0x6000u) | 0x4000u;
  __asm__ volatile("ldmxcsr %0" : : "m"(upward));
  const vel::Rounding seen = vel::CurrentRounding();
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  EXPECT_EQ(vel::Rounding::kNearest, seen);
}
#endif

volatile double g_tiny = 1e-300;
volatile double g_zero = 0.0;

// Raises inexact, underflow, overflow, division by zero and invalid.
void RaiseEverything() {
  volatile double r = g_tiny * g_tiny;
  r = 1.0 / g_zero;
  r = g_zero / g_zero;
  r = 1e300 / g_tiny;
  (void)r;
}

volatile double g_three = 3.0;

// The guarded arithmetic may raise inexact and nothing else: the flag comes
// back clear when it was clear, whatever other flags were raised, and stays
// raised when it was.
TEST(ArithmeticFlagsGuard, GivesBackTheInexactFlag) {
  for (const int mode : test::kRoundingModes) {
    SCOPED_TRACE(test::RoundingName(mode));
    ASSERT_EQ(0, fesetround(mode));
    for (const int raise : {0, FE_INEXACT, FE_OVERFLOW | FE_INVALID, FE_ALL_EXCEPT}) {
      feclearexcept(FE_ALL_EXCEPT);
      feraiseexcept(raise);
      // Raising overflow may raise inexact with it (AArch64's glibc does).
      const int before = fetestexcept(FE_ALL_EXCEPT);
      bool usable = false;
      {
        const vel::ArithmeticFlagsGuard guard;
        usable = guard.Usable();
        if (usable) {
          volatile double third = 1.0 / g_three;
          (void)third;
        }
      }
      EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), before) << before;
      EXPECT_EQ(mode == FE_TONEAREST, usable);
    }
  }
  feclearexcept(FE_ALL_EXCEPT);
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
}

TEST(ArithmeticFlagsGuard, RefusesWhenATrapIsEnabled) {
  if (!test::TrapsAvailable()) GTEST_SKIP() << "this machine delivers no floating-point traps";
  for (const int trap : {FE_INEXACT, FE_INVALID, FE_OVERFLOW, FE_UNDERFLOW, FE_DIVBYZERO}) {
    EXPECT_TRUE(test::RunsWithTrapsEnabled(FE_TONEAREST, [&] {
      fedisableexcept(FE_ALL_EXCEPT);
      feenableexcept(trap);
      const vel::ArithmeticFlagsGuard guard;
      if (guard.Usable()) _exit(1);
    })) << trap;
  }
}

// Flags and traps come back as they were, and nothing traps inside.
TEST(QuietEnvironment, RestoresFlagsAndTraps) {
  for (const int mode : test::kRoundingModes) {
    SCOPED_TRACE(test::RoundingName(mode));
    ASSERT_EQ(0, fesetround(mode));
    EXPECT_TRUE(test::KeepsFlags([&] {
      const vel::QuietEnvironment quiet;
      RaiseEverything();
      EXPECT_EQ(mode, fegetround());
    }));
  }
  ASSERT_EQ(0, fesetround(FE_TONEAREST));
  if (!test::TrapsAvailable()) GTEST_SKIP() << "this machine delivers no floating-point traps";
  EXPECT_TRUE(test::RunsWithTrapsEnabled(FE_UPWARD, [] {
    {
      const vel::QuietEnvironment quiet;
      RaiseEverything();
    }
    if (fegetexcept() != FE_ALL_EXCEPT || fetestexcept(FE_ALL_EXCEPT) != 0) _exit(1);
    if (fegetround() != FE_UPWARD) _exit(2);
  }));
}

}  // namespace
