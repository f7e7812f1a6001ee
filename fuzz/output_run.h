// One run of an output fuzz target, narrow or wide: a format from the input,
// arguments of the kinds the format asks for (strings at page ends, cut short
// and unterminated where a precision allows), the destination right before an
// inaccessible page. Checked: what the engine's three endings leave in the
// buffer, the entry points' mapping of the engine result, their refusals, and
// on the common grammar the text glibc produces.
#pragma once

#include "output_model.h"

#include <cmath>
#include <cfloat>
#include <climits>

namespace fz {

constexpr int kGp = 24;     // integer-class argument slots
constexpr int kFp = 8;      // double slots (all in registers)
constexpr size_t kBig = 1 << 18;

template <typename Char>
struct OutputWorld {
  Region out{5};
  Region ref{5};
  Region strings[kGp] = {Region(1), Region(1), Region(1), Region(1), Region(1), Region(1),
                         Region(1), Region(1), Region(1), Region(1), Region(1), Region(1),
                         Region(1), Region(1), Region(1), Region(1), Region(1), Region(1),
                         Region(1), Region(1), Region(1), Region(1), Region(1), Region(1)};
  Char *big = static_cast<Char *>(malloc(kBig * sizeof(Char)));
  std::wstring copies[kGp];  // the strings' units, for glibc's terminated copies
};

using Gp = uint64_t;

// The engines and entry points under one variadic signature, so that every
// call sees the same slots.
inline int CallOurs(int mode, char *d, size_t ds, size_t count, const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  int r;
  switch (mode) {
    case 0: r = VelVsnprintfImpl(d, ds, f, ap); break;
    case 1: r = vsprintf_s(d, ds, f, ap); break;
    case 2: r = vsnprintf_s(d, ds, count, f, ap); break;
    default: r = vsnprintf_truncated_s(d, ds, f, ap); break;
  }
  va_end(ap);
  return r;
}
inline int CallOurs(int mode, wchar_t *d, size_t ds, size_t, const wchar_t *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = mode == 0 ? VelVswprintfImpl(d, ds, f, ap) : vswprintf_s(d, ds, f, ap);
  va_end(ap);
  return r;
}
inline int CallGlibc(int, char *d, size_t ds, size_t, const char *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vsnprintf(d, ds, f, ap);
  va_end(ap);
  return r;
}
inline int CallGlibc(int, wchar_t *d, size_t ds, size_t, const wchar_t *f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = vswprintf(d, ds, f, ap);
  va_end(ap);
  return r;
}

#define FZ_SLOTS(g, d)                                                                      \
  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],     \
      g[14], g[15], g[16], g[17], g[18], g[19], g[20], g[21], g[22], g[23], d[0], d[1], d[2], \
      d[3], d[4], d[5], d[6], d[7]

inline uint64_t PickInt(FuzzedDataProvider &in) {
  static const uint64_t kSpecial[] = {0, 1, ~0ull, 0x7fffffff, 0x80000000, 0xffffffff,
                                      0x8000000000000000ull, 0x7fffffffffffffffull, 255, 256,
                                      65535, 65536, 0x1234, 42, 'A', 0xe9, 0x3000};
  const uint8_t k = in.ConsumeIntegral<uint8_t>();
  if (k < sizeof kSpecial / sizeof kSpecial[0]) return kSpecial[k];
  if (k < 128) return static_cast<uint64_t>(static_cast<int64_t>(in.ConsumeIntegral<int8_t>()));
  return in.ConsumeIntegral<uint64_t>();
}

inline double PickDouble(FuzzedDataProvider &in) {
  static const double kSpecial[] = {0.0, -0.0, 1.5, -1.5, 0.1, 1e300, -1e-300, 5e-324,
                                    DBL_MAX, INFINITY, -INFINITY, NAN, 123456.789, 2.5, 1e16};
  const uint8_t k = in.ConsumeIntegral<uint8_t>();
  if (k < sizeof kSpecial / sizeof kSpecial[0]) return kSpecial[k];
  if (k < 128) return static_cast<double>(in.ConsumeIntegral<int16_t>()) / 8;
  const uint64_t bits = in.ConsumeIntegral<uint64_t>();
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

template <typename Char>
bool SameText(const Char *a, const Char *b, size_t n) {
  return memcmp(a, b, n * sizeof(Char)) == 0;
}

template <typename Char>
void RunOutput(const uint8_t *data, size_t size) {
  static OutputWorld<Char> w;
  static const uint64_t kEmpty[2] = {0, 0};  // "" and L"" for slots the plan does not know
  FuzzedDataProvider in(data, size);

  const uint8_t mode_byte = in.ConsumeIntegral<uint8_t>();
  const int modes = sizeof(Char) == 1 ? 4 : 2;
  const int mode = mode_byte % modes;
  const bool refuse = mode != 0 && (mode_byte & 0xF0) == 0xF0;
  size_t ds = in.ConsumeIntegralInRange<size_t>(1, 600);
  if (in.ConsumeIntegral<uint8_t>() == 0) ds = in.ConsumeIntegralInRange<size_t>(1, w.out.bytes() / sizeof(Char));
  size_t count = in.ConsumeIntegralInRange<size_t>(0, ds + 4);

  std::vector<int> stars(kGp);
  for (int &s : stars) {
    const uint8_t k = in.ConsumeIntegral<uint8_t>();
    s = k < 200 ? static_cast<int8_t>(k) * 2 : in.ConsumeIntegral<int>();
  }
  uint64_t g[kGp], gg[kGp];
  double d[kFp];
  for (int i = 0; i < kGp; ++i) g[i] = reinterpret_cast<uintptr_t>(kEmpty);
  for (double &v : d) v = PickDouble(in);

  // The format: raw units from the input; the wide one sometimes far above ASCII.
  std::basic_string<Char> format;
  {
    const std::string raw = in.ConsumeRandomLengthString(200);
    for (unsigned char c : raw) {
      if (sizeof(Char) > 1 && c >= 0xf8) format.push_back(static_cast<Char>(0x80000000u + c));
      else format.push_back(static_cast<Char>(c));
    }
  }
  const bool multibyte = UseLocale((mode_byte >> 2) & 3) != 0;
  const FormatPlan plan = PlanFormat(format.c_str(), stars, multibyte);
  bool comparable = plan.comparable;
  // glibc walks a narrow format as multibyte text and fails on a sequence the
  // locale does not know; the engine copies literal bytes as they are.
  if constexpr (sizeof(Char) == 1) {
    if (multibyte && mbstowcs(nullptr, format.c_str(), 0) == static_cast<size_t>(-1))
      comparable = false;
  }
  if (plan.heavy || plan.slots.size() > kGp + kFp) return;
  int gp = 0, fp = 0, star_ordinal = 0;
  for (size_t i = 0; i < plan.slots.size(); ++i) {
    const SlotUse &use = plan.slots[i];
    switch (use.kind) {
      case Slot::kLongDouble:
        return;  // passed in memory: this call shape cannot give one
      case Slot::kDouble:
        if (++fp > kFp) return;
        continue;
      default:
        break;
    }
    if (gp >= kGp) return;
    const int slot = gp++;
    if (use.kind == Slot::kStar) {
      g[slot] = static_cast<uint64_t>(static_cast<int64_t>(stars[star_ordinal++]));
    } else if (use.kind == Slot::kInt || use.kind == Slot::kChar) {
      g[slot] = PickInt(in);
      // glibc refuses the wide character WEOF; the engines write it as it is.
      if (use.kind == Slot::kChar && static_cast<uint32_t>(g[slot]) == 0xffffffffu)
        comparable = false;
    } else {
      // A string at the end of its own page; with a precision no longer than
      // the text, only that many units and no terminator.
      int precision = use.precision;
      if (use.star_width >= 0) {
        int ordinal = 0;
        for (int j = 0; j < use.star_width; ++j)
          if (plan.slots[j].kind == Slot::kStar) ++ordinal;
        precision = stars[ordinal] < 0 ? -1 : stars[ordinal];
      }
      const std::string raw = in.ConsumeRandomLengthString(48);
      Region &r = w.strings[slot];
      if (in.ConsumeIntegral<uint8_t>() == 0) {
        g[slot] = 0;  // null pointer: "(null)", cut by a precision; glibc prints
                      // nothing when the precision is below 6
        if (precision >= 0 && precision < 6) comparable = false;
        continue;
      }
      if (use.kind == Slot::kNarrow) {
        std::string text = raw;
        const bool cut = precision >= 0 && static_cast<size_t>(precision) <= text.size();
        if (cut) text.resize(static_cast<size_t>(precision));
        const size_t n = text.size() + (cut ? 0 : 1);
        char *p = reinterpret_cast<char *>(r.Tail(n));
        memcpy(p, text.c_str(), n);
        g[slot] = reinterpret_cast<uintptr_t>(p);
        w.copies[slot].clear();
        for (unsigned char c : text) w.copies[slot].push_back(static_cast<wchar_t>(c));
      } else {
        std::wstring text;
        for (unsigned char c : raw) text.push_back(c >= 0xf0 ? static_cast<wchar_t>(0x3000 + c) : c);
        const bool cut = precision >= 0 && static_cast<size_t>(precision) <= text.size();
        if (cut) text.resize(static_cast<size_t>(precision));
        const size_t n = text.size() + (cut ? 0 : 1);
        wchar_t *p = reinterpret_cast<wchar_t *>(r.Tail(n * sizeof(wchar_t)));
        memcpy(p, text.c_str(), n * sizeof(wchar_t));
        g[slot] = reinterpret_cast<uintptr_t>(p);
        w.copies[slot].assign(text.begin(), text.end());
      }
    }
  }
  memcpy(gg, g, sizeof g);
  // glibc gets terminated copies of the strings.
  gp = 0;
  for (const SlotUse &use : plan.slots) {
    if (use.kind == Slot::kDouble) continue;
    const int slot = gp++;
    if ((use.kind == Slot::kNarrow || use.kind == Slot::kWide) && g[slot] != 0) {
      if (use.kind == Slot::kNarrow) {
        static std::string narrow[kGp];
        narrow[slot].clear();
        for (wchar_t c : w.copies[slot]) narrow[slot].push_back(static_cast<char>(c));
        gg[slot] = reinterpret_cast<uintptr_t>(narrow[slot].c_str());
      } else {
        static std::wstring wide[kGp];
        wide[slot].assign(w.copies[slot].begin(), w.copies[slot].end());
        gg[slot] = reinterpret_cast<uintptr_t>(wide[slot].c_str());
      }
    }
  }

  constexpr size_t kLimitOut = sizeof(Char) == 1 ? size_t{SIZE_LIMIT} : size_t{WIDE_SIZE_LIMIT};
  w.out.Fill(0xA5);
  Char *dest = reinterpret_cast<Char *>(w.out.Tail(ds * sizeof(Char)));
  // The 256 bytes before the destination (or as many as the region holds).
  auto before_of = [](Region &r, const void *p) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    return b - std::min<size_t>(256, static_cast<size_t>(b - r.begin()));
  };
  const unsigned char *before = before_of(w.out, dest);

  if (refuse) {
    // Refused arguments: -1, and only the first element emptied when the
    // buffer and its size are usable.
    const uint8_t how = in.ConsumeIntegral<uint8_t>() % 5;
    Char *dp = how == 0 ? nullptr : dest;
    size_t dsz = how == 1 ? 0 : how == 2 ? kLimitOut + 1 + in.ConsumeIntegral<uint16_t>() : ds;
    const Char *fmt = how == 3 ? nullptr : format.c_str();
    size_t cnt = count;
    if (how == 4) {
      if (mode != 2) return;
      cnt = size_t{SIZE_LIMIT} + in.ConsumeIntegral<uint8_t>();
    }
    const int r = CallOurs(mode, dp, dsz, cnt, fmt, FZ_SLOTS(g, d));
    FZ_CHECK(r == -1);
    const bool empties = dp != nullptr && dsz >= 1 && dsz <= kLimitOut;
    FZ_CHECK(empties ? dest[0] == 0 : *reinterpret_cast<unsigned char *>(dest) == 0xA5);
    const unsigned char *rest = reinterpret_cast<unsigned char *>(dest) + (empties ? sizeof(Char) : 0);
    for (const unsigned char *p = before; p < w.out.end(); ++p) {
      if (p < reinterpret_cast<unsigned char *>(dest) || p >= rest) FZ_CHECK(*p == 0xA5);
    }
    return;
  }

  // The engine alone first (into a reference buffer for the entry points).
  const bool cut_by_count = mode == 2 && ds > count;
  const size_t engine_size = cut_by_count ? count + 1 : ds;
  Char *engine_dest = dest;
  if (mode != 0) {
    w.ref.Fill(0xA5);
    engine_dest = reinterpret_cast<Char *>(w.ref.Tail(engine_size * sizeof(Char)));
  }
  const int er = CallOurs(0, engine_dest, engine_size, 0, format.c_str(), FZ_SLOTS(g, d));
  FZ_CHECK(er >= -2 && er < static_cast<int>(engine_size));
  if (er >= 0) FZ_CHECK(engine_dest[er] == 0);
  if (er == -1) FZ_CHECK(engine_dest[0] == 0);
  if (er == -2) FZ_CHECK(engine_dest[engine_size - 1] == 0);
  {
    const unsigned char *lo = before_of(mode != 0 ? w.ref : w.out, engine_dest);
    for (const unsigned char *p = lo; p < reinterpret_cast<unsigned char *>(engine_dest); ++p)
      FZ_CHECK(*p == 0xA5);
  }

  if (mode != 0) {
    const int r = CallOurs(mode, dest, ds, count, format.c_str(), FZ_SLOTS(g, d));
    int want;
    bool emptied;
    if (er >= 0) {
      want = er, emptied = false;
    } else if (mode == 2 && cut_by_count && er == -2) {
      want = -1, emptied = false;
    } else if (mode == 3 && er == -2) {
      want = static_cast<int>(ds) - 1, emptied = false;
    } else {
      want = -1, emptied = true;
    }
    FZ_CHECK(r == want);
    // What the engine wrote stays; only the emptying write differs.
    FZ_CHECK(SameText(dest + (emptied ? 1 : 0), engine_dest + (emptied ? 1 : 0),
                      engine_size - (emptied ? 1 : 0)));
    if (emptied) FZ_CHECK(dest[0] == 0);
    for (const unsigned char *p = before; p < reinterpret_cast<unsigned char *>(dest); ++p)
      FZ_CHECK(*p == 0xA5);
    return;
  }

  if (!comparable) return;
  const int gr = CallGlibc(0, w.big, kBig, 0, format.c_str(), FZ_SLOTS(gg, d));
  if (gr < 0) {
    if (er >= 0) {
      fprintf(stderr, "ours %d glibc %d, locale %d, format:", er, gr, multibyte);
      for (Char c : format) fprintf(stderr, " %x", static_cast<unsigned>(c));
      fprintf(stderr, "\nours: ");
      for (int i = 0; i < er; ++i) fprintf(stderr, " %x", static_cast<unsigned>(dest[i]));
      fprintf(stderr, "\nslots:");
      for (int i = 0; i < gp; ++i) fprintf(stderr, " %llx", static_cast<unsigned long long>(g[i]));
      fprintf(stderr, "\n");
    }
    FZ_CHECK(er < 0);
    return;
  }
  FZ_CHECK(static_cast<size_t>(gr) < kBig - 1);
  if (static_cast<size_t>(gr) < ds) {
    if (er != gr || !SameText(dest, w.big, static_cast<size_t>(gr) + 1)) {
      fprintf(stderr, "ours %d glibc %d, format:", er, gr);
      for (Char c : format) fprintf(stderr, " %x", static_cast<unsigned>(c));
      fprintf(stderr, "\nours: ");
      for (int i = 0; i < er; ++i) fprintf(stderr, " %x", static_cast<unsigned>(dest[i]));
      fprintf(stderr, "\nglibc:");
      for (int i = 0; i < gr; ++i) fprintf(stderr, " %x", static_cast<unsigned>(w.big[i]));
      fprintf(stderr, "\nslots:");
      for (int i = 0; i < gp; ++i) fprintf(stderr, " %llx", static_cast<unsigned long long>(g[i]));
      fprintf(stderr, "\n");
    }
    FZ_CHECK(er == gr);
    FZ_CHECK(SameText(dest, w.big, static_cast<size_t>(gr) + 1));
  } else {
    if (er != -2 || !SameText(dest, w.big, ds - 1)) {
      fprintf(stderr, "ours %d glibc %d (size %zu), format:", er, gr, ds);
      for (Char c : format) fprintf(stderr, " %x", static_cast<unsigned>(c));
      fprintf(stderr, "\nours: ");
      for (size_t i = 0; i < ds; ++i) fprintf(stderr, " %x", static_cast<unsigned>(dest[i]));
      fprintf(stderr, "\nglibc:");
      for (int i = 0; i < gr; ++i) fprintf(stderr, " %x", static_cast<unsigned>(w.big[i]));
      fprintf(stderr, "\n");
    }
    FZ_CHECK(er == -2);
    FZ_CHECK(SameText(dest, w.big, ds - 1));
  }
}

}  // namespace fz
