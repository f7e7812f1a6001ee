// A guarded arena for the string tests: destination and source are described
// as offsets inside one buffer, so disjoint, touching and overlapping runs are
// all expressible, and every byte outside what a call may change is checked.
#pragma once

#include <libproperty.h>

#include <cstring>
#include <string>

#include "support/guarded.h"

namespace strtest {

constexpr size_t kArena = 64;
constexpr long kBase = 24;  // where destinations usually start, leaving room before

// Pointers that are not arena offsets.
constexpr long kNull = -1000;
constexpr long kOutside = -2000;  // a separate guarded buffer

// Sizes and counts resolved per element type.
constexpr size_t kAtLimit = ~size_t{0};
constexpr size_t kAboveLimit = ~size_t{0} - 1;

template <typename Char>
constexpr size_t kLimit = sizeof(Char) == 1 ? size_t{SIZE_LIMIT} : size_t{WIDE_SIZE_LIMIT};

template <typename Char>
size_t Resolve(size_t n) {
  if (n == kAtLimit) return kLimit<Char>;
  if (n == kAboveLimit) return kLimit<Char> + 1;
  return n;
}

template <typename Char>
std::basic_string<Char> Widen(const char *s) {
  return std::basic_string<Char>(s, s + strlen(s));
}

// Arena and outside buffer filled with non-zero letters, texts placed on top.
template <typename Char>
class Arena {
 public:
  Arena() {
    Char fill[kArena];
    for (size_t i = 0; i < kArena; ++i) fill[i] = static_cast<Char>('P' + i % 7);
    arena_.Fill(fill, kArena);
    outside_.Fill(fill, kArena);
  }

  Char *At(long where) {
    if (where == kNull) return nullptr;
    if (where == kOutside) return outside_.data();
    return arena_.data() + where;
  }

  // Places `text` at `where`, with its terminator unless `terminated` is false,
  // and takes the snapshot the checks compare against.
  void Place(long where, const char *text, bool terminated = true) {
    if (text == nullptr || where == kNull) return;
    auto wide = Widen<Char>(text);
    test::Guarded<Char> &buffer = where == kOutside ? outside_ : arena_;
    const size_t at = where == kOutside ? 0 : static_cast<size_t>(where);
    Char values[kArena];
    memcpy(values, buffer.data(), sizeof values);
    memcpy(values + at, wide.c_str(), (wide.size() + (terminated ? 1 : 0)) * sizeof(Char));
    buffer.Fill(values, kArena);
  }

  // `expected` null: nothing anywhere changed. Otherwise dest holds `expected`
  // and its terminator, and nothing else changed (the outside buffer included).
  ::testing::AssertionResult Left(long dest, const char *expected) {
    if (expected == nullptr || dest == kNull) {
      auto r = arena_.Unchanged();
      return r ? outside_.Unchanged() : r;
    }
    const auto want = Widen<Char>(expected);
    const Char *got = At(dest);
    if (std::basic_string<Char>(got, want.size() + 1) != std::basic_string<Char>(want.c_str(), want.size() + 1))
      return ::testing::AssertionFailure() << "destination does not hold \"" << expected << "\"";
    auto r = dest == kOutside ? outside_.OnlyChanged(0, want.size() + 1)
                              : arena_.OnlyChanged(static_cast<size_t>(dest), want.size() + 1);
    if (!r) return r;
    return dest == kOutside ? arena_.Unchanged() : outside_.Unchanged();
  }

 private:
  test::Guarded<Char> arena_{kArena};
  test::Guarded<Char> outside_{kArena};
};

}  // namespace strtest
