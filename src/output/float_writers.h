// The two ways a float field reaches the output: straight into a destination
// known to hold all of it, or through the cursor when it may not fit.
#pragma once

#include "output/float_radix.h"
#include "output/traits.h"

namespace vel {

// Writes into a destination known to hold the whole field.
template <typename Char>
struct DirectWriter {
  Char *to;

  // Narrow pieces of four or more are moved as overlapping words, shorter
  // ones (most are none or one) by a loop that tests less.
  void Text(const char *s, size_t n) {
    if constexpr (sizeof(Char) == 1) {
      if (n < 4) {
        for (size_t i = 0; i < n; ++i) to[i] = s[i];
      } else if (n <= kShortCopyMax) {
        CopyShort(to, s, n);
      } else {
        memcpy(to, s, n);
      }
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s[i]);
    }
    to += n;
  }
  void Short(const char *s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s[i]);
    to += n;
  }
  void One(char c) { *to++ = static_cast<unsigned char>(c); }
  void Fill(char c, size_t n) {
    if constexpr (sizeof(Char) == 1) {
      if (n < 4) {
        for (size_t i = 0; i < n; ++i) to[i] = c;
      } else {
        FillShort(to, c, n);
      }
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = static_cast<Char>(c);
    }
    to += n;
  }
  void Point(const Radix &radix) {
    if (sizeof(Char) == 1 || radix.ascii) {
      Text(radix.bytes, radix.length);
    } else {
      *to++ = static_cast<Char>(radix.wide);
    }
  }
};

// Writes through the cursor when the field may not fit: short pieces are
// gathered and written in one go, long runs of one character go to the
// cursor directly, and after the output ends nothing more is written.
template <typename Char>
class CursorWriter {
 public:
  explicit CursorWriter(OutputCursor<Char> &out) : out_(out) {}

  void Text(const char *s, size_t n) {
    if (n == 0) return;
    if (used_ + n > kSize) {
      Flush();
      if (n > kSize) {
        if (step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, s, n);
        return;
      }
    }
    memcpy(text_ + used_, s, n);
    used_ += n;
  }
  void Short(const char *s, int32_t n) { Text(s, static_cast<size_t>(n)); }
  void One(char c) {
    if (used_ == kSize) Flush();
    text_[used_++] = c;
  }
  void Fill(char c, size_t n) {
    if (n == 0) return;
    if (used_ + n <= kSize) {
      memset(text_ + used_, c, n);
      used_ += n;
      return;
    }
    Flush();
    if (step_ == Step::kGo) step_ = out_.Repeat(static_cast<Char>(c), n);
  }
  void Point(const Radix &radix) {
    if (sizeof(Char) == 1 || radix.ascii) {
      Text(radix.bytes, radix.length);
      return;
    }
    Flush();
    if (step_ == Step::kGo) step_ = out_.Put(static_cast<Char>(radix.wide));
  }
  Step Finish() {
    Flush();
    return step_;
  }

 private:
  static constexpr size_t kSize = 96;

  void Flush() {
    if (used_ > 0 && step_ == Step::kGo) step_ = Traits<Char>::WriteNumber(out_, text_, used_);
    used_ = 0;
  }

  OutputCursor<Char> &out_;
  Step step_ = Step::kGo;
  size_t used_ = 0;
  char text_[kSize];
};

}  // namespace vel
