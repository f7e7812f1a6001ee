/*
 * Reports the library version as static text and optional number.
 */
#include "core/result.h"

VEL_EXPORT const char *GetVelmoraVersion(uint16_t *version_number) {
  // Null skips the number.
  if (version_number != nullptr) *version_number = 0x510;
  return "1.1.16";
}
