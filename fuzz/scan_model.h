// What a scan format takes from its argument list, found by walking it with
// the engines' directive grammar (flags, width, size letters, the I rule, the
// conversion character OR 0x20, sets up to their ']'): for every slot, a
// destination and how many bytes its store writes, or a text destination and
// its size argument. Also whether the format lies in the part of the grammar
// where glibc's sscanf must store the same values.
#pragma once

#include "support.h"

#include <cwctype>
#include <string>
#include <vector>

namespace fz {

enum class ScanSlot : uint8_t { kStore, kText, kSize };

struct ScanUse {
  ScanSlot kind;
  int store_bytes;  // kStore: 1, 2, 4 or 8
  bool wide;        // kText: wchar_t elements
  bool c_conv;      // kText: %c (no terminator)
};

struct ScanPlan {
  std::vector<ScanUse> slots;
  bool comparable = true;
  // A refused (empty) string scan empties the first destination when the
  // first directive is one of these text conversions and takes an argument.
  bool first_clears = false;
  bool first_wide = false;
};

template <typename Char>
size_t FirstPercent(const Char *f) {
  size_t i = 0;
  while (f[i] != 0 && f[i] != '%') ++i;
  return i;
}

template <typename Char>
ScanPlan PlanScan(const Char *f) {
  constexpr bool kWide = sizeof(Char) > 1;
  ScanPlan plan;
  auto unit = [&](size_t k) {
    return kWide ? static_cast<uint32_t>(f[k]) : static_cast<unsigned char>(f[k]);
  };
  size_t i = 0;
  while (unit(i) != 0) {
    const uint32_t u = unit(i);
    if (u != '%') {
      ++i;
      continue;
    }
    // Directive flags.
    size_t j = i + 1;
    int size_class = 1, char_kind = 0;
    bool target64 = false, no_assign = false, width_given = false;
    int64_t width = 0;
    std::string sizes;
    uint32_t conv = 0;
    for (;; ++j) {
      const uint32_t c = unit(j);
      if (kWide && c > 0x7a) {
        conv = c;
        break;
      }
      // glibc wants '*', then the width, then the size letters.
      if (c == '*' ? j != i + 1 : (c >= '0' && c <= '9') && !sizes.empty()) plan.comparable = false;
      if (c >= '0' && c <= '9') {
        if (width > 21474836) return plan.comparable = false, plan;  // format error
        width = width * 10 + (c - '0');
        width_given = true;
      } else if (c == '*') {
        no_assign = true;
      } else if (c == 'h') {
        --size_class, char_kind = -1, sizes.push_back('h');
      } else if (c == 'l') {
        if (unit(j + 1) == 'l') {
          size_class = 3, target64 = true, ++j, sizes += "ll";
        } else {
          size_class = 2, target64 = true, char_kind = 1, sizes.push_back('l');
        }
      } else if (c == 'L' || c == 'j' || c == 'q' || c == 't' || c == 'z') {
        size_class = 3, target64 = true, sizes.push_back('?');
      } else if (c == 'w') {
        char_kind = 1, sizes.push_back('?');
      } else if (c == 'I') {
        sizes.push_back('?');
        const uint32_t n = unit(j + 1);
        if (n == 'd' || n == 'i' || n == 'o' || n == 'x' || n == 'X') {
          target64 = true;
        } else if (n == '3' && unit(j + 2) == '2') {
          j += 2;
        } else if (n == '6' && unit(j + 2) == '4') {
          target64 = true, j += 2;
        } else {
          target64 = true;
          conv = 'I';
          break;
        }
      } else if (c == 'F' || c == 'N') {
        sizes.push_back('?');
      } else {
        conv = c;
        break;
      }
    }
    if (char_kind == 0) char_kind = (conv == 'C' || conv == 'S') ? 1 : -1;
    const bool first = i == FirstPercent(f);
    if (first && !no_assign &&
        (conv == 'c' || conv == 'C' || conv == 's' || conv == 'S' || conv == '[')) {
      bool closed = true;
      if (conv == '[') {
        size_t k = j + 1;
        if (unit(k) == '^') ++k;
        if (unit(k) == ']') ++k;
        while (unit(k) != 0 && unit(k) != ']') ++k;
        closed = unit(k) == ']';
      }
      plan.first_clears = closed;
      plan.first_wide = char_kind >= 1;
    }
    if (width_given && width < 1) {  // matching failure before reading
      plan.comparable = false;
      if (plan.first_clears) {
        plan.slots.push_back({ScanSlot::kText, 0, char_kind >= 1, false});
        plan.slots.push_back({ScanSlot::kSize, 0, false, false});
      }
      return plan;
    }
    const uint32_t lower = conv | 0x20;
    size_t next = j + 1;
    auto store = [&](int bytes) {
      if (!no_assign) plan.slots.push_back({ScanSlot::kStore, bytes, false, false});
    };
    auto int_bytes = [&]() { return target64 ? 8 : size_class == 1 ? 4 : size_class == 0 ? 2 : 1; };
    const bool plain_sizes = sizes.empty() || sizes == "h" || sizes == "hh" || sizes == "l" ||
                             sizes == "ll";
    switch (lower) {
      case 'n':
        store(size_class >= 2 ? 8 : size_class == 1 ? 4 : size_class == 0 ? 2 : 1);
        plan.comparable = false;
        break;
      case 'd': case 'o': case 'u':
        store(int_bytes());
        if (!plain_sizes || conv < 'a') plan.comparable = false;
        break;
      case 'i': case 'x':
        store(int_bytes());
        plan.comparable = false;
        break;
      case 'p':
        store(8);
        plan.comparable = false;
        break;
      case 'e': case 'f': case 'g':
        store(size_class < 2 ? 4 : 8);
        plan.comparable = false;
        break;
      case 'c': case 's': case '{': {
        if (!no_assign) {
          plan.slots.push_back({ScanSlot::kText, 0, char_kind >= 1, lower == 'c'});
          plan.slots.push_back({ScanSlot::kSize, 0, false, false});
        }
        if (!(sizes.empty() && (conv == 'c' || conv == 's' || conv == '[')))
          plan.comparable = false;
        if (conv == '{') return plan.comparable = false, plan;  // rejected after the arguments
        if (conv == '[') {
          size_t k = j + 1;
          if (unit(k) == '^') ++k;
          if (unit(k) == ']') ++k;
          while (unit(k) != 0 && unit(k) != ']') {
            // glibc reads ranges its own way; keep the common part simple.
            if (unit(k) == '-' && unit(k + 1) != ']') plan.comparable = false;
            ++k;
          }
          if (unit(k) == 0) return plan.comparable = false, plan;  // set without end
          next = k + 1;
        }
        break;
      }
      default:
        // Literal-matching directive ('%%' among them): no argument.
        plan.comparable = false;
        if (conv == 0) return plan;
        break;
    }
    i = next;
  }
  return plan;
}

}  // namespace fz
