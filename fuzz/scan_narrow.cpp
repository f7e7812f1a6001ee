// sscanf_s and the narrow engine over a string source: formats, texts and
// destination sizes from the input, destinations at page ends; compared with
// glibc's sscanf where the two grammars agree.
#include "scan_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz::RunStringScan<char>(data, size);
  return 0;
}
