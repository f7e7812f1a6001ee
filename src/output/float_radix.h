// The decimal point of the calling thread's locale (uselocale included), as
// the bytes of the narrow text and as the one wide character of the wide.
#pragma once

#include <langinfo.h>

#include <cstring>
#include <cwchar>

namespace vel {

struct Radix {
  const char *bytes;
  size_t length;
  wchar_t wide;
  bool ascii;

  // False when the wide text cannot show the point (no wide form of it).
  template <typename Char>
  bool Load() {
    bytes = nl_langinfo(RADIXCHAR);
    length = bytes[0] == '\0' ? 0 : bytes[1] == '\0' ? 1 : strlen(bytes);
    ascii = length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
    wide = static_cast<unsigned char>(bytes[0]);
    if (sizeof(Char) == 1 || ascii) return true;
    mbstate_t state{};
    return length > 0 && mbrtowc(&wide, bytes, length, &state) == length;
  }

  // Units of the point in the output: its bytes in a narrow text, as C
  // counts a field's width, one wide character in a wide one.
  template <typename Char>
  size_t Units() const {
    return sizeof(Char) == 1 ? length : 1;
  }
};

}  // namespace vel
