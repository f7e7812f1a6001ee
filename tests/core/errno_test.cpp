// No function of the library sets errno: each exported function, on its
// success and its failure paths, over strings, files, pipes, standard input,
// at the end of input and after read errors, under each locale, leaves the
// value the caller put there.  C library calls the library makes would set
// it on those paths: ftell on a pipe, the multibyte conversions on text they
// cannot convert, fgetwc on bytes that are no character, reads of a stream
// opened for writing, the log service's write to a closed stderr.
#include <libproperty.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/locale.h"

namespace {

// The value lies far above the error numbers Linux uses, so no C library failure could put it in
// errno by chance. Zero would be weaker, since a call that cleared errno would then go unnoticed.
constexpr int kSentinel = 0x5E17;

// errno as the call left it, the sentinel placed right before it.
#define ERRNO_AFTER(call) (errno = kSentinel, (void)(call), errno)

// One row of the table. ErrnoKept runs each row once under each locale, and the coverage test
// reads the same rows to learn which functions have a case.
struct Call {
  // Must match the name in the library's export map letter for letter, since the coverage test
  // compares the two as strings. Rows that test a v-form through a wrapper carry the name of the
  // v-form, not of the wrapper.
  const char *function;  // the exported name
  // Used in the failure message only, so it need not be unique.
  const char *path;      // which of its paths
  // A plain function pointer, so the lambdas in the table cannot capture anything. Whatever they
  // share has to live at namespace scope.
  int (*run)();          // errno after the call
};

// ---- Streams of every kind --------------------------------------------------

FILE *FileWith(const std::string &bytes) {
  // The file has no name to clean up: it goes away when the stream is closed, which Closing does.
  FILE *f = tmpfile();
  if (f == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), f);
  // The stream stands at the end after the write. Without the rewind the scans would meet end of
  // input at once, and this also gives the stream the known position that FreshFileWith avoids.
  rewind(f);
  return f;
}

// A file never positioned by the program: the C library does not know its
// offset, and finds it with lseek when asked.
FILE *FreshFileWith(const std::string &bytes) {
  // Has to be a writable array, because mkstemp replaces the six X characters in place.
  char name[] = "/tmp/errno_test_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  (void)!write(fd, bytes.data(), bytes.size());
  // The bytes go in through the descriptor, which is closed before the stream exists. Writing
  // through the stream itself would make its offset known to the C library and defeat the purpose
  // of this helper.
  close(fd);
  FILE *f = fopen(name, "r");
  // Removing the name while the stream is open leaves the contents readable until fclose, so no
  // case leaves a file behind, even if its test fails.
  unlink(name);
  return f;
}

// ftell of a pipe fails with ESPIPE.
FILE *PipeWith(const std::string &bytes) {
  // Everything is written before anyone reads, in the same thread, so the bytes must fit in the
  // pipe's buffer or the write would block for good. The texts used here are a few bytes long.
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  (void)!write(fds[1], bytes.data(), bytes.size());
  // With the only write end closed, the reader gets end of input after the last byte. If it stayed
  // open, a scan looking past the last digit would wait forever.
  close(fds[1]);
  return fdopen(fds[0], "r");
}

// Every read fails with EBADF.
FILE *WriteOnly() { return fopen("/dev/null", "w"); }

// A stream glibc reads as wide characters, holding bytes that are no
// character in a UTF-8 locale.
FILE *WideOrientedWith(const std::string &bytes) {
  FILE *f = FreshFileWith(bytes);
  // Orientation is fixed by the first operation on a stream, so it has to be chosen here, before a
  // scan reads anything.
  if (f != nullptr) fwide(f, 1);
  return f;
}

// The wchar_t values of a text as raw bytes, without the terminator. With a four-byte wchar_t,
// L"12 34" becomes 20 bytes. The length is passed explicitly because most of these bytes are zero
// and would end a C string early.
std::string Units(const wchar_t *text) {
  return std::string(reinterpret_cast<const char *>(text), wcslen(text) * sizeof(wchar_t));
}

// Closes the stream after the call, whose errno is kept.
int Closing(FILE *f, int after) {
  // The order is safe for the result: the argument holding errno is evaluated before this body
  // runs, so whatever fclose does to errno comes too late to matter. A null stream, from a helper
  // that could not open one, is passed over.
  if (f != nullptr) fclose(f);
  return after;
}

// Points stdin at another stream for one call.
class StdinIs {
 public:
  // Takes ownership of the stream and closes it at the end of the scope. The real stdin is only
  // set aside, neither read nor closed.
  explicit StdinIs(FILE *f) : saved_(stdin) { stdin = f; }
  // Runs after the return expression of the enclosing lambda has been evaluated, so this fclose
  // cannot change the errno value being returned.
  ~StdinIs() {
    if (stdin != nullptr) fclose(stdin);
    stdin = saved_;
  }
  StdinIs(const StdinIs &) = delete;
  StdinIs &operator=(const StdinIs &) = delete;

 private:
  // The stream to put back. Copying is deleted because two objects would each close the
  // replacement and restore stdin.
  FILE *saved_;
};

// stderr on a descriptor that refuses writes, so the log service's write
// fails (EBADF) while a property call logs.
class StderrRefusesWrites {
 public:
  // The duplicate is taken first, since dup2 below closes the descriptor that 2 referred to and
  // this copy is the way back.
  StderrRefusesWrites() : saved_(dup(2)) {
    // Pushes out text already buffered while descriptor 2 still leads to the real stderr.
    // Otherwise it would be lost in the refused write.
    fflush(stderr);
    const int readOnly = open("/dev/null", O_RDONLY);
    dup2(readOnly, 2);
    // Descriptor 2 is now a copy of its own, so the one from open is no longer needed.
    close(readOnly);
  }
  ~StderrRefusesWrites() {
    // A failed write leaves the error flag set on the stream, and restoring the descriptor does
    // not clear it. Later output should not inherit that state.
    clearerr(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  StderrRefusesWrites(const StderrRefusesWrites &) = delete;
  StderrRefusesWrites &operator=(const StderrRefusesWrites &) = delete;

 private:
  int saved_;
};

// The v-forms take a va_list, which a table row cannot build in an expression. This wrapper and
// the ones that follow turn a variadic call into one, each ending the list after a single use. The
// scan rows pass a buffer's size as an unsigned value right after the buffer, as in b, 64u.
int VsscanfOf(const char *input, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vsscanf_s(input, format, a);
  va_end(a);
  return r;
}
int VswscanfOf(const wchar_t *input, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vswscanf_s(input, format, a);
  va_end(a);
  return r;
}
int VfscanfOf(FILE *f, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vfscanf_s(f, format, a);
  va_end(a);
  return r;
}
int VfwscanfOf(FILE *f, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vfwscanf_s(f, format, a);
  va_end(a);
  return r;
}
int VscanfOf(const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vscanf_s(format, a);
  va_end(a);
  return r;
}
int VwscanfOf(const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vwscanf_s(format, a);
  va_end(a);
  return r;
}
// Calls the narrow scan engine directly on a source the caller filled in, instead of going through
// one of the scanf-style functions.
int EngineOf(ScanSource *source, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = VelInputS(source, format, a);
  va_end(a);
  return r;
}
int WideEngineOf(ScanSource *source, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = VelInputSW(source, format, a);
  va_end(a);
  return r;
}
// Returns nothing, which ERRNO_AFTER accepts because it casts the call to void.
void ClearOf(const char *input, const char *format, ...) {
  va_list a;
  va_start(a, format);
  VelClearDestBuf(input, format, a);
  va_end(a);
}
void WideClearOf(const wchar_t *input, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  VelClearDestBufW(input, format, a);
  va_end(a);
}
int VsprintfOf(char *d, size_t n, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vsprintf_s(d, n, format, a);
  va_end(a);
  return r;
}
// Both limits are passed on: n is the size of the destination and count the number of characters
// asked for, as in 64 and 10 for the table's row.
int VsnprintfOf(char *d, size_t n, size_t count, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vsnprintf_s(d, n, count, format, a);
  va_end(a);
  return r;
}
int VsnprintfTruncatedOf(char *d, size_t n, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vsnprintf_truncated_s(d, n, format, a);
  va_end(a);
  return r;
}
// n counts wchar_t elements, not bytes: the rows pass 64 for w[64].
int VswprintfOf(wchar_t *d, size_t n, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = vswprintf_s(d, n, format, a);
  va_end(a);
  return r;
}
int ImplOf(char *d, size_t n, const char *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = VelVsnprintfImpl(d, n, format, a);
  va_end(a);
  return r;
}
int WideImplOf(wchar_t *d, size_t n, const wchar_t *format, ...) {
  va_list a;
  va_start(a, format);
  const int r = VelVswprintfImpl(d, n, format, a);
  va_end(a);
  return r;
}

// The source only borrows the stream, so the row still closes it through Closing. Fields not set
// here are zero from the braces.
ScanSource FileSource(FILE *f) {
  ScanSource s{};
  s.modeBits = SOURCE_FILE_BUFFERED;
  s.file = f;
  return s;
}

// Destinations shared by all rows, with contents carried over from one row to the next. Rows that
// append or split text therefore write their own starting text first, such as "a" before strcat_s.
// Sizes of 64 in the table match these arrays, and smaller ones make a call fail on purpose: "abc"
// needs 4 characters, so a size of 2 is too short.
char b[64];
wchar_t w[64];
int n;
double d;
float fl;
long double ld;
// Position saved by the tokenizers. Each token row makes one call that starts from fresh text, so
// no row continues from an earlier value.
char *context;
wchar_t *wcontext;

// "\xff" is no character in UTF-8; U+20AC has no form in the C locale.
const Call kCalls[] = {
    // Memory, strings, tokens: no C library call that could set errno, on
    // the paths of every result code.
    {"memcpy_s", "success", [] { return ERRNO_AFTER(memcpy_s(b, 8, "abc", 3)); }},
    {"memcpy_s", "overlap", [] { return ERRNO_AFTER(memcpy_s(b, 8, b + 1, 3)); }},
    {"memcpy_s", "null", [] { return ERRNO_AFTER(memcpy_s(nullptr, 8, "a", 1)); }},
    {"memmove_s", "success", [] { return ERRNO_AFTER(memmove_s(b, 8, b + 1, 3)); }},
    {"memmove_s", "too long", [] { return ERRNO_AFTER(memmove_s(b, 2, "abc", 3)); }},
    {"memset_s", "success", [] { return ERRNO_AFTER(memset_s(b, 8, 'x', 8)); }},
    {"memset_s", "size", [] { return ERRNO_AFTER(memset_s(nullptr, SIZE_LIMIT, 0, 1)); }},
    {"wmemcpy_s", "success", [] { return ERRNO_AFTER(wmemcpy_s(w, 8, L"abc", 3)); }},
    {"wmemcpy_s", "too long", [] { return ERRNO_AFTER(wmemcpy_s(w, 2, L"abc", 3)); }},
    {"wmemmove_s", "success", [] { return ERRNO_AFTER(wmemmove_s(w, 8, w + 1, 3)); }},
    {"wmemmove_s", "null", [] { return ERRNO_AFTER(wmemmove_s(w, 8, nullptr, 3)); }},
    {"memcpy_sOptAsm", "success", [] { return ERRNO_AFTER(memcpy_sOptAsm(b, 64, "abcdefgh", 8)); }},
    {"memcpy_sOptAsm", "too long", [] { return ERRNO_AFTER(memcpy_sOptAsm(b, 4, "abcdefgh", 8)); }},
    {"memcpy_sOptTc", "success", [] { return ERRNO_AFTER(memcpy_sOptTc(b, 64, "abcdefgh", 8)); }},
    {"memcpy_sOptTc", "null", [] { return ERRNO_AFTER(memcpy_sOptTc(b, 64, nullptr, 8)); }},
    {"memset_sOptAsm", "success", [] { return ERRNO_AFTER(memset_sOptAsm(b, 64, 1, 16)); }},
    {"memset_sOptAsm", "too long", [] { return ERRNO_AFTER(memset_sOptAsm(b, 4, 1, 16)); }},
    {"memset_sOptTc", "success", [] { return ERRNO_AFTER(memset_sOptTc(b, 64, 1, 16)); }},
    {"memset_sOptTc", "null", [] { return ERRNO_AFTER(memset_sOptTc(nullptr, 64, 1, 16)); }},
    {"strcpy_s", "success", [] { return ERRNO_AFTER(strcpy_s(b, 8, "abc")); }},
    {"strcpy_s", "too long", [] { return ERRNO_AFTER(strcpy_s(b, 2, "abc")); }},
    {"wcscpy_s", "success", [] { return ERRNO_AFTER(wcscpy_s(w, 8, L"abc")); }},
    {"wcscpy_s", "null", [] { return ERRNO_AFTER(wcscpy_s(w, 8, nullptr)); }},
    {"strncpy_s", "success", [] { return ERRNO_AFTER(strncpy_s(b, 8, "abcdef", 3)); }},
    {"strncpy_s", "too long", [] { return ERRNO_AFTER(strncpy_s(b, 2, "abcdef", 3)); }},
    {"wcsncpy_s", "success", [] { return ERRNO_AFTER(wcsncpy_s(w, 8, L"abcdef", 3)); }},
    {"wcsncpy_s", "size", [] { return ERRNO_AFTER(wcsncpy_s(w, 0, L"abcdef", 3)); }},
    {"strcpy_error", "success", [] { return ERRNO_AFTER(strcpy_error(b, 8, "abc")); }},
    {"strcpy_error", "too long", [] { return ERRNO_AFTER(strcpy_error(b, 2, "abc")); }},
    {"strncpy_error", "success", [] { return ERRNO_AFTER(strncpy_error(b, 8, "abc", 2)); }},
    {"strncpy_error", "null", [] { return ERRNO_AFTER(strncpy_error(nullptr, 8, "abc", 2)); }},
    {"strcat_s", "success", [] { return ERRNO_AFTER((strcpy(b, "a"), strcat_s(b, 8, "bc"))); }},
    {"strcat_s", "too long", [] { return ERRNO_AFTER((strcpy(b, "a"), strcat_s(b, 2, "bc"))); }},
    {"strncat_s", "success", [] { return ERRNO_AFTER((strcpy(b, "a"), strncat_s(b, 8, "bcd", 2))); }},
    {"strncat_s", "too long", [] { return ERRNO_AFTER((strcpy(b, "a"), strncat_s(b, 2, "bcd", 2))); }},
    {"wcscat_s", "success", [] { return ERRNO_AFTER((wcscpy(w, L"a"), wcscat_s(w, 8, L"bc"))); }},
    {"wcscat_s", "null", [] { return ERRNO_AFTER(wcscat_s(w, 8, nullptr)); }},
    {"wcsncat_s", "success", [] { return ERRNO_AFTER((wcscpy(w, L"a"), wcsncat_s(w, 8, L"bc", 1))); }},
    {"wcsncat_s", "too long", [] { return ERRNO_AFTER((wcscpy(w, L"a"), wcsncat_s(w, 2, L"bc", 2))); }},
    {"strtok_s", "token", [] { return ERRNO_AFTER((strcpy(b, "a,b"), strtok_s(b, ",", &context))); }},
    {"strtok_s", "none", [] { return ERRNO_AFTER(strtok_s(nullptr, ",", nullptr)); }},
    {"wcstok_s", "token", [] { return ERRNO_AFTER((wcscpy(w, L"a,b"), wcstok_s(w, L",", &wcontext))); }},
    {"wcstok_s", "none", [] { return ERRNO_AFTER(wcstok_s(nullptr, L",", nullptr)); }},
    {"GetVelmoraVersion", "both", [] {
       uint16_t v = 0;
       // One sentinel covers both calls, so a change made by either would show.
       return ERRNO_AFTER((GetVelmoraVersion(&v), GetVelmoraVersion(nullptr)));
     }},

    // Formatted output: wide text into narrow (wcrtomb), narrow text into
    // wide (mbrtowc), floats (the radix, the C library's long double path).
    {"sprintf_s", "integer", [] { return ERRNO_AFTER(sprintf_s(b, 64, "%d %s", -5, "x")); }},
    {"sprintf_s", "unconvertible wide text", [] { return ERRNO_AFTER(sprintf_s(b, 64, "%ls", L"\u20ac\xd800")); }},
    {"sprintf_s", "unconvertible wide character", [] { return ERRNO_AFTER(sprintf_s(b, 64, "%lc", 0xd800)); }},
    {"sprintf_s", "too long", [] { return ERRNO_AFTER(sprintf_s(b, 2, "%s", "abc")); }},
    {"sprintf_s", "double", [] { return ERRNO_AFTER(sprintf_s(b, 64, "%.3f %g %e", 1.5, 2e300, -0.0)); }},
    {"sprintf_s", "long double", [] { return ERRNO_AFTER(sprintf_s(b, 64, "%.5Lf %Lg", 1.25L, 3e4000L)); }},
    {"sprintf_s", "double, rounding upward", [] {
       // The double nearest to 2.675 lies slightly below it, so %.2f gives 2.67 when rounding to
       // nearest and 2.68 when rounding upward: the mode really affects this conversion.
       fesetround(FE_UPWARD);
       const int after = ERRNO_AFTER(sprintf_s(b, 64, "%.2f %a", 2.675, 0.1));
       // The rounding mode belongs to the thread, not to the call. Left in place, it would alter
       // the float rows that follow.
       fesetround(FE_TONEAREST);
       return after;
     }},
    {"vsprintf_s", "unconvertible wide text", [] { return ERRNO_AFTER(VsprintfOf(b, 64, "%ls", L"\u20ac\xd800")); }},
    {"snprintf_s", "unconvertible wide text", [] { return ERRNO_AFTER(snprintf_s(b, 64, 10, "%ls", L"\xd800")); }},
    {"snprintf_s", "cut", [] { return ERRNO_AFTER(snprintf_s(b, 64, 2, "%s", "abc")); }},
    {"vsnprintf_s", "unconvertible wide text", [] { return ERRNO_AFTER(VsnprintfOf(b, 64, 10, "%ls", L"\xd800")); }},
    {"snprintf_truncated_s", "unconvertible", [] { return ERRNO_AFTER(snprintf_truncated_s(b, 4, "%ls", L"\xd800")); }},
    {"snprintf_truncated_s", "float", [] { return ERRNO_AFTER(snprintf_truncated_s(b, 12, "%f", -1e300)); }},
    {"vsnprintf_truncated_s", "unconvertible", [] { return ERRNO_AFTER(VsnprintfTruncatedOf(b, 4, "%ls", L"\xd800")); }},
    {"swprintf_s", "undecodable narrow text", [] { return ERRNO_AFTER(swprintf_s(w, 64, L"%s", "a\xff")); }},
    {"swprintf_s", "undecodable narrow character", [] { return ERRNO_AFTER(swprintf_s(w, 64, L"%hc", '\xff')); }},
    {"swprintf_s", "float", [] { return ERRNO_AFTER(swprintf_s(w, 64, L"%.3f %Lg", 2.5, 1e-4000L)); }},
    {"vswprintf_s", "undecodable narrow text", [] { return ERRNO_AFTER(VswprintfOf(w, 64, L"%s", "\xff")); }},
    {"VelVsnprintfImpl", "unconvertible", [] { return ERRNO_AFTER(ImplOf(b, 64, "%ls", L"\xd800")); }},
    {"VelVswprintfImpl", "undecodable", [] { return ERRNO_AFTER(WideImplOf(w, 64, L"%s", "\xff")); }},

    // String scans: multibyte input into wide destinations and back, floats
    // (out of range, under another rounding mode), refused inputs.
    {"sscanf_s", "integers", [] { return ERRNO_AFTER(sscanf_s("12 99999999999", "%d %d", &n, &n)); }},
    {"sscanf_s", "undecodable into wide", [] { return ERRNO_AFTER(sscanf_s("\xff\xfe", "%ls", w, 64u)); }},
    {"sscanf_s", "undecodable character", [] { return ERRNO_AFTER(sscanf_s("\xe2\x82", "%lc", w, 1u)); }},
    {"sscanf_s", "floats out of range", [] { return ERRNO_AFTER(sscanf_s("1e400 1e-400", "%lf %f", &d, &fl)); }},
    {"sscanf_s", "long double", [] { return ERRNO_AFTER(sscanf_s("1e5000", "%Lf", &ld)); }},
    {"sscanf_s", "float, rounding downward", [] {
       fesetround(FE_DOWNWARD);
       // 1e400 is above the largest double, about 1.8e308, and 4e-320 is below the smallest normal
       // one, about 2.2e-308. Both are inputs for which strtod may report ERANGE through errno.
       const int after = ERRNO_AFTER(sscanf_s("0.1 1e400 4e-320", "%lf %lf %lf", &d, &d, &d));
       fesetround(FE_TONEAREST);
       return after;
     }},
    {"sscanf_s", "empty input", [] { return ERRNO_AFTER(sscanf_s("", "%s", b, 64u)); }},
    {"vsscanf_s", "undecodable into wide", [] { return ERRNO_AFTER(VsscanfOf("\xff", "%ls", w, 64u)); }},
    {"swscanf_s", "unconvertible into narrow", [] { return ERRNO_AFTER(swscanf_s(L"\u20ac\xd800", L"%s", b, 64u)); }},
    {"swscanf_s", "float", [] { return ERRNO_AFTER(swscanf_s(L"1e999", L"%lf", &d)); }},
    {"vswscanf_s", "unconvertible into narrow", [] { return ERRNO_AFTER(VswscanfOf(L"\xd800 x", L"%c", b, 1u)); }},
    {"VelClearDestBuf", "clears", [] { return ERRNO_AFTER(ClearOf("", "%s", b, 64u)); }},
    {"VelClearDestBufW", "clears", [] { return ERRNO_AFTER(WideClearOf(L"", L"%ls", w, 64u)); }},

    // File scans: fresh and positioned files, pipes, wide-oriented streams,
    // end of input, read errors.
    {"fscanf_s", "fresh file", [] {
       FILE *f = FreshFileWith("12 34");
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%d%d", &n, &n)));
     }},
    {"fscanf_s", "fresh file with a mark", [] {
       // The literal is split before the 5 because a hex escape takes every hex digit after it:
       // "\xBF5" would be read as one oversized character.
       FILE *f = FreshFileWith("\xEF\xBB\xBF" "5");
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%d", &n)));
     }},
    {"fscanf_s", "pipe", [] {
       FILE *f = PipeWith("12 34");
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%d", &n)));
     }},
    {"fscanf_s", "pipe starting like a mark", [] {
       // Same leading bytes as in the file row, but a pipe cannot seek back once they have been
       // read. %3c asks for exactly those three bytes.
       FILE *f = PipeWith("\xEF\xBB\xBF" "5");
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%3c", b, 3u)));
     }},
    {"fscanf_s", "end of input", [] {
       FILE *f = FileWith("7");
       // The first scan uses up the only number and the second starts at the end of input. The
       // sentinel is placed once, before both.
       return Closing(f, ERRNO_AFTER((fscanf_s(f, "%d", &n), fscanf_s(f, "%d", &n))));
     }},
    {"fscanf_s", "read error", [] {
       FILE *f = WriteOnly();
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%d", &n)));
     }},
    {"fscanf_s", "into wide", [] {
       FILE *f = FileWith("\xff\xfe x");
       return Closing(f, ERRNO_AFTER(fscanf_s(f, "%ls", w, 64u)));
     }},
    {"vfscanf_s", "pipe", [] {
       FILE *f = PipeWith("5");
       return Closing(f, ERRNO_AFTER(VfscanfOf(f, "%d", &n)));
     }},
    {"vfscanf_s", "read error", [] {
       FILE *f = WriteOnly();
       return Closing(f, ERRNO_AFTER(VfscanfOf(f, "%s", b, 64u)));
     }},
    {"fwscanf_s", "fresh file", [] {
       FILE *f = FreshFileWith(Units(L"12 34"));
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%d%d", &n, &n)));
     }},
    {"fwscanf_s", "pipe", [] {
       FILE *f = PipeWith("12 34");
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%d", &n)));
     }},
    {"fwscanf_s", "pipe, undecodable bytes", [] {
       FILE *f = PipeWith("\xff\xfe");
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%ls", w, 64u)));
     }},
    {"fwscanf_s", "wide-oriented, undecodable bytes", [] {
       // The valid digit comes first so that decoding fails partway through the scan, not on the
       // first character.
       FILE *f = WideOrientedWith("1\xff");
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%d%lc", &n, w, 1u)));
     }},
    {"fwscanf_s", "unconvertible into narrow", [] {
       FILE *f = FileWith(Units(L"\u20ac\xd800"));
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%s", b, 64u)));
     }},
    {"fwscanf_s", "end of input", [] {
       FILE *f = FileWith(Units(L"7"));
       return Closing(f, ERRNO_AFTER((fwscanf_s(f, L"%d", &n), fwscanf_s(f, L"%d", &n))));
     }},
    {"fwscanf_s", "read error", [] {
       FILE *f = WriteOnly();
       return Closing(f, ERRNO_AFTER(fwscanf_s(f, L"%d", &n)));
     }},
    {"vfwscanf_s", "pipe", [] {
       FILE *f = PipeWith("5");
       return Closing(f, ERRNO_AFTER(VfwscanfOf(f, L"%d", &n)));
     }},
    {"VelInputS", "pipe", [] {
       FILE *f = PipeWith("5");
       ScanSource s = FileSource(f);
       return Closing(f, ERRNO_AFTER(EngineOf(&s, "%d", &n)));
     }},
    {"VelInputS", "read error", [] {
       FILE *f = WriteOnly();
       ScanSource s = FileSource(f);
       return Closing(f, ERRNO_AFTER(EngineOf(&s, "%d", &n)));
     }},
    {"VelInputSW", "pipe", [] {
       FILE *f = PipeWith("\xff");
       ScanSource s = FileSource(f);
       return Closing(f, ERRNO_AFTER(WideEngineOf(&s, L"%d", &n)));
     }},
    {"VelInputSW", "direct read error", [] {
       FILE *f = WriteOnly();
       // Built by hand because FileSource always selects the buffered mode, and this row is about
       // the direct one.
       ScanSource s{};
       s.modeBits = SOURCE_STREAM_DIRECT;
       s.file = f;
       return Closing(f, ERRNO_AFTER(WideEngineOf(&s, L"%d", &n)));
     }},

    // Standard input and lines: a pipe, a stream that refuses reads.
    {"scanf_s", "pipe", [] {
       StdinIs in(PipeWith("12 x"));
       return ERRNO_AFTER(scanf_s("%d", &n));
     }},
    {"scanf_s", "read error", [] {
       StdinIs in(WriteOnly());
       return ERRNO_AFTER(scanf_s("%d", &n));
     }},
    {"vscanf_s", "read error", [] {
       StdinIs in(WriteOnly());
       return ERRNO_AFTER(VscanfOf("%s", b, 64u));
     }},
    {"wscanf_s", "undecodable bytes", [] {
       StdinIs in(PipeWith("\xff"));
       return ERRNO_AFTER(wscanf_s(L"%lc", w, 1u));
     }},
    {"vwscanf_s", "read error", [] {
       StdinIs in(WriteOnly());
       return ERRNO_AFTER(VwscanfOf(L"%d", &n));
     }},
    {"gets_s", "line", [] {
       StdinIs in(PipeWith("ab\r\n"));
       return ERRNO_AFTER(gets_s(b, 64));
     }},
    {"gets_s", "end of input", [] {
       // Nothing is written and the write end is closed, so the first read already reports end of
       // input.
       StdinIs in(PipeWith(""));
       return ERRNO_AFTER(gets_s(b, 64));
     }},
    {"gets_s", "read error", [] {
       StdinIs in(WriteOnly());
       return ERRNO_AFTER(gets_s(b, 64));
     }},

    // Properties: stored, read, refused (the refusal is logged, and the log
    // service's write fails).
    {"property_set", "stored", [] { return ERRNO_AFTER(property_set("errno.test", "1")); }},
    {"property_set", "refused, log write fails", [] {
       // Has to be declared before the call and outlive it. The result is computed before the
       // destructor restores stderr, so the restoring calls cannot affect it.
       StderrRefusesWrites refuse;
       return ERRNO_AFTER(property_set("", "1"));
     }},
    {"property_set", "too long, log write fails", [] {
       StderrRefusesWrites refuse;
       // The temporary string lives until the end of the whole return expression, so its memory is
       // released only after errno has been read.
       return ERRNO_AFTER(property_set("errno.test", std::string(200, 'v').c_str()));
     }},
    {"property_get", "found", [] { return ERRNO_AFTER(property_get("errno.test", b, "d")); }},
    {"property_get", "refused, log write fails", [] {
       StderrRefusesWrites refuse;
       return ERRNO_AFTER(property_get(nullptr, b, "d"));
     }},
};

// Holds nothing of its own; it exists to carry the locale name to the test as a parameter.
class ErrnoKept : public ::testing::TestWithParam<const char *> {};

TEST_P(ErrnoKept, EveryFunctionOnEveryPath) {
  const char *locale = GetParam();
  // The C locale is part of every C library and needs no check, while the others depend on what
  // the system has installed.
  if (strcmp(locale, "C") != 0) REQUIRE_LOCALE(locale);
  // Copied into a string because setlocale returns storage that the next call may overwrite. The
  // pointer alone could name the wrong locale when restoring.
  const std::string saved = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, locale), nullptr);
  // Rows run in table order, and that order counts: the property_get row "found" reads the value
  // that an earlier property_set row stored. EXPECT keeps going after a failure, so one run names
  // every function and path that changed errno.
  for (const Call &c : kCalls) EXPECT_EQ(c.run(), kSentinel) << c.function << ", " << c.path;
  setlocale(LC_ALL, saved.c_str());
}

INSTANTIATE_TEST_SUITE_P(Locales, ErrnoKept, ::testing::Values("C", "C.UTF-8", "de_DE.UTF-8"),
                         [](const auto &info) {
                           // Test names may not contain dots or dashes, so "de_DE.UTF-8" becomes
                           // "de_DE_UTF_8".
                           std::string name = info.param;
                           for (char &ch : name)
                             if (ch == '.' || ch == '-') ch = '_';
                           return name;
                         });

// The table reaches every exported function.
TEST(ErrnoKept, TableCoversEveryExportedFunction) {
  std::ifstream map(LIBPROPERTY_MAP_PATH);
  ASSERT_TRUE(map.good()) << LIBPROPERTY_MAP_PATH;
  std::set<std::string> exported;
  // True between the "global" and "local" labels of the map. The "local" label has to come before
  // the closing "};", or the brace would be collected as a name.
  bool global = false;
  for (std::string line; std::getline(map, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    // Takes the first word of the line: "  memcpy_s;" gives "memcpy_s" and "global:" gives
    // "global". Only that word is looked at, so the map must keep one name per line and none
    // behind a label. If no delimiter follows, substr stops at the end of the line.
    const std::string word = line.substr(start, line.find_first_of(" \t;:", start) - start);
    if (word == "global") global = true;
    else if (word == "local") global = false;
    else if (global && line.find(';') != std::string::npos) exported.insert(word);
  }
  // A fixed count catches a map that was parsed only in part, which the comparisons below might
  // blame on the table. It has to change whenever an export is added or removed.
  EXPECT_EQ(exported.size(), 51u);
  std::set<std::string> tested;
  // Functions with several rows collapse into one entry, so one row is enough to count as covered.
  for (const Call &c : kCalls) tested.insert(c.function);
  // Checked in both directions: the first loop finds exports without a row, the second finds rows
  // whose name is misspelled or no longer exported.
  for (const std::string &name : exported) EXPECT_EQ(tested.count(name), 1u) << name << " has no case";
  for (const std::string &name : tested) EXPECT_EQ(exported.count(name), 1u) << name << " is not exported";
}

}  // namespace
