// The host stand-ins for the platform's parameter and log services, on their
// own and underneath property_set / property_get.
#include <libproperty.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_services.h"
#include "support/guarded.h"

namespace {

// Everything written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  // Points descriptor 2 itself at an unnamed temporary file, so output is caught whether it goes
  // through stderr or straight to the descriptor. The flush comes first: text buffered earlier
  // would otherwise land in the capture.
  StderrCapture() {
    fflush(stderr);
    file_ = tmpfile();
    // The duplicate keeps the real stderr open while descriptor 2 refers to the file; it is the
    // only way back.
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  // Puts stderr back even when a test ends without calling Text(); after Text() the restore does
  // nothing and only the file is closed.
  ~StderrCapture() {
    Restore();
    fclose(file_);
  }
  // Ends the capture as well as reading it, so later output, including messages about failed
  // expectations, reaches the real stderr. A second call returns the same text.
  std::string Text() {
    Restore();
    std::string text;
    rewind(file_);
    // fgetc's result stays an int so that a 0xFF byte is not taken for EOF.
    for (int c; (c = fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    // A saved_ of -1 means already restored, which lets Text() and the destructor both call this.
    if (saved_ < 0) return;
    // Must precede the dup2: what stderr still buffers belongs in the file and would otherwise go
    // to the restored descriptor.
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  FILE *file_;
  int saved_;
};

// Keys are unique per test so that the process-wide store starts empty for each.
std::string Key(const char *name) {
  // In the test RoundTripAndOverwrite, Key("k") gives "RoundTripAndOverwrite.k". The suite name is
  // not part of it, so equally named tests in two suites would share keys.
  return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." + name;
}

// --- Parameter store ------------------------------------------------------

TEST(ParameterStore, RoundTripAndOverwrite) {
  const std::string key = Key("k");
  char value[32];
  ASSERT_EQ(SetParameter(key.c_str(), "first"), 0);
  // The result is the length without the terminator: 5 for "first".
  EXPECT_EQ(GetParameter(key.c_str(), nullptr, value, sizeof value), 5);
  EXPECT_STREQ(value, "first");

  ASSERT_EQ(SetParameter(key.c_str(), "the second value"), 0);
  EXPECT_EQ(GetParameter(key.c_str(), "default", value, sizeof value), 16);
  EXPECT_STREQ(value, "the second value");

  // An empty value is stored too; its length is 0.
  ASSERT_EQ(SetParameter(key.c_str(), ""), 0);
  // Filling with 'x' first proves that the call writes the terminator; the previous value cannot
  // pass for an empty one.
  memset(value, 'x', sizeof value);
  EXPECT_EQ(GetParameter(key.c_str(), "default", value, sizeof value), 0);
  EXPECT_STREQ(value, "");

  // Keys are compared whole.
  EXPECT_EQ(GetParameter((key + "x").c_str(), nullptr, value, sizeof value), PARAM_ENOENT);
  // The key without its last character must be as unknown as the key with one added, which rules
  // out prefix matches in both directions.
  EXPECT_EQ(GetParameter(key.substr(0, key.size() - 1).c_str(), nullptr, value, sizeof value),
            PARAM_ENOENT);
}

TEST(ParameterStore, RejectsBadArguments) {
  const std::string key = Key("k");
  ASSERT_EQ(SetParameter(key.c_str(), "kept"), 0);
  EXPECT_EQ(SetParameter(nullptr, "v"), PARAM_EINVAL);
  EXPECT_EQ(SetParameter("", "v"), PARAM_EINVAL);
  EXPECT_EQ(SetParameter(key.c_str(), nullptr), PARAM_EINVAL);

  test::Guarded<char> buffer(16);
  EXPECT_EQ(GetParameter(nullptr, "d", buffer.data(), 16), PARAM_EINVAL);
  EXPECT_EQ(GetParameter("", "d", buffer.data(), 16), PARAM_EINVAL);
  EXPECT_EQ(GetParameter(key.c_str(), "d", nullptr, 16), PARAM_EINVAL);
  EXPECT_EQ(GetParameter(key.c_str(), "d", buffer.data(), 0), PARAM_EINVAL);
  EXPECT_TRUE(buffer.Unchanged());

  // A rejected set leaves the old value.
  EXPECT_EQ(GetParameter(key.c_str(), nullptr, buffer.data(), 16), 4);
  EXPECT_STREQ(buffer.data(), "kept");
}

TEST(ParameterStore, CopiesNoMoreThanLenBytes) {
  const std::string key = Key("k");
  ASSERT_EQ(SetParameter(key.c_str(), "0123456789"), 0);
  struct Case {
    unsigned len;
    // Ten characters and the NUL need 11 bytes, so 10 is the largest length that fails and 11 the
    // smallest that succeeds. A value that does not fit is refused whole, not truncated.
    int result;
  } const cases[] = {{1, PARAM_ETOOBIG}, {10, PARAM_ETOOBIG}, {11, 10}, {12, 10}, {92, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE("len " + std::to_string(c.len));
    test::Guarded<char> buffer(c.len);
    EXPECT_EQ(GetParameter(key.c_str(), nullptr, buffer.data(), c.len), c.result);
    if (c.result < 0) {
      EXPECT_TRUE(buffer.Unchanged());
    } else {
      EXPECT_STREQ(buffer.data(), "0123456789");
      // Even with a length of 92 only the 11 bytes of text and terminator may change; the rest of
      // the buffer is not cleared.
      EXPECT_TRUE(buffer.OnlyChanged(0, 11));
    }
  }
}

TEST(ParameterStore, DefaultOnlyForAnAbsentKey) {
  const std::string absent = Key("absent");
  const std::string present = Key("present");
  ASSERT_EQ(SetParameter(present.c_str(), "stored"), 0);
  char value[16];
  EXPECT_EQ(GetParameter(absent.c_str(), "fallback", value, sizeof value), 8);
  EXPECT_STREQ(value, "fallback");
  EXPECT_EQ(GetParameter(absent.c_str(), "", value, sizeof value), 0);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(GetParameter(present.c_str(), "fallback", value, sizeof value), 6);
  EXPECT_STREQ(value, "stored");

  test::Guarded<char> small(8);
  EXPECT_EQ(GetParameter(absent.c_str(), nullptr, small.data(), 8), PARAM_ENOENT);
  // The default obeys the same size rule as a stored value: "fallback" needs 9 bytes and the
  // buffer has 8.
  EXPECT_EQ(GetParameter(absent.c_str(), "fallback", small.data(), 8), PARAM_ETOOBIG);
  EXPECT_TRUE(small.Unchanged());
  // Reading with a default stores nothing.
  EXPECT_EQ(GetParameter(absent.c_str(), nullptr, value, sizeof value), PARAM_ENOENT);
}

TEST(ParameterStore, ManyThreadsSetAndReadAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  const std::string shared = Key("shared");
  // Every value of the shared key has the same shape, so a torn read shows.
  const auto shared_value = [](int thread) {
    // Forty copies of one letter per thread: thread 3 writes only 'd'.
    return std::string(40, static_cast<char>('a' + thread));
  };
  // Stored before any thread starts, so that no read can find the key absent.
  ASSERT_EQ(SetParameter(shared.c_str(), shared_value(0).c_str()), 0);

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string own = Key("own") + std::to_string(t);
      char value[64];
      for (int round = 0; round < kRounds; ++round) {
        const std::string expected = std::to_string(t) + ":" + std::to_string(round);
        if (SetParameter(own.c_str(), expected.c_str()) != 0) ++failures;
        // Each own key has a single writer, so a thread must read back exactly what it has just
        // set.
        if (GetParameter(own.c_str(), nullptr, value, sizeof value) !=
                static_cast<int>(expected.size()) ||
            expected != value) {
          ++failures;
        }
        if (SetParameter(shared.c_str(), shared_value(t).c_str()) != 0) ++failures;
        // Any thread may have written last, so the first letter names the writer and the whole
        // value must match it: 'c' demands forty 'c's.
        if (GetParameter(shared.c_str(), nullptr, value, sizeof value) != 40 ||
            std::string(value) != shared_value(value[0] - 'a')) {
          ++failures;
        }
      }
    });
  }
  // The threads use locals of this test by reference, so all must finish before the count is read
  // or the test returns.
  for (auto &thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    char value[64];
    const std::string own = Key("own") + std::to_string(t);
    // The last round's value must remain; for thread 3 that is "3:1999", length 6.
    EXPECT_EQ(GetParameter(own.c_str(), nullptr, value, sizeof value),
              static_cast<int>((std::to_string(t) + ":" + std::to_string(kRounds - 1)).size()));
  }
}

// --- Log ------------------------------------------------------------------

TEST(Log, OneLineWithLevelDomainTagAndMessage) {
  struct Case {
    int level;
    const char *line;
  } const cases[] = {{6, "E 0D0014B1/TAG: value 92 of 7\n"},
                     {3, "D 0D0014B1/TAG: value 92 of 7\n"},
                     {4, "I 0D0014B1/TAG: value 92 of 7\n"},
                     {1, "? 0D0014B1/TAG: value 92 of 7\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    StderrCapture capture;
    // The arguments 0x1234 and 38 appear nowhere in the expected line. The domain is printed as
    // eight uppercase hex digits, padded with a zero.
    const int written = OstraPrintDictNew(3, c.level, 0xD0014B1, "TAG", 0x1234, 38,
                                          "value %d of %d", 92, 7);
    EXPECT_EQ(capture.Text(), c.line);
    // The result counts the whole line with its prefix and newline, 30 here, not just the message.
    EXPECT_EQ(written, static_cast<int>(strlen(c.line)));
  }
}

TEST(Log, LongMessageIsCutToOneLine) {
  const std::string message(5000, 'm');
  StderrCapture capture;
  OstraPrintDictNew(3, 6, 1, "T", 0, 0, "%s", message.c_str());
  const std::string text = capture.Text();
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 1024u);
  // The first newline being the last character shows that the cut keeps the line end and that
  // there is just one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_EQ(text.rfind("E 00000001/T: mmm", 0), 0u);
}

TEST(Log, NullTagOrFormatStillGivesOneLine) {
  StderrCapture capture;
  OstraPrintDictNew(3, 6, 0xAB, nullptr, 0, 0, nullptr);
  EXPECT_EQ(capture.Text(), "E 000000AB/: \n");
}

// --- property_set / property_get over the stand-ins -----------------------

TEST(PropertyOverHostServices, StoresReadsAndLogsRejections) {
  const std::string key = Key("k");
  char value[PROPERTY_VALUE_SIZE];
  {
    StderrCapture capture;
    // 91 characters is the longest value accepted; the 92 tried below are rejected.
    EXPECT_EQ(property_set(key.c_str(), std::string(91, 'z').c_str()), 0);
    EXPECT_EQ(property_get(key.c_str(), value, nullptr), 91);
    EXPECT_EQ(std::string(value), std::string(91, 'z'));
    EXPECT_EQ(property_get(Key("absent").c_str(), value, "dflt"), 4);
    EXPECT_STREQ(value, "dflt");
    // An absent key without a default gives 0 here, where GetParameter itself returns
    // PARAM_ENOENT.
    EXPECT_EQ(property_get(Key("absent").c_str(), value, nullptr), 0);
    EXPECT_EQ(capture.Text(), "") << "service results are not logged";
  }
  {
    StderrCapture capture;
    EXPECT_EQ(property_set(key.c_str(), std::string(92, 'y').c_str()), -1);
    EXPECT_EQ(capture.Text(), "E 0D0014B1/ZVPRPERYIES: property value lenth cannot more than 92\n");
  }
  // The rejected value was not stored.
  EXPECT_EQ(property_get(key.c_str(), value, nullptr), 91);
  {
    StderrCapture capture;
    EXPECT_EQ(property_set("", "v"), -1);
    EXPECT_EQ(property_get(key.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(capture.Text(),
              "E 0D0014B1/ZVPRPERYIES: property key or value cannot be empty\n"
              "E 0D0014B1/ZVPRPERYIES: property key cannot be empty\n");
  }
}

}  // namespace
