// strcat_s, strncat_s and their wide forms: codes, order of checks, the
// unterminated destination, overlap boundaries and what each outcome leaves.
#include <libproperty.h>

#include "arena.h"

namespace {

using namespace strtest;

// The tests here run tables of cases against the concatenation functions, once for char and once
// for wchar_t. This template gives both element types the same two entry points, so one table
// runner can drive either. For each row the runner lays destination and source out in a fresh
// arena, makes the call, and checks the returned code as well as the memory left behind. A last
// test places text directly before an inaccessible page, so that reading too far faults instead of
// going unnoticed.
template <typename Char>
struct Fns;
template <>
struct Fns<char> {
  // The unnamed last parameter is ignored; it is there so that Cat and CatN share a signature and
  // RunTable can call either.
  static errno_t Cat(char *d, size_t n, const char *s, size_t) { return strcat_s(d, n, s); }
  static errno_t CatN(char *d, size_t n, const char *s, size_t c) { return strncat_s(d, n, s, c); }
};
template <>
struct Fns<wchar_t> {
  static errno_t Cat(wchar_t *d, size_t n, const wchar_t *s, size_t) { return wcscat_s(d, n, s); }
  static errno_t CatN(wchar_t *d, size_t n, const wchar_t *s, size_t c) {
    return wcsncat_s(d, n, s, c);
  }
};

// The rows also fix the order of checks, by breaking two rules at once and expecting the code of
// the first: a zero size wins over null pointers, a null destination over a null source, and
// overlap over lack of room.
struct Case {
  const char *name;
  const char *held;  // what dest holds before the call; placed first
  // When false, held has no NUL within dest_size, as with the five characters of "vwxyz" and a
  // size of 5.
  bool held_terminated;
  long dest;
  // May be kAtLimit or kAboveLimit, which RunTable turns into the real limit of the element type
  // or one more.
  size_t dest_size;
  // An offset in the same arena as dest, or kOutside or kNull. With "xy" at D and "abc" to append,
  // the result and its NUL fill D to D + 5, so a source at D + 5 overlaps and one at D + 6 does
  // not.
  long src;
  const char *text;  // placed at src after `held`; nullptr: src points at what is there
  // The unbounded forms never see it. The rows shared by both forms use 9, or 3 for a source
  // inside the destination.
  size_t count;      // bounded forms only
  errno_t code;
  // An empty string means that only the first character was set to NUL, because the check rejects
  // a change anywhere else. The _CLEARED codes go with this, while plain ERANGE and EINVAL go with
  // nullptr.
  const char *left;  // text dest holds afterwards; nullptr: nothing was written
  // Last and defaulted, so that only rows with an unterminated source have to mention it.
  bool text_terminated = true;
};

// Starting at offset 24 leaves room for sources placed before the destination, down to D - 8 in
// these tables.
constexpr long D = kBase;
constexpr long kOut = kOutside;
constexpr bool kTerm = true;
constexpr bool kUnterm = false;

// Both forms; `count` is used by the bounded form only and is large enough
// not to limit it.
const Case kBoth[] = {
    {"appends", "xy", kTerm, D, 6, kOut, "abc", 9, ESUCCESS, "xyabc"},
    {"does not fit", "xy", kTerm, D, 5, kOut, "abc", 9, ERANGE_CLEARED, ""},
    {"empty source", "xy", kTerm, D, 6, kOut, "", 9, ESUCCESS, "xy"},
    {"into empty dest", "", kTerm, D, 4, kOut, "abc", 9, ESUCCESS, "abc"},
    {"empty into size 1", "", kTerm, D, 1, kOut, "", 9, ESUCCESS, ""},
    {"full dest, empty source", "xyzuv", kTerm, D, 6, kOut, "", 9, ESUCCESS, "xyzuv"},
    {"full dest, one more", "xyzuv", kTerm, D, 6, kOut, "a", 9, ERANGE_CLEARED, ""},
    {"size at limit", "xy", kTerm, D, kAtLimit, kOut, "abc", 9, ESUCCESS, "xyabc"},
    {"size above limit", "xy", kTerm, D, kAboveLimit, kOut, "abc", 9, ERANGE, nullptr},
    {"size zero", "xy", kTerm, D, 0, kOut, "abc", 9, ERANGE, nullptr},
    {"size zero before null pointers", nullptr, kTerm, kNull, 0, kNull, nullptr, 9, ERANGE, nullptr},
    {"null dest", nullptr, kTerm, kNull, 6, kOut, "abc", 9, EINVAL, nullptr},
    {"null dest before null src", nullptr, kTerm, kNull, 6, kNull, nullptr, 9, EINVAL, nullptr},
    {"null src", "xy", kTerm, D, 6, kNull, nullptr, 9, EINVAL_CLEARED, ""},
    {"null src, unterminated dest", "vwxyz", kUnterm, D, 5, kNull, nullptr, 9, EINVAL_CLEARED, ""},
    {"same pointer", "xy", kTerm, D, 6, D, nullptr, 9, ERANGE_CLEARED, ""},
    {"same pointer, empty text", "", kTerm, D, 6, D, nullptr, 9, ERANGE_CLEARED, ""},
    {"same pointer, unterminated", "vwxyz", kUnterm, D, 5, D, nullptr, 9, EINVAL_CLEARED, ""},
    // The result runs through position dl + sl, the source through sl.
    {"src shares result's terminator", "xy", kTerm, D, 6, D + 5, "abc", 9, EOVERLAP_CLEARED, ""},
    {"src touches result's end", "xy", kTerm, D, 6, D + 6, "abc", 9, ESUCCESS, "xyabc"},
    {"src terminator on dest's first", "", kTerm, D, 6, D - 2, "ab", 9, EOVERLAP_CLEARED, ""},
    {"src terminator just before dest", "xy", kTerm, D, 6, D - 3, "ab", 9, ESUCCESS, "xyab"},
    {"src inside dest's text", "xyzu", kTerm, D, 9, D + 1, nullptr, 9, EOVERLAP_CLEARED, ""},
    {"overlap is tested before fit", "xy", kTerm, D, 4, D + 4, "abcdef", 9, EOVERLAP_CLEARED, ""},
    // An unterminated destination fails whatever the source.
    {"unterminated dest", "vwxyz", kUnterm, D, 5, kOut, "abc", 9, EINVAL_CLEARED, ""},
    {"unterminated dest, empty source", "vwxyz", kUnterm, D, 5, kOut, "", 9, EINVAL_CLEARED, ""},
    {"unterminated dest, src at its end", "vwxyz", kUnterm, D, 5, D + 5, "ab", 9, EINVAL_CLEARED, ""},
    {"unterminated dest, src one past", "vwxyz", kUnterm, D, 5, D + 6, "ab", 9, EINVAL_CLEARED, ""},
    {"unterminated dest, src two past", "vwxyz", kUnterm, D, 5, D + 7, "ab", 9, EINVAL_CLEARED, ""},
    {"unterminated dest, src inside", "vwxyz", kUnterm, D, 5, D + 2, nullptr, 3, EOVERLAP_CLEARED, ""},
    {"unterminated dest, src before", "vwxyz", kUnterm, D, 5, D - 8, "ab", 9, EINVAL_CLEARED, ""},
};

// strcat_s and wcscat_s only.
const Case kWhole[] = {
    // The source is read for at most the room behind the text.
    {"unterminated source beyond room", "xy", kTerm, D, 6, kOut, "abcdefgh", 0, ERANGE_CLEARED, "",
     kUnterm},
    // With no room the source is not measured: before dest it cannot reach it.
    {"unterminated dest, src reaching it", "vwxyz", kUnterm, D, 5, D - 2, "ab", 0, EINVAL_CLEARED,
     "", kUnterm},
};

// strncat_s and wcsncat_s only.
const Case kBounded[] = {
    {"count below length", "xy", kTerm, D, 6, kOut, "abc", 1, ESUCCESS, "xya"},
    {"count zero", "xy", kTerm, D, 6, kOut, "abc", 0, ESUCCESS, "xy"},
    {"count zero into full dest", "xyzuv", kTerm, D, 6, kOut, "abc", 0, ESUCCESS, "xyzuv"},
    {"count one into full dest", "xyzuv", kTerm, D, 6, kOut, "abc", 1, ERANGE_CLEARED, ""},
    {"count fills exactly", "xy", kTerm, D, 6, kOut, "abcdef", 3, ESUCCESS, "xyabc"},
    {"count one past room", "xy", kTerm, D, 6, kOut, "abcdef", 4, ERANGE_CLEARED, ""},
    {"unterminated source within count", "xy", kTerm, D, 10, kOut, "ab", 2, ESUCCESS, "xyab",
     kUnterm},
    {"count at limit", "xy", kTerm, D, 6, kOut, "abc", kAtLimit, ESUCCESS, "xyabc"},
    {"count above limit", "xy", kTerm, D, 6, kOut, "", kAboveLimit, ERANGE_CLEARED, ""},
    {"null src before count", "xy", kTerm, D, 6, kNull, nullptr, kAboveLimit, EINVAL_CLEARED, ""},
    {"null dest before count", nullptr, kTerm, kNull, 6, kOut, "", kAboveLimit, EINVAL, nullptr},
    {"size before count", "xy", kTerm, D, 0, kOut, "", kAboveLimit, ERANGE, nullptr},
    {"count limits overlap run", "xy", kTerm, D, 6, D + 4, "abc", 1, ESUCCESS, "xya"},
    {"count reaches src", "xy", kTerm, D, 6, D + 4, "abc", 2, EOVERLAP_CLEARED, ""},
    {"unterminated dest, count zero", "vwxyz", kUnterm, D, 5, kOut, "abc", 0, EINVAL_CLEARED, ""},
    {"unterminated dest, count one", "vwxyz", kUnterm, D, 5, kOut, "abc", 1, EINVAL_CLEARED, ""},
    {"unterminated dest, src at its end, count 1", "vwxyz", kUnterm, D, 5, D + 5, "ab", 1,
     EINVAL_CLEARED, ""},
    {"unterminated dest, src one past, count 0", "vwxyz", kUnterm, D, 5, D + 6, "ab", 0,
     EINVAL_CLEARED, ""},
    {"unterminated dest, src two past, count 2", "vwxyz", kUnterm, D, 5, D + 7, "ab", 2,
     EINVAL_CLEARED, ""},
    {"unterminated dest, src inside, count 0", "vwxyz", kUnterm, D, 5, D + 2, nullptr, 0,
     EOVERLAP_CLEARED, ""},
    {"unterminated dest, src reaching it", "vwxyz", kUnterm, D, 5, D - 2, "ab", 2, EOVERLAP_CLEARED,
     "", kUnterm},
    {"unterminated dest, src just before it", "vwxyz", kUnterm, D, 5, D - 3, "ab", 2,
     EINVAL_CLEARED, ""},
};

// Fn is a plain function with the signature of Fns::Cat. Char is given explicitly by the caller,
// since nothing in the parameters fixes it on its own.
template <typename Char, typename Fn>
void RunTable(const Case *cases, size_t n, Fn fn) {
  for (size_t i = 0; i < n; ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    // A new arena for each row keeps a cleared or extended destination from leaking into the next
    // one.
    Arena<Char> arena;
    // The order matters when the two runs share memory: the source text is laid over the
    // destination's, and the last Place sets the state that Left compares with. A null text or a
    // null position places nothing.
    arena.Place(c.dest, c.held, c.held_terminated);
    arena.Place(c.src, c.text, c.text_terminated);
    // The limits differ between char and wchar_t, so sizes and counts are resolved here rather
    // than in the tables.
    const errno_t code = fn(arena.At(c.dest), Resolve<Char>(c.dest_size), arena.At(c.src),
                            Resolve<Char>(c.count));
    EXPECT_EQ(code, c.code);
    // Checked whatever the code was, so a call that returns the right error but writes where it
    // should not still fails.
    EXPECT_TRUE(arena.Left(c.dest, c.left));
  }
}

template <typename Char>
class StringConcat : public ::testing::Test {};
using Chars = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringConcat, Chars);

TYPED_TEST(StringConcat, WholeText) {
  // The shared rows run here and again in Bounded, which holds both forms to the same codes
  // wherever the count is not the limit.
  RunTable<TypeParam>(kBoth, std::size(kBoth), Fns<TypeParam>::Cat);
  RunTable<TypeParam>(kWhole, std::size(kWhole), Fns<TypeParam>::Cat);
}

TYPED_TEST(StringConcat, Bounded) {
  RunTable<TypeParam>(kBoth, std::size(kBoth), Fns<TypeParam>::CatN);
  RunTable<TypeParam>(kBounded, std::size(kBounded), Fns<TypeParam>::CatN);
}

// Destinations and sources ending right before an inaccessible page.
TYPED_TEST(StringConcat, ReadsStayWithinBounds) {
  using Char = TypeParam;
  const auto held = Widen<Char>("xy");
  {
    // An unterminated destination is scanned for exactly dest_size characters.
    test::PageEnd page(64 * sizeof(Char));
    const auto full = Widen<Char>("vwxyz");
    Char *dest = page.Place(full.data(), 5);
    const auto src = Widen<Char>("a");
    // Only the first character is cleared; "wxyz" has to survive. The NUL is built with an
    // explicit count because a C string would end at it.
    const auto cleared = std::basic_string<Char>(1, Char{0}) + Widen<Char>("wxyz");
    EXPECT_EQ(Fns<Char>::Cat(dest, 5, src.c_str(), 0), EINVAL_CLEARED);
    EXPECT_EQ(std::basic_string<Char>(dest, 5), cleared);
    // The call above cleared the first character, so the destination has to be made unterminated
    // again.
    page.Place(full.data(), 5);
    EXPECT_EQ(Fns<Char>::CatN(dest, 5, src.c_str(), 1), EINVAL_CLEARED);
    EXPECT_EQ(std::basic_string<Char>(dest, 5), cleared);
  }
  {
    // strcat_s reads the source for no more than the room.
    test::PageEnd page(64 * sizeof(Char));
    const auto text = Widen<Char>("abcd");
    const Char *src = page.Place(text.data(), 4);  // unterminated
    test::Guarded<Char> dest(6);
    dest.Fill(held.c_str(), 3);
    // Two characters are held in a size of 6, which leaves room for 4. All four source characters
    // are read without finding a NUL, so the call must stop there and refuse.
    EXPECT_EQ(Fns<Char>::Cat(dest.data(), 6, src, 0), ERANGE_CLEARED);
    EXPECT_TRUE(dest.OnlyChanged(0, 1));
    // Restores "xy" after the clearing and renews the state that OnlyChanged compares with.
    dest.Fill(held.c_str(), 3);
    // Room 3 holds "abc" but not a terminator: refused after three reads.
    const Char *three = page.Place(text.data(), 3);
    EXPECT_EQ(Fns<Char>::Cat(dest.data(), 5, three, 0), ERANGE_CLEARED);
    // A terminated source right at the page end appends.
    dest.Fill(held.c_str(), 3);
    const auto abc = Widen<Char>("abc");
    const Char *ends = page.Place(abc.c_str(), 4);
    // The exact fit: 2 + 3 characters and a NUL make 6. The source's NUL is the last readable
    // character before the page.
    EXPECT_EQ(Fns<Char>::Cat(dest.data(), 6, ends, 0), ESUCCESS);
    EXPECT_EQ(std::basic_string<Char>(dest.data()), Widen<Char>("xyabc"));
    // Positions 2 to 5 change: the old terminator becomes 'a', followed by 'b', 'c' and the new
    // NUL.
    EXPECT_TRUE(dest.OnlyChanged(2, 4));
  }
  {
    // strncat_s reads the source for no more than count.
    test::PageEnd page(64 * sizeof(Char));
    const auto text = Widen<Char>("ab");
    const Char *src = page.Place(text.data(), 2);
    test::Guarded<Char> dest(10);
    dest.Fill(held.c_str(), 3);
    // The destination has room for 8 more, so only the count of 2 can stop the read before the
    // page. The NUL in the result has to come from the function, as the source has none.
    EXPECT_EQ(Fns<Char>::CatN(dest.data(), 10, src, 2), ESUCCESS);
    EXPECT_EQ(std::basic_string<Char>(dest.data()), Widen<Char>("xyab"));
    // Three characters from position 2: 'a', 'b' and the terminator. The rest of the destination
    // is not padded or cleared.
    EXPECT_TRUE(dest.OnlyChanged(2, 3));
  }
}

}  // namespace

// The appended text is copied in pieces, blocks or one library call chosen by
// its length: across every boundary of those routes, behind held texts of
// several lengths and at several alignments, both forms write exactly the
// appended text and its terminator, with the destination just large enough.
TYPED_TEST(StringConcat, EveryRouteOfTheCopy) {
  using Char = TypeParam;
  constexpr size_t kAdded[] = {1,   2,   3,   7,   8,   15,  16,  17,  31,  32,  33,
                               63,  64,  65,  127, 128, 129, 255, 256, 257, 300, 511,
                               512, 513, 1023, 1024, 1025, 2047, 2048, 2049, 3000};
  for (size_t held : {0, 1, 16, 63}) {
    for (size_t added : kAdded) {
      for (size_t align : {0, 1, 9}) {
        SCOPED_TRACE(testing::Message() << "held " << held << " added " << added << " align "
                                        << align);
        std::basic_string<Char> before(held, Char{'h'});
        std::basic_string<Char> text(added, Char{0});
        for (size_t i = 0; i < added; ++i) text[i] = static_cast<Char>('a' + i % 26);
        const size_t size = held + added + 1;
        for (bool bounded : {false, true}) {
          test::Guarded<Char> dest(size, 64, align * sizeof(Char));
          dest.Fill(before.c_str(), held + 1);
          const errno_t code = bounded ? Fns<Char>::CatN(dest.data(), size, text.c_str(), added)
                                       : Fns<Char>::Cat(dest.data(), size, text.c_str(), 0);
          EXPECT_EQ(code, ESUCCESS) << "bounded " << bounded;
          EXPECT_EQ(std::basic_string<Char>(dest.data()), before + text) << "bounded " << bounded;
          EXPECT_TRUE(dest.OnlyChanged(held, added + 1)) << "bounded " << bounded;
        }
      }
    }
  }
}
