// The narrow output engine and the sprintf_s, snprintf_s and
// snprintf_truncated_s entry points, checked as output_run.h describes.
#include "output_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz::RunOutput<char>(data, size);
  return 0;
}
