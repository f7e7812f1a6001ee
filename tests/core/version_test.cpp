// The header's version macros agree with the library they come with (its
// version query) and with the build's project version.
#include <libproperty.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

// Plain integers a preprocessor test can use.
#if !defined(LIBPROPERTY_VERSION_MAJOR) || !defined(LIBPROPERTY_VERSION_MINOR) || \
    !defined(LIBPROPERTY_VERSION_PATCH) || !defined(LIBPROPERTY_VERSION_NUMBER)
#error the header lacks a version macro
#endif
#if LIBPROPERTY_VERSION_MAJOR < 1 || LIBPROPERTY_VERSION_NUMBER <= 0
#error the version macros are not integers the preprocessor reads
#endif

namespace {

std::string HeaderVersion() {
  return std::to_string(LIBPROPERTY_VERSION_MAJOR) + "." +
         std::to_string(LIBPROPERTY_VERSION_MINOR) + "." +
         std::to_string(LIBPROPERTY_VERSION_PATCH);
}

TEST(VersionMacros, MatchTheLibrarysVersionQuery) {
  uint16_t number = 0;
  const char *text = GetVelmoraVersion(&number);
  EXPECT_EQ(HeaderVersion(), text);
  EXPECT_EQ(number, LIBPROPERTY_VERSION_NUMBER);
}

TEST(VersionMacros, MatchTheProjectVersion) {
  EXPECT_EQ(LIBPROPERTY_VERSION_MAJOR, PROJECT_VERSION_MAJOR);
  EXPECT_EQ(LIBPROPERTY_VERSION_MINOR, PROJECT_VERSION_MINOR);
  EXPECT_EQ(LIBPROPERTY_VERSION_PATCH, PROJECT_VERSION_PATCH);
}

}  // namespace
