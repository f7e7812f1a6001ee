/* Compiled as strict C99: the public header must need nothing from C++. */
#include <libproperty.h>

int header_as_c_version(void) {
  uint16_t number = 0;
  const char *text = GetVelmoraVersion(&number);
  char buffer[8];
  if (memcpy_s(buffer, sizeof buffer, text, 7) != ESUCCESS) return -1;
  return number == 0x510 && buffer[0] == '1' ? 1 : 0;
}
