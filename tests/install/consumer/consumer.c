/*
 * Checks formatting, the version string and a property round trip in that order, stopping at the
 * first failure with an exit status that identifies it.
 */
#include <libproperty.h>

#include <stdio.h>
#include <string.h>

int main(void) {
  char line[16];
  char value[PROPERTY_VALUE_SIZE];
  if (sprintf_s(line, sizeof line, "%d-%s", 7, "ab") != 4 || strcmp(line, "7-ab") != 0) return 1;
  if (strcmp(GetVelmoraVersion(NULL), "1.1.16") != 0) return 2;
  /* Reaches the parameter service, wherever the install found it. */
  if (property_set("consumer.key", "ab") != 0) return 3;
  /* Depends on the set above; the result is the value's length without its NUL, 2 for "ab". */
  if (property_get("consumer.key", value, NULL) != 2 || strcmp(value, "ab") != 0) return 4;
  puts(line);
  return 0;
}
