// The wide output engine and swprintf_s, checked as output_run.h describes.
#include "output_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz::RunOutput<wchar_t>(data, size);
  return 0;
}
