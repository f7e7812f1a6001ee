// strcat_s, strncat_s, wcscat_s, wcsncat_s against the model: terminated and
// unterminated destinations, sources before, inside, after or equal to the
// destination, or in a separate page.
#include "string_model.h"

using namespace fz;

namespace {

template <typename Char>
void Run(FuzzedDataProvider &in, bool bounded) {
  static StringArena<Char> m;
  m.Prepare(in);
  Char *dest = m.Pick(in);
  Char *src = m.Pick(in);
  if (in.ConsumeBool() && dest != nullptr) src = dest + in.ConsumeIntegralInRange<int>(-12, 12);
  if (src != nullptr && m.Owner(src) == nullptr) return;
  const size_t ds = PickSize(in, 100);
  const size_t count = PickSize(in, 100);
  const StringOutcome want = ModelStringConcat(m, bounded, dest, ds, src, count);
  if (!want.feasible) return;
  errno_t got;
  if constexpr (sizeof(Char) == 1) {
    got = bounded ? strncat_s(dest, ds, src, count) : strcat_s(dest, ds, src);
  } else {
    got = bounded ? wcsncat_s(dest, ds, src, count) : wcscat_s(dest, ds, src);
  }
  FZ_CHECK(got == want.code);
  FZ_CHECK(m.Check());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t op = in.ConsumeIntegral<uint8_t>();
  if (op & 0x80) Run<wchar_t>(in, op & 1);
  else Run<char>(in, op & 1);
  return 0;
}
