// Locales that a machine may lack.  A test that needs one calls
// REQUIRE_LOCALE first: without the locale it is skipped with a reason that
// names it, which CI (which generates every locale the suite uses) treats as
// a failure.
#pragma once

#include <gtest/gtest.h>

#include <clocale>

namespace test {

inline bool HaveLocale(const char *name) {
  const locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) return false;
  freelocale(probe);
  return true;
}

}  // namespace test

// The text "missing locale" is what CI looks for in the test log.
#define REQUIRE_LOCALE(name)                                                         \
  do {                                                                               \
    if (!::test::HaveLocale(name)) GTEST_SKIP() << "missing locale " << (name); \
  } while (0)
