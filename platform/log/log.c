/*
 * Log service stand-in: each call becomes one line on stderr,
 * "<level> <domain>/<tag>: <message>", written with a single call so that
 * lines from several threads never interleave.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "host_services.h"

static char LevelLetter(int level) {
  static const char kLetters[] = "DIWEF"; /* levels 3 to 7 */
  return level >= 3 && level <= 7 ? kLetters[level - 3] : '?';
}

int OstraPrintDictNew(int type, int level, unsigned int domain, const char *tag,
                      unsigned int formatId, unsigned int formatOffset, const char *fmt, ...) {
  (void)type;
  (void)formatId;
  (void)formatOffset;
  char line[1024];
  int n = snprintf(line, sizeof line, "%c %08X/%s: ", LevelLetter(level), domain,
                   tag != NULL ? tag : "");
  if (n < 0 || (size_t)n >= sizeof line) return -1;
  size_t used = (size_t)n;
  if (fmt != NULL) {
    va_list args;
    va_start(args, fmt);
    n = vsnprintf(line + used, sizeof line - used, fmt, args);
    va_end(args);
    if (n < 0) return -1;
    /* A message too long for the line is cut, keeping room for the newline. */
    used += (size_t)n < sizeof line - used ? (size_t)n : sizeof line - used - 1;
  }
  if (used > sizeof line - 2) used = sizeof line - 2;
  line[used++] = '\n';
  return fwrite(line, 1, used, stderr) == used ? (int)used : -1;
}
