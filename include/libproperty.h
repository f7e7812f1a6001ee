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

/* (output family declarations) */

/* ------------------------------------------------------------------------
 * Formatted input.
 * ---------------------------------------------------------------------- */

/* The source of one scan: a caller's string, a seekable FILE read through
 * a small heap buffer, or a FILE read with fgetc / fgetwc.  The exported
 * engines take a pointer to it, so its fields, their order and widths are
 * fixed.  A caller that builds one for VelInputS / VelInputSW zero-fills it,
 * then sets modeBits and:
 *   SOURCE_STRING: readPos = the text, unreadBytes = its length in bytes
 *     (four times its length for a wide text);
 *   SOURCE_FILE_BUFFERED or SOURCE_STREAM_DIRECT: file = the stream.
 * The engine releases it (leaves a buffered file right behind the last
 * character used, frees the read buffer) before it returns. */
typedef struct ScanSource {
  uint32_t modeBits;      /* SOURCE_* values below */
  char *bufferStart;      /* heap read buffer of a file scan, or null */
  const char *readPos;    /* next unread byte of the string or buffer */
  size_t unreadBytes;     /* bytes still unread at readPos */
  FILE *file;             /* the stream of a file or direct scan */
  size_t consumedBytes;   /* bytes of the file the scan has used */
  long startOffset;       /* file position at the first buffer fill */
} ScanSource;

#define SOURCE_STRING 0x1u        /* read the caller's string */
#define SOURCE_FILE_BUFFERED 0x2u /* read a seekable file through a buffer */
#define SOURCE_STREAM_DIRECT 0x4u /* fgetc/ungetc (fgetwc/ungetwc) */
#define SOURCE_BUFFER_FILLED 0x8u /* set at the first buffer fill */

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
 * (-1, first text destination emptied as VelClearDestBuf says). */
int sscanf_s(const char *input, const char *format, ...);
int vsscanf_s(const char *input, const char *format, va_list arguments);
int swscanf_s(const wchar_t *input, const wchar_t *format, ...);
int vswscanf_s(const wchar_t *input, const wchar_t *format, va_list arguments);

/* File scans: a null stream or format gives -1 without reading.  stdin is
 * read as scanf_s reads it.  Any other stream is left right behind the last
 * character the scan used, so consecutive scans continue there (a character
 * read and given back is read again by the next scan).  A byte-order mark
 * at offset 0 is skipped (EF BB BF; wide scans: FE FF or FF FE).  Wide file
 * scans read raw 4-byte units; a unit 0xFFFFFFFF ends the input and stays
 * unread.  If the scan's read buffer cannot be allocated, the scan sees the
 * end of input (result -1 unless a %n came first) and the stream is
 * untouched.  A stream whose position cannot be told (a pipe) is
 * read with fgetc / fgetwc and given back with ungetc / ungetwc. */
int fscanf_s(FILE *stream, const char *format, ...);
int vfscanf_s(FILE *stream, const char *format, va_list arguments);
int fwscanf_s(FILE *stream, const wchar_t *format, ...);
int vfwscanf_s(FILE *stream, const wchar_t *format, va_list arguments);

/* Standard-input scans: stdin is read one character at a time and the one
 * character read too many is given back with ungetc / ungetwc.  A null
 * format or stdin gives -1. */
int scanf_s(const char *format, ...);
int vscanf_s(const char *format, va_list arguments);
int wscanf_s(const wchar_t *format, ...);
int vwscanf_s(const wchar_t *format, va_list arguments);

/* ------------------------------------------------------------------------
 * Property access.
 * ---------------------------------------------------------------------- */

/* (property family declarations) */

#ifdef __cplusplus
}
#endif

#endif /* LIBPROPERTY_H */
