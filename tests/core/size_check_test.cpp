// The header's caller-side size checks change no call: compiled with them
// (and optimised), a caller keeps its own null tests after a call, since
// nothing claims a pointer is not null; a refused call leaves the caller's
// bytes as they were, since nothing claims the call writes them; and bytes
// written through dest are seen through an overlapping src.
#include <libproperty.h>

#include <cstring>
#include <cwchar>

#include <gtest/gtest.h>

namespace {

#ifdef LIBPROPERTY_NO_SIZE_CHECK
#error this test needs the size checks
#endif

const char kText[17] = "0123456789abcdef";
const wchar_t kWide[17] = L"0123456789abcdef";

// Each call is followed by the caller's own test of its pointer; the
// pointers come from outside (volatile), so the compiler cannot know them.
// 1000 + result: the test saw the null pointer.
#define AFTER_CALL(name, pointer, call)                          \
  [[gnu::noinline]] int name(char *dest, const char *src) {      \
    int rc = (call);                                             \
    (void)dest;                                                  \
    (void)src;                                                   \
    return (pointer) == nullptr ? 1000 + rc : rc;                \
  }
AFTER_CALL(MemcpyDest, dest, memcpy_s(dest, 16, src, 16))
AFTER_CALL(MemcpySrc, src, memcpy_s(dest, 16, src, 16))
AFTER_CALL(MemmoveDest, dest, memmove_s(dest, 16, src, 16))
AFTER_CALL(MemsetDest, dest, memset_s(dest, 16, 0, 16))
AFTER_CALL(WmemcpyDest, dest,
           wmemcpy_s(reinterpret_cast<wchar_t *>(dest), 4, kWide, 4))
AFTER_CALL(StrcpyDest, dest, strcpy_s(dest, 16, src ? src : kText))
AFTER_CALL(StrcatDest, dest, strcat_s(dest, 16, kText))
AFTER_CALL(StrncpyDest, dest, strncpy_s(dest, 16, kText, 3))
AFTER_CALL(SprintfDest, dest, sprintf_s(dest, 16, "%d", 5))
AFTER_CALL(SnprintfDest, dest, snprintf_s(dest, 16, 15, "%d", 5))
AFTER_CALL(GetsDest, dest, gets_s(dest, 16) == nullptr ? -1 : 0)
#undef AFTER_CALL

// Reads through src after a call that wrote over it through dest: src is
// read-only to the call, not unchanged by it.  The value read before the
// call must not stand in for the one after.
[[gnu::noinline]] int OverlapThenRead(char *buffer, bool move) {
  const char *src = buffer + 4;
  const char before = src[0];
  const errno_t rc = move ? memmove_s(buffer, 16, src, 8) : memcpy_s(buffer, 16, src, 8);
  return rc * 1000 + (src[0] - before);
}

char *volatile null_pointer = nullptr;

TEST(SizeChecks, KeepTheCallersNullTests) {
  struct Case {
    const char *name;
    int (*call)(char *, const char *);
    bool null_dest;  // else src is the null pointer
    int result;
  };
  const Case cases[] = {
      {"memcpy_s dest", MemcpyDest, true, EINVAL},
      {"memcpy_s src", MemcpySrc, false, EINVAL_CLEARED},
      {"memmove_s dest", MemmoveDest, true, EINVAL},
      {"memset_s dest", MemsetDest, true, EINVAL},
      {"wmemcpy_s dest", WmemcpyDest, true, EINVAL},
      {"strcpy_s dest", StrcpyDest, true, EINVAL},
      {"strcat_s dest", StrcatDest, true, EINVAL},
      {"strncpy_s dest", StrncpyDest, true, EINVAL},
      {"sprintf_s dest", SprintfDest, true, -1},
      {"snprintf_s dest", SnprintfDest, true, -1},
      {"gets_s buffer", GetsDest, true, -1},
  };
  for (const Case &c : cases) {
    alignas(wchar_t) char buffer[16] = {};
    char *dest = c.null_dest ? null_pointer : buffer;
    const char *src = c.null_dest ? kText : null_pointer;
    EXPECT_EQ(c.call(dest, src), 1000 + c.result) << c.name;
  }
}

TEST(SizeChecks, WritesOverSrcAreSeenThroughSrc) {
  char buffer[16];
  for (int i = 0; i < 16; ++i) buffer[i] = static_cast<char>('a' + i);
  // The overlapping copy zero-fills all 16 bytes, src's first among them.
  EXPECT_EQ(OverlapThenRead(buffer, false), EOVERLAP_CLEARED * 1000 + (0 - 'e'));
  for (int i = 0; i < 16; ++i) buffer[i] = static_cast<char>('a' + i);
  // The move puts "efghijkl" at the front: src[0] becomes 'i'.
  EXPECT_EQ(OverlapThenRead(buffer, true), ESUCCESS * 1000 + ('i' - 'e'));
}

TEST(SizeChecks, RefusedCallsLeaveTheCallersBytes) {
  // dest_size 0 is refused before anything is written.
  char d[8];
  wchar_t w[8];
  std::memset(d, 'x', sizeof d);
  EXPECT_EQ(memcpy_s(d, 0, kText, 4), ERANGE);
  EXPECT_EQ(strcpy_s(d, 0, kText), ERANGE);
  EXPECT_EQ(strcat_s(d, 0, kText), ERANGE);
  EXPECT_EQ(sprintf_s(d, 0, "%s", kText), -1);
  EXPECT_EQ(memset_s(d, 0, 0, 4), ERANGE);
  EXPECT_EQ(std::string(d, sizeof d), std::string(sizeof d, 'x'));
  std::wmemset(w, L'x', 8);
  EXPECT_EQ(wmemcpy_s(w, 0, kWide, 4), ERANGE);
  EXPECT_EQ(swprintf_s(w, 0, L"%d", 5), -1);
  EXPECT_EQ(std::wstring(w, 8), std::wstring(8, L'x'));
}

}  // namespace
