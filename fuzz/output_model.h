// What an output format asks of its argument list, found by walking it with
// the engines' grammar (classes, transitions, size letters, the I rule):
// which argument slots are integers, narrow or wide strings, doubles or long
// doubles, so the fuzz targets can hand every slot a value of its kind. The
// walk also tells whether every directive lies in the part of the grammar
// where glibc's printf family must give the same text.
#pragma once

#include "support.h"

#include <cstdarg>
#include <cwchar>
#include <string>
#include <vector>

namespace fz {

enum class Slot : uint8_t { kInt, kChar, kStar, kNarrow, kWide, kDouble, kLongDouble };

struct SlotUse {
  Slot kind;
  int precision;     // strings: -1, or the precision that limits the read
  int star_width;    // -1, or the slot whose value is this string's precision
};

struct FormatPlan {
  std::vector<SlotUse> slots;  // in the order the engine takes them
  bool comparable = true;      // every directive in the common grammar
  bool heavy = false;          // a float width or precision too large to run quickly
};

enum : uint8_t { C_OTHER, C_PERCENT, C_DOT, C_STAR, C_ZERO, C_DIGIT, C_FLAG, C_SIZE, C_CONV };
enum : uint8_t { S_LIT, S_PCT, S_FLAGS, S_WIDTH, S_DOT, S_PREC, S_SIZE, S_CONV, S_BAD };

inline uint8_t ClassOf(uint32_t u) {
  if (u > 0x7e) return C_OTHER;
  if (u == '%') return C_PERCENT;
  if (u == '.') return C_DOT;
  if (u == '*') return C_STAR;
  if (u == '0') return C_ZERO;
  if (u >= '1' && u <= '9') return C_DIGIT;
  if (strchr(" #+-", static_cast<int>(u)) && u != 0) return C_FLAG;
  if (strchr("ILNZhjlqtwz", static_cast<int>(u)) && u != 0) return C_SIZE;
  if (strchr("CEFGSXcdefgiopsux", static_cast<int>(u)) && u != 0) return C_CONV;
  return C_OTHER;
}

inline uint8_t Next(uint8_t state, uint8_t cls) {
  static const uint8_t kTable[9][9] = {
      // OTHER PCT DOT STAR ZERO DIGIT FLAG SIZE CONV
      {0, 1, 0, 0, 0, 0, 0, 0, 0},  // LIT
      {8, 0, 4, 3, 2, 3, 2, 6, 7},  // PCT
      {8, 8, 4, 3, 2, 3, 2, 6, 7},  // FLAGS
      {8, 8, 4, 8, 3, 3, 2, 6, 7},  // WIDTH
      {8, 8, 8, 5, 5, 5, 8, 6, 7},  // DOT
      {8, 8, 8, 8, 5, 5, 8, 6, 7},  // PREC
      {8, 8, 8, 8, 8, 8, 8, 6, 7},  // SIZE
      {0, 1, 0, 0, 0, 0, 0, 0, 0},  // CONV
      {0, 0, 0, 0, 0, 0, 0, 0, 0},  // BAD
  };
  return kTable[state][cls];
}

// Flag bits as the engines name them.
enum : uint32_t {
  F_PLUS = 0x1, F_SPACE = 0x2, F_MINUS = 0x4, F_ZERO = 0x8, F_LONG = 0x10, F_SHORT = 0x20,
  F_HASH = 0x80, F_LONG_DOUBLE = 0x400, F_WIDE = 0x800, F_LONG_LONG = 0x1000,
  F_CHAR = 0x2000, F_INT64 = 0x8000, F_PTRDIFF = 0x10000, F_SIZE_T = 0x20000,
  F_INTMAX = 0x40000
};

// Values of '*' arguments are chosen while the plan is made, since a star
// value decides whether the directive goes on (a width above the limit is an
// error) and how much of a string may be read.
// `multibyte`: the locale has characters of more than one byte, where the
// engines measure widths and precisions of converted text in source units
// and glibc in the units it writes.
template <typename Char>
FormatPlan PlanFormat(const Char *f, const std::vector<int> &star_values, bool multibyte) {
  constexpr bool kWideEngine = sizeof(Char) > 1;
  FormatPlan plan;
  uint8_t state = S_LIT;
  uint32_t flags = 0;
  int64_t width = 0, precision = -1;
  bool width_arg = false, precision_arg = false;
  int precision_slot = -1;
  std::string sizes;  // size letters as written, for the comparison subset
  size_t stars = 0;
  auto star = [&]() {
    const int v = stars < star_values.size() ? star_values[stars] : 0;
    ++stars;
    plan.slots.push_back({Slot::kStar, -1, -1});
    return v;
  };
  for (size_t i = 0; f[i] != 0; ++i) {
    const uint32_t u = static_cast<uint32_t>(f[i]);
    const uint8_t prev = state;
    state = Next(state, ClassOf(u));
    switch (state) {
      case S_BAD:
        plan.comparable = false;
        return plan;
      case S_PCT:
        flags = 0, width = 0, precision = -1, width_arg = false, precision_arg = false;
        precision_slot = -1;
        sizes.clear();
        break;
      case S_FLAGS:
        if (prev == S_WIDTH) plan.comparable = false;  // "%5-3d": glibc reads no flag here
        if (u == ' ') flags |= F_SPACE;
        if (u == '#') flags |= F_HASH;
        if (u == '+') flags |= F_PLUS;
        if (u == '-') flags |= F_MINUS;
        if (u == '0') flags |= F_ZERO;
        break;
      case S_WIDTH:
        if (u == '*') {
          int64_t w = star();
          width_arg = true;
          if (w < 0) flags |= F_MINUS, w = -w;
          if (w > 214748360) return plan.comparable = false, plan;
          width = w;
        } else if (width_arg) {
          plan.comparable = false;  // digits after '*' are ignored here, not in glibc
        } else if (prev == S_WIDTH) {
          if (width > 21474836) return plan.comparable = false, plan;
          width = width * 10 + (u - '0');
        } else {
          width = u - '0';
        }
        break;
      case S_DOT:
        precision = 0;
        break;
      case S_PREC:
        if (u == '*') {
          precision_slot = static_cast<int>(plan.slots.size());
          int64_t p = star();
          precision_arg = true;
          if (p > 214748360) return plan.comparable = false, plan;
          precision = p < 0 ? -1 : p;
        } else if (precision_arg) {
          plan.comparable = false;
        } else {
          if (precision > 21474836) return plan.comparable = false, plan;
          precision = precision * 10 + (u - '0');
        }
        break;
      case S_SIZE: {
        sizes.push_back(static_cast<char>(u));
        if (!strchr("hlzjt", static_cast<int>(u))) plan.comparable = false;
        const uint32_t n = static_cast<uint32_t>(f[i + 1]);
        switch (u) {
          case 'h':
            if (n == 'h') flags |= F_CHAR, ++i, sizes.push_back('h');
            else flags |= F_SHORT;
            break;
          case 'l':
            if (n == 'l') flags |= F_LONG_LONG, ++i, sizes.push_back('l');
            else flags |= F_LONG;
            break;
          case 'L': case 'q': flags |= F_LONG_LONG | F_LONG_DOUBLE; break;
          case 'z': case 'Z': flags |= F_SIZE_T; break;
          case 'j': flags |= F_INTMAX; break;
          case 't': flags |= F_PTRDIFF; break;
          case 'w': flags |= F_WIDE; break;
          case 'N': break;
          case 'I': {
            flags |= F_INT64;
            const uint32_t n2 = n != 0 ? static_cast<uint32_t>(f[i + 2]) : 0;
            if (n == '3' && n2 == '2') {
              flags &= ~F_INT64, i += 2;
            } else if (n == '6' && n2 == '4') {
              i += 2;
            } else if (n != 0 && strchr("Xdioux", static_cast<int>(n))) {
            } else {
              state = S_LIT;  // 'I' written as text
            }
            break;
          }
        }
        break;
      }
      case S_CONV: {
        if (width > 4096 || precision > 4096) plan.comparable = false;
        const bool plain_size = sizes.empty();
        const bool int_size = plain_size || sizes == "h" || sizes == "hh" || sizes == "l" ||
                              sizes == "ll" || sizes == "z" || sizes == "j" || sizes == "t";
        const bool text_flags = (flags & (F_PLUS | F_SPACE | F_HASH | F_ZERO)) == 0;
        switch (u) {
          case 'd': case 'i':
            plan.slots.push_back({Slot::kInt, -1, -1});
            if (precision > 512) plan.comparable = false;  // ours cuts it to 512
            if (!int_size || (flags & F_HASH)) plan.comparable = false;
            break;
          case 'u': case 'o': case 'x': case 'X':
            plan.slots.push_back({Slot::kInt, -1, -1});
            if (precision > 512) plan.comparable = false;
            if (!int_size || (u == 'u' && (flags & F_HASH))) plan.comparable = false;
            break;
          case 'p':
            plan.slots.push_back({Slot::kInt, -1, -1});
            if (!plain_size || !text_flags || precision >= 0) plan.comparable = false;
            break;
          case 'c': case 'C': {
            plan.slots.push_back({Slot::kChar, -1, -1});
            // Narrow engine: "%c" narrow, "%lc" wide. Wide engine: only "%lc"
            // means the same as in glibc's swprintf.
            const bool same = kWideEngine ? (u == 'c' && sizes == "l")
                                          : (u == 'c' && (plain_size || sizes == "l"));
            if (!same || !text_flags) plan.comparable = false;
            if (multibyte && !kWideEngine && width > 0) plan.comparable = false;
            break;
          }
          case 's': case 'S': {
            bool wide;
            uint32_t fl = flags;
            if (!kWideEngine) {
              if (u == 'S' && !(fl & (F_SHORT | F_LONG | F_WIDE))) fl |= F_WIDE;
              wide = (fl & (F_WIDE | F_LONG)) != 0;
            } else {
              if (u == 'S' && !(fl & (F_SHORT | F_LONG | F_WIDE))) fl |= F_SHORT;
              if (!(fl & F_LONG)) fl |= F_SHORT;
              wide = !(fl & F_SHORT);
            }
            plan.slots.push_back({wide ? Slot::kWide : Slot::kNarrow,
                                  precision < 0 ? -1 : static_cast<int>(precision),
                                  precision_arg ? precision_slot : -1});
            const bool same = u == 's' && (plain_size || sizes == "l");
            if (!same || !text_flags) plan.comparable = false;
            if (multibyte && wide != kWideEngine && (width > 0 || precision >= 0))
              plan.comparable = false;
            break;
          }
          default: {  // e E f F g G
            const bool long_double = (flags & F_LONG_DOUBLE) != 0;
            plan.slots.push_back({long_double ? Slot::kLongDouble : Slot::kDouble, -1, -1});
            if (!(plain_size || sizes == "l")) plan.comparable = false;
            if (width > 4096 || precision > 4096) plan.heavy = true;
            break;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  // A format that ends inside a directive is an error; nothing more is taken.
  if (state != S_LIT && state != S_CONV) plan.comparable = false;
  return plan;
}

}  // namespace fz
