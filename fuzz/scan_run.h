// One scan run, narrow or wide: a format and an input text from the fuzz
// input, every destination at the end of its own guarded page (a store of
// exactly the width the directive names, a text buffer of exactly the size
// argument), checked for what the engine may write. The same scan through
// the engine over a hand-made string source must give what the entry point
// gives, and tells how far the scan read; a file scan of the same text must
// agree with it and leave the stream right behind what was used.
#pragma once

#include "scan_model.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cwchar>

namespace fz {

constexpr int kScanSlots = 32;
constexpr size_t kSlotPages = 2;

struct ScanWorld {
  Region *slot[kScanSlots];
  ScanWorld() {
    for (Region *&r : slot) r = new Region(kSlotPages);
  }
};

#define FZ_SCAN_SLOTS(g)                                                                     \
  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],    \
      g[14], g[15], g[16], g[17], g[18], g[19], g[20], g[21], g[22], g[23], g[24], g[25],    \
      g[26], g[27], g[28], g[29], g[30], g[31]

// The entry points, and the engine over a caller-made source.
inline int ScanString(const char *text, const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vsscanf_s(text, f, ap);
  va_end(ap);
  return r;
}
inline int ScanString(const wchar_t *text, const wchar_t *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vswscanf_s(text, f, ap);
  va_end(ap);
  return r;
}
inline int ScanEngine(ScanSource *src, const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = VelInputS(src, f, ap);
  va_end(ap);
  return r;
}
inline int ScanEngine(ScanSource *src, const wchar_t *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = VelInputSW(src, f, ap);
  va_end(ap);
  return r;
}
inline int ScanFile(FILE *file, const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vfscanf_s(file, f, ap);
  va_end(ap);
  return r;
}
inline int ScanFile(FILE *file, const wchar_t *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vfwscanf_s(file, f, ap);
  va_end(ap);
  return r;
}
// glibc's own vsscanf, past the sanitizer's interceptor (which sizes a wide
// "%c" field by its width, not by what was read).
inline int ScanGlibc(const char *text, const char *f, ...) {
  using Vsscanf = int (*)(const char *, const char *, va_list);
  static const auto glibc = reinterpret_cast<Vsscanf>(dlsym(RTLD_NEXT, "__isoc99_vsscanf"));
  va_list ap;
  va_start(ap, f);
  const int r = glibc(text, f, ap);
  va_end(ap);
  return r;
}

// Text units from input bytes; the wide ones sometimes far outside ASCII.
template <typename Char>
std::basic_string<Char> Units(const std::string &raw, bool no_nul) {
  std::basic_string<Char> s;
  for (unsigned char c : raw) {
    if (no_nul && c == 0) c = 1;
    if (sizeof(Char) > 1 && c >= 0xf8) {
      static const uint32_t kHigh[] = {0x3000, 0x10061, 0x80000000u, 0xfffffffeu,
                                       0x7fffffff, 0xe9, 0xffff, 0x100};
      s.push_back(static_cast<Char>(kHigh[c & 7]));
    } else {
      s.push_back(static_cast<Char>(c));
    }
  }
  return s;
}

// Where every slot's destination lies and what it held before.
struct Layout {
  uint64_t g[kScanSlots];
  unsigned char *at[kScanSlots];  // start of the destination, or null
  size_t bytes[kScanSlots];       // bytes of the real destination
};

// Sizes for the text destinations: mostly small, sometimes 0 or around the
// limits (the buffer is then as large as the page allows; the input is
// shorter than that).
inline uint32_t PickTextSize(FuzzedDataProvider &in, bool wide) {
  const uint8_t k = in.ConsumeIntegral<uint8_t>();
  if (k < 200) return k % 40;
  switch (k % 6) {
    case 0: return 0;
    case 1: return wide ? WIDE_SIZE_LIMIT : SIZE_LIMIT;
    case 2: return wide ? WIDE_SIZE_LIMIT + 1u : SIZE_LIMIT + 1u;
    case 3: return 0xffffffffu;
    default: return 1;
  }
}

template <typename Char>
void Lay(ScanWorld &w, const ScanPlan &plan, FuzzedDataProvider &in, Layout &l, bool big_text) {
  static const uint64_t kScratch[1] = {0};
  for (int i = 0; i < kScanSlots; ++i) {
    l.g[i] = reinterpret_cast<uintptr_t>(kScratch);  // never read by a plan-following engine
    l.at[i] = nullptr;
    l.bytes[i] = 0;
  }
  const size_t room = w.slot[0]->bytes();
  for (size_t i = 0; i < plan.slots.size(); ++i) {
    const ScanUse &use = plan.slots[i];
    Region &r = *w.slot[i];
    if (use.kind == ScanSlot::kSize) continue;  // set with its text slot
    const bool null = in.ConsumeIntegral<uint8_t>() == 0xff && !big_text;
    if (use.kind == ScanSlot::kStore) {
      l.bytes[i] = static_cast<size_t>(use.store_bytes);
    } else {
      const size_t elem = use.wide ? sizeof(wchar_t) : 1;
      const uint32_t s = big_text ? static_cast<uint32_t>(room / elem) : PickTextSize(in, use.wide);
      l.g[i + 1] = s;
      l.bytes[i] = std::min<size_t>(s, room / elem) * elem;
    }
    unsigned char *p = r.Tail(l.bytes[i]);
    memset(p - std::min<size_t>(64, room - l.bytes[i]), 0xA5, std::min<size_t>(64, room - l.bytes[i]) + l.bytes[i]);
    l.at[i] = p;
    l.g[i] = null ? 0 : reinterpret_cast<uintptr_t>(p);
  }
}

// Nothing before any destination changed.
inline void CheckGuards(ScanWorld &w, const ScanPlan &plan, const Layout &l) {
  const size_t room = w.slot[0]->bytes();
  for (size_t i = 0; i < plan.slots.size(); ++i) {
    if (l.at[i] == nullptr) continue;
    const size_t n = std::min<size_t>(64, room - l.bytes[i]);
    for (const unsigned char *p = l.at[i] - n; p < l.at[i]; ++p) FZ_CHECK(*p == 0xA5);
  }
}

// The destinations' contents, to compare two scans.
inline std::string Contents(const ScanPlan &plan, const Layout &l) {
  std::string s;
  for (size_t i = 0; i < plan.slots.size(); ++i)
    if (l.at[i] != nullptr) s.append(reinterpret_cast<const char *>(l.at[i]), l.bytes[i]);
  return s;
}

// Refills every destination with the guard pattern.
inline void Refill(ScanWorld &w, const ScanPlan &plan, const Layout &l) {
  const size_t room = w.slot[0]->bytes();
  for (size_t i = 0; i < plan.slots.size(); ++i) {
    if (l.at[i] == nullptr) continue;
    const size_t n = std::min<size_t>(64, room - l.bytes[i]);
    memset(l.at[i] - n, 0xA5, n + l.bytes[i]);
  }
}

}  // namespace fz
