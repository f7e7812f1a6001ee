#include "property/build_id.h"

#include <elf.h>

#include <cstddef>

static_assert(sizeof(void *) == 8, "the image is read as ELF64");

// The linker defines this at the ELF header of the image that refers to it:
// this library's own header, mapped with its first load segment.  Being
// hidden, it resolves inside the library and needs no dynamic symbol.
extern "C" const Elf64_Ehdr __ehdr_start __attribute__((visibility("hidden")));

namespace vel {
namespace {

constexpr size_t AlignUp(size_t n, size_t align) { return (n + align - 1) & ~(align - 1); }

// Scans one note segment for NT_GNU_BUILD_ID with the name "GNU".
bool FindBuildId(const unsigned char *notes, size_t size, size_t align, uint32_t *id) {
  size_t off = 0;
  while (size - off >= sizeof(Elf64_Nhdr)) {
    Elf64_Nhdr nh;
    __builtin_memcpy(&nh, notes + off, sizeof nh);
    const size_t name = off + sizeof nh;
    const size_t desc = name + AlignUp(nh.n_namesz, align);
    const size_t next = desc + AlignUp(nh.n_descsz, align);
    if (desc > size || next > size) return false;
    const unsigned char *n = notes + name;
    if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && n[0] == 'G' && n[1] == 'N' &&
        n[2] == 'U' && n[3] == '\0') {
      const unsigned char *d = notes + desc;
      uint32_t value = 0;
      for (unsigned i = 0; i < 4 && i < nh.n_descsz; ++i) value |= uint32_t{d[i]} << (8 * i);
      *id = value;
      return true;
    }
    off = next;
  }
  return false;
}

}  // namespace

uint32_t FormatIdentifier() {
  const auto *image = reinterpret_cast<const unsigned char *>(&__ehdr_start);
  const Elf64_Ehdr &eh = __ehdr_start;
  const auto *ph = reinterpret_cast<const Elf64_Phdr *>(image + eh.e_phoff);

  // The header sits at the start of the segment that maps file offset 0, so
  // the load bias is the header's address less that segment's address.
  uintptr_t bias = reinterpret_cast<uintptr_t>(image);
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    if (ph[i].p_type == PT_LOAD && ph[i].p_offset == 0) {
      bias -= ph[i].p_vaddr;
      break;
    }
  }
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    const auto *notes = reinterpret_cast<const unsigned char *>(bias + ph[i].p_vaddr);
    const size_t align = ph[i].p_align == 8 ? 8 : 4;
    uint32_t id;
    if (FindBuildId(notes, ph[i].p_memsz, align, &id)) return id;
  }
  return 0;
}

}  // namespace vel
