#include <libproperty.h>

#include <stdio.h>
#include <string.h>

int main(void) {
  char line[16];
  if (sprintf_s(line, sizeof line, "%d-%s", 7, "ab") != 4 || strcmp(line, "7-ab") != 0) return 1;
  if (strcmp(GetVelmoraVersion(NULL), "1.1.16") != 0) return 2;
  puts(line);
  return 0;
}
