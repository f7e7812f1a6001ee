/* Calls whose size argument the compiler can compare with the object,
 * compiled by check.cmake with -O2 -Wall.  CASE 0 must compile without a
 * warning: sizes that fit, objects of unknown size, sizes of 0.  Every
 * other CASE passes a char d[8] (wchar_t for the wide form) a size of 16
 * and must warn. */
#include <libproperty.h>

int calls(char *unknown, wchar_t *wide_unknown, const char *src, const wchar_t *wide_src);

int calls(char *unknown, wchar_t *wide_unknown, const char *src, const wchar_t *wide_src) {
  char d[8];
  wchar_t w[8];
  int n = 0;
  d[0] = '\0';
  w[0] = L'\0';
#if CASE == 0
  /* Sizes that fit, the wide ones counted in wchar_t. */
  n += memcpy_s(d, sizeof d, src, 8);
  n += memset_s(d, sizeof d, 0, 8);
  n += strcpy_s(d, sizeof d, src);
  n += strcat_s(d, sizeof d, src);
  n += sprintf_s(d, sizeof d, "%d", 7);
  n += wmemcpy_s(w, 8, wide_src, 8);
  n += swprintf_s(w, 8, L"%d", 7);
  /* Objects of unknown size. */
  n += memcpy_s(unknown, 16, src, 16);
  n += memset_s(unknown, 16, 0, 16);
  n += strcpy_s(unknown, 16, src);
  n += strcat_s(unknown, 16, src);
  n += sprintf_s(unknown, 16, "%d", 7);
  n += wmemcpy_s(wide_unknown, 16, wide_src, 16);
  /* A size of 0 (refused, nothing written). */
  n += memcpy_s(d, 0, src, 0);
  n += memset_s(d, 0, 0, 0);
  n += strcpy_s(d, 0, src);
  n += strcat_s(d, 0, src);
  n += sprintf_s(d, 0, "%d", 7);
  n += wmemcpy_s(w, 0, wide_src, 0);
#elif CASE == 1
  n += memcpy_s(d, 16, src, 16);
#elif CASE == 2
  n += memset_s(d, 16, 0, 16);
#elif CASE == 3
  n += strcpy_s(d, 16, src);
#elif CASE == 4
  n += strcat_s(d, 16, src);
#elif CASE == 5
  n += sprintf_s(d, 16, "%d", 7);
#elif CASE == 6
  /* 16 wchar_t, 64 bytes, into 32 bytes: a check counting bytes misses it. */
  n += wmemcpy_s(w, 16, wide_src, 16);
#else
#error unknown CASE
#endif
  (void)unknown;
  (void)wide_unknown;
  return n + d[0] + (int)w[0];
}
