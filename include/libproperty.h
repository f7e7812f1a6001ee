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

/* (input family declarations) */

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

#endif /* LIBPROPERTY_H */
