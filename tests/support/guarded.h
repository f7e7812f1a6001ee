// Destinations inside guard bytes: a test names the bytes a call may change and
// checks that nothing else did.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace test {

// A destination of `size` elements of T with `guard` guard elements on each
// side, all filled with a known pattern before the call.
template <typename T = char>
class Guarded {
 public:
  static constexpr unsigned char kPattern = 0xA5;

  explicit Guarded(size_t size, size_t guard = 64, size_t align_offset = 0)
      : size_(size), guard_(guard), bytes_((size + 2 * guard) * sizeof(T) + 64, kPattern) {
    // Start the destination at a chosen distance from a 64-byte boundary.
    auto base = reinterpret_cast<uintptr_t>(bytes_.data()) + guard * sizeof(T);
    offset_ = (64 - base % 64 + align_offset) % 64;
    snapshot_ = bytes_;
  }

  T *data() { return reinterpret_cast<T *>(bytes_.data() + offset_ + guard_ * sizeof(T)); }
  size_t size() const { return size_; }

  // Fills the destination itself (not the guards) and takes a new snapshot.
  void Fill(const T *values, size_t n) {
    memcpy(data(), values, n * sizeof(T));
    snapshot_ = bytes_;
  }
  void Fill(unsigned char byte) {
    memset(data(), byte, size_ * sizeof(T));
    snapshot_ = bytes_;
  }

  // Elements [first, first + n) of the destination may have changed; every
  // other byte, guards included, must be as it was.
  ::testing::AssertionResult OnlyChanged(size_t first, size_t n) const {
    const size_t lo = offset_ + (guard_ + first) * sizeof(T);
    const size_t hi = lo + n * sizeof(T);
    for (size_t i = 0; i < bytes_.size(); ++i) {
      if (i >= lo && i < hi) continue;
      if (bytes_[i] != snapshot_[i]) {
        const long pos = static_cast<long>(i) - static_cast<long>(offset_ + guard_ * sizeof(T));
        return ::testing::AssertionFailure()
               << "byte " << pos << " (relative to the destination start) changed from 0x"
               << std::hex << +snapshot_[i] << " to 0x" << +bytes_[i];
      }
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Unchanged() const { return OnlyChanged(0, 0); }

 private:
  size_t size_;
  size_t guard_;
  size_t offset_ = 0;
  std::vector<unsigned char> bytes_;
  std::vector<unsigned char> snapshot_;
};

// Memory whose last byte sits right before an inaccessible page: any read past
// the end faults.
class PageEnd {
 public:
  explicit PageEnd(size_t bytes) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    pages_ = (bytes + page_ - 1) / page_ + 1;
    base_ = static_cast<unsigned char *>(
        mmap(nullptr, pages_ * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + (pages_ - 1) * page_, page_, PROT_NONE);
    end_ = base_ + (pages_ - 1) * page_;
  }
  ~PageEnd() { munmap(base_, pages_ * page_); }
  PageEnd(const PageEnd &) = delete;
  PageEnd &operator=(const PageEnd &) = delete;

  // `n` elements of T ending exactly at the inaccessible page.
  template <typename T>
  T *Tail(size_t n) {
    return reinterpret_cast<T *>(end_ - n * sizeof(T));
  }
  // Copies `n` elements to the tail and returns where they now start.
  template <typename T>
  T *Place(const T *values, size_t n) {
    T *p = Tail<T>(n);
    memcpy(p, values, n * sizeof(T));
    return p;
  }

 private:
  size_t page_ = 0;
  size_t pages_ = 0;
  unsigned char *base_ = nullptr;
  unsigned char *end_ = nullptr;
};

}  // namespace test
