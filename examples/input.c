#include <stdio.h>

#include <libproperty.h>

#include "demos.h"

void demo_input(void) {
  char name[16];
  char small[4] = "old";
  int value = 0;
  int sum = 0;
  int count = 0;
  int number = 0;
  int fields;
  FILE *file;

  fields = sscanf_s("sensor7 42", "%s %d", name, (unsigned)sizeof name, &value);
  printf("sscanf_s(\"sensor7 42\", \"%%s %%d\") = %d: name \"%s\", value %d\n", fields, name, value);

  file = tmpfile();
  if (file != NULL) {
    fputs("10 20 30\n40\n", file);
    rewind(file);
    while (fscanf_s(file, "%d", &number) == 1) {
      sum += number;
      ++count;
    }
    printf("fscanf_s read %d numbers from a file, sum %d\n", count, sum);
    fclose(file);
  }

  /* Text longer than the destination: the scan stops, the destination is
   * left empty and nothing is written past its 4 bytes. */
  fields = sscanf_s("overflowing", "%s", small, (unsigned)sizeof small);
  printf("sscanf_s(\"overflowing\", \"%%s\") into 4 bytes = %d: destination \"%s\"\n", fields, small);
}
