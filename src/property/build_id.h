// The format identifier of this library's log messages.
#pragma once

#include <cstdint>

namespace vel {

// The first four bytes of this library's GNU build-ID note descriptor, read
// little-endian from the loaded image; 0 if the image carries no such note.
uint32_t FormatIdentifier();

}  // namespace vel
