// memcpy_s, memmove_s, memset_s, wmemcpy_s, wmemmove_s against the model:
// pointers into two guarded pages (overlapping or separate) or null, sizes and
// counts around the limits.
#include "memory_model.h"

using namespace fz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Static, so the two pages outlive a run; Prepare must refill their windows and take new
  // snapshots before pointers are picked.
  static MemoryArena m;
  FuzzedDataProvider in(data, size);
  m.Prepare(in);
  const uint8_t op = in.ConsumeIntegral<uint8_t>() % 5;
  const size_t align = op >= 3 ? sizeof(wchar_t) : 1;
  unsigned char *dest = m.Pick(in, align);
  unsigned char *src = m.Pick(in, align);
  // For ops 3 and 4 both sizes count wchar_t, not bytes; the model multiplies them by 4.
  const size_t ds = PickSize(in, op >= 3 ? 1100 : 4200);
  const size_t n = PickSize(in, op >= 3 ? 1100 : 4200);
  const int fill = in.ConsumeIntegral<int>();

  Outcome want{};
  switch (op) {
    case 0: want = ModelCopy(m, dest, ds, src, n, true); break;
    case 1: want = ModelCopy(m, dest, ds, src, n, false); break;
    case 2: want = ModelFill(m, dest, ds, fill, n); break;
    // Only op 3, wmemcpy_s, treats overlap as an error.
    default: want = ModelWideCopy(m, dest, ds, src, n, op == 3); break;
  }
  // Must precede the real call, which could otherwise run past a page.
  if (!want.feasible) return 0;

  errno_t got = 0;
  auto *wd = reinterpret_cast<wchar_t *>(dest);
  auto *ws = reinterpret_cast<const wchar_t *>(src);
  switch (op) {
    case 0: got = memcpy_s(dest, ds, src, n); break;
    case 1: got = memmove_s(dest, ds, src, n); break;
    case 2: got = memset_s(dest, ds, fill, n); break;
    case 3: got = wmemcpy_s(wd, ds, ws, n); break;
    default: got = wmemmove_s(wd, ds, ws, n); break;
  }
  FZ_CHECK(got == want.code);
  // Compares both pages, so a stray write fails even when the code matches.
  m.Check();
  return 0;
}
