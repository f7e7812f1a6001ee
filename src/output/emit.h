// VelEmitField: the one place a field is written, always in the same order:
// pad, prefix, zero-pad, text, pad.
#pragma once

#include "output/traits.h"

namespace vel {

enum class TextKind : uint8_t { kNumber, kArgument };

template <typename Char, TextKind kKind>
[[gnu::always_inline]] inline Step VelEmitField(OutputCursor<Char> &out, PrintDirective<Char> &d) {
  using T = Traits<Char>;
  // Padding counts units of the text as stored, not what they become.  The
  // width is never negative; a text as long as the width or longer has none.
  const size_t used = d.fieldTextCount + static_cast<size_t>(d.prefixCount);
  const auto width = static_cast<size_t>(d.width);
  d.padCount = width > used ? width - used : 0;
  const uint32_t f = d.flagBits;
  const bool pad = d.padCount != 0;
  Step s = Step::kGo;
  if (pad && (f & (PF_MINUS | PF_ZERO)) == 0 && (s = out.RepeatInline(' ', d.padCount)) != Step::kGo) {
    return s;
  }
  // One character at a time: copying from the record would take its address.
  if (d.prefixCount != 0) {
    if ((s = out.Put(d.prefixChars[0])) != Step::kGo) return s;
    if (d.prefixCount == 2 && (s = out.Put(d.prefixChars[1])) != Step::kGo) return s;
  }
  if (pad && (f & (PF_MINUS | PF_ZERO)) == PF_ZERO &&
      (s = out.RepeatInline('0', d.padCount)) != Step::kGo) {
    return s;
  }
  if constexpr (kKind == TextKind::kNumber) {
    if constexpr (sizeof(Char) == 1) {
      s = out.CopyInline(static_cast<const char *>(d.fieldText), d.fieldTextCount);
    } else {
      s = T::WriteNumber(out, static_cast<const char *>(d.fieldText), d.fieldTextCount);
    }
  } else if (d.fieldTextWide != 0) {
    s = T::WriteWide(out, static_cast<const wchar_t *>(d.fieldText), d.fieldTextCount);
  } else {
    s = T::WriteNarrow(out, static_cast<const char *>(d.fieldText), d.fieldTextCount);
  }
  if (s != Step::kGo) return s;
  if (pad && (f & PF_MINUS) != 0) return out.RepeatInline(' ', d.padCount);
  return Step::kGo;
}

}  // namespace vel
