// strtok_s and wcstok_s: tokens, where the context points after each call,
// which characters are overwritten, and bad arguments.
#include <libproperty.h>

#include "arena.h"

namespace {

using namespace strtest;

// Declared but not defined: only the two specializations below have a body. The tests name Char
// explicitly because a plain nullptr argument gives nothing to deduce it from.
template <typename Char>
Char *Tok(Char *text, const Char *delimiters, Char **context);
template <>
char *Tok(char *text, const char *delimiters, char **context) {
  return strtok_s(text, delimiters, context);
}
template <>
wchar_t *Tok(wchar_t *text, const wchar_t *delimiters, wchar_t **context) {
  return wcstok_s(text, delimiters, context);
}

struct Step {
  const char *delimiters;
  const char *token;  // nullptr: the call returns null
  // One past the delimiter that ended the token, or the offset of the text's own terminator once
  // the text is used up.
  size_t context;     // offset in the text the context points at afterwards
};

struct Run {
  const char *name;
  const char *text;
  Step steps[5];
  // Number of steps in use. A null token is a valid expectation, so it cannot mark the end of the
  // list.
  size_t count;
  // Must be as long as text, since the two are compared over the text's full length.
  const char *after;  // the text afterwards, '|' standing for a terminator
};

// In the first run the comma at 4 ends "ab" and becomes a terminator, so the context is 5. The
// next call skips the comma at 5, which therefore survives, takes "cd" and overwrites the space at
// 8, leaving 9. The split literal in "high characters" keeps the b from being read as another hex
// digit of \xff.
const Run kRuns[] = {
    {"delimiter runs and the context",
     "  ab,,cd ",
     {{" ,", "ab", 5}, {" ,", "cd", 9}, {" ,", nullptr, 9}, {" ,", nullptr, 9}},
     4,
     "  ab|,cd|"},
    {"empty text", "", {{",", nullptr, 0}, {",", nullptr, 0}}, 2, ""},
    {"only delimiters", ",,,", {{",", nullptr, 3}, {",", nullptr, 3}}, 2, ",,,"},
    {"empty set makes one token", "abc", {{"", "abc", 3}, {"", nullptr, 3}}, 2, "abc"},
    {"text without delimiters", "abc", {{",", "abc", 3}, {",", nullptr, 3}}, 2, "abc"},
    {"delimiter at the very end", "ab,", {{",", "ab", 3}, {",", nullptr, 3}}, 2, "ab|"},
    {"set changes between calls",
     "a,b;c,d",
     {{",", "a", 2}, {";", "b", 4}, {";", "c,d", 7}, {";", nullptr, 7}},
     4,
     "a|b|c,d"},
    {"single-character tokens", "a b c", {{" ", "a", 2}, {" ", "b", 4}, {" ", "c", 5}}, 3, "a|b|c"},
    {"high characters", "a\xff" "b\x80", {{"\xff", "a", 2}, {"\xff", "b\x80", 4}}, 2,
     "a|b\x80"},
};

template <typename Char>
class Tokenize : public ::testing::Test {};
using Chars = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(Tokenize, Chars);

TYPED_TEST(Tokenize, Runs) {
  using Char = TypeParam;
  for (const Run &run : kRuns) {
    SCOPED_TRACE(run.name);
    const auto text = Widen<Char>(run.text);
    // Sized for the text and its terminator alone, so a write past them lands in the guards.
    test::Guarded<Char> buffer(text.size() + 1);
    buffer.Fill(text.c_str(), text.size() + 1);
    Char *context = nullptr;
    for (size_t i = 0; i < run.count; ++i) {
      SCOPED_TRACE(i);
      const Step &step = run.steps[i];
      const auto delimiters = Widen<Char>(step.delimiters);
      // Only the first call passes the text; later ones pass null and resume from the context.
      Char *token = Tok<Char>(i == 0 ? buffer.data() : nullptr, delimiters.c_str(), &context);
      if (step.token == nullptr) {
        EXPECT_EQ(token, nullptr);
      } else {
        // Has to stop the test here, because the next line builds a string from the pointer.
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(std::basic_string<Char>(token), Widen<Char>(step.token));
      }
      // Checked after null results too: a finished run must leave the context where it was.
      EXPECT_EQ(context, buffer.data() + step.context);
    }
    auto after = Widen<Char>(run.after);
    for (auto &c : after) c = c == Char{'|'} ? Char{0} : c;
    // The explicit length keeps the terminators written inside the text; building from the pointer
    // alone would stop at the first one.
    EXPECT_EQ(std::basic_string<Char>(buffer.data(), text.size()), after);
    // The range excludes the text's own terminator, so that must keep its value as well.
    EXPECT_TRUE(buffer.OnlyChanged(0, text.size()));
  }
}

TYPED_TEST(Tokenize, BadArgumentsWriteNothing) {
  using Char = TypeParam;
  auto text = Widen<Char>("a,b");
  const auto comma = Widen<Char>(",");
  Char sentinel = Char{'z'};
  // A known non-null address, so any store to the context by a refused call shows up.
  Char *context = &sentinel;
  EXPECT_EQ(Tok<Char>(text.data(), nullptr, &context), nullptr);
  EXPECT_EQ(Tok<Char>(text.data(), comma.c_str(), nullptr), nullptr);
  EXPECT_EQ(Tok<Char>(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(context, &sentinel);
  EXPECT_EQ(text, Widen<Char>("a,b"));
  context = nullptr;
  // Null text is normal on a continuing call; it is refused here because the context is null too
  // and there is nowhere to resume.
  EXPECT_EQ(Tok<Char>(nullptr, comma.c_str(), &context), nullptr);
  EXPECT_EQ(context, nullptr);
}

// The position lives in the caller's context alone. If the calls shared one, the third would
// continue the second text and return "y" instead of "b".
TYPED_TEST(Tokenize, SeparateContextsInterleave) {
  using Char = TypeParam;
  auto first = Widen<Char>("a,b");
  auto second = Widen<Char>("x;y");
  const auto set = Widen<Char>(",;");
  Char *one = nullptr;
  Char *two = nullptr;
  EXPECT_EQ(std::basic_string<Char>(Tok<Char>(first.data(), set.c_str(), &one)), Widen<Char>("a"));
  EXPECT_EQ(std::basic_string<Char>(Tok<Char>(second.data(), set.c_str(), &two)), Widen<Char>("x"));
  EXPECT_EQ(std::basic_string<Char>(Tok<Char>(nullptr, set.c_str(), &one)), Widen<Char>("b"));
  EXPECT_EQ(std::basic_string<Char>(Tok<Char>(nullptr, set.c_str(), &two)), Widen<Char>("y"));
  EXPECT_EQ(Tok<Char>(nullptr, set.c_str(), &one), nullptr);
  EXPECT_EQ(Tok<Char>(nullptr, set.c_str(), &two), nullptr);
}

// Text and set ending right before an inaccessible page: nothing is read
// beyond a terminator, not even by the calls after the run has ended.
TYPED_TEST(Tokenize, ReadsStopAtTerminators) {
  using Char = TypeParam;
  test::PageEnd text_page(64 * sizeof(Char));
  test::PageEnd set_page(64 * sizeof(Char));
  const auto text = Widen<Char>("ab,cd,");
  const auto set = Widen<Char>(",");
  // The terminator is copied too and becomes the last readable character before the page.
  Char *p = text_page.Place(text.c_str(), text.size() + 1);
  const Char *delimiters = set_page.Place(set.c_str(), set.size() + 1);
  Char *context = nullptr;
  EXPECT_EQ(Tok<Char>(p, delimiters, &context), p);
  EXPECT_EQ(Tok<Char>(nullptr, delimiters, &context), p + 3);
  // The comma at 5 was overwritten, so the context rests on the terminator at 6. The two calls
  // below start there and would fault if they read one character further.
  EXPECT_EQ(context, p + 6);
  EXPECT_EQ(Tok<Char>(nullptr, delimiters, &context), nullptr);
  EXPECT_EQ(Tok<Char>(nullptr, delimiters, &context), nullptr);
  EXPECT_EQ(context, p + 6);
}

}  // namespace
