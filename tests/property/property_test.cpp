// property_set / property_get against services this program defines itself:
// every call the library makes to SetParameter, GetParameter and
// OstraPrintDictNew is recorded.  The program exports these definitions, so
// the library binds to them ahead of the host stand-ins it was linked with.
#include <libproperty.h>

#include <dlfcn.h>
#include <elf.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "property/services.h"
#include "support/elf_file.h"
#include "support/guarded.h"

namespace {

// The tests here arrange the canned results in the global services object, call property_set or
// property_get, and then read back what the replaced service functions recorded. Pointers are
// stored as received, so a test can tell the caller's own buffer from a copy with equal text. Each
// log call keeps its format offset and format pointer, which the LogFormats tests compare with a
// section read from the library's ELF file and with its address in this process. Because the
// record is global, it has to be reset before each case, by SetUp or by the loop inside a test.
struct SetCall {
  const char *key;
  const char *value;
};

// The pointers are borrowed from the call under test, so compare or read them only while the
// test's own buffers are still alive.
struct GetCall {
  const char *key;
  const char *def;
  char *value;
  unsigned int len;
};

struct LogCall {
  int type;
  int level;
  unsigned int domain;
  std::string tag;
  unsigned int format_id;
  unsigned int format_offset;
  const char *fmt;
  // An empty optional means no argument was read, which keeps that case apart from an argument of
  // 0.
  std::optional<int> argument;  // taken when the format has a %d
};

// The vectors collect calls in the order they arrive; the remaining members steer what the
// replaced services return and store. Assigning Services{} restores results of 0 and a
// GetParameter that stores nothing.
struct Services {
  std::vector<SetCall> sets;
  std::vector<GetCall> gets;
  std::vector<LogCall> logs;
  int set_result = 0;
  int get_result = 0;
  const char *get_writes = nullptr;  // text GetParameter stores, if any
  std::string get_raw;               // or bytes it stores as they are, unterminated
};

// The service functions have C signatures with no context parameter, so they can reach the running
// test only through this object. Nothing here locks it.
Services services;

// These three texts must match the library's byte for byte. With their terminators they take 38,
// 41 and 29 bytes, which is where the offsets 0, 38 and 79 used below come from.
constexpr const char *kEmptyKeyOrValue = "property key or value cannot be empty";
constexpr const char *kValueTooLong = "property value lenth cannot more than %d";
constexpr const char *kEmptyKey = "property key cannot be empty";

}  // namespace

extern "C" int SetParameter(const char *key, const char *value) {
  services.sets.push_back({key, value});
  return services.set_result;
}

extern "C" int GetParameter(const char *key, const char *def, char *value, unsigned int len) {
  services.gets.push_back({key, def, value, len});
  // The copy ignores len, so a test has to pick a text that fits the buffer together with its
  // terminator.
  if (services.get_writes != nullptr) strcpy(value, services.get_writes);
  // With get_raw left empty this copies zero bytes and the text stored above stays. If a test set
  // both, the raw bytes would overwrite the start of that text.
  memcpy(value, services.get_raw.data(), services.get_raw.size());
  return services.get_result;
}

extern "C" int OstraPrintDictNew(int type, int level, unsigned int domain, const char *tag,
                                 unsigned int formatId, unsigned int formatOffset,
                                 const char *fmt, ...) {
  // A std::string must not be built from a null pointer, so a null tag is recorded as visible text
  // and then fails the tag comparison.
  LogCall call{type, level, domain, tag != nullptr ? tag : "(null)", formatId, formatOffset, fmt,
               std::nullopt};
  // Reading a variadic argument that was not passed is undefined, so one is taken only when the
  // format asks for it. Just the first is read, as an int.
  if (fmt != nullptr && strstr(fmt, "%d") != nullptr) {
    va_list args;
    va_start(args, fmt);
    call.argument = va_arg(args, int);
    va_end(args);
  }
  services.logs.push_back(call);
  return 0;
}

namespace {

class Property : public ::testing::Test {
 protected:
  // The global record outlives a single test, so calls and canned results left by the previous one
  // are dropped here.
  void SetUp() override { services = Services{}; }

  // Exactly one log call, with the fixed parameters and the given text.
  static void ExpectOneLog(unsigned offset, const char *text, std::optional<int> argument) {
    // A failed ASSERT leaves only this helper, not the test that called it. It is fatal here
    // because the next line indexes the first entry.
    ASSERT_EQ(services.logs.size(), 1u);
    const LogCall &log = services.logs[0];
    EXPECT_EQ(log.type, 3);
    EXPECT_EQ(log.level, 6);
    EXPECT_EQ(log.domain, 0xD0014B1u);
    EXPECT_EQ(log.tag, "ZVPRPERYIES");
    EXPECT_EQ(log.format_offset, offset);
    ASSERT_NE(log.fmt, nullptr);
    EXPECT_STREQ(log.fmt, text);
    EXPECT_EQ(log.argument, argument);
  }
};

std::string Text(size_t length) { return std::string(length, 'v'); }

// --- property_set ---------------------------------------------------------

TEST_F(Property, SetRejectsMissingKeyOrValueBeforeTheLength) {
  // 200 characters is past the limit, so if the length were tested first, the last two rows would
  // log offset 38 instead of 0.
  const std::string too_long = Text(200);
  struct Case {
    const char *name;
    const char *key;
    const char *value;
  } const cases[] = {
      {"null key", nullptr, "x"},
      {"empty key", "", "x"},
      {"null value", "k", nullptr},
      {"both null", nullptr, nullptr},
      {"empty key, null value", "", nullptr},
      {"null key, over-long value", nullptr, too_long.c_str()},
      {"empty key, over-long value", "", too_long.c_str()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not once per row, so the loop clears the record itself; otherwise
    // the second row would see two logs.
    services = Services{};
    EXPECT_EQ(property_set(c.key, c.value), -1);
    EXPECT_TRUE(services.sets.empty());
    EXPECT_TRUE(services.gets.empty());
    ExpectOneLog(0, kEmptyKeyOrValue, std::nullopt);
  }
}

TEST_F(Property, SetValueLengthBoundary) {
  // The limit counts the terminator: 91 characters plus NUL fill 92 bytes and pass, while 92
  // characters would need 93. An empty value is accepted, unlike a null one.
  struct Case {
    size_t length;
    bool accepted;
  } const cases[] = {{0, true}, {1, true}, {90, true}, {91, true},
                     {92, false}, {93, false}, {4096, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE("value of " + std::to_string(c.length) + " characters");
    services = Services{};
    const std::string value = Text(c.length);
    const char key[] = "persist.k";
    EXPECT_EQ(property_set(key, value.c_str()), c.accepted ? 0 : -1);
    if (c.accepted) {
      // The caller's own pointers reach the service, key first.
      ASSERT_EQ(services.sets.size(), 1u);
      // On const char pointers EXPECT_EQ compares addresses, not text, so passing on a copy of the
      // key would fail here.
      EXPECT_EQ(services.sets[0].key, key);
      EXPECT_EQ(services.sets[0].value, value.c_str());
      EXPECT_TRUE(services.logs.empty());
    } else {
      EXPECT_TRUE(services.sets.empty());
      ExpectOneLog(38, kValueTooLong, 92);
    }
  }
}

TEST_F(Property, SetValueOf91CharactersAtThePageEnd) {
  // The length test reads the value up to its NUL and no further.
  test::PageEnd page(PROPERTY_VALUE_SIZE);
  const std::string text = Text(91);
  // The size includes the NUL, so 92 bytes are placed and the terminator is the last readable one.
  // Reading a 93rd byte would hit the inaccessible page.
  const char *value = page.Place(text.c_str(), text.size() + 1);
  EXPECT_EQ(property_set("k", value), 0);
  ASSERT_EQ(services.sets.size(), 1u);
  EXPECT_EQ(services.sets[0].value, value);
}

TEST_F(Property, SetMeasuresAnUnterminatedValueOnlyUpToTheValueSize) {
  // 92 characters and then an inaccessible page: the value is too long
  // whatever follows, so the length test must stop there.
  test::PageEnd page(PROPERTY_VALUE_SIZE);
  const std::string text = Text(PROPERTY_VALUE_SIZE);
  // No terminator is added to the size here, so an unbounded strlen would run off the page instead
  // of returning.
  const char *value = page.Place(text.data(), text.size());
  EXPECT_EQ(property_set("k", value), -1);
  EXPECT_TRUE(services.sets.empty());
  ExpectOneLog(38, kValueTooLong, 92);
}

TEST_F(Property, SetFoldsTheServiceResultWithoutLogging) {
  // Negative results become -1 and the others become 0, so a positive result such as 3 is not
  // passed through.
  struct Case {
    int service;
    int expected;
  } const cases[] = {{-5, -1}, {-1, -1}, {INT_MIN, -1}, {0, 0}, {3, 0}, {INT_MAX, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE("service result " + std::to_string(c.service));
    services = Services{};
    services.set_result = c.service;
    EXPECT_EQ(property_set("k", "v"), c.expected);
    EXPECT_EQ(services.sets.size(), 1u);
    EXPECT_TRUE(services.logs.empty());
  }
}

TEST_F(Property, SetWritesNothingIntoItsArguments) {
  test::Guarded<char> key(8), value(8);
  // The counts include the terminators: six characters plus NUL for the key, five plus NUL for the
  // value. Fill also sets the state that Unchanged compares with.
  key.Fill("k.name", 7);
  value.Fill("value", 6);
  services.set_result = -1;
  EXPECT_EQ(property_set(key.data(), value.data()), -1);
  EXPECT_TRUE(key.Unchanged());
  EXPECT_TRUE(value.Unchanged());
}

// --- property_get ---------------------------------------------------------

TEST_F(Property, GetRejectsMissingKeyOrBuffer) {
  test::Guarded<char> buffer(PROPERTY_VALUE_SIZE);
  struct Case {
    const char *name;
    const char *key;
    bool buffer;
    const char *def;
  } const cases[] = {
      {"null key", nullptr, true, "d"},
      {"empty key", "", true, "d"},
      {"null buffer", "k", false, "d"},
      {"null buffer, null default", "k", false, nullptr},
      {"all null", nullptr, false, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    services = Services{};
    // If the service were reached despite the bad arguments, this text would land in the buffer
    // and the Unchanged check would show it.
    services.get_writes = "never";
    EXPECT_EQ(property_get(c.key, c.buffer ? buffer.data() : nullptr, c.def), 0);
    EXPECT_TRUE(services.gets.empty());
    EXPECT_TRUE(services.sets.empty());
    EXPECT_TRUE(buffer.Unchanged());
    // A null buffer is reported with the same text as a missing key, so the rows share one
    // expected log.
    ExpectOneLog(79, kEmptyKey, std::nullopt);
  }
}

TEST_F(Property, GetPassesDefaultBeforeBufferAndTheValueSize) {
  const char key[] = "ro.k";
  const char def[] = "fallback";
  // The cast gives the list a single element type; a bare nullptr would keep it from being
  // deduced. The null and empty defaults must reach the service as they are, without one replacing
  // the other.
  for (const char *default_value : {def, static_cast<const char *>(nullptr), ""}) {
    SCOPED_TRACE(default_value == nullptr ? "null default" : default_value);
    services = Services{};
    test::Guarded<char> buffer(PROPERTY_VALUE_SIZE);
    services.get_writes = "abc";
    services.get_result = 3;
    EXPECT_EQ(property_get(key, buffer.data(), default_value), 3);
    ASSERT_EQ(services.gets.size(), 1u);
    EXPECT_EQ(services.gets[0].key, key);
    EXPECT_EQ(services.gets[0].def, default_value);
    EXPECT_EQ(services.gets[0].value, buffer.data());
    EXPECT_EQ(services.gets[0].len, 92u);
    EXPECT_TRUE(services.logs.empty());
    // Only the service wrote, and only what it stored.
    EXPECT_STREQ(buffer.data(), "abc");
    // Four characters from position 0 are "abc" and its NUL. A library that cleared the buffer or
    // copied the default in beforehand would change more than that.
    EXPECT_TRUE(buffer.OnlyChanged(0, 4));
  }
}

TEST_F(Property, GetFoldsTheServiceResultWithoutLogging) {
  // Positive results pass through without being capped at the buffer size, as INT_MAX shows;
  // negative ones become 0.
  struct Case {
    int service;
    int expected;
  } const cases[] = {{7, 7},   {1, 1},   {92, 92},      {INT_MAX, INT_MAX},
                     {0, 0},   {-1, 0},  {INT_MIN, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE("service result " + std::to_string(c.service));
    services = Services{};
    services.get_result = c.service;
    char buffer[PROPERTY_VALUE_SIZE];
    EXPECT_EQ(property_get("k", buffer, nullptr), c.expected);
    EXPECT_EQ(services.gets.size(), 1u);
    EXPECT_TRUE(services.logs.empty());
  }
}

TEST_F(Property, GetLeavesAnUnterminatedValueAsTheServiceStoredIt) {
  // A service that fills the whole buffer without a NUL: the result is passed
  // on, and nothing reads or writes past the 92 bytes.
  test::PageEnd page(PROPERTY_VALUE_SIZE);
  char *buffer = page.Tail<char>(PROPERTY_VALUE_SIZE);
  services.get_raw = std::string(PROPERTY_VALUE_SIZE, 'w');
  services.get_result = PROPERTY_VALUE_SIZE;
  EXPECT_EQ(property_get("k", buffer, nullptr), PROPERTY_VALUE_SIZE);
  // The buffer holds no NUL, so the string is built with an explicit length.
  EXPECT_EQ(std::string(buffer, PROPERTY_VALUE_SIZE), services.get_raw);
  EXPECT_TRUE(services.logs.empty());
}

TEST_F(Property, GetLeavesTheBufferToTheServiceOnFailure) {
  test::Guarded<char> buffer(PROPERTY_VALUE_SIZE);
  services.get_result = -1;
  // The default "d" is handed to the service but not copied into the buffer by the library, even
  // when the service reports failure.
  EXPECT_EQ(property_get("k", buffer.data(), "d"), 0);
  EXPECT_TRUE(buffer.Unchanged());
}

// --- The log format section and identifier --------------------------------

class LogFormats : public Property {
 protected:
  // This reads the library from disk, so the path must name the same build that the process has
  // loaded, or addresses and build id will not agree.
  test::ElfFile elf{LIBPROPERTY_SO_PATH};

  // Address of the library's _ostra_ section in this process.
  const char *LoadedSection() const {
    Dl_info info{};
    // dladdr finds the loaded object that contains property_set and gives its load base. The
    // section's sh_addr is relative to that base, so their sum is its address in memory.
    if (dladdr(reinterpret_cast<void *>(&property_set), &info) == 0) return nullptr;
    auto section = elf.Section("_ostra_");
    if (!section) return nullptr;
    return static_cast<const char *>(info.dli_fbase) + section->header.sh_addr;
  }

  // The three rejections, each logged once.
  std::vector<LogCall> LogAll() {
    // Clearing first makes the result exactly the calls below, in the order of their offsets: 0,
    // 38, 79. The test that indexes the logs relies on this order.
    services = Services{};
    char buffer[PROPERTY_VALUE_SIZE];
    property_set(nullptr, "v");
    property_set("k", Text(92).c_str());
    property_get("", buffer, nullptr);
    return services.logs;
  }
};

TEST_F(LogFormats, SectionHoldsTheThreeTextsBackToBack) {
  ASSERT_TRUE(elf.ok());
  auto section = elf.Section("_ostra_");
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(section->header.sh_type, unsigned{SHT_PROGBITS});
  EXPECT_EQ(section->header.sh_size, 108u);
  EXPECT_TRUE(section->header.sh_flags & SHF_ALLOC);
  EXPECT_FALSE(section->header.sh_flags & (SHF_WRITE | SHF_EXECINSTR));
  // The terminators are appended by hand because joining C strings drops them: 37 + 1 + 40 + 1 +
  // 28 + 1 = 108.
  const std::string expected =
      std::string(kEmptyKeyOrValue) + '\0' + kValueTooLong + '\0' + kEmptyKey + '\0';
  ASSERT_EQ(expected.size(), 108u);
  EXPECT_EQ(elf.Bytes(*section), expected);
  EXPECT_EQ(expected.find(kValueTooLong), 38u);
  EXPECT_EQ(expected.find(kEmptyKey), 79u);
}

TEST_F(LogFormats, EachCallPassesItsTextInsideTheSection) {
  const char *section = LoadedSection();
  ASSERT_NE(section, nullptr);
  const auto logs = LogAll();
  ASSERT_EQ(logs.size(), 3u);
  const struct {
    unsigned offset;
    const char *text;
    std::optional<int> argument;
  } expected[] = {{0, kEmptyKeyOrValue, std::nullopt},
                  {38, kValueTooLong, 92},
                  {79, kEmptyKey, std::nullopt}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(logs[i].format_offset, expected[i].offset);
    // This compares addresses. An identical string literal placed elsewhere in the library would
    // pass the text check below but fail here.
    EXPECT_EQ(logs[i].fmt, section + expected[i].offset) << "the text is not the section's copy";
    EXPECT_STREQ(logs[i].fmt, expected[i].text);
    EXPECT_EQ(logs[i].argument, expected[i].argument);
    EXPECT_EQ(logs[i].type, 3);
    EXPECT_EQ(logs[i].level, 6);
    // The same number as 0xD0014B1 in ExpectOneLog, written in decimal.
    EXPECT_EQ(logs[i].domain, 218109105u);
    EXPECT_EQ(logs[i].tag, "ZVPRPERYIES");
  }
}

TEST_F(LogFormats, IdentifierIsTheLinkedBuildIdLittleEndian) {
  ASSERT_TRUE(elf.ok());
  const std::string id = elf.BuildId();
  ASSERT_GE(id.size(), 4u);
  const auto byte = [&](size_t i) {
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended and
    // setting the higher bits of the result.
    return static_cast<uint32_t>(static_cast<unsigned char>(id[i]));
  };
  // The first byte ends up lowest: bytes 12 34 56 78 in hex give 0x78563412.
  const uint32_t expected = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  // An expected value of zero would let an identifier that was never filled in pass as a match.
  ASSERT_NE(expected, 0u);
  for (const LogCall &log : LogAll()) {
    SCOPED_TRACE(log.format_offset);
    EXPECT_EQ(log.format_id, expected);
  }
}

}  // namespace
