// The floating-point environment around a call: the exception flags it must
// leave as they were, and a child process in which every trap is enabled, so
// that a SIGFPE ends the child and not the test.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <string>

namespace test {

inline const char *RoundingName(int mode) {
  switch (mode) {
    case FE_TONEAREST:
      return "to nearest";
    case FE_UPWARD:
      return "upward";
    case FE_DOWNWARD:
      return "downward";
    case FE_TOWARDZERO:
      return "toward zero";
    default:
      return "?";
  }
}

inline constexpr int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Runs `call` twice, once with every flag clear and once with every flag
// raised; the flags after each run must be those before it.
template <typename Call>
::testing::AssertionResult KeepsFlags(Call call) {
  for (const int before : {0, FE_ALL_EXCEPT}) {
    feclearexcept(FE_ALL_EXCEPT);
    feraiseexcept(before);
    call();
    const int after = fetestexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    if (after != before) {
      return ::testing::AssertionFailure()
             << "flags 0x" << std::hex << before << " became 0x" << after;
    }
  }
  return ::testing::AssertionSuccess();
}

// Whether this machine delivers floating-point traps at all (many AArch64
// cores, and emulators, do not).
inline bool TrapsAvailable() {
  const pid_t child = fork();
  if (child == 0) {
    if (feenableexcept(FE_DIVBYZERO) == -1) _exit(2);
    volatile double zero = 0.0;
    volatile double one = 1.0;
    volatile double r = one / zero;
    (void)r;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE;
}

// Runs `call` in a child with every exception trapping under `mode`;
// success when the child ends normally.
template <typename Call>
::testing::AssertionResult RunsWithTrapsEnabled(int mode, Call call) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    fesetround(mode);
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_ALL_EXCEPT);
    call();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                 : "exit status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace test
