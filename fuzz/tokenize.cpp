// strtok_s and wcstok_s against a model: a run of calls over a text in a
// guarded page, with delimiter sets that change from call to call and may lie
// in the text itself, null arguments, and the context pointer checked after
// every call.
#include "string_model.h"

using namespace fz;

namespace {

template <typename Char>
bool InSet(StringArena<Char> &m, Char c, const Char *set) {
  for (size_t i = 0; m.Old(set + i) != Char{0}; ++i)
    if (m.Old(set + i) == c) return true;
  return false;
}

// Whether the text from p and the set are terminated inside their pages.
template <typename Char>
bool Terminated(StringArena<Char> &m, const Char *p) {
  bool ok = true;
  m.Measure(p, ~size_t{0}, ok);
  return ok;
}

template <typename Char>
void Run(FuzzedDataProvider &in) {
  static StringArena<Char> m;
  m.Prepare(in);
  Char *text = m.Pick(in);
  Char *context = nullptr;
  if (in.ConsumeBool()) context = m.Pick(in);
  const int calls = in.ConsumeIntegralInRange<int>(1, 12);
  for (int call = 0; call < calls; ++call) {
    Char *arg = call == 0 ? text : nullptr;
    const Char *set = m.Pick(in);
    const bool null_context = in.ConsumeIntegral<uint8_t>() == 0;
    if (set != nullptr && !Terminated(m, set)) return;

    // Model.
    Char *want = nullptr;
    Char *want_context = context;
    if (set != nullptr && !null_context) {
      Char *p = arg != nullptr ? arg : context;
      if (p != nullptr) {
        if (!Terminated(m, p)) return;
        while (m.Old(p) != Char{0} && InSet(m, m.Old(p), set)) ++p;
        if (m.Old(p) == Char{0}) {
          want_context = p;
        } else {
          want = p;
          while (m.Old(p) != Char{0} && !InSet(m, m.Old(p), set)) ++p;
          if (m.Old(p) != Char{0}) {
            *m.Expected(p) = Char{0};
            ++p;
          }
          want_context = p;
        }
      }
    }

    Char *got;
    Char **ctx = null_context ? nullptr : &context;
    if constexpr (sizeof(Char) == 1) got = strtok_s(arg, set, ctx);
    else got = wcstok_s(arg, set, ctx);
    FZ_CHECK(got == want);
    FZ_CHECK(context == want_context);
    FZ_CHECK(m.Check());
    m.a.Snapshot();
    m.b.Snapshot();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) Run<wchar_t>(in);
  else Run<char>(in);
  return 0;
}
