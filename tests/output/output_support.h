// Runs the engines and entry points into guarded buffers: every call checks
// that nothing outside the destination changed and hands back the result and
// the text up to the terminator.
#pragma once

#include <libproperty.h>

#include <clocale>
#include <cstdarg>
#include <string>

#include "support/guarded.h"

namespace test {

struct Out {
  int result;
  std::string text;  // up to the first NUL, or `result` bytes on success
  bool guards_ok;
};

struct WideOut {
  int result;
  std::wstring text;
  bool guards_ok;
};

inline int NarrowEngine(char *dest, size_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = VelVsnprintfImpl(dest, size, format, ap);
  va_end(ap);
  return r;
}

inline int WideEngine(wchar_t *dest, size_t size, const wchar_t *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = VelVswprintfImpl(dest, size, format, ap);
  va_end(ap);
  return r;
}

// The narrow engine into a guarded buffer of `size` characters.
template <typename... A>
Out Narrow(size_t size, const char *format, A... args) {
  Guarded<char> buf(size);
  const int r = NarrowEngine(buf.data(), size, format, args...);
  Out out{r, {}, static_cast<bool>(buf.OnlyChanged(0, size))};
  if (r >= 0) {
    out.text.assign(buf.data(), static_cast<size_t>(r));
    if (buf.data()[r] != '\0') out.guards_ok = false;  // the terminator must follow
  } else {
    out.text = buf.data();
  }
  return out;
}

template <typename... A>
Out Narrow(const char *format, A... args) {
  return Narrow(256, format, args...);
}

template <typename... A>
WideOut Wide(size_t size, const wchar_t *format, A... args) {
  Guarded<wchar_t> buf(size);
  const int r = WideEngine(buf.data(), size, format, args...);
  WideOut out{r, {}, static_cast<bool>(buf.OnlyChanged(0, size))};
  if (r >= 0) {
    out.text.assign(buf.data(), static_cast<size_t>(r));
    if (buf.data()[r] != 0) out.guards_ok = false;
  } else {
    out.text = buf.data();
  }
  return out;
}

template <typename... A>
WideOut Wide(const wchar_t *format, A... args) {
  return Wide(256, format, args...);
}

// Switches the calling thread's locale for one scope.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char *name) {
    locale_ = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~ScopedLocale() {
    if (locale_ != nullptr) {
      uselocale(previous_);
      freelocale(locale_);
    }
  }
  bool ok() const { return locale_ != nullptr; }
  ScopedLocale(const ScopedLocale &) = delete;
  ScopedLocale &operator=(const ScopedLocale &) = delete;

 private:
  locale_t locale_ = nullptr;
  locale_t previous_ = nullptr;
};

}  // namespace test

#define EXPECT_OUT(out, r, t)    \
  do {                           \
    const auto out_ = (out);     \
    EXPECT_EQ(out_.result, (r)); \
    EXPECT_EQ(out_.text, (t));   \
    EXPECT_TRUE(out_.guards_ok); \
  } while (0)
