/*
 * Takes the place of malloc and free and passes requests on to the next definitions, which dlsym
 * finds on first use. On its way through, malloc may refuse one request of a chosen size, and it
 * notes blocks of the tracked size in a slot table that free empties again. Tests set both sizes
 * and read the counts through the functions in namespace test.
 */
#include "alloc_hook.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace {

using MallocFn = void *(*)(size_t);
using FreeFn = void (*)(void *);

MallocFn real_malloc = nullptr;
FreeFn real_free = nullptr;

// dlsym may allocate while it resolves; those requests come from here.
alignas(16) unsigned char bootstrap[4096];
size_t bootstrap_used = 0;
bool resolving = false;

std::atomic<size_t> fail_size{0};
std::atomic<size_t> tracked_size{0};
std::atomic<int> tracked_allocations{0};
constexpr int kSlots = 64;
std::atomic<void *> live[kSlots];

bool FromBootstrap(void *p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  auto b = reinterpret_cast<uintptr_t>(bootstrap);
  return a >= b && a < b + sizeof bootstrap;
}

void Resolve() {
  resolving = true;
  real_malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
  real_free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
  resolving = false;
}

}  // namespace

extern "C" void *malloc(size_t size) {
  if (real_malloc == nullptr) {
    if (resolving) {
      // Rounds up to a multiple of 16 so that the next block stays aligned: 20 takes 32 bytes.
      size_t n = (size + 15) & ~size_t{15};
      if (bootstrap_used + n > sizeof bootstrap) return nullptr;
      void *p = bootstrap + bootstrap_used;
      bootstrap_used += n;
      return p;
    }
    Resolve();
  }
  size_t expected = size;
  // The exchange tests and disarms in one step, so a single matching request fails. A mismatch
  // overwrites expected, hence the copy of size.
  if (size != 0 && fail_size.compare_exchange_strong(expected, 0)) return nullptr;
  void *p = real_malloc(size);
  if (p != nullptr && size != 0 && size == tracked_size.load()) {
    tracked_allocations.fetch_add(1);
    for (auto &slot : live) {
      void *empty = nullptr;
      if (slot.compare_exchange_strong(empty, p)) break;
    }
  }
  return p;
}

extern "C" void free(void *p) {
  // Bootstrap blocks did not come from the real allocator and must not reach its free.
  if (p == nullptr || FromBootstrap(p)) return;
  if (real_free == nullptr) Resolve();
  // The slot is emptied before the block is released, since another thread could then receive the
  // same address.
  for (auto &slot : live) {
    void *expected = p;
    if (slot.compare_exchange_strong(expected, nullptr)) break;
  }
  real_free(p);
}

namespace test {

void FailNextAllocationOf(size_t size) { fail_size.store(size); }

void TrackAllocationsOf(size_t size) {
  tracked_size.store(size);
  tracked_allocations.store(0);
  for (auto &slot : live) slot.store(nullptr);
}

int LiveTrackedBlocks() {
  int n = 0;
  for (auto &slot : live) n += slot.load() != nullptr;
  return n;
}

int TrackedAllocations() { return tracked_allocations.load(); }

}  // namespace test
