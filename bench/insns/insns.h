// Instruction-count driver: each case is a loop body run N times. Under
// aarch64-insns, (count(3N) - count(N)) / 2N, less the empty case, is the cost
// of one call. Cases register themselves, "<case>/ours" beside "<case>/glibc".
#pragma once

namespace insns {

using Body = void (*)(long iterations);

struct Case {
  const char *name;
  Body body;
  const Case *next;
};

// Links a case into the driver's list; one static Registrar per case.
struct Registrar {
  Registrar(const char *name, Body body);
  Case entry;
};

// Calls through a volatile pointer cannot be inlined or folded, so glibc's
// functions are measured as the real calls they are.
template <typename Fn>
Fn Opaque(Fn fn) {
  Fn volatile held = fn;
  return held;
}

// Keeps a result alive without a store the compiler could drop.
template <typename T>
inline void Keep(T const &value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace insns

#define INSNS_CONCAT2(a, b) a##b
#define INSNS_CONCAT(a, b) INSNS_CONCAT2(a, b)
// INSNS_CASE("memcpy_s/8/ours") { for (long i = 0; i < n; ++i) ...; }
#define INSNS_CASE(name) INSNS_CASE_AT(name, __COUNTER__)
#define INSNS_CASE_AT(name, id)                                                  \
  static void INSNS_CONCAT(insns_body_, id)(long n);                             \
  static ::insns::Registrar INSNS_CONCAT(insns_reg_, id)(name, &INSNS_CONCAT(insns_body_, id)); \
  static void INSNS_CONCAT(insns_body_, id)([[maybe_unused]] long n)
