// Texts of several GiB that cost one MiB of memory: one block of fill units
// mapped again and again over a reserved range, and a last private page that
// holds the tail and its terminator.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace test {

template <typename Char>
class RepeatedText {
 public:
  // `length` units of `fill`, then `tail` with its terminator.
  RepeatedText(size_t length, Char fill, const Char *tail) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t tail_units = 0;
    while (tail[tail_units] != 0) ++tail_units;
    ++tail_units;
    const size_t tail_bytes = RoundUp(tail_units * sizeof(Char), page);
    const size_t total = (length + tail_units) * sizeof(Char);
    size_ = RoundUp(total, page);
    if (size_ < tail_bytes + kBlock) return;  // meant for long texts only
    void *base =
        mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<unsigned char *>(base);

    const int fd = memfd_create("repeated-text", 0);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(kBlock)) != 0 || !FillBlock(fd, fill)) {
      if (fd >= 0) close(fd);
      return;
    }
    const size_t repeated = size_ - tail_bytes;
    bool mapped = true;
    for (size_t at = 0; mapped && at < repeated; at += kBlock) {
      const size_t n = repeated - at < kBlock ? repeated - at : kBlock;
      mapped = mmap(base_ + at, n, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    }
    close(fd);
    unsigned char *last = base_ + repeated;
    if (!mapped || mmap(last, tail_bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
      return;
    }
    auto *units = reinterpret_cast<Char *>(last);
    const size_t last_units = tail_bytes / sizeof(Char);
    for (size_t i = 0; i < last_units - tail_units; ++i) units[i] = fill;
    memcpy(units + last_units - tail_units, tail, tail_units * sizeof(Char));
    text_ = reinterpret_cast<const Char *>(base_ + size_ - total);
  }
  ~RepeatedText() {
    if (base_ != nullptr) munmap(base_, size_);
  }
  RepeatedText(const RepeatedText &) = delete;
  RepeatedText &operator=(const RepeatedText &) = delete;

  // Null when the address space or the mappings could not be had.
  const Char *data() const { return text_; }

 private:
  static constexpr size_t kBlock = size_t{1} << 20;

  static size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

  static bool FillBlock(int fd, Char fill) {
    void *block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (block == MAP_FAILED) return false;
    auto *units = static_cast<Char *>(block);
    for (size_t i = 0; i < kBlock / sizeof(Char); ++i) units[i] = fill;
    munmap(block, kBlock);
    return true;
  }

  unsigned char *base_ = nullptr;
  size_t size_ = 0;
  const Char *text_ = nullptr;
};

}  // namespace test
