/* Calls of the printf-style functions, compiled by check.cmake with
 * -Werror=format.  CASE 0 is correct throughout; every other CASE passes
 * one function an argument that does not match its format. */
#include <libproperty.h>

#include <stdarg.h>

static int forward(char *dest, size_t size, const char *format, ...) LIBPROPERTY_PRINTF(3, 4);

static int forward(char *dest, size_t size, const char *format, ...) {
  va_list args;
  int n;
  va_start(args, format);
  n = vsprintf_s(dest, size, format, args);
  va_end(args);
  return n;
}

int calls(void);

int calls(void) {
  char buf[64];
  wchar_t wide[16];
  long big = 5;
  int n = 0;
#if CASE == 0
  n += sprintf_s(buf, sizeof buf, "%d %s %ld %zu %p %ls", 1, "a", big, sizeof buf, (void *)buf,
                 L"w");
  n += snprintf_s(buf, sizeof buf, 10, "%5.2f|%c", 1.5, 'x');
  n += snprintf_truncated_s(buf, sizeof buf, "%lld %hhu", 1LL, (unsigned char)2);
  n += forward(buf, sizeof buf, "%x", 255u);
  n += swprintf_s(wide, 16, L"%d", 3);
#elif CASE == 1
  n += sprintf_s(buf, sizeof buf, "%d", "not a number");
#elif CASE == 2
  n += snprintf_s(buf, sizeof buf, 10, "%s", 42);
#elif CASE == 3
  n += snprintf_truncated_s(buf, sizeof buf, "%d", big);
#elif CASE == 4
  n += forward(buf, sizeof buf, "%s %s", "one");
#elif CASE == 5
  n += sprintf_s(buf, sizeof buf, "%ls", "narrow for wide");
#else
#error unknown CASE
#endif
  (void)wide;
  return n;
}
