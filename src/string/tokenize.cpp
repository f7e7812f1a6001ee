// Re-entrant tokenizing: strtok_s and wcstok_s, one template. The caller's
// context pointer is the only state.
#include "string/text.h"

namespace vel {
namespace {

// The set's own terminator never counts as a delimiter.
template <typename Char>
inline bool IsDelimiter(Char c, const Char *delimiters) {
  for (; *delimiters != Char{0}; ++delimiters) {
    if (*delimiters == c) return true;
  }
  return false;
}

template <typename Char>
Char *NextToken(Char *text, const Char *delimiters, Char **context) {
  if (delimiters == nullptr || context == nullptr) return nullptr;
  Char *p = text != nullptr ? text : *context;
  if (p == nullptr) return nullptr;

  while (*p != Char{0} && IsDelimiter(*p, delimiters)) ++p;
  if (*p == Char{0}) {
    *context = p;  // used up: later calls keep returning null from here
    return nullptr;
  }
  Char *const token = p;
  while (*p != Char{0} && !IsDelimiter(*p, delimiters)) ++p;
  if (*p != Char{0}) *p++ = Char{0};  // only the first delimiter is overwritten
  *context = p;
  return token;
}

}  // namespace
}  // namespace vel

VEL_EXPORT char *strtok_s(char *text, const char *delimiters, char **context) {
  return vel::NextToken(text, delimiters, context);
}

VEL_EXPORT wchar_t *wcstok_s(wchar_t *text, const wchar_t *delimiters, wchar_t **context) {
  return vel::NextToken(text, delimiters, context);
}
