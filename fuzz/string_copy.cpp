// strcpy_s, strncpy_s, wcscpy_s, wcsncpy_s, strcpy_error, strncpy_error
// against the model: destination and source anywhere in two guarded pages
// (separate, touching, overlapping or equal) or null.
#include "string_model.h"

using namespace fz;

namespace {

// Runs one call on the real function and on the model, which edits only the shadow copy of the
// pages, then compares result code and memory.
template <typename Char>
void Run(FuzzedDataProvider &in, uint8_t op) {
  static StringArena<Char> m;
  m.Prepare(in);
  Char *dest = m.Pick(in);
  Char *src = m.Pick(in);
  // Puts src within 8 elements of dest to make overlap and equality common; a src that leaves the
  // page is dropped below.
  if (in.ConsumeBool() && dest != nullptr) src = dest + in.ConsumeIntegralInRange<int>(-8, 8);
  if (src != nullptr && m.Owner(src) == nullptr) return;
  const size_t ds = PickSize(in, 100);
  const size_t count = PickSize(in, 100);
  CopyKind kind = static_cast<CopyKind>(op % 4);
  // The error forms exist only for narrow text, so a wide run goes on with kCopy or kCopyN alone.
  if (sizeof(Char) > 1 && (kind == CopyKind::kError || kind == CopyKind::kErrorN)) return;
  const StringOutcome want = ModelStringCopy(m, kind, dest, ds, src, count);
  // Must precede the call: an infeasible case needs elements past the page end and would fault on
  // the guard page.
  if (!want.feasible) return;
  errno_t got;
  if constexpr (sizeof(Char) == 1) {
    switch (kind) {
      case CopyKind::kCopy: got = strcpy_s(dest, ds, src); break;
      case CopyKind::kCopyN: got = strncpy_s(dest, ds, src, count); break;
      case CopyKind::kError: got = strcpy_error(dest, ds, src); break;
      default: got = strncpy_error(dest, ds, src, count); break;
    }
  } else {
    got = kind == CopyKind::kCopy ? wcscpy_s(dest, ds, src) : wcsncpy_s(dest, ds, src, count);
  }
  // Both pages are compared whole, so a stray write fails even when the code matches.
  if (got != want.code || !m.Check()) {
    fprintf(stderr, "kind %d wide %d dest %+ld src %+ld ds %zu count %zu: got %d want %d, diff a %ld b %ld\n",
            static_cast<int>(kind), sizeof(Char) > 1, dest ? (long)(dest - (Char *)m.a.begin()) : -1L,
            src ? (long)(src - (Char *)m.a.begin()) : -1L, ds, count, got, want.code,
            m.a.FirstDifference(), m.b.FirstDifference());
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t op = in.ConsumeIntegral<uint8_t>();
  // Bit 7 picks the width and the low two bits the function: 0x81 runs wcsncpy_s.
  if (op & 0x80) Run<wchar_t>(in, op);
  else Run<char>(in, op);
  return 0;
}
