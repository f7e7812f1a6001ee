// swscanf_s and the wide engine over a string source: formats, texts (units
// far outside ASCII among them) and destination sizes from the input,
// destinations at page ends.
#include "scan_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz::RunStringScan<wchar_t>(data, size);
  return 0;
}
