// Reads what the tests check in the built library's ELF file: exported
// symbols, NEEDED entries, sections and the GNU build-ID note.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct ElfSymbol {
  std::string name;
  unsigned type;     // STT_*
  unsigned binding;  // STB_*
  // False for a symbol the library imports, whose section index is SHN_UNDEF.
  bool defined;
};

struct ElfSection {
  std::string name;
  Elf64_Shdr header;
};

// Keeps the whole file in memory and reads ELF structures in place at their file offsets. Check
// ok() before machine(), which reads the header unconditionally.
class ElfFile {
 public:
  explicit ElfFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size test comes first so that the magic and class bytes exist when read; a file that
    // cannot be opened gives no bytes and fails here. Only the 64-bit class passes, as the Elf64_
    // structures fit no other.
    ok_ = bytes_.size() > sizeof(Elf64_Ehdr) && memcmp(bytes_.data(), ELFMAG, SELFMAG) == 0 &&
          bytes_[EI_CLASS] == ELFCLASS64;
    // Leaves the section list empty, so later lookups find nothing and return empty results.
    if (!ok_) return;
    const auto &eh = At<Elf64_Ehdr>(0);
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
      sections_.push_back({"", At<Elf64_Shdr>(eh.e_shoff + i * eh.e_shentsize)});
    }
    // Section names sit in a section of their own, so they can be resolved only after the headers
    // have been collected.
    const auto &names = sections_.at(eh.e_shstrndx).header;
    for (auto &s : sections_) s.name = Str(names.sh_offset + s.header.sh_name);
  }

  bool ok() const { return ok_; }
  uint16_t machine() const { return At<Elf64_Ehdr>(0).e_machine; }

  std::optional<ElfSection> Section(const std::string &name) const {
    for (const auto &s : sections_)
      if (s.name == name) return s;
    return std::nullopt;
  }

  std::string Bytes(const ElfSection &s) const {
    // Takes the length from the header, so zero bytes inside the section are kept.
    return std::string(bytes_.data() + s.header.sh_offset, s.header.sh_size);
  }

  std::vector<ElfSymbol> DynamicSymbols() const {
    std::vector<ElfSymbol> out;
    auto dynsym = Section(".dynsym");
    if (!dynsym) return out;
    // sh_link is the index of the string table that this section's names refer to.
    const auto &strtab = sections_.at(dynsym->header.sh_link).header;
    const size_t n = dynsym->header.sh_size / sizeof(Elf64_Sym);
    // Entry 0 is the reserved null symbol.
    for (size_t i = 1; i < n; ++i) {
      const auto &sym = At<Elf64_Sym>(dynsym->header.sh_offset + i * sizeof(Elf64_Sym));
      out.push_back({Str(strtab.sh_offset + sym.st_name),
                     static_cast<unsigned>(ELF64_ST_TYPE(sym.st_info)),
                     static_cast<unsigned>(ELF64_ST_BIND(sym.st_info)), sym.st_shndx != SHN_UNDEF});
    }
    return out;
  }

  std::vector<std::string> Needed() const { return DynamicStrings(DT_NEEDED); }
  std::string Soname() const {
    auto v = DynamicStrings(DT_SONAME);
    return v.empty() ? "" : v.front();
  }

  // Descriptor of the NT_GNU_BUILD_ID note.
  std::string BuildId() const {
    for (const auto &s : sections_) {
      // Notes are found by section type, not name, and one section may hold several.
      if (s.header.sh_type != SHT_NOTE) continue;
      size_t off = s.header.sh_offset;
      const size_t end = off + s.header.sh_size;
      while (off + sizeof(Elf64_Nhdr) <= end) {
        const auto &nh = At<Elf64_Nhdr>(off);
        const size_t name_off = off + sizeof(Elf64_Nhdr);
        // Name and descriptor are each padded to four bytes, which the stored sizes leave out: a
        // size of 5 occupies 8.
        const size_t desc_off = name_off + ((nh.n_namesz + 3) & ~3u);
        // Note types have meaning only per owner, so the name must match too; its size of 4 counts
        // the terminator of "GNU".
        if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 &&
            memcmp(bytes_.data() + name_off, "GNU", 4) == 0) {
          // Raw bytes, not hex text.
          return std::string(bytes_.data() + desc_off, nh.n_descsz);
        }
        // With a 4-byte name and a 20-byte descriptor this moves 12 + 4 + 20 = 36 bytes on.
        off = desc_off + ((nh.n_descsz + 3) & ~3u);
      }
    }
    return "";
  }

 private:
  // The reference points into bytes_, so it must not outlive this object.
  template <typename T>
  const T &At(size_t off) const {
    return *reinterpret_cast<const T *>(bytes_.data() + off);
  }
  std::string Str(size_t off) const { return std::string(bytes_.data() + off); }

  std::vector<std::string> DynamicStrings(int64_t tag) const {
    std::vector<std::string> out;
    auto dyn = Section(".dynamic");
    if (!dyn) return out;
    const auto &strtab = sections_.at(dyn->header.sh_link).header;
    for (size_t off = dyn->header.sh_offset; off < dyn->header.sh_offset + dyn->header.sh_size;
         off += sizeof(Elf64_Dyn)) {
      const auto &d = At<Elf64_Dyn>(off);
      // DT_NULL ends the table, even when the section has room for more entries.
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == tag) out.push_back(Str(strtab.sh_offset + d.d_un.d_val));
    }
    return out;
  }

  std::vector<char> bytes_;
  std::vector<ElfSection> sections_;
  bool ok_ = false;
};

}  // namespace test
