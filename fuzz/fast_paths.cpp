// memcpy_sOptAsm, memcpy_sOptTc, memset_sOptAsm, memset_sOptTc against the
// model: every small count with every alignment of both pointers, fill values
// whose low byte is 0 or 0xFF among others, and the error cases of memcpy_s.
#include "memory_model.h"

using namespace fz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static MemoryArena m;
  FuzzedDataProvider in(data, size);
  m.Prepare(in);
  const uint8_t op = in.ConsumeIntegral<uint8_t>() % 4;
  unsigned char *dest = m.Pick(in, 1);
  unsigned char *src = m.Pick(in, 1);
  // Mostly counts around the inline thresholds.
  const uint8_t how = in.ConsumeIntegral<uint8_t>();
  const size_t n = how < 200 ? in.ConsumeIntegralInRange<size_t>(0, 80) : PickSize(in, 4200);
  const size_t ds = (how & 1) ? n + in.ConsumeIntegralInRange<size_t>(0, 8) : PickSize(in, 4200);
  static const int kFills[] = {0, 255, -1, 256, 0x41, -256, 0x1ff};
  const uint8_t f = in.ConsumeIntegral<uint8_t>();
  const int fill = f < 7 * 16 ? kFills[f % 7] : in.ConsumeIntegral<int>();

  Outcome want{};
  switch (op) {
    case 0: want = ModelCopy(m, dest, ds, src, n, true); break;
    case 1: want = ModelCopy(m, dest, ds, src, n, true, true); break;
    case 2: want = ModelFill(m, dest, ds, fill, n); break;
    default: want = ModelFill(m, dest, ds, fill, n, true); break;
  }
  if (!want.feasible) return 0;

  errno_t got = 0;
  switch (op) {
    case 0: got = memcpy_sOptAsm(dest, ds, src, n); break;
    case 1: got = memcpy_sOptTc(dest, ds, src, n); break;
    case 2: got = memset_sOptAsm(dest, ds, fill, n); break;
    default: got = memset_sOptTc(dest, ds, fill, n); break;
  }
  FZ_CHECK(got == want.code);
  m.Check();
  return 0;
}
