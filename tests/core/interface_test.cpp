// The library's surface as a loader sees it: exactly the promised functions,
// no data, no C++ runtime, the right SONAME.
#include <libproperty.h>

#include <elf.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/elf_file.h"

// Inspects the built shared library as an ELF file, comparing its dynamic symbols, needed
// libraries, soname and build id with fixed expectations. It then calls the version function in
// process and checks the header's constants at compile time. The fixture opens the file afresh for
// each test, and those tests assert that it was read before using its contents. The function
// declared here comes from a C source and returns 1 on success.
extern "C" int header_as_c_version(void);

namespace {

// A set, so that it compares directly with the names collected from the file; changing the exports
// means changing this list and the asserted size together.
const std::set<std::string> kExported = {
    "GetVelmoraVersion", "VelClearDestBuf", "VelClearDestBufW", "VelInputS", "VelInputSW",
    "VelVsnprintfImpl", "VelVswprintfImpl", "fscanf_s", "fwscanf_s", "gets_s", "memcpy_s",
    "memcpy_sOptAsm", "memcpy_sOptTc", "memmove_s", "memset_s", "memset_sOptAsm", "memset_sOptTc",
    "property_get", "property_set", "scanf_s", "snprintf_s", "snprintf_truncated_s", "sprintf_s",
    "sscanf_s", "strcat_s", "strcpy_error", "strcpy_s", "strncat_s", "strncpy_error", "strncpy_s",
    "strtok_s", "swprintf_s", "swscanf_s", "vfscanf_s", "vfwscanf_s", "vscanf_s", "vsnprintf_s",
    "vsnprintf_truncated_s", "vsprintf_s", "vsscanf_s", "vswprintf_s", "vswscanf_s", "vwscanf_s",
    "wcscat_s", "wcscpy_s", "wcsncat_s", "wcsncpy_s", "wcstok_s", "wmemcpy_s", "wmemmove_s",
    "wscanf_s"};

class LibraryFile : public ::testing::Test {
 protected:
  test::ElfFile elf{LIBPROPERTY_SO_PATH};
};

TEST_F(LibraryFile, ExportsExactlyTheListedFunctionsAndNoData) {
  ASSERT_TRUE(elf.ok());
  // A name listed twice would collapse in the set and show up here as a smaller size.
  ASSERT_EQ(kExported.size(), 51u);
  std::set<std::string> defined;
  for (const auto &sym : elf.DynamicSymbols()) {
    // Undefined entries are imports and local ones cannot be linked from outside, so neither
    // belongs to the interface.
    if (!sym.defined || sym.binding == STB_LOCAL) continue;
    // A function the dynamic linker picks by processor (the x86-64 memory
    // calls) is an indirect function, still code.
    EXPECT_TRUE(sym.type == STT_FUNC || sym.type == STT_GNU_IFUNC)
        << sym.name << " is exported but is not a function";
    EXPECT_TRUE(kExported.count(sym.name)) << sym.name << " is exported but not part of the interface";
    defined.insert(sym.name);
  }
  // The loop reports names beyond the list; this comparison also catches listed names that the
  // library lacks.
  EXPECT_EQ(defined, kExported);
}

TEST_F(LibraryFile, NeedsOnlyTheCLibraryAndPlatformServices) {
  ASSERT_TRUE(elf.ok());
  std::set<std::string> allowed = {"libc.so.6", "ld-linux-aarch64.so.1", "ld-linux-x86-64.so.2"};
  std::istringstream services(LIBPROPERTY_SERVICE_LIBS);
  for (std::string lib; std::getline(services, lib, ';');)
    if (!lib.empty()) allowed.insert(lib);
  // Only a sanitized build names runtimes here, and only its own.
  std::vector<std::string> runtimes;
  // Empty pieces are dropped, because an empty prefix would match every library name below.
  std::istringstream sanitizers(LIBPROPERTY_SANITIZER_RUNTIMES);
  for (std::string prefix; std::getline(sanitizers, prefix, ',');)
    if (!prefix.empty()) runtimes.push_back(prefix);
  for (const auto &lib : elf.Needed()) {
    const bool runtime = std::any_of(runtimes.begin(), runtimes.end(), [&](const std::string &p) {
      // With position 0, rfind can match only at the start, so whatever follows the prefix is
      // accepted.
      return lib.rfind(p, 0) == 0;
    });
    EXPECT_TRUE(allowed.count(lib) || runtime) << "unexpected NEEDED entry " << lib;
  }
}

TEST_F(LibraryFile, CarriesSonameAndBuildId) {
  ASSERT_TRUE(elf.ok());
  EXPECT_EQ(elf.Soname(), "libproperty.so.1");
  EXPECT_GE(elf.BuildId().size(), 4u);
#if defined(__aarch64__)
  EXPECT_EQ(elf.machine(), EM_AARCH64);
#elif defined(__x86_64__)
  EXPECT_EQ(elf.machine(), EM_X86_64);
#endif
}

TEST(Version, ReportsTextAndNumber) {
  unsigned char raw[6];
  memset(raw, 0xEE, sizeof raw);
  uint16_t *number = reinterpret_cast<uint16_t *>(raw + 2);
  EXPECT_STREQ(GetVelmoraVersion(number), "1.1.16");
  // 1296 is 0x510, the value the C caller compares with.
  EXPECT_EQ(*number, 1296);
  // Exactly the two bytes of the number are written.
  EXPECT_EQ(raw[0], 0xEE);
  EXPECT_EQ(raw[1], 0xEE);
  EXPECT_EQ(raw[4], 0xEE);
  EXPECT_EQ(raw[5], 0xEE);
  EXPECT_STREQ(GetVelmoraVersion(nullptr), "1.1.16");
  // Compares pointers, not text: repeated calls must return the same string.
  EXPECT_EQ(GetVelmoraVersion(nullptr), GetVelmoraVersion(nullptr));
}

TEST(Header, WorksFromC) { EXPECT_EQ(header_as_c_version(), 1); }

TEST(Header, CodesAndLimits) {
  static_assert(sizeof(errno_t) == 4 && static_cast<errno_t>(-1) < 0);
  static_assert(ESUCCESS == 0 && EINVAL == 22 && ERANGE == 34 && EOVERLAP == 54);
  // Each cleared code is the plain one plus 128: 22 gives 150, 34 gives 162, 54 gives 182.
  static_assert(EINVAL_CLEARED == 150 && ERANGE_CLEARED == 162 && EOVERLAP_CLEARED == 182);
  // The wide limit is the byte limit divided by the four-byte wchar_t, rounded down.
  static_assert(SIZE_LIMIT == 0x7fffffff && WIDE_SIZE_LIMIT == 0x1fffffff);
  static_assert(sizeof(wchar_t) == 4);
}

}  // namespace
