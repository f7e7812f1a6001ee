/* SPDX-License-Identifier: Apache-2.0 */
/*
 * libproperty: bounds-checked memory, string and formatted I/O functions,
 * and property access over the platform's system-parameter service.
 *
 * Every bounds-checked function validates its arguments in a fixed order
 * before it writes, never writes outside the size it was given, and on a
 * failure that follows a usable destination leaves that destination in the
 * cleared state its comment names.  No function changes errno (what a C
 * library call underneath sets is put back), logs (except property access),
 * asserts or aborts.  All functions are reentrant.
 */
#ifndef LIBPROPERTY_H
#define LIBPROPERTY_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

/* diagnose_if is a clang extension; say so once, not at every use. */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgcc-compat"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* gcc and clang check the arguments of the narrow formatted-output calls
 * against their format.  The engine also takes the size letters I, I32 and
 * I64, which the checker does not know: define LIBPROPERTY_NO_FORMAT_CHECK
 * before including this header to turn the checks off.  The wide functions
 * carry no check (the compilers cannot check wide formats), and no scanf_s
 * function does (the checker does not know their size arguments). */
#if (defined(__GNUC__) || defined(__clang__)) && !defined(LIBPROPERTY_NO_FORMAT_CHECK)
#define LIBPROPERTY_PRINTF(format_index, first_arg) \
  __attribute__((__format__(__printf__, format_index, first_arg)))
#else
#define LIBPROPERTY_PRINTF(format_index, first_arg)
#endif

/* Size checks at the caller: where a size argument names the buffer a
 * pointer argument points to, the compiler compares the two when it knows
 * the object's size, and warns (gcc: -Wstringop-overflow or
 * -Wstringop-overread; clang: -Wuser-defined-warnings) at a call whose size
 * is larger than the object, as it does for memcpy.  Sizes count elements
 * of the pointer's type (wchar_t for the wide forms, bytes for void); a
 * size of 0 and an object of unknown size are not flagged.  gcc reads its
 * access attribute (which also makes -Wnonnull flag a literal null pointer
 * passed with a nonzero size), clang a diagnose_if condition on
 * __builtin_object_size.  Both serve warnings only: neither changes what a
 * call does, says a pointer is not null or says a call writes, so the
 * compiler keeps a caller's null tests and the bytes a refused call leaves
 * alone.  Define LIBPROPERTY_NO_SIZE_CHECK before including this header to
 * turn them off. */
#if defined(__has_attribute) && !defined(LIBPROPERTY_NO_SIZE_CHECK)
#if __has_attribute(__access__) && !defined(__clang__)
#define LIBPROPERTY_ACCESS(mode, ptr_index, size_index) \
  __attribute__((__access__(mode, ptr_index, size_index)))
#endif
#if defined(__clang__) && __has_attribute(__diagnose_if__)
/* unit: the size in bytes of one element that size counts. */
#define LIBPROPERTY_FITS(ptr, size, unit, message)                                   \
  __attribute__((__diagnose_if__(__builtin_object_size(ptr, 0) != (size_t)-1 &&      \
                                     (size) > __builtin_object_size(ptr, 0) / (unit), \
                                 message, "warning")))
#endif
#endif
#ifndef LIBPROPERTY_ACCESS
#define LIBPROPERTY_ACCESS(mode, ptr_index, size_index)
#endif
#ifndef LIBPROPERTY_FITS
#define LIBPROPERTY_FITS(ptr, size, unit, message)
#endif
/* dest (parameter 1) holds dest_size (parameter 2) elements of unit bytes;
 * src (parameter 3) is read for count (parameter 4) elements. */
#define LIBPROPERTY_DEST_SIZE(mode, unit) \
  LIBPROPERTY_ACCESS(mode, 1, 2)          \
  LIBPROPERTY_FITS(dest, dest_size, unit, "dest_size is larger than the object dest points to")
#define LIBPROPERTY_SRC_COUNT(unit) \
  LIBPROPERTY_ACCESS(__read_only__, 3, 4) \
  LIBPROPERTY_FITS(src, count, unit, "count is larger than the object src points to")

#if !defined(__errno_t_defined) && !defined(_ERRCODE_DEFINED)
#define __errno_t_defined 1
typedef int errno_t;
#endif

/* ------------------------------------------------------------------------
 * Result codes of the memory and string functions.  A cleared code is its
 * base code with bit 7 (ECLEARED) set: the destination was cleared.
 * ---------------------------------------------------------------------- */
#define ESUCCESS 0
#ifndef EINVAL
#define EINVAL 22
#endif
#ifndef ERANGE
#define ERANGE 34
#endif
#define EOVERLAP 54
#define ECLEARED 0x80
#define EINVAL_CLEARED (EINVAL | ECLEARED)     /* 150 */
#define ERANGE_CLEARED (ERANGE | ECLEARED)     /* 162 */
#define EOVERLAP_CLEARED (EOVERLAP | ECLEARED) /* 182 */

/* Largest size or count in bytes/narrow characters, and in wide characters. */
#define SIZE_LIMIT 0x7fffffff
#define WIDE_SIZE_LIMIT 0x1fffffff

/* The version this header belongs to, for compile-time tests (#if);
 * LIBPROPERTY_VERSION_NUMBER is the number GetVelmoraVersion stores.
 * Compare versions by the three parts. */
#define LIBPROPERTY_VERSION_MAJOR 1
#define LIBPROPERTY_VERSION_MINOR 1
#define LIBPROPERTY_VERSION_PATCH 16
#define LIBPROPERTY_VERSION_NUMBER 0x510

/* Returns the constant text "1.1.16"; stores 1296 (0x510) through
 * version_number first when it is not null. */
const char *GetVelmoraVersion(uint16_t *version_number);

/* ------------------------------------------------------------------------
 * Memory.  Checks, in order: dest_size outside 1..SIZE_LIMIT -> ERANGE;
 * dest null -> EINVAL; src null -> EINVAL_CLEARED; count > dest_size ->
 * ERANGE_CLEARED; overlapping ranges -> EOVERLAP_CLEARED.  ERANGE and EINVAL
 * write nothing; a cleared code zero-fills all dest_size bytes.
 * ---------------------------------------------------------------------- */

/* Copies count bytes.  Ranges that only touch are allowed; dest == src or
 * count 0 succeeds without writing. */
errno_t memcpy_s(void *dest, size_t dest_size, const void *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1) LIBPROPERTY_SRC_COUNT(1);

/* Moves count bytes; overlap is allowed.  Same checks as memcpy_s without
 * the overlap test. */
errno_t memmove_s(void *dest, size_t dest_size, const void *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1) LIBPROPERTY_SRC_COUNT(1);

/* Stores the low byte of fill into count bytes.  Succeeds for dest_size 0
 * with count 0.  count > dest_size fills all dest_size bytes with the fill
 * byte and returns ERANGE_CLEARED. */
errno_t memset_s(void *dest, size_t dest_size, int fill, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* Wide forms, sizes in wchar_t.  dest_size outside 1..WIDE_SIZE_LIMIT ->
 * ERANGE; count > dest_size is tested next: ERANGE with a null dest, else
 * ERANGE_CLEARED (dest_size * 4 bytes zeroed); then as the byte forms. */
errno_t wmemcpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t)) LIBPROPERTY_SRC_COUNT(sizeof(wchar_t));
errno_t wmemmove_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t)) LIBPROPERTY_SRC_COUNT(sizeof(wchar_t));

/* Fast paths for small counts (copy 1..64, fill 1..32 inline) with the
 * results of memcpy_s / memset_s, except for a dest_size above SIZE_LIMIT
 * in the Tc forms, which then skip the upper limit where a copy or fill of
 * count bytes can go ahead: memcpy_sOptTc copies when count is 1 or more,
 * neither pointer is null and the ranges do not overlap (touching is
 * allowed), and otherwise returns ERANGE without writing, also for
 * dest == src and for a count of 0, which memcpy_s accepts; memset_sOptTc
 * fills count bytes (a count of 0 writes nothing and succeeds) unless dest
 * is null (ERANGE). */
errno_t memcpy_sOptAsm(void *dest, size_t dest_size, const void *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1) LIBPROPERTY_SRC_COUNT(1);
errno_t memcpy_sOptTc(void *dest, size_t dest_size, const void *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1) LIBPROPERTY_SRC_COUNT(1);
errno_t memset_sOptAsm(void *dest, size_t dest_size, int fill, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);
errno_t memset_sOptTc(void *dest, size_t dest_size, int fill, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* ------------------------------------------------------------------------
 * Strings.  Sizes and counts are in characters: bytes for the narrow forms,
 * wchar_t for the wide forms, whose limit is WIDE_SIZE_LIMIT instead of
 * SIZE_LIMIT.  Checks, in order: dest_size outside 1..limit -> ERANGE; dest
 * null -> EINVAL; src null -> EINVAL_CLEARED; count above the limit ->
 * ERANGE_CLEARED; then each function's own tests.  ERANGE and EINVAL write
 * nothing; every cleared code sets only the first character of dest to 0
 * (the empty string).  Sources are read no further than the terminator and
 * never beyond the bound a function names.  Nothing is written before every
 * test has passed, and a successful call touches no character of dest after
 * the new terminator.
 * ---------------------------------------------------------------------- */

/* Copies src and its terminator.  The source is scanned for at most
 * dest_size characters: no terminator among them -> ERANGE_CLEARED.  Source
 * and copy sharing a character (touching is allowed) -> EOVERLAP_CLEARED.
 * dest == src with a text that fits succeeds and writes nothing. */
errno_t strcpy_s(char *dest, size_t dest_size, const char *src)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);
errno_t wcscpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t));

/* Copies m characters, the smaller of strlen(src) and count, and a
 * terminator.  count < dest_size: at most count characters of src are read,
 * so src need not be terminated.  Otherwise a source without a terminator in
 * its first dest_size characters -> ERANGE_CLEARED.  count 0 makes dest the
 * empty string and succeeds.  Overlap of the m + 1 character runs ->
 * EOVERLAP_CLEARED.  dest == src cuts the text in place at position m. */
errno_t strncpy_s(char *dest, size_t dest_size, const char *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);
errno_t wcsncpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t));

/* The result strcpy_s / strncpy_s would return, with the same clearing on
 * failure (and count 0 emptying dest), but without any pointer comparison
 * and without copying: success writes nothing. */
errno_t strcpy_error(char *dest, size_t dest_size, const char *src)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);
errno_t strncpy_error(char *dest, size_t dest_size, const char *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* Appends src to the text in dest.  The destination is scanned for at most
 * dest_size characters; without a terminator there it is "unterminated" and
 * every call fails: EOVERLAP_CLEARED when src starts inside those
 * characters after the first (dest < src < dest + dest_size), or, for
 * strncat_s, lies before dest with its first count characters reaching into
 * it; EINVAL_CLEARED otherwise, dest == src included (strcat_s(b, 8, b) on
 * an unterminated b: EINVAL_CLEARED; strncat_s(b, 8, b + 2, 3):
 * EOVERLAP_CLEARED).  strcat_s reads src for at most the room left behind
 * the text; strncat_s appends at most count characters and reads at most
 * count, so src need not be terminated.  With a terminated dest, overlap of
 * source and result is tested first -> EOVERLAP_CLEARED; then dest == src
 * or a result that does not fit with its terminator -> ERANGE_CLEARED.
 * count 0 appends nothing and succeeds when dest is terminated.  Failure
 * leaves dest as the empty string. */
errno_t strcat_s(char *dest, size_t dest_size, const char *src)
    LIBPROPERTY_DEST_SIZE(__read_write__, 1);
errno_t strncat_s(char *dest, size_t dest_size, const char *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__read_write__, 1);
errno_t wcscat_s(wchar_t *dest, size_t dest_size, const wchar_t *src)
    LIBPROPERTY_DEST_SIZE(__read_write__, sizeof(wchar_t));
errno_t wcsncat_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count)
    LIBPROPERTY_DEST_SIZE(__read_write__, sizeof(wchar_t));

/* Re-entrant tokenizers.  The first call passes the writable text, later
 * calls pass NULL and the same context; the delimiter set may change between
 * calls.  Returns the next token, its first following delimiter overwritten
 * with a terminator, and leaves *context just after it (or at the text's
 * terminator).  Returns NULL when no token is left (*context then points at
 * the terminator), or, writing nothing, when delimiters or context is null
 * or text and *context are both null.  An empty set makes the rest of the
 * text one token. */
char *strtok_s(char *text, const char *delimiters, char **context);
wchar_t *wcstok_s(wchar_t *text, const wchar_t *delimiters, wchar_t **context);

/* Reads one line from stdin with fgets: at most buffer_size - 1 characters,
 * the rest of a longer line staying in the stream for the next call.  Every
 * trailing carriage return and line feed is removed.  Returns buffer, or
 * NULL without reading for a null buffer or a buffer_size outside
 * 1..SIZE_LIMIT, and NULL at end of input (buffer left as it was) or on a
 * read error (buffer contents as fgets left them). */
char *gets_s(char *buffer, size_t buffer_size) LIBPROPERTY_ACCESS(__write_only__, 1, 2)
    LIBPROPERTY_FITS(buffer, buffer_size, 1, "buffer_size is larger than the object buffer points to");

/* ------------------------------------------------------------------------
 * Formatted output.
 * ---------------------------------------------------------------------- */

/* All of them: dest_size counts the terminating NUL (wide: the zero
 * wchar_t).  A format error ("%y", "%n", "%a", a directive cut off by the
 * end, a width or precision above 214748369 in digits or 214748360 by '*')
 * and a character that cannot be converted in the current locale are errors.
 * Formatting stops at the first failure, so an error behind output that no
 * longer fits counts as output that does not fit.  In the narrow functions
 * "%lc", "%C", "%ls" and "%S" take wide arguments, written as the multibyte
 * text of the current locale; their width and precision count wide
 * characters, not bytes ("%.2ls" of L"\u00e9\u00e9\u00e9" writes two, where
 * glibc's printf writes one: it counts bytes).  A double for "%e", "%f",
 * "%g" (and capitals) is written by the library's own exact writer: the
 * exact value of the binary double, rounded to the precision in the
 * thread's rounding mode (ties to even when rounding to nearest), with the
 * decimal point of the thread's locale.  Where glibc departs from ISO C the
 * writer follows ISO C: "%#g" keeps its trailing zeros when rounding carries
 * into a new power of ten ("%#.2g" of 99.7 is "1.0e+02", glibc 2.36 writes
 * "1.e+02"), and a field width counts bytes also when the decimal point is
 * more than one byte ("[%8.1f]" of 0.25 in ps_AF.UTF-8, whose decimal point
 * U+066B takes two, is 10 bytes; glibc counts it as one character and
 * writes 11).  Every precision the format accepts is written in full.  A
 * long double ("%Le", "%Lf", "%Lg") takes only its digits from the C
 * library, as many as the type has exact places (16445 on x86-64, 16494 on
 * AArch64; the places behind them are zeros), and is laid out by the same
 * writer.  A long double whose digit text cannot get memory, or a wide
 * output whose decimal point has no wide form, fails the call.  A
 * refused call (dest_size 0 or above the limit, dest null, format null)
 * never formats and empties the buffer only when dest is usable.
 * "Empties" means the first character is set to NUL; what was written
 * behind it stays. */

/* Returns the number of characters written, NUL not counted; -1 when the
 * arguments are refused, the format is bad, or the output needs dest_size
 * characters or more: the buffer is then emptied. */
int sprintf_s(char *dest, size_t dest_size, const char *format, ...) LIBPROPERTY_PRINTF(3, 4)
    LIBPROPERTY_DEST_SIZE(__write_only__, 1);
int vsprintf_s(char *dest, size_t dest_size, const char *format, va_list argList)
    LIBPROPERTY_PRINTF(3, 0) LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* As sprintf_s with a limit of its own: at most count characters (count up
 * to SIZE_LIMIT - 1).  When count < dest_size and the output is longer than
 * count, returns -1 and keeps the first count characters, terminated; every
 * other failure returns -1 with the buffer emptied. */
int snprintf_s(char *dest, size_t dest_size, size_t count, const char *format, ...)
    LIBPROPERTY_PRINTF(4, 5) LIBPROPERTY_DEST_SIZE(__write_only__, 1);
int vsnprintf_s(char *dest, size_t dest_size, size_t count, const char *format, va_list argList)
    LIBPROPERTY_PRINTF(4, 0) LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* As sprintf_s, but output that does not fit is cut to dest_size - 1
 * characters, terminated, and that length is returned.  Refused arguments
 * and format or conversion errors before the cut return -1 with the buffer
 * emptied. */
int snprintf_truncated_s(char *dest, size_t dest_size, const char *format, ...)
    LIBPROPERTY_PRINTF(3, 4) LIBPROPERTY_DEST_SIZE(__write_only__, 1);
int vsnprintf_truncated_s(char *dest, size_t dest_size, const char *format, va_list argList)
    LIBPROPERTY_PRINTF(3, 0) LIBPROPERTY_DEST_SIZE(__write_only__, 1);

/* Wide sprintf_s: sizes in wchar_t, dest_size up to WIDE_SIZE_LIMIT.  "%s"
 * and "%S" take narrow strings, "%ls" wide ones; "%c" a wide character, "%hc"
 * and "%C" narrow ones; narrow texts are converted to wide characters in the
 * current locale, and a character cut off by a precision is a conversion
 * error.  Returns the count of wide characters; -1 with the buffer emptied
 * on every failure. */
int swprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, ...)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t));
int vswprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, va_list argList)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t));

/* The engines behind them, without argument checks: dest and format must not
 * be null and dest_size must be 1..SIZE_LIMIT (wide: 1..WIDE_SIZE_LIMIT).
 * Each reads its own copy of argList.  Return the count written (NUL stored
 * behind it); -1 for a format or conversion error (dest[0] set to NUL, the
 * text written before it left behind); -2 when the output did not fit, or an
 * error came after the room ran out (dest holds the first dest_size - 1
 * characters, terminated). */
int VelVsnprintfImpl(char *dest, size_t dest_size, const char *format, va_list argList)
    LIBPROPERTY_PRINTF(3, 0) LIBPROPERTY_DEST_SIZE(__write_only__, 1);
int VelVswprintfImpl(wchar_t *dest, size_t dest_size, const wchar_t *format, va_list argList)
    LIBPROPERTY_DEST_SIZE(__write_only__, sizeof(wchar_t));

/* ------------------------------------------------------------------------
 * Formatted input.
 * ---------------------------------------------------------------------- */

/* The source of one scan: a caller's string, a seekable FILE, or a FILE
 * read with fgetc / fgetwc.  The exported engines take a pointer to it, so
 * its fields, their order and widths are fixed.  A caller that builds one
 * for VelInputS / VelInputSW zero-fills it, then sets modeBits and:
 *   SOURCE_STRING: readPos = the text, unreadBytes = its length in bytes
 *     (four times its length for a wide text);
 *   SOURCE_FILE_BUFFERED or SOURCE_STREAM_DIRECT: file = the stream.
 * A file source is read under the stream's lock, which the scan takes at
 * its first read (flockfile) and gives up when it ends.  A narrow scan
 * reads every stream with getc_unlocked; the character given back last is
 * kept for the scan's next read and goes back to the stream (ungetc) when
 * the scan ends, which leaves the stream right behind the last character
 * used.  A wide scan reads a wide-oriented stream and a stream whose
 * position cannot be told (a pipe) with fgetwc / ungetwc, switching to
 * SOURCE_STREAM_DIRECT at the first read, and any other stream in raw
 * 4-byte units.  A source that is SOURCE_STREAM_DIRECT from the start is
 * read with fgetc / fgetwc, with no lock held across the scan.  The engine
 * releases the source before it returns.  While a file scan runs, readPos
 * and consumedBytes are the engine's own; file and direct scans leave
 * bufferStart and readPos null; after a file scan unreadBytes and
 * startOffset are 0 again. */
typedef struct ScanSource {
  uint32_t modeBits;      /* SOURCE_* values below */
  char *bufferStart;      /* not read (null); a step back never goes before
                             the position the scan started at */
  const char *readPos;    /* next unread byte of the string */
  size_t unreadBytes;     /* bytes of the string still unread at readPos;
                             file scans: the size of the character kept
                             for the next read, or 0 */
  FILE *file;             /* the stream of a file or direct scan */
  size_t consumedBytes;   /* file scans: bytes of the file used so far,
                             a dropped byte-order mark included */
  long startOffset;       /* file scans: the character kept for the next
                             read (when unreadBytes is not 0) */
} ScanSource;

#define SOURCE_STRING 0x1u        /* read the caller's string */
#define SOURCE_FILE_BUFFERED 0x2u /* read a seekable file under its lock */
#define SOURCE_STREAM_DIRECT 0x4u /* fgetc/ungetc (fgetwc/ungetwc) */
#define SOURCE_BUFFER_FILLED 0x8u /* file scans: the stream is locked; set
                                     at the first read, removed at release */

/* Scan engines.  Return the number of values stored; -1 when the input ended
 * before anything was stored or completed; -2 for a format error or a null
 * destination met before the input ended.  Values stored before a stop stay
 * stored.  Neither pointer is checked.  The narrow engine reads bytes; the
 * wide engine reads wchar_t units (raw 4-byte units from a buffered file). */
int VelInputS(ScanSource *source, const char *format, va_list arguments);
int VelInputSW(ScanSource *source, const wchar_t *format, va_list arguments);

/* Empties the first text destination of a string scan that is refused: if
 * the format's first conversion is %c, %s or %[ (set closed), stores, and
 * not suppressed, and the input is empty (or, for %s only, non-empty), a
 * zero byte is stored at its pointer (a zero wchar_t for a wide
 * destination) unless the pointer is null or its size is 0.  Nothing else
 * is written.  input and format must not be null. */
void VelClearDestBuf(const char *input, const char *format, va_list arguments);
void VelClearDestBufW(const wchar_t *input, const wchar_t *format, va_list arguments);

/* The scanf_s family.  Each %c, %s and %[ destination is followed by its
 * size in elements as an unsigned int (%s and %[ keep one for the
 * terminator; %c stores no terminator).  Results: the number of values
 * stored (0 or more), or -1 for a null pointer, a refused input string, an
 * input that ended before the first conversion, or a format error or null
 * destination.  Values stored before a stop stay stored; text that does not
 * fit leaves its destination's first element zero and stops the scan.
 *
 * String scans refuse a null input or format (-1, nothing written) and an
 * empty input or one longer than SIZE_LIMIT bytes / WIDE_SIZE_LIMIT units
 * (-1, first text destination emptied as VelClearDestBuf says).
 *
 * Rules of this library that glibc's scanf does not share:
 * - Float conversions read plain decimal numbers only: no "inf", "nan" or
 *   hexadecimal floats (sscanf_s("inf x", "%lf%15s", &d, s, 16u) returns
 *   0, glibc 2; "0x1p3" gives 0 and leaves "x1p3").  "%a" is a format error.
 * - "0x" or "0X" with no hexadecimal digit after it (%x, %i) is a matching
 *   failure, the prefix consumed ("0xz": 0, "z" left; -1 when the input
 *   ends right after the x); glibc stores the 0 as the number.
 * - A %% that meets another character ends the scan with -1, the values
 *   stored before it staying stored; glibc counts them.
 * - As ISO C says, the input ending inside white space before the first
 *   conversion gives -1 (sscanf_s("   ", " ")), where glibc gives 0, and
 *   the input ending after only suppressed conversions or %n gives 0
 *   (sscanf_s("5", "%*d%d")), where glibc gives -1. */
int sscanf_s(const char *input, const char *format, ...);
int vsscanf_s(const char *input, const char *format, va_list arguments);
int swscanf_s(const wchar_t *input, const wchar_t *format, ...);
int vswscanf_s(const wchar_t *input, const wchar_t *format, va_list arguments);

/* File scans: a null stream or format gives -1 without reading.  stdin is
 * read as scanf_s reads it.  Any other stream is left right behind the last
 * character the scan used, so consecutive scans continue there (a character
 * read and given back is read again by the next scan).  A byte-order mark
 * at offset 0 is skipped (EF BB BF; wide scans of raw units: the unit
 * U+FEFF, otherwise the two bytes FE FF or FF FE); streams read with fgetwc
 * have no mark test.  Wide file scans read raw 4-byte units; a unit
 * 0xFFFFFFFF ends the input and stays unread.  Every stream, pipes and
 * standard input included, is locked (flockfile) for the whole scan, so a
 * scan is atomic against other threads using it.  A narrow scan reads a
 * pipe as it reads a file; a wide scan reads a pipe or a wide-oriented
 * stream with fgetwc / ungetwc, which hold what the C library has already
 * converted.  A scan never positions the stream: position, end-of-file and
 * error flags, buffered data, pending output, orientation and errno are
 * left as the same reads through getc / ungetc (fgetwc / ungetwc) would
 * leave them. */
int fscanf_s(FILE *stream, const char *format, ...);
int vfscanf_s(FILE *stream, const char *format, va_list arguments);
int fwscanf_s(FILE *stream, const wchar_t *format, ...);
int vfwscanf_s(FILE *stream, const wchar_t *format, va_list arguments);

/* Standard-input scans: stdin is read one character at a time, under
 * stdin's lock for the whole scan, and the one character read too many is
 * given back with ungetc / ungetwc.  A null format or stdin gives -1. */
int scanf_s(const char *format, ...);
int vscanf_s(const char *format, va_list arguments);
int wscanf_s(const wchar_t *format, ...);
int vwscanf_s(const wchar_t *format, va_list arguments);

/* ------------------------------------------------------------------------
 * Property access.
 * ---------------------------------------------------------------------- */

/* Size in bytes of a property value buffer, NUL included: a value holds at
 * most 91 characters. */
#define PROPERTY_VALUE_SIZE 92

/* Stores value under key through the platform's parameter service.  Returns
 * 0 when the service accepted it, -1 otherwise.  A null or empty key, a null
 * value, or a value of PROPERTY_VALUE_SIZE characters or more is rejected
 * with one log message and never reaches the service, so nothing is stored.
 * An empty value is accepted.  Writes nothing into its arguments. */
int property_set(const char *key, const char *value);

/* Reads the value stored under key into value, which must have room for
 * PROPERTY_VALUE_SIZE bytes; default_value goes to the service unchanged
 * (it may be null).  Returns the service's result when it is positive, else
 * 0.  (The host stand-in returns the length copied, the default's for an
 * absent key, so an empty value also reads as 0.)  A null or empty key or a
 * null value is rejected with one log message, the service is not called
 * and nothing is written; after a service failure the buffer holds what the
 * service left there (the host stand-in leaves it untouched). */
int property_get(const char *key, char *value, const char *default_value);

#ifdef __cplusplus
}
#endif

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#endif /* LIBPROPERTY_H */
