// Sixteen threads use the library at once: formatting, string and file
// scanning, tokenizing, copying and property access on shared keys, a quarter
// of them under C.UTF-8 and a quarter under de_DE.UTF-8 (set per thread with
// uselocale).  Each thread checks its own results against glibc in its own
// locale; a call that leaked state between threads shows as a wrong result,
// and under ThreadSanitizer as a report.
#include <libproperty.h>

#include <locale.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/locale.h"

namespace {

constexpr int kThreads = 16;
constexpr int kIterations = 300;
constexpr int kSharedKeys = 4;

const char *LocaleOf(int thread) {
  switch (thread % 4) {
    case 1: return "C.UTF-8";
    case 3: return "de_DE.UTF-8";
    default: return nullptr;  // the process's "C"
  }
}

// The value thread t stores under a shared key in iteration k: its origin,
// then a run whose letter and length only that thread uses, so a reader can
// tell a whole value from a torn one.
std::string SharedValue(int t, int k) {
  return "t" + std::to_string(t) + "-k" + std::to_string(k) + "-" +
         std::string(static_cast<size_t>(20 + 4 * t), static_cast<char>('a' + t));
}

bool WellFormedSharedValue(const std::string &v) {
  int t = -1, k = -1, used = 0;
  if (sscanf(v.c_str(), "t%d-k%d-%n", &t, &k, &used) != 2 || used == 0) return false;
  return t >= 0 && t < kThreads && k >= 0 && k < kIterations && v == SharedValue(t, k);
}

class Worker {
 public:
  explicit Worker(int id) : id_(id), utf8_(LocaleOf(id) != nullptr) {}

  void Run(std::latch &start) {
    locale_t own = nullptr;
    if (LocaleOf(id_) != nullptr) {
      own = newlocale(LC_ALL_MASK, LocaleOf(id_), nullptr);
      if (own == nullptr) return Fail("locale " + std::string(LocaleOf(id_)) + " missing");
      uselocale(own);
    }
    FILE *file = MakeFile();
    start.arrive_and_wait();
    for (int k = 0; k < kIterations && failures_.size() < 8; ++k) {
      Format(k);
      ScanString(k);
      ScanFile(file);
      Tokenize(k);
      Copy(k);
      Properties(k);
    }
    if (file != nullptr) fclose(file);
    if (own != nullptr) {
      uselocale(LC_GLOBAL_LOCALE);
      freelocale(own);
    }
  }

  const std::vector<std::string> &failures() const { return failures_; }

 private:
  void Fail(const std::string &what) { failures_.push_back(what); }
  void Check(bool ok, const std::string &what) {
    if (!ok) Fail(what);
  }

  // Narrow and wide output, including floats in the thread's locale and a
  // wide string converted to multibyte text.
  void Format(int k) {
    const double x = id_ + k / 4.0;
    const wchar_t *wide_word = utf8_ ? L"gr\u00fc\u00df" : L"gruss";
    char ours[160], theirs[160];
    const int r = sprintf_s(ours, sizeof ours, "%d|%-7s|%.2f|%#x|%lld|%ls|%e", k, "thr", x,
                            id_ * 4096 + k, -1234567890123LL * id_, wide_word, x * 1e10);
    snprintf(theirs, sizeof theirs, "%d|%-7s|%.2f|%#x|%lld|%ls|%e", k, "thr", x,
             id_ * 4096 + k, -1234567890123LL * id_, wide_word, x * 1e10);
    Check(r == static_cast<int>(strlen(theirs)) && strcmp(ours, theirs) == 0,
          "sprintf_s gave \"" + std::string(ours) + "\", glibc \"" + theirs + "\"");
    // The decimal point is the thread's own.
    const char point = id_ % 4 == 3 ? ',' : '.';
    char expected_fraction[8];
    snprintf(expected_fraction, sizeof expected_fraction, "%c%02d", point, (k % 4) * 25);
    Check(strstr(ours, expected_fraction) != nullptr,
          "no " + std::string(expected_fraction) + " in \"" + ours + "\"");

    wchar_t wours[96], wtheirs[96];
    const int wr = swprintf_s(wours, 96, L"%5d %ls %.1f %c", k, L"wide", x, 'A' + id_);
    swprintf(wtheirs, 96, L"%5d %ls %.1f %c", k, L"wide", x, 'A' + id_);
    Check(wr == static_cast<int>(wcslen(wtheirs)) && wcscmp(wours, wtheirs) == 0,
          "swprintf_s differs from glibc");

    char cut[8];
    Check(snprintf_s(cut, sizeof cut, 5, "%d-%d", 123456, k) == -1 && strcmp(cut, "12345") == 0,
          "snprintf_s did not stop at the count");
  }

  // Numbers, words and floats from text, and multibyte/wide conversion in
  // both directions.  A scanned float has '.' as its point in every locale.
  void ScanString(int k) {
    const double x = id_ * 1000 + k + 0.5;
    const std::string number = std::to_string(id_ * 1000 + k) + ".5";
    const std::string input =
        std::to_string(k * 7) + " word" + std::to_string(id_) + " " + number + " ff" + "\t-3";
    int n = 0, after = 0;
    unsigned hex = 0;
    char word[16] = {};
    double d = 0;
    const int r = sscanf_s(input.c_str(), "%d %15s %lf %x %d", &n, word, 16u, &d, &hex, &after);
    Check(r == 5 && n == k * 7 && word == "word" + std::to_string(id_) && d == x &&
              hex == 0xff && after == -3,
          "sscanf_s of \"" + input + "\" gave " + std::to_string(r));

    wchar_t winput[64];
    swprintf(winput, 64, L"%d:%ls", k, utf8_ ? L"\u00e4\u00f6\u00fc" : L"aou");
    int wn = -1;
    wchar_t wword[8] = {};
    Check(swscanf_s(winput, L"%d:%ls", &wn, wword, 8u) == 2 && wn == k &&
              wcscmp(wword, utf8_ ? L"\u00e4\u00f6\u00fc" : L"aou") == 0,
          "swscanf_s of a wide word");

    // %s into char from wide input: each unit becomes its multibyte form.
    char narrow[16] = {};
    const char *multibyte = utf8_ ? "gr\xc3\xbc\xc3\x9f" : "gruss";
    Check(swscanf_s(utf8_ ? L"gr\u00fc\u00df" : L"gruss", L"%s", narrow, 16u) == 1 &&
              strcmp(narrow, multibyte) == 0,
          "swscanf_s %s gave \"" + std::string(narrow) + "\"");
    // %ls from narrow input: each multibyte character becomes one unit.
    wchar_t wide[16] = {};
    Check(sscanf_s(multibyte, "%ls", wide, 16u) == 1 &&
              wcscmp(wide, utf8_ ? L"gr\u00fc\u00df" : L"gruss") == 0,
          "sscanf_s %ls of a multibyte word");
  }

  // A file of this thread's own, read line after line from the start.
  FILE *MakeFile() {
    FILE *f = tmpfile();
    if (f == nullptr) {
      Fail("tmpfile failed");
      return nullptr;
    }
    for (int line = 0; line < kFileLines; ++line)
      fprintf(f, "%d %d name%d_%d\n", id_, line, id_, line);
    return f;
  }

  void ScanFile(FILE *f) {
    if (f == nullptr) return;
    rewind(f);
    for (int line = 0; line < kFileLines; ++line) {
      int who = -1, which = -1;
      char name[24] = {};
      const int r = fscanf_s(f, "%d %d %23s", &who, &which, name, 24u);
      const std::string expected = "name" + std::to_string(id_) + "_" + std::to_string(line);
      if (r != 3 || who != id_ || which != line || name != expected) {
        return Fail("fscanf_s line " + std::to_string(line) + " gave " + std::to_string(r) + " " +
                    name);
      }
    }
  }

  // Two tokenizers of this thread interleaved, each with its own context.
  void Tokenize(int k) {
    char first[64], second[64];
    snprintf(first, sizeof first, "t%d,,a;b,%d;", id_, k);
    snprintf(second, sizeof second, ";x;;y%d;z", id_);
    const std::vector<std::string> want_first = {"t" + std::to_string(id_), "a", "b",
                                                 std::to_string(k)};
    const std::vector<std::string> want_second = {"x", "y" + std::to_string(id_), "z"};
    std::vector<std::string> got_first, got_second;
    char *ctx1 = nullptr, *ctx2 = nullptr;
    char *a = strtok_s(first, ",;", &ctx1);
    char *b = strtok_s(second, ";", &ctx2);
    while (a != nullptr || b != nullptr) {
      if (a != nullptr) {
        got_first.push_back(a);
        a = strtok_s(nullptr, ",;", &ctx1);
      }
      if (b != nullptr) {
        got_second.push_back(b);
        b = strtok_s(nullptr, ";", &ctx2);
      }
    }
    Check(got_first == want_first && got_second == want_second, "strtok_s tokens");

    wchar_t wtext[32];
    swprintf(wtext, 32, L"%d %d  %d", id_, k, id_ + k);
    wchar_t *wctx = nullptr;
    std::vector<std::wstring> wtokens;
    for (wchar_t *w = wcstok_s(wtext, L" ", &wctx); w != nullptr; w = wcstok_s(nullptr, L" ", &wctx))
      wtokens.push_back(w);
    Check(wtokens == std::vector<std::wstring>{std::to_wstring(id_), std::to_wstring(k),
                                               std::to_wstring(id_ + k)},
          "wcstok_s tokens");
  }

  void Copy(int k) {
    unsigned char pattern[200], dest[200];
    for (size_t i = 0; i < sizeof pattern; ++i)
      pattern[i] = static_cast<unsigned char>(i * 31 + id_ + k);
    const size_t count = static_cast<size_t>(k % 200) + 1;
    Check(memcpy_s(dest, sizeof dest, pattern, count) == ESUCCESS &&
              memcmp(dest, pattern, count) == 0,
          "memcpy_s");
    Check(memcpy_sOptTc(dest, sizeof dest, pattern + 1, count % 64 + 1) == ESUCCESS &&
              memcmp(dest, pattern + 1, count % 64 + 1) == 0,
          "memcpy_sOptTc");
    Check(memmove_s(dest + 1, sizeof dest - 1, dest, 100) == ESUCCESS &&
              memcmp(dest + 1, pattern + 1, 1) == 0,
          "memmove_s");
    Check(memset_s(dest, sizeof dest, id_, 10) == ESUCCESS && dest[9] == id_, "memset_s");

    char text[32];
    const std::string name = "thread" + std::to_string(id_);
    Check(strcpy_s(text, sizeof text, name.c_str()) == ESUCCESS &&
              strncat_s(text, sizeof text, "-suffix", 4) == ESUCCESS &&
              text == name + "-suf",
          "strcpy_s / strncat_s");
    Check(strcpy_s(text, 4, name.c_str()) == ERANGE_CLEARED && text[0] == '\0',
          "strcpy_s that does not fit");

    wchar_t wtext[16];
    Check(wcscpy_s(wtext, 16, L"wide") == ESUCCESS && wcscat_s(wtext, 16, L"+") == ESUCCESS &&
              wmemcpy_s(wtext + 5, 11, L"ab", 3) == ESUCCESS && wcscmp(wtext, L"wide+ab") == 0,
          "wcscpy_s / wcscat_s / wmemcpy_s");
  }

  // Every thread writes every shared key; what a read finds must be one
  // writer's whole value.  A key of its own reads back exactly.
  void Properties(int k) {
    const std::string shared = "threads.shared." + std::to_string((id_ + k) % kSharedKeys);
    Check(property_set(shared.c_str(), SharedValue(id_, k).c_str()) == 0, "property_set shared");
    char value[PROPERTY_VALUE_SIZE];
    const std::string read = "threads.shared." + std::to_string(k % kSharedKeys);
    const int r = property_get(read.c_str(), value, nullptr);
    Check(r > 0 && WellFormedSharedValue(value), "property_get shared gave \"" +
                                                      std::string(r > 0 ? value : "") + "\"");

    const std::string own = "threads.own." + std::to_string(id_);
    const std::string mine = SharedValue(id_, k);
    Check(property_set(own.c_str(), mine.c_str()) == 0 &&
              property_get(own.c_str(), value, "none") > 0 && value == mine,
          "property_get own");
  }

  static constexpr int kFileLines = 40;
  const int id_;
  const bool utf8_;
  std::vector<std::string> failures_;
};

TEST(Threads, SixteenAtOnceEachGetsItsOwnResults) {
  // Without both locales a quarter of the threads would test nothing of
  // what they are for.
  REQUIRE_LOCALE("C.UTF-8");
  REQUIRE_LOCALE("de_DE.UTF-8");

  // Every shared key holds a whole value before the first read.
  for (int key = 0; key < kSharedKeys; ++key) {
    const std::string name = "threads.shared." + std::to_string(key);
    ASSERT_EQ(property_set(name.c_str(), SharedValue(0, 0).c_str()), 0);
  }

  std::vector<Worker> workers;
  for (int t = 0; t < kThreads; ++t) workers.emplace_back(t);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (auto &w : workers) threads.emplace_back([&w, &start] { w.Run(start); });
  for (auto &t : threads) t.join();

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t) + " (" +
                 (LocaleOf(t) != nullptr ? LocaleOf(t) : "C") + ")");
    for (const auto &f : workers[t].failures()) ADD_FAILURE() << f;
  }
}

}  // namespace
