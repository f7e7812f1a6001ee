/*
 * Prints the library's version, then runs the five demonstrations in a fixed order and returns 0.
 */
#include <stdio.h>

#include <libproperty.h>

#include "demos.h"

int main(void) {
  uint16_t number = 0;
  const char *version = GetVelmoraVersion(&number);
  printf("libproperty %s (0x%x)\n", version, (unsigned)number);
  demo_memory();
  demo_strings();
  demo_output();
  demo_input();
  demo_property();
  return 0;
}
