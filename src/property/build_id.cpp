#include "property/build_id.h"

#include <elf.h>
#include <link.h>

#include <cstddef>

static_assert(sizeof(void *) == 8, "the image is read as ELF64");

namespace vel {
namespace {

constexpr size_t AlignUp(size_t n, size_t align) { return (n + align - 1) & ~(align - 1); }

}  // namespace

bool FindBuildId(const unsigned char *notes, size_t size, size_t align, uint32_t *id) {
  // The padding is that of offsets in the segment, not of the sizes: with
  // 8-byte alignment a four-byte name ends the 12-byte header at 16, where
  // the descriptor starts.
  size_t off = 0;
  while (off <= size && size - off >= sizeof(Elf64_Nhdr)) {
    Elf64_Nhdr nh;
    __builtin_memcpy(&nh, notes + off, sizeof nh);
    const size_t name = off + sizeof nh;
    const size_t desc = AlignUp(name + nh.n_namesz, align);
    const size_t end = desc + nh.n_descsz;
    if (end > size) return false;
    const unsigned char *n = notes + name;
    if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && n[0] == 'G' && n[1] == 'N' &&
        n[2] == 'U' && n[3] == '\0') {
      const unsigned char *d = notes + desc;
      uint32_t value = 0;
      for (unsigned i = 0; i < 4 && i < nh.n_descsz; ++i) value |= uint32_t{d[i]} << (8 * i);
      *id = value;
      return true;
    }
    off = AlignUp(end, align);
  }
  return false;
}

namespace {

struct Search {
  uintptr_t self;  // an address inside this library's code
  uint32_t id;
};

// Called once per loaded image; stops at the image that maps `self`.
int VisitImage(dl_phdr_info *info, size_t, void *data) {
  auto *search = static_cast<Search *>(data);
  const ElfW(Phdr) *ph = info->dlpi_phdr;
  bool mine = false;
  for (unsigned i = 0; i < info->dlpi_phnum && !mine; ++i) {
    mine = ph[i].p_type == PT_LOAD &&
           search->self - (info->dlpi_addr + ph[i].p_vaddr) < ph[i].p_memsz;
  }
  if (!mine) return 0;
  for (unsigned i = 0; i < info->dlpi_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    const auto *notes = reinterpret_cast<const unsigned char *>(info->dlpi_addr + ph[i].p_vaddr);
    const size_t align = ph[i].p_align == 8 ? 8 : 4;
    if (FindBuildId(notes, ph[i].p_memsz, align, &search->id)) break;
  }
  return 1;
}

}  // namespace

uint32_t FormatIdentifier() {
  // The loader hands out every image's program headers and load bias; this
  // library is the one whose load segment holds this function.
  Search search{reinterpret_cast<uintptr_t>(&FormatIdentifier), 0};
  dl_iterate_phdr(VisitImage, &search);
  return search.id;
}

}  // namespace vel
