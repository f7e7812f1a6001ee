// The format identifier of this library's log messages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// The first four bytes of this library's GNU build-ID note descriptor, read
// little-endian from the loaded image; 0 if the image carries no such note.
uint32_t FormatIdentifier();

// Walks the notes of one PT_NOTE segment (`size` bytes, names and
// descriptors padded to `align`, 4 or 8) for NT_GNU_BUILD_ID owned by "GNU"
// and stores the first four descriptor bytes, little-endian, in *id. Other
// notes before it (a GNU property note, an ABI tag) are stepped over; a note
// that runs past the segment ends the walk. False if there is none.
bool FindBuildId(const unsigned char *notes, size_t size, size_t align, uint32_t *id);

}  // namespace vel
