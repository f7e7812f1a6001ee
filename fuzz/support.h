// Shared pieces of the fuzz targets: guarded memory, size pickers and a check
// that stops the run with a message.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <libproperty.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fz {

[[noreturn]] inline void Fail(const char *file, int line, const char *what) {
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  abort();
}
#define FZ_CHECK(cond) \
  do {                 \
    if (!(cond)) ::fz::Fail(__FILE__, __LINE__, #cond); \
  } while (0)

// Readable and writable pages with an inaccessible page on each side: a read
// or write just before the first byte or just after the last one faults. Made
// once per process; every run refills it.
class Region {
 public:
  explicit Region(size_t pages) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    bytes_ = pages * page_;
    auto *map = static_cast<unsigned char *>(mmap(nullptr, bytes_ + 2 * page_,
                                                  PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (map == MAP_FAILED) abort();
    mprotect(map, page_, PROT_NONE);
    mprotect(map + page_ + bytes_, page_, PROT_NONE);
    begin_ = map + page_;
    shadow_ = static_cast<unsigned char *>(malloc(bytes_));
  }

  unsigned char *begin() const { return begin_; }
  unsigned char *end() const { return begin_ + bytes_; }
  size_t bytes() const { return bytes_; }

  // The last n bytes, ending at the guard page.
  unsigned char *Tail(size_t n) const { return end() - n; }

  void Fill(unsigned char byte) { memset(begin_, byte, bytes_); }

  // The expected contents: a copy of the region that a model edits.
  void Snapshot() { memcpy(shadow_, begin_, bytes_); }
  unsigned char *Expected() { return shadow_ + 0; }
  unsigned char *ExpectedAt(const void *p) {
    return shadow_ + (static_cast<const unsigned char *>(p) - begin_);
  }
  bool Contains(const void *p) const {
    auto *b = static_cast<const unsigned char *>(p);
    return b >= begin_ && b <= end();
  }
  // First byte that differs from the expected contents, or -1.
  long FirstDifference() const {
    for (size_t i = 0; i < bytes_; ++i)
      if (begin_[i] != shadow_[i]) return static_cast<long>(i);
    return -1;
  }
  bool AsExpected() const { return memcmp(begin_, shadow_, bytes_) == 0; }

 private:
  size_t page_ = 0;
  size_t bytes_ = 0;
  unsigned char *begin_ = nullptr;
  unsigned char *shadow_ = nullptr;
};

// The calling thread's locale for one run: 0 the C locale, 1 C.UTF-8, 2
// de_DE.UTF-8 (multibyte text and a decimal comma). Returns the one in use.
inline int UseLocale(unsigned pick) {
  static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  static const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  int which = static_cast<int>(pick % 3);
  locale_t l = which == 1 ? utf8 : which == 2 ? german : nullptr;
  if (l == nullptr) which = 0, l = LC_GLOBAL_LOCALE;
  uselocale(l);
  return which;
}

// A size or count: mostly small, sometimes one of the values around the limits.
inline size_t PickSize(FuzzedDataProvider &in, size_t small_max) {
  const uint8_t kind = in.ConsumeIntegral<uint8_t>();
  switch (kind & 15) {
    case 0: return 0;
    case 1: return SIZE_LIMIT;
    case 2: return size_t{SIZE_LIMIT} + 1;
    case 3: return WIDE_SIZE_LIMIT;
    case 4: return size_t{WIDE_SIZE_LIMIT} + 1;
    case 5: return ~size_t{0};
    case 6: return ~size_t{0} - in.ConsumeIntegralInRange<size_t>(0, 70);
    case 7: return size_t{1} << in.ConsumeIntegralInRange<int>(31, 63);
    default: return in.ConsumeIntegralInRange<size_t>(0, small_max);
  }
}

}  // namespace fz
