// No function of the library sets errno, but some C library calls it makes
// may (multibyte conversions, ftell on a pipe, strtod_l, the stream calls):
// a guard around such a call puts back the value the caller left.
#pragma once

#include <cerrno>

namespace vel {

class ErrnoGuard {
 public:
  ErrnoGuard() : saved_(errno) {}
  ~ErrnoGuard() { errno = saved_; }
  ErrnoGuard(const ErrnoGuard &) = delete;
  ErrnoGuard &operator=(const ErrnoGuard &) = delete;

 private:
  int saved_;
};

}  // namespace vel
