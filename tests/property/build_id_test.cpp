// The build-ID reader's walk over one note segment, on segments laid out as
// linkers lay them out: the build ID behind a GNU property note (hardened
// builds), an ABI tag, notes of other owners, names and descriptors whose
// sizes need padding; and segments whose last note runs past the end, where
// the walk must stop without reading outside the segment.
#include <elf.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "property/build_id.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutWord(Bytes &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Pad(Bytes &out, size_t align) {
  while (out.size() % align != 0) out.push_back(0);
}

// One note: header, the owner's name with its NUL, the descriptor, each
// padded to `align`.
Bytes Note(const std::string &owner, uint32_t type, const Bytes &desc, size_t align) {
  Bytes out;
  PutWord(out, static_cast<uint32_t>(owner.size() + 1));
  PutWord(out, static_cast<uint32_t>(desc.size()));
  PutWord(out, type);
  out.insert(out.end(), owner.begin(), owner.end());
  out.push_back(0);
  Pad(out, align);
  out.insert(out.end(), desc.begin(), desc.end());
  Pad(out, align);
  return out;
}

Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t w : words) PutWord(out, w);
  return out;
}

// x86-64 IBT and SHSTK, as -fcf-protection objects carry it.
const Bytes kPropertyDesc = Words({0xc0000002, 4, 3, 0});
const Bytes kAbiTagDesc = Words({0, 3, 2, 0});  // Linux 3.2.0
// A 20-byte SHA-1 build ID; its first four bytes read little-endian.
const Bytes kBuildId = {0x78, 0x56, 0x34, 0x12, 5,  6,  7,  8,  9,  10,
                        11,   12,   13,   14,   15, 16, 17, 18, 19, 20};
constexpr uint32_t kId = 0x12345678;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Segment {
  const char *name;
  Bytes notes;
  size_t align;
  bool found;
};

std::vector<Segment> Segments() {
  const Bytes build_id4 = Note("GNU", NT_GNU_BUILD_ID, kBuildId, 4);
  const Bytes build_id8 = Note("GNU", NT_GNU_BUILD_ID, kBuildId, 8);
  Bytes cut = build_id4;
  cut.resize(cut.size() - 1);  // the descriptor's last byte lies outside
  Bytes runaway = Note("GNU", NT_GNU_PROPERTY_TYPE_0, kPropertyDesc, 8);
  runaway[4] = runaway[5] = runaway[6] = runaway[7] = 0xff;  // descsz 2^32 - 1
  return {
      {"build ID alone", build_id4, 4, true},
      {"behind a property note", Join({Note("GNU", NT_GNU_PROPERTY_TYPE_0, kPropertyDesc, 8),
                                       build_id8}), 8, true},
      {"behind an ABI tag", Join({Note("GNU", NT_GNU_ABI_TAG, kAbiTagDesc, 4), build_id4}), 4,
       true},
      {"behind a three-byte owner", Join({Note("Go", 4, Bytes(7, 'g'), 4), build_id4}), 4, true},
      {"behind a six-byte owner, 8-aligned",
       Join({Note("LINUX", 0x100, Bytes(13, 'l'), 8), build_id8}), 8, true},
      {"behind a descriptor of 5 bytes", Join({Note("GNU", 0x200, Bytes(5, 'x'), 4), build_id4}), 4,
       true},
      {"behind the build-ID type of another owner",
       Join({Note("GNV", NT_GNU_BUILD_ID, Bytes(20, 0xee), 4), build_id4}), 4, true},
      {"first of two build IDs",
       Join({build_id4, Note("GNU", NT_GNU_BUILD_ID, Bytes(20, 0xee), 4)}), 4, true},
      {"only a property note", Note("GNU", NT_GNU_PROPERTY_TYPE_0, kPropertyDesc, 8), 8, false},
      {"empty", {}, 4, false},
      {"shorter than a note header", Bytes(11, 0), 4, false},
      {"descriptor cut by the segment end", cut, 4, false},
      {"a descriptor size running past the end", Join({runaway, build_id8}), 8, false},
  };
}

TEST(BuildIdNotes, FindsTheBuildIdOwnedByGnuWhereverItStands) {
  for (const Segment &s : Segments()) {
    SCOPED_TRACE(s.name);
    // A copy of exactly the segment's size, so that a read past it is a
    // read past the allocation, which the sanitizer runs catch.
    const Bytes notes = s.notes;
    uint32_t id = 0xdeadbeef;
    EXPECT_EQ(vel::FindBuildId(notes.data(), notes.size(), s.align, &id), s.found);
    EXPECT_EQ(id, s.found ? kId : 0xdeadbeef);
  }
}

}  // namespace
