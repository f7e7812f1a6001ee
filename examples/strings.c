#include <stdio.h>

#include <libproperty.h>

#include "demos.h"

void demo_strings(void) {
  char name[8];
  errno_t rc = strcpy_s(name, sizeof name, "device");
  printf("strcpy_s of \"device\" into 8: %d, \"%s\"\n", rc, name);

  /* Too long: nothing is copied, the destination becomes the empty string
   * and bit 7 of the code says it was cleared. */
  rc = strcpy_s(name, sizeof name, "interface");
  printf("strcpy_s of \"interface\" into 8: %d (ERANGE_CLEARED is %d), \"%s\"\n", rc,
         ERANGE_CLEARED, name);

  /* A bounded copy takes what fits the count, and always terminates. */
  rc = strncpy_s(name, sizeof name, "interface", 5);
  printf("strncpy_s of 5 characters: %d, \"%s\"\n", rc, name);

  rc = strcat_s(name, sizeof name, "-0");
  printf("strcat_s of \"-0\": %d, \"%s\"\n", rc, name);

  {
    char line[] = "ro.build,,ro.product ro.serial";
    char *context = NULL;
    const char *token;
    int n = 0;
    for (token = strtok_s(line, ", ", &context); token != NULL;
         token = strtok_s(NULL, ", ", &context)) {
      printf("token %d: \"%s\"\n", ++n, token);
    }
  }
}
