#include <stdio.h>
#include <string.h>

#include <libproperty.h>

#include "demos.h"

void demo_memory(void) {
  char dest[8];
  const char text[] = "payload";
  errno_t rc = memcpy_s(dest, sizeof dest, text, sizeof text);
  printf("memcpy_s of %zu bytes into 8: %d, \"%s\"\n", sizeof text, rc, dest);

  /* Too long: the whole destination is zero-filled and bit 7 of the code says so. */
  rc = memcpy_s(dest, sizeof dest, "far too long", 13);
  printf("memcpy_s of 13 bytes into 8: %d (cleared: %s), first byte %d\n", rc,
         (rc & ECLEARED) ? "yes" : "no", dest[0]);

  rc = memset_s(dest, sizeof dest, '-', 4);
  printf("memset_s of 4 bytes: %d, \"%.4s\"\n", rc, dest);
}
