// The narrow engine's grammar: every cell of the transition table, width and
// precision limits, size letters and the three endings.
#include <algorithm>
#include <string>
#include <vector>

#include "output/output_support.h"

namespace {

using test::Narrow;

// The transition table as the grammar states it, rows are states, columns
// classes; 8 is a format error.  The PS_BAD row is never looked up: reaching
// PS_BAD ends the call.
constexpr int kExpected[8][9] = {
    //         OTHER %  .  *  0  1-9 flag size conv
    /* LIT  */ {0, 1, 0, 0, 0, 0, 0, 0, 0},
    /* %    */ {8, 0, 4, 3, 2, 3, 2, 6, 7},
    /* FLAG */ {8, 8, 4, 3, 2, 3, 2, 6, 7},
    /* WID  */ {8, 8, 4, 8, 3, 3, 2, 6, 7},
    /* DOT  */ {8, 8, 8, 5, 5, 5, 8, 6, 7},
    /* PREC */ {8, 8, 8, 8, 5, 5, 8, 6, 7},
    /* SIZE */ {8, 8, 8, 8, 8, 8, 8, 6, 7},
    /* CONV */ {0, 1, 0, 0, 0, 0, 0, 0, 0},
};

// A format that ends in each reachable state, and one character of each class.
const char *const kReach[8] = {"a", "%", "%-", "%5", "%.", "%.5", "%h", "%d"};
const char kMember[9] = {'y', '%', '.', '*', '0', '5', '-', 'l', 'd'};

TEST(Transitions, EveryCellAcceptsOrRejects) {
  for (int state = 0; state < 8; ++state) {
    for (int cls = 0; cls < 9; ++cls) {
      std::string format = std::string(kReach[state]) + kMember[cls];
      const int next = kExpected[state][cls];
      // A directive left open is completed so that only the cell decides.
      if (next >= 1 && next <= 6) format += 'd';
      const auto out = Narrow(format.c_str(), 1, 1, 1, 1);
      SCOPED_TRACE(format);
      EXPECT_TRUE(out.guards_ok);
      if (next == 8) {
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(out.text, "");
      } else {
        EXPECT_GE(out.result, 0);
      }
    }
  }
}

TEST(Transitions, ClassesOfEveryByte) {
  // Outside a directive every byte but '%' and NUL is copied as it stands;
  // inside one every byte of class 0 is a format error.
  const std::string accepted = "%*.0123456789 #+-ILNZhjlqtwzCEFGSXcdefgiopsux";
  for (int c = 1; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    if (ch == '%') continue;
    const std::string literal = std::string("[") + ch + "]";
    EXPECT_OUT(Narrow(literal.c_str()), 3, literal);
    if (accepted.find(ch) != std::string::npos) continue;
    const std::string directive = std::string("ab%") + ch;
    SCOPED_TRACE(c);
    EXPECT_OUT(Narrow(directive.c_str(), 1), -1, "");
  }
}

struct Case {
  const char *format;
  int result;
  const char *text;
};

// Formats over the int arguments 7, 8, 9.
const Case kGrammar[] = {
    {"", 0, ""},
    {"%%", 1, "%"},
    {"a%%b", 3, "a%b"},
    {"%5%", -1, ""},
    {"%-%", -1, ""},
    {"%", -1, ""},
    {"%-", -1, ""},
    {"%5", -1, ""},
    {"%.", -1, ""},
    {"%.3", -1, ""},
    {"%l", -1, ""},
    {"%n", -1, ""},
    {"%a", -1, ""},
    {"%A", -1, ""},
    {"%y", -1, ""},
    {"%l5d", -1, ""},
    {"%5*d", -1, ""},
    {"%..3d", -1, ""},
    {"%.-3d", -1, ""},
    {"%5-3d", 3, "7  "},
    {"%-5d|", 6, "7    |"},
    {"%-05d|", 6, "7    |"},
    {"%.ld", 1, "7"},
    {"%.d", 1, "7"},
    {"%d%d", 2, "78"},
    {"%dx%d", 3, "7x8"},
    {"%hhhd", 1, "7"},
    {"%Nd", 1, "7"},
    {"%-+ #0d", 2, "+7"},
    {"%--5d", 5, "7    "},
    {"%0005d", 5, "00007"},
    {"%050d", 50, "00000000000000000000000000000000000000000000000007"},
    {"%10-5d|", 6, "7    |"},
    {"%.0005d", 5, "00007"},
};

TEST(Grammar, Table) {
  for (const Case &c : kGrammar) {
    SCOPED_TRACE(c.format);
    EXPECT_OUT(Narrow(c.format, 7, 8, 9), c.result, c.text);
  }
}

// Every directive of up to four characters over flags, digits, '.', size
// letters and a character of no class, then 'd': accepted or refused by the
// transition table walked here, and when accepted printed as snprintf prints
// the same flags, width, precision and size.  The engine parses common
// shapes in line and the rest through the table; both must agree with it.
struct Parsed {
  bool ok = true;
  std::string flags;
  int width = 0;
  int precision = -1;
  bool wide = false;  // 'l', "ll" or 'z': a 64-bit argument
};

Parsed WalkTable(const std::string &directive) {
  const std::string classes[9] = {"", "%", ".", "*", "0", "123456789", " #+-", "hlz", "d"};
  Parsed r;
  int state = 1;
  for (size_t i = 0; i < directive.size(); ++i) {
    const char ch = directive[i];
    int cls = 0;
    for (int c = 1; c < 9; ++c) {
      if (classes[c].find(ch) != std::string::npos) cls = c;
    }
    const int previous = state;
    state = kExpected[state][cls];
    switch (state) {
      case 8:
        r.ok = false;
        return r;
      case 2:
        r.flags += ch;
        break;
      case 3:
        r.width = previous == 3 ? r.width * 10 + (ch - '0') : ch - '0';
        break;
      case 4:
        r.precision = 0;
        break;
      case 5:
        r.precision = r.precision * 10 + (ch - '0');
        break;
      case 6:
        if (ch != 'h') r.wide = true;
        if ((ch == 'h' || ch == 'l') && i + 1 < directive.size() && directive[i + 1] == ch) ++i;
        break;
      default:
        break;
    }
  }
  return r;
}

TEST(Transitions, DirectivesUpToFourCharacters) {
  const std::string alphabet = " #+-012.hlzy";
  std::vector<std::string> directives = {""};
  for (size_t begin = 0, length = 1; length <= 4; ++length) {
    const size_t end = directives.size();
    for (size_t i = begin; i < end; ++i) {
      for (const char c : alphabet) directives.push_back(directives[i] + c);
    }
    begin = end;
  }
  for (const std::string &directive : directives) {
    const std::string format = "<%" + directive + "d>";
    const Parsed parsed = WalkTable(directive + "d");
    SCOPED_TRACE(format);
    constexpr size_t kRoom = 1 << 12;  // widths up to 2222
    const auto out = parsed.wide ? Narrow(kRoom, format.c_str(), -42LL, 9)
                                 : Narrow(kRoom, format.c_str(), -42, 9);
    const std::wstring wide_format(format.begin(), format.end());
    const auto wide = parsed.wide ? test::Wide(kRoom, wide_format.c_str(), -42LL, 9)
                                  : test::Wide(kRoom, wide_format.c_str(), -42, 9);
    if (!parsed.ok) {
      EXPECT_OUT(out, -1, "");
      EXPECT_OUT(wide, -1, L"");
      continue;
    }
    std::string canonical = "<%" + parsed.flags;
    if (parsed.width != 0) canonical += std::to_string(parsed.width);
    // An integer precision is cut to the 512 digits of the work buffer.
    if (parsed.precision >= 0) canonical += "." + std::to_string(std::min(parsed.precision, 512));
    canonical += "lld>";
    std::vector<char> expected(kRoom);
    const int n = snprintf(expected.data(), kRoom, canonical.c_str(), -42LL);
    EXPECT_OUT(out, n, std::string(expected.data(), n));
    EXPECT_OUT(wide, n, std::wstring(expected.data(), expected.data() + n));
  }
}

TEST(Width, DigitLimit) {
  // 214748369 is the largest width digits can give; one digit more fails.
  const auto big = Narrow(16, "%214748369d", 7);
  EXPECT_EQ(big.result, -2);
  EXPECT_EQ(big.text, std::string(15, ' '));
  EXPECT_TRUE(big.guards_ok);
  EXPECT_OUT(Narrow(16, "%2147483690d", 7), -1, "");
  EXPECT_OUT(Narrow(16, "%214748370d", 7), -1, "");
}

TEST(Width, StarArgument) {
  EXPECT_OUT(Narrow("%*d|", 5, 42), 6, "   42|");
  EXPECT_OUT(Narrow("%*d|", -5, 42), 6, "42   |");
  EXPECT_OUT(Narrow("%*d|", 0, 42), 3, "42|");
  EXPECT_EQ(Narrow(16, "%*d", 214748360, 42).result, -2);
  EXPECT_EQ(Narrow(16, "%*d", -214748360, 42).result, -2);
  EXPECT_OUT(Narrow(16, "%*d", 214748361, 42), -1, "");
  EXPECT_OUT(Narrow(16, "%*d", -214748361, 42), -1, "");
  EXPECT_OUT(Narrow(16, "%*d", INT32_MIN, 42), -1, "");
  // Digits after a '*' width are ignored; two '*' take two arguments and the
  // later one wins.
  EXPECT_OUT(Narrow("%*3d|", 5, 42), 6, "   42|");
  EXPECT_OUT(Narrow("%*-*d|", 5, 3, 7), 4, "7  |");
  EXPECT_OUT(Narrow("%*-3d|", 5, 7), 6, "7    |");
  // The width argument comes before the precision argument and the value.
  EXPECT_OUT(Narrow("%*.*d|", 6, 3, 7), 7, "   007|");
}

TEST(Precision, DigitsAndStar) {
  EXPECT_OUT(Narrow("%.3d", 7), 3, "007");
  EXPECT_OUT(Narrow("%.*d", 3, 7), 3, "007");
  EXPECT_OUT(Narrow("%.*d", -3, 7), 1, "7");  // negative: as if none were given
  EXPECT_OUT(Narrow("%.*d", INT32_MIN, 7), 1, "7");
  EXPECT_OUT(Narrow("%.*5d", 3, 7), 3, "007");
  EXPECT_OUT(Narrow("%.*d", 214748361, 7), -1, "");
  EXPECT_EQ(Narrow(16, "%.*d", 214748360, 7).result, -2);
  EXPECT_EQ(Narrow(16, "%.214748369d", 7).result, -2);
  EXPECT_OUT(Narrow(16, "%.2147483690d", 7), -1, "");
}

// Size letters decide how wide the argument is; a wrong width would read the
// next argument's bits.
TEST(SizeLetters, ArgumentWidths) {
  const long long big = 0x100000005LL;
  EXPECT_OUT(Narrow("%Id|%d", big, 9), 12, "4294967301|9");
  EXPECT_OUT(Narrow("%I64d|%d", big, 9), 12, "4294967301|9");
  EXPECT_OUT(Narrow("%I32d|%d", 5, 9), 3, "5|9");
  EXPECT_OUT(Narrow("%I32I64d", big), 10, "4294967301");
  EXPECT_OUT(Narrow("%I64I32d|%d", 5, 9), 3, "5|9");
  EXPECT_OUT(Narrow("%IX", 0xABCDEF012LL), 9, "ABCDEF012");
  EXPECT_OUT(Narrow("%Ii %Io %Iu %Ix", big, 8LL, big, 255LL), 27, "4294967301 10 4294967301 ff");
  EXPECT_OUT(Narrow("%lld|%d", big, 9), 12, "4294967301|9");
  EXPECT_OUT(Narrow("%ld|%d", big, 9), 12, "4294967301|9");
  EXPECT_OUT(Narrow("%Ld %qd", big, big), 21, "4294967301 4294967301");
  EXPECT_OUT(Narrow("%zd %Zd %jd %td", big, big, big, big), 43,
             "4294967301 4294967301 4294967301 4294967301");
  // The second letter of "hh" and "ll" is consumed, not read again.
  EXPECT_OUT(Narrow("%hhd", 0x1ff), 2, "-1");
  EXPECT_OUT(Narrow("%hhhd", 0x1ff), 2, "-1");  // PF_SHORT joins PF_CHAR, which decides
  EXPECT_OUT(Narrow("%hd", 0x1ffff), 2, "-1");
  EXPECT_OUT(Narrow("%lhd", big), 10, "4294967301");  // 'l' decides over 'h'
  EXPECT_OUT(Narrow("%hld", big), 10, "4294967301");
  EXPECT_OUT(Narrow("%llld", big), 10, "4294967301");
  EXPECT_OUT(Narrow("%wd|%d", 5, 9), 3, "5|9");  // 'w' does not widen an integer
}

TEST(SizeLetters, IThatIsNoSize) {
  // The 'I' is written as literal text; '%' and what stood before it write
  // nothing, and no argument is taken.
  EXPECT_OUT(Narrow("%Iq", 5), 2, "Iq");
  EXPECT_OUT(Narrow("%I", 5), 1, "I");
  EXPECT_OUT(Narrow("a%-5lI", 5), 2, "aI");
  EXPECT_OUT(Narrow("%I3d", 5), 3, "I3d");
  EXPECT_OUT(Narrow("%I6d", 5), 3, "I6d");
  EXPECT_OUT(Narrow("%I3", 5), 2, "I3");
  EXPECT_OUT(Narrow("%Is|%d", 5), 4, "Is|5");
  EXPECT_OUT(Narrow("%I%d", 5), 2, "I5");
  EXPECT_OUT(Narrow("%I32", 5), -1, "");  // a size, then the format ends
  // No room for the literal 'I'.
  EXPECT_OUT(Narrow(2, "a%Ib"), -2, "a");
}

TEST(Endings, SuccessTruncationError) {
  EXPECT_OUT(Narrow(6, "hello"), 5, "hello");
  EXPECT_OUT(Narrow(6, "hello!"), -2, "hello");
  EXPECT_OUT(Narrow(1, ""), 0, "");
  EXPECT_OUT(Narrow(1, "a"), -2, "");
  EXPECT_OUT(Narrow(6, "%s", "hello!"), -2, "hello");
  EXPECT_OUT(Narrow(6, "%5d!", 1), -2, "    1");
  EXPECT_OUT(Narrow(6, "%06d", 1), -2, "00000");
  EXPECT_OUT(Narrow(6, "%-6d", 1), -2, "1    ");
  EXPECT_OUT(Narrow(6, "%+d", 12345), -2, "+1234");
  EXPECT_OUT(Narrow(6, "%#x", 0x12345), -2, "0x123");
  EXPECT_OUT(Narrow(3, "%#x", 0xff), -2, "0x");
  EXPECT_OUT(Narrow(2, "%#x", 0xff), -2, "0");
  // An error found while room is left empties the buffer...
  EXPECT_OUT(Narrow(6, "hell%y"), -1, "");
  EXPECT_OUT(Narrow(6, "hello%"), -1, "");
  // ... but once the room has run out it is a truncation.
  EXPECT_OUT(Narrow(6, "hello!%y"), -2, "hello");
  EXPECT_OUT(Narrow(5, "hello%y"), -2, "hell");
}

TEST(Endings, ErrorLeavesEarlierTextBehindTheNul) {
  test::Guarded<char> buf(16);
  EXPECT_EQ(test::NarrowEngine(buf.data(), 16, "abcdef%y"), -1);
  EXPECT_EQ(std::string(buf.data(), 6), std::string("\0bcdef", 6));
  EXPECT_TRUE(buf.OnlyChanged(0, 6));
}

TEST(Endings, TruncationTouchesOnlyTheBuffer) {
  for (size_t size = 1; size < 12; ++size) {
    test::Guarded<char> buf(size);
    const int r = test::NarrowEngine(buf.data(), size, "%s-%d", "abcd", 12345);
    const std::string full = "abcd-12345";
    SCOPED_TRACE(size);
    if (size > full.size()) {
      EXPECT_EQ(r, 10);
      EXPECT_EQ(std::string(buf.data()), full);
    } else {
      EXPECT_EQ(r, -2);
      EXPECT_EQ(std::string(buf.data()), full.substr(0, size - 1));
    }
    EXPECT_TRUE(buf.OnlyChanged(0, size));
  }
}

TEST(Endings, ArgumentListIsOnlyCopied) {
  // The engine reads its own copy: the caller's list is where it was.
  auto run = [](char *dest, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int first = VelVsnprintfImpl(dest, 32, format, ap);
    const int second = va_arg(ap, int);
    va_end(ap);
    return first * 1000 + second;
  };
  char dest[32];
  EXPECT_EQ(run(dest, "%d", 7), 1007);
}

}  // namespace
