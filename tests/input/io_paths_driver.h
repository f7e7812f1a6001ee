// One run of the source primitives over a stream, as the scan engines make
// them: built twice, over the glibc shortcut and over the portable stdio
// path, so that a test can hold the two side by side.  Included inside the
// namespace each build gives the library's internals.
#pragma once

#include <cstdio>
#include <vector>

#include "input/source.h"

namespace vel {

// ops: 0 reads a character, 1 gives back the one just read, 2 ends the
// scan (the next read starts another).  The trace holds every character
// read and, at each end of a scan, what the caller can see of the stream.
template <typename Char>
std::vector<long> RunSourceScript(FILE *f, const std::vector<int> &ops) {
  std::vector<long> trace;
  ScanSource s{};
  s.modeBits = SOURCE_FILE_BUFFERED;
  s.file = f;
  int count = 0;
  int last = -1;
  const auto release = [&] {
    VelReleaseSource<Char>(&s);
    trace.push_back(static_cast<long>(s.consumedBytes));
    trace.push_back(count);
    trace.push_back(ftell(f));
    trace.push_back(feof(f) != 0);
    trace.push_back(ferror(f) != 0);
    s = ScanSource{};
    s.modeBits = SOURCE_FILE_BUFFERED;
    s.file = f;
    count = 0;
  };
  for (int op : ops) {
    if (op == 0) {
      last = VelGetChar<Char>(&s, &count);
      trace.push_back(last);
    } else if (op == 1) {
      VelPushBackChar<Char>(&s, last, &count);
    } else {
      release();
    }
  }
  release();
  return trace;
}

}  // namespace vel
