// strcpy_s, strncpy_s, their wide forms, strcpy_error and strncpy_error: codes,
// order of checks, overlap boundaries and what each outcome leaves behind.
#include <libproperty.h>

#include "arena.h"

namespace {

using namespace strtest;

template <typename Char>
struct Fns;
template <>
struct Fns<char> {
  static errno_t Copy(char *d, size_t n, const char *s, size_t) { return strcpy_s(d, n, s); }
  static errno_t CopyN(char *d, size_t n, const char *s, size_t c) { return strncpy_s(d, n, s, c); }
};
template <>
struct Fns<wchar_t> {
  static errno_t Copy(wchar_t *d, size_t n, const wchar_t *s, size_t) { return wcscpy_s(d, n, s); }
  static errno_t CopyN(wchar_t *d, size_t n, const wchar_t *s, size_t c) {
    return wcsncpy_s(d, n, s, c);
  }
};

struct Case {
  const char *name;
  long dest;  // arena offset, kNull or kOutside
  size_t dest_size;
  long src;          // arena offset, kNull or kOutside
  const char *text;  // placed at src
  size_t count;      // bounded forms only
  errno_t code;
  const char *left;  // text dest holds afterwards; nullptr: nothing was written
  bool terminated = true;
};

template <typename Char, typename Fn>
void RunTable(const Case *cases, size_t n, Fn fn) {
  for (size_t i = 0; i < n; ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    Arena<Char> arena;
    arena.Place(c.src, c.text, c.terminated);
    const errno_t code = fn(arena.At(c.dest), Resolve<Char>(c.dest_size), arena.At(c.src),
                            Resolve<Char>(c.count));
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(arena.Left(c.dest, c.left));
  }
}

constexpr long D = kBase;
constexpr long kOut = kOutside;

// strcpy_s and wcscpy_s.
const Case kCopy[] = {
    {"fits exactly", D, 6, kOut, "abcde", 0, ESUCCESS, "abcde"},
    {"one character short", D, 5, kOut, "abcde", 0, ERANGE_CLEARED, ""},
    {"empty into size 1", D, 1, kOut, "", 0, ESUCCESS, ""},
    {"text into size 1", D, 1, kOut, "a", 0, ERANGE_CLEARED, ""},
    {"size at limit", D, kAtLimit, kOut, "abcde", 0, ESUCCESS, "abcde"},
    {"size above limit", D, kAboveLimit, kOut, "abcde", 0, ERANGE, nullptr},
    {"size zero", D, 0, kOut, "", 0, ERANGE, nullptr},
    {"size zero before null pointers", kNull, 0, kNull, nullptr, 0, ERANGE, nullptr},
    {"size above limit before null dest", kNull, kAboveLimit, kOut, "a", 0, ERANGE, nullptr},
    {"null dest", kNull, 6, kOut, "abcde", 0, EINVAL, nullptr},
    {"null dest before null src", kNull, 6, kNull, nullptr, 0, EINVAL, nullptr},
    {"null src", D, 6, kNull, nullptr, 0, EINVAL_CLEARED, ""},
    {"same pointer, fits", D, 6, D, "abcde", 0, ESUCCESS, nullptr},
    {"same pointer, too long", D, 5, D, "abcde", 0, ERANGE_CLEARED, ""},
    // Runs of L + 1 characters: touching is fine, sharing one is overlap.
    {"src shares dest's last character", D, 6, D + 5, "abcde", 0, EOVERLAP_CLEARED, ""},
    {"src touches dest's end", D, 6, D + 6, "abcde", 0, ESUCCESS, "abcde"},
    {"src terminator on dest's first", D, 6, D - 5, "abcde", 0, EOVERLAP_CLEARED, ""},
    {"src terminator just before dest", D, 6, D - 6, "abcde", 0, ESUCCESS, "abcde"},
    {"overlap judged on the text, not the size", D, 40, D + 6, "abcde", 0, ESUCCESS, "abcde"},
    {"fit is tested before overlap", D, 6, D + 2, "abcdefgh", 0, ERANGE_CLEARED, ""},
};

// strncpy_s and wcsncpy_s.
const Case kCopyN[] = {
    {"count below length", D, 6, kOut, "abcde", 3, ESUCCESS, "abc"},
    {"count fills small dest", D, 3, kOut, "abcde", 2, ESUCCESS, "ab"},
    {"count equals size, too long", D, 3, kOut, "abcde", 3, ERANGE_CLEARED, ""},
    {"count equals size, fits", D, 6, kOut, "abcde", 6, ESUCCESS, "abcde"},
    {"count above size, fits", D, 6, kOut, "abcde", 100, ESUCCESS, "abcde"},
    {"count above size, too long", D, 6, kOut, "abcdef", 100, ERANGE_CLEARED, ""},
    {"count below size, long source cut", D, 6, kOut, "abcdefgh", 5, ESUCCESS, "abcde"},
    {"count zero empties", D, 6, kOut, "abcde", 0, ESUCCESS, ""},
    {"empty source", D, 6, kOut, "", 3, ESUCCESS, ""},
    {"unterminated source within count", D, 10, kOut, "abc", 3, ESUCCESS, "abc", false},
    {"count at limit", D, 6, kOut, "abc", kAtLimit, ESUCCESS, "abc"},
    {"count above limit", D, 6, kOut, "", kAboveLimit, ERANGE_CLEARED, ""},
    {"null src before count", D, 6, kNull, nullptr, kAboveLimit, EINVAL_CLEARED, ""},
    {"null dest before count", kNull, 6, kOut, "", kAboveLimit, EINVAL, nullptr},
    {"size before count", D, 0, kOut, "", kAboveLimit, ERANGE, nullptr},
    {"size above limit", D, kAboveLimit, kOut, "abc", 2, ERANGE, nullptr},
    {"size at limit", D, kAtLimit, kOut, "abc", 2, ESUCCESS, "ab"},
    {"null src with count zero", D, 6, kNull, nullptr, 0, EINVAL_CLEARED, ""},
    // dest == src: the text is cut in place at m, in both widths.
    {"same pointer cuts at count", D, 6, D, "abcde", 2, ESUCCESS, "ab"},
    {"same pointer, count covers text", D, 6, D, "abcde", 5, ESUCCESS, "abcde"},
    {"same pointer, count zero", D, 6, D, "abcde", 0, ESUCCESS, ""},
    {"same pointer, too long", D, 5, D, "abcde", 5, ERANGE_CLEARED, ""},
    {"same pointer, unterminated within size", D, 5, D, "abcde", 9, ERANGE_CLEARED, "", false},
    // Runs of m + 1 characters.
    {"src shares dest's last", D, 6, D + 3, "abcde", 3, EOVERLAP_CLEARED, ""},
    {"src touches dest's end", D, 6, D + 4, "abcde", 3, ESUCCESS, "abc"},
    {"src position m on dest's first", D, 6, D - 3, "abcde", 3, EOVERLAP_CLEARED, ""},
    {"src position m just before dest", D, 6, D - 4, "abcde", 3, ESUCCESS, "abc"},
    {"fit is tested before overlap", D, 6, D + 1, "abcdef", 6, ERANGE_CLEARED, ""},
};

// strcpy_error: the fit test alone, never a copy or a pointer comparison.
const Case kCopyError[] = {
    {"fits, writes nothing", D, 6, kOut, "abcde", 0, ESUCCESS, nullptr},
    {"too long clears", D, 5, kOut, "abcde", 0, ERANGE_CLEARED, ""},
    {"empty source", D, 1, kOut, "", 0, ESUCCESS, nullptr},
    {"overlap is not judged", D, 6, D + 1, "abcd", 0, ESUCCESS, nullptr},
    {"same pointer, too long", D, 5, D, "abcde", 0, ERANGE_CLEARED, ""},
    {"size zero", D, 0, kOut, "a", 0, ERANGE, nullptr},
    {"size above limit", kNull, kAboveLimit, kOut, "a", 0, ERANGE, nullptr},
    {"null dest", kNull, 6, kNull, nullptr, 0, EINVAL, nullptr},
    {"null src", D, 6, kNull, nullptr, 0, EINVAL_CLEARED, ""},
};

// strncpy_error.
const Case kCopyNError[] = {
    {"count zero empties", D, 6, kOut, "abcde", 0, ESUCCESS, ""},
    {"count equals size, too long", D, 3, kOut, "abcde", 3, ERANGE_CLEARED, ""},
    {"count below size, writes nothing", D, 3, kOut, "abcde", 2, ESUCCESS, nullptr},
    {"count above size, fits", D, 6, kOut, "abcde", 50, ESUCCESS, nullptr},
    {"empty source", D, 6, kOut, "", 50, ESUCCESS, nullptr},
    {"unterminated source within count", D, 10, kOut, "abc", 3, ESUCCESS, nullptr, false},
    {"overlap is not judged", D, 6, D + 1, "abcd", 4, ESUCCESS, nullptr},
    {"count above limit", D, 6, kOut, "", kAboveLimit, ERANGE_CLEARED, ""},
    {"null src before count", D, 6, kNull, nullptr, kAboveLimit, EINVAL_CLEARED, ""},
    {"null dest", kNull, 6, kOut, "a", 0, EINVAL, nullptr},
    {"size zero", D, 0, kOut, "a", 0, ERANGE, nullptr},
};

template <typename Char>
class StringCopy : public ::testing::Test {};
using Chars = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringCopy, Chars);

TYPED_TEST(StringCopy, WholeText) {
  RunTable<TypeParam>(kCopy, std::size(kCopy), Fns<TypeParam>::Copy);
}

TYPED_TEST(StringCopy, Bounded) {
  RunTable<TypeParam>(kCopyN, std::size(kCopyN), Fns<TypeParam>::CopyN);
}

TYPED_TEST(StringCopy, WideLimitIsInCharacters) {
  // A size or count just above the wide limit is fine for the narrow forms.
  using Char = TypeParam;
  Arena<Char> arena;
  arena.Place(kOut, "abc");
  const size_t size = size_t{WIDE_SIZE_LIMIT} + 1;
  const errno_t want = sizeof(Char) == 1 ? ESUCCESS : ERANGE;
  EXPECT_EQ(Fns<Char>::Copy(arena.At(D), size, arena.At(kOut), 0), want);
  EXPECT_EQ(Fns<Char>::CopyN(arena.At(D), 6, arena.At(kOut), size),
            sizeof(Char) == 1 ? ESUCCESS : ERANGE_CLEARED);
}

TEST(StringCopyError, WholeText) {
  RunTable<char>(kCopyError, std::size(kCopyError),
                 [](char *d, size_t n, const char *s, size_t) { return strcpy_error(d, n, s); });
}

TEST(StringCopyError, Bounded) {
  RunTable<char>(kCopyNError, std::size(kCopyNError), strncpy_error);
}

// The text is scanned in aligned blocks and copied in pieces chosen by its
// length: every length across the block and piece boundaries, at every
// alignment of the source within a block pair, writes exactly the text and
// terminator, whole (strcpy_s) or with the terminator stored apart from the
// copy (strncpy_s, whose run of characters takes routes of its own).
TEST(TextCopy, EveryLengthAtEveryAlignment) {
  constexpr size_t kLongest = 600;
  for (size_t length = 0; length <= kLongest; ++length) {
    for (size_t dest_offset : {0, 1, 7}) {
      for (size_t src_offset = 0; src_offset < 64; src_offset += length < 80 ? 1 : 5) {
        SCOPED_TRACE(::testing::Message() << "length " << length << ", dest offset " << dest_offset
                                          << ", src offset " << src_offset);
        test::Guarded<char> dest(kLongest + 8, 64, dest_offset);
        test::Guarded<char> src(kLongest + 8, 64, src_offset);
        std::string text(length, ' ');
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        src.Fill(text.c_str(), length + 1);
        ASSERT_EQ(strcpy_s(dest.data(), kLongest + 8, src.data()), ESUCCESS);
        ASSERT_EQ(std::string(dest.data()), text);
        ASSERT_TRUE(dest.OnlyChanged(0, length + 1));
        dest.Fill('#');
        ASSERT_EQ(strncpy_s(dest.data(), kLongest + 8, src.data(), length + 16), ESUCCESS);
        ASSERT_EQ(std::string(dest.data()), text);
        ASSERT_TRUE(dest.OnlyChanged(0, length + 1));
      }
    }
  }
}

// Long texts are copied in 32-byte aligned blocks up to a few KiB and by the
// C library beyond: at every alignment of the destination within a block,
// around the lengths where the blocks' loop takes one more turn and where
// the route changes, both forms write exactly the text and terminator, and
// strncpy_s cut one short of the text writes the rest and its terminator.
TEST(TextCopy, LongTextsAtEveryDestinationAlignment) {
  constexpr size_t kLengths[] = {255,  256,  257,  300,  383,  384,  385,  511,
                                 512,  513,  639,  640,  641,  1023, 1024, 1025,
                                 2046, 2047, 2048, 2049, 2050, 3000};
  constexpr size_t kRoom = 3100;
  for (size_t length : kLengths) {
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    for (size_t dest_offset = 0; dest_offset < 32; ++dest_offset) {
      for (size_t src_offset : {0, 1, 31, 45}) {
        SCOPED_TRACE(::testing::Message() << "length " << length << ", dest offset " << dest_offset
                                          << ", src offset " << src_offset);
        test::Guarded<char> dest(kRoom, 64, dest_offset);
        test::Guarded<char> src(kRoom, 64, src_offset);
        src.Fill(text.c_str(), length + 1);
        ASSERT_EQ(strcpy_s(dest.data(), kRoom, src.data()), ESUCCESS);
        ASSERT_EQ(std::string(dest.data()), text);
        ASSERT_TRUE(dest.OnlyChanged(0, length + 1));
        for (size_t count : {length + 16, length, length - 1}) {
          dest.Fill('#');
          ASSERT_EQ(strncpy_s(dest.data(), kRoom, src.data(), count), ESUCCESS);
          const size_t kept = count < length ? count : length;
          ASSERT_EQ(std::string(dest.data()), text.substr(0, kept));
          ASSERT_TRUE(dest.OnlyChanged(0, kept + 1));
        }
      }
    }
  }
}

// The bound decides wherever it falls against the text and the blocks: a
// destination one short of the text is refused, one that fits is not; a
// count below, at or above the length copies that many characters.
TEST(TextCopy, BoundAroundTheLengthAtEveryAlignment) {
  for (size_t length = 0; length <= 160; ++length) {
    for (size_t src_offset = 0; src_offset < 32; ++src_offset) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", src offset " << src_offset);
      test::Guarded<char> src(200, 64, src_offset);
      std::string text(length, 'q');
      src.Fill(text.c_str(), length + 1);
      test::Guarded<char> dest(200);
      if (length > 0) {
        ASSERT_EQ(strcpy_s(dest.data(), length, src.data()), ERANGE_CLEARED);
        ASSERT_EQ(strcpy_error(dest.data(), length, src.data()), ERANGE_CLEARED);
      }
      ASSERT_EQ(strcpy_s(dest.data(), length + 1, src.data()), ESUCCESS);
      ASSERT_EQ(std::string(dest.data()), text);
      for (size_t count : {length - 1, length, length + 1}) {
        if (count > length + 1) continue;  // length 0: count - 1 wrapped
        ASSERT_EQ(strncpy_s(dest.data(), 200, src.data(), count), ESUCCESS);
        ASSERT_EQ(std::string(dest.data()), text.substr(0, count));
      }
    }
  }
}

// Long texts are measured inline only up to a few hundred characters and by
// the C library beyond: the bound and the overlap test decide the same way on
// both sides of the handover, wherever the text starts within a 64-byte line.
TEST(TextCopy, LongTextsAroundTheHandover) {
  for (size_t length = 190; length <= 330; ++length) {
    for (size_t src_offset = 0; src_offset < 64; src_offset += 3) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", src offset " << src_offset);
      test::Guarded<char> src(400, 64, src_offset);
      std::string text(length, ' ');
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % 26);
      src.Fill(text.c_str(), length + 1);
      test::Guarded<char> dest(400);
      dest.Fill('#');
      ASSERT_EQ(strcpy_s(dest.data(), length, src.data()), ERANGE_CLEARED);
      ASSERT_TRUE(dest.OnlyChanged(0, 1));
      ASSERT_EQ(strcpy_s(dest.data(), length + 1, src.data()), ESUCCESS);
      ASSERT_EQ(std::string(dest.data()), text);
    }
    // The source starts inside the destination's run, and ends on its start.
    test::Guarded<char> arena(2 * length + 8);
    char *base = arena.data();
    memset(base, 'x', 2 * length + 2);
    base[2 * length + 1] = '\0';
    ASSERT_EQ(strcpy_s(base, 2 * length + 8, base + length + 1), ESUCCESS);  // touching runs
    memset(base, 'x', 2 * length + 2);
    base[2 * length + 1] = '\0';
    ASSERT_EQ(strcpy_s(base, 2 * length + 8, base + length), EOVERLAP_CLEARED);
    ASSERT_EQ(base[0], '\0');
    memset(base, 'x', length);
    base[length] = '\0';
    ASSERT_EQ(strcpy_s(base + length, length + 8, base), EOVERLAP_CLEARED);
  }
}

// A short text with room to spare in the destination: the source at every
// distance before and after it, closer and farther than the text's run,
// at several alignments. Runs of length + 1 that share a position are
// refused and only the destination's first character is cleared; others
// copy exactly the text and its terminator.
TEST(TextCopy, OverlapAtEveryDistanceWithRoomToSpare) {
  using Copy = errno_t (*)(char *, size_t, const char *);
  const struct {
    const char *name;
    Copy copy;
  } kCopies[] = {
      {"strcpy_s", [](char *d, size_t n, const char *s) { return strcpy_s(d, n, s); }},
      {"strncpy_s", [](char *d, size_t n, const char *s) { return strncpy_s(d, n, s, n - 1); }},
  };
  constexpr long kAt = 160;  // the source, with room on both sides
  for (const auto &c : kCopies) {
    for (long length : {0, 1, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100}) {
      for (long shift = -length - 2; shift <= length + 2; ++shift) {
        if (shift == 0) continue;
        for (size_t src_offset : {0, 7, 15}) {
          SCOPED_TRACE(::testing::Message() << c.name << " length " << length << " shift "
                                            << shift << " src offset " << src_offset);
          test::Guarded<char> arena(400, 64, src_offset);
          std::string bytes(400, '#');
          for (long i = 0; i < length; ++i) bytes[kAt + i] = static_cast<char>('a' + i % 26);
          bytes[kAt + length] = '\0';
          arena.Fill(bytes.data(), bytes.size());
          char *src = arena.data() + kAt;
          char *dest = src + shift;
          const errno_t code = c.copy(dest, 150, src);
          const bool overlap = (shift > 0 ? shift : -shift) <= length;
          if (overlap) {
            ASSERT_EQ(code, EOVERLAP_CLEARED);
            ASSERT_EQ(dest[0], '\0');
            ASSERT_TRUE(arena.OnlyChanged(kAt + shift, 1));
          } else {
            ASSERT_EQ(code, ESUCCESS);
            ASSERT_EQ(std::string(dest), bytes.substr(kAt, length));
            ASSERT_TRUE(arena.OnlyChanged(kAt + shift, length + 1));
          }
        }
      }
    }
  }
}

// Sources ending right before an inaccessible page: no call reads a character
// beyond the bound it names.
template <typename Char>
class BoundedReads : public ::testing::Test {};
TYPED_TEST_SUITE(BoundedReads, Chars);

TYPED_TEST(BoundedReads, TerminatedSourceAtPageEnd) {
  using Char = TypeParam;
  test::PageEnd page(512 * sizeof(Char));
  for (size_t length = 0; length <= 400; ++length) {
    SCOPED_TRACE(length);
    std::basic_string<Char> text(length, Char{'x'});
    const Char *src = page.Place(text.c_str(), length + 1);
    test::Guarded<Char> dest(450);
    EXPECT_EQ(Fns<Char>::Copy(dest.data(), 450, src, 0), ESUCCESS);
    EXPECT_TRUE(dest.OnlyChanged(0, length + 1));
    EXPECT_EQ(Fns<Char>::CopyN(dest.data(), 450, src, 1000), ESUCCESS);
    EXPECT_EQ(std::basic_string<Char>(dest.data()), text);
    EXPECT_TRUE(dest.OnlyChanged(0, length + 1));
  }
}

TYPED_TEST(BoundedReads, UnterminatedSourceAtPageEnd) {
  using Char = TypeParam;
  test::PageEnd page(64 * sizeof(Char));
  const std::basic_string<Char> text(8, Char{'y'});
  const Char *src = page.Place(text.data(), 8);  // no terminator before the page ends
  test::Guarded<Char> dest(20);
  // The whole text scan stops after dest_size characters.
  EXPECT_EQ(Fns<Char>::Copy(dest.data(), 8, src, 0), ERANGE_CLEARED);
  EXPECT_TRUE(dest.OnlyChanged(0, 1));
  // A bounded copy below dest_size reads exactly count characters.
  EXPECT_EQ(Fns<Char>::CopyN(dest.data(), 20, src, 8), ESUCCESS);
  EXPECT_EQ(std::basic_string<Char>(dest.data()), text);
  // count >= dest_size: the scan stops after dest_size characters.
  EXPECT_EQ(Fns<Char>::CopyN(dest.data(), 8, src, 8), ERANGE_CLEARED);
  EXPECT_EQ(dest.data()[0], Char{0});
  if constexpr (sizeof(Char) == 1) {
    EXPECT_EQ(strcpy_error(dest.data(), 8, src), ERANGE_CLEARED);
    EXPECT_EQ(strncpy_error(dest.data(), 20, src, 8), ESUCCESS);
    EXPECT_EQ(strncpy_error(dest.data(), 8, src, 9), ERANGE_CLEARED);
  }
}

// Every length of unterminated source up to the page end, so that the bound
// falls at every position of the scan's blocks and on both sides of the
// handover to the C library.
TYPED_TEST(BoundedReads, UnterminatedSourcesOfEveryLengthAtPageEnd) {
  using Char = TypeParam;
  test::PageEnd page(512 * sizeof(Char));
  for (size_t length = 1; length <= 400; ++length) {
    SCOPED_TRACE(length);
    const std::basic_string<Char> text(length, Char{'z'});
    const Char *src = page.Place(text.data(), length);
    test::Guarded<Char> dest(450);
    EXPECT_EQ(Fns<Char>::Copy(dest.data(), length, src, 0), ERANGE_CLEARED);
    EXPECT_EQ(Fns<Char>::CopyN(dest.data(), length + 1, src, length), ESUCCESS);
    EXPECT_EQ(std::basic_string<Char>(dest.data()), text);
  }
}

}  // namespace
