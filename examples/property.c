#include <stdio.h>
#include <string.h>

#include <libproperty.h>

#include "demos.h"

void demo_property(void) {
  char value[PROPERTY_VALUE_SIZE];
  int rc = property_set("demo.greeting", "hello");
  printf("property_set demo.greeting=hello: %d\n", rc);
  rc = property_get("demo.greeting", value, NULL);
  printf("property_get demo.greeting: %d, \"%s\"\n", rc, rc > 0 ? value : "");

  /* An absent key gives the service's default. */
  rc = property_get("demo.absent", value, "fallback");
  printf("property_get demo.absent with default: %d, \"%s\"\n", rc, rc > 0 ? value : "");

  /* 92 characters do not fit with their NUL: rejected, logged, not stored. */
  char too_long[PROPERTY_VALUE_SIZE + 1];
  memset(too_long, 'x', PROPERTY_VALUE_SIZE);
  too_long[PROPERTY_VALUE_SIZE] = '\0';
  fflush(stdout); /* the log line goes to stderr */
  rc = property_set("demo.greeting", too_long);
  printf("property_set of 92 characters: %d\n", rc);
  rc = property_get("demo.greeting", value, NULL);
  printf("property_get demo.greeting: %d, \"%s\"\n", rc, rc > 0 ? value : "");
}
