// Scans through the exported engines over a string source built by hand, so
// that a test sees both the result and what input stays unread.
#pragma once

#include <libproperty.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace test {

inline int RunEngine(ScanSource *s, const char *format, va_list ap) { return VelInputS(s, format, ap); }
inline int RunEngine(ScanSource *s, const wchar_t *format, va_list ap) { return VelInputSW(s, format, ap); }

template <typename Char>
class Input {
 public:
  explicit Input(std::basic_string<Char> text) : text_(std::move(text)) {
    memset(&source_, 0, sizeof source_);
    source_.modeBits = SOURCE_STRING;
    source_.readPos = reinterpret_cast<decltype(source_.readPos)>(text_.data());
    source_.unreadBytes = text_.size() * sizeof(Char);
  }
  Input(const Input &) = delete;
  Input &operator=(const Input &) = delete;

  int Scan(const Char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = RunEngine(&source_, format, ap);
    va_end(ap);
    return r;
  }

  // The input the scans have not consumed.
  std::basic_string<Char> Rest() const {
    return std::basic_string<Char>(reinterpret_cast<const Char *>(source_.readPos),
                                   source_.unreadBytes / sizeof(Char));
  }

 private:
  std::basic_string<Char> text_;
  ScanSource source_;
};

using NarrowInput = Input<char>;
using WideInput = Input<wchar_t>;

}  // namespace test
