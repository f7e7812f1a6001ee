// The string scan run shared by the narrow and wide targets.
#pragma once

#include "scan_run.h"

namespace fz {

template <typename Char>
void RunStringScan(const uint8_t *data, size_t size) {
  static ScanWorld w;
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  UseLocale((mode >> 2) % 4);
  const auto format = Units<Char>(in.ConsumeRandomLengthString(120), false);
  const auto text = Units<Char>(in.ConsumeRandomLengthString(300), true);
  const ScanPlan plan = PlanScan(format.c_str());
  if (plan.slots.size() > kScanSlots) return;
  // Beyond nine digits the two differ by design (ours keeps the low bits of
  // an int-sized value and saturates only outside 64 bits).
  size_t run = 0, longest = 0;
  for (Char c : text) longest = std::max(longest, run = (c >= '0' && c <= '9') ? run + 1 : 0);
  const bool compare = sizeof(Char) == 1 && (mode & 3) == 0 && plan.comparable &&
                       !text.empty() && longest <= 9;
  Layout l;
  Lay<Char>(w, plan, in, l, compare);
  int conversions = 0;
  for (const ScanUse &use : plan.slots) conversions += use.kind != ScanSlot::kSize;

  const int r = ScanString(text.c_str(), format.c_str(), FZ_SCAN_SLOTS(l.g));
  FZ_CHECK(r >= -1 && r <= conversions);
  CheckGuards(w, plan, l);

  if (text.empty()) {
    // Refused: -1, and at most the first text destination emptied.
    FZ_CHECK(r == -1);
    for (size_t i = 0; i < plan.slots.size(); ++i) {
      if (l.at[i] == nullptr) continue;
      size_t cleared = 0;
      if (i == 0 && plan.first_clears && l.g[0] != 0 && l.g[1] != 0)
        cleared = plan.first_wide ? sizeof(wchar_t) : 1;
      for (size_t k = 0; k < l.bytes[i]; ++k) FZ_CHECK(l.at[i][k] == (k < cleared ? 0 : 0xA5));
    }
    return;
  }

  // The engine over a string source of our own gives the same, and tells how
  // much of the text the scan used.
  const std::string first = Contents(plan, l);
  Refill(w, plan, l);
  ScanSource src{};
  src.modeBits = SOURCE_STRING;
  src.readPos = reinterpret_cast<const char *>(text.c_str());
  src.unreadBytes = text.size() * sizeof(Char);
  const int er = ScanEngine(&src, format.c_str(), FZ_SCAN_SLOTS(l.g));
  FZ_CHECK(er >= -2);
  FZ_CHECK((er < 0 ? -1 : er) == r);
  FZ_CHECK(Contents(plan, l) == first);
  const size_t used = static_cast<size_t>(src.readPos - reinterpret_cast<const char *>(text.c_str()));
  FZ_CHECK(used + src.unreadBytes == text.size() * sizeof(Char));

  if constexpr (sizeof(Char) == 1) {
    if (!compare) return;
    // glibc on the common grammar: same count, same stored values.
    uint64_t gg[kScanSlots];
    int n = 0;
    for (size_t i = 0; i < plan.slots.size(); ++i)
      if (plan.slots[i].kind != ScanSlot::kSize) gg[n++] = l.g[i];
    for (; n < kScanSlots; ++n) gg[n] = 0;
    Refill(w, plan, l);
    const int gr = ScanGlibc(text.c_str(), format.c_str(), FZ_SCAN_SLOTS(gg));
    const std::string theirs = Contents(plan, l);
    if ((gr != r && gr != -1 && r != -1) || theirs != first) {
      fprintf(stderr, "ours %d glibc %d; format \"%s\" text \"%s\"\n", r, gr, format.c_str(),
              text.c_str());
    }
    // Where the input ran out, the two decide between -1 and a count by
    // different rules (ours looks at the last read); the stored values agree.
    if (gr != -1 && r != -1) FZ_CHECK(gr == r);
    FZ_CHECK(theirs == first);
  }
}

}  // namespace fz
