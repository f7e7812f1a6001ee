/*
 * libproperty: bounds-checked memory, string and formatted I/O functions,
 * and property access over the platform's system-parameter service.
 *
 * Every bounds-checked function validates its arguments in a fixed order
 * before it writes, never writes outside the size it was given, and on a
 * failure that follows a usable destination leaves that destination in the
 * cleared state its comment names.  No function sets errno, logs (except
 * property access), asserts or aborts.  All functions are reentrant.
 */
#ifndef LIBPROPERTY_H
#define LIBPROPERTY_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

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
errno_t memcpy_s(void *dest, size_t dest_size, const void *src, size_t count);

/* Moves count bytes; overlap is allowed.  Same checks as memcpy_s without
 * the overlap test. */
errno_t memmove_s(void *dest, size_t dest_size, const void *src, size_t count);

/* Stores the low byte of fill into count bytes.  Succeeds for dest_size 0
 * with count 0.  count > dest_size fills all dest_size bytes with the fill
 * byte and returns ERANGE_CLEARED. */
errno_t memset_s(void *dest, size_t dest_size, int fill, size_t count);

/* Wide forms, sizes in wchar_t.  dest_size outside 1..WIDE_SIZE_LIMIT ->
 * ERANGE; count > dest_size is tested next: ERANGE with a null dest, else
 * ERANGE_CLEARED (dest_size * 4 bytes zeroed); then as the byte forms. */
errno_t wmemcpy_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count);
errno_t wmemmove_s(wchar_t *dest, size_t dest_size, const wchar_t *src, size_t count);

/* Fast paths for small counts (copy 1..64, fill 1..32 inline) with the
 * results of memcpy_s / memset_s.  The Tc forms accept a dest_size above
 * SIZE_LIMIT when the call would otherwise succeed. */
errno_t memcpy_sOptAsm(void *dest, size_t dest_size, const void *src, size_t count);
errno_t memcpy_sOptTc(void *dest, size_t dest_size, const void *src, size_t count);
errno_t memset_sOptAsm(void *dest, size_t dest_size, int fill, size_t count);
errno_t memset_sOptTc(void *dest, size_t dest_size, int fill, size_t count);

/* ------------------------------------------------------------------------
 * Strings.
 * ---------------------------------------------------------------------- */

/* (string family declarations) */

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
 * text of the current locale; "%e", "%f", "%g" (and capitals) are formatted
 * by the C library.  A refused call (dest_size 0 or above the limit, dest
 * null, format null) never formats and empties the buffer only when dest is
 * usable.  "Empties" means the first character is set to NUL; what was
 * written behind it stays. */

/* Returns the number of characters written, NUL not counted; -1 when the
 * arguments are refused, the format is bad, or the output needs dest_size
 * characters or more: the buffer is then emptied. */
int sprintf_s(char *dest, size_t dest_size, const char *format, ...);
int vsprintf_s(char *dest, size_t dest_size, const char *format, va_list argList);

/* As sprintf_s with a limit of its own: at most count characters (count up
 * to SIZE_LIMIT - 1).  When count < dest_size and the output is longer than
 * count, returns -1 and keeps the first count characters, terminated; every
 * other failure returns -1 with the buffer emptied. */
int snprintf_s(char *dest, size_t dest_size, size_t count, const char *format, ...);
int vsnprintf_s(char *dest, size_t dest_size, size_t count, const char *format, va_list argList);

/* As sprintf_s, but output that does not fit is cut to dest_size - 1
 * characters, terminated, and that length is returned.  Refused arguments
 * and format or conversion errors before the cut return -1 with the buffer
 * emptied. */
int snprintf_truncated_s(char *dest, size_t dest_size, const char *format, ...);
int vsnprintf_truncated_s(char *dest, size_t dest_size, const char *format, va_list argList);

/* Wide sprintf_s: sizes in wchar_t, dest_size up to WIDE_SIZE_LIMIT.  "%s"
 * and "%S" take narrow strings, "%ls" wide ones; "%c" a wide character, "%hc"
 * and "%C" narrow ones; narrow texts are converted to wide characters in the
 * current locale, and a character cut off by a precision is a conversion
 * error.  Returns the count of wide characters; -1 with the buffer emptied
 * on every failure. */
int swprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, ...);
int vswprintf_s(wchar_t *dest, size_t dest_size, const wchar_t *format, va_list argList);

/* The engines behind them, without argument checks: dest and format must not
 * be null and dest_size must be 1..SIZE_LIMIT (wide: 1..WIDE_SIZE_LIMIT).
 * Each reads its own copy of argList.  Return the count written (NUL stored
 * behind it); -1 for a format or conversion error (dest[0] set to NUL, the
 * text written before it left behind); -2 when the output did not fit, or an
 * error came after the room ran out (dest holds the first dest_size - 1
 * characters, terminated). */
int VelVsnprintfImpl(char *dest, size_t dest_size, const char *format, va_list argList);
int VelVswprintfImpl(wchar_t *dest, size_t dest_size, const wchar_t *format, va_list argList);

/* ------------------------------------------------------------------------
 * Formatted input.
 * ---------------------------------------------------------------------- */

/* (input family declarations) */

/* ------------------------------------------------------------------------
 * Property access.
 * ---------------------------------------------------------------------- */

/* (property family declarations) */

#ifdef __cplusplus
}
#endif

#endif /* LIBPROPERTY_H */
