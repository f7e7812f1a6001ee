#include <stdio.h>

#include <libproperty.h>

#include "demos.h"

/* The three narrow families on a line that fits and on one that does not:
 * sprintf_s fails and empties the buffer, snprintf_s fails but keeps what its
 * count allowed, snprintf_truncated_s keeps what fits and says how much. */
void demo_output(void) {
  char line[16];
  int r;

  r = sprintf_s(line, sizeof line, "%s=%d", "port", 8080);
  printf("sprintf_s            fits:      %3d \"%s\"\n", r, line);
  r = sprintf_s(line, sizeof line, "%s=%d", "a-much-longer-name", 8080);
  printf("sprintf_s            too long:  %3d \"%s\"\n", r, line);

  r = snprintf_s(line, sizeof line, 10, "%s=%d", "port", 8080);
  printf("snprintf_s           fits:      %3d \"%s\"\n", r, line);
  r = snprintf_s(line, sizeof line, 10, "%s=%d", "a-much-longer-name", 8080);
  printf("snprintf_s           cut at 10: %3d \"%s\"\n", r, line);

  r = snprintf_truncated_s(line, sizeof line, "%s=%d", "port", 8080);
  printf("snprintf_truncated_s fits:      %3d \"%s\"\n", r, line);
  r = snprintf_truncated_s(line, sizeof line, "%s=%d", "a-much-longer-name", 8080);
  printf("snprintf_truncated_s too long:  %3d \"%s\"\n", r, line);
}
