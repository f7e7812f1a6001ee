// fscanf_s and fwscanf_s over a seekable file (fmemopen), and both over a
// pipe, which cannot tell its position, against the same scan of the same
// text through the engine over a string source: the same count and stored
// values, and the stream left right behind the characters the scan used. Files start at offset 0 (with or without a
// byte-order mark) or further in; wide files may end in a partial unit.
#include "scan_run.h"

#include <cstdio>

using namespace fz;

namespace {

template <typename Char>
void Run(FuzzedDataProvider &in) {
  static ScanWorld w;
  const uint8_t shape = in.ConsumeIntegral<uint8_t>();
  UseLocale(shape >> 5);
  const auto format = Units<Char>(in.ConsumeRandomLengthString(120), false);
  auto text = Units<Char>(in.ConsumeRandomLengthString(300), true);
  for (Char &c : text)
    if (static_cast<uint32_t>(c) == 0xffffffffu) c = 1;  // ends a wide file, not a string
  if (text.empty()) return;
  const ScanPlan plan = PlanScan(format.c_str());
  if (plan.slots.size() > kScanSlots) return;
  Layout l;
  Lay<Char>(w, plan, in, l, false);

  // The string scan: the reference.
  ScanSource src{};
  src.modeBits = SOURCE_STRING;
  src.readPos = reinterpret_cast<const char *>(text.c_str());
  src.unreadBytes = text.size() * sizeof(Char);
  int want = ScanEngine(&src, format.c_str(), FZ_SCAN_SLOTS(l.g));
  if (want < 0) want = -1;
  const size_t used = static_cast<size_t>(src.readPos - reinterpret_cast<const char *>(text.c_str()));
  const std::string stored = Contents(plan, l);
  CheckGuards(w, plan, l);

  // The file: a lead-in skipped before the scan, or a byte-order mark at
  // offset 0, then the text, then (wide) up to 3 bytes of a partial unit.
  const size_t lead = (shape & 3) == 3 ? 1 + (shape >> 4) % 5 : 0;
  const bool mark = lead == 0 && (shape & 4) != 0;
  std::string file;
  file.append(lead * sizeof(Char), 'z');
  if (mark) file += sizeof(Char) == 1 ? "\xEF\xBB\xBF" : "\xFF\xFE";
  const size_t text_at = file.size();
  file.append(reinterpret_cast<const char *>(text.c_str()), text.size() * sizeof(Char));
  if (sizeof(Char) > 1) file.append((shape >> 3) & 3, 'q');
  // A two-byte wide mark in front of two zero bytes is the four-byte mark
  // U+FEFF, which is dropped whole.
  if (sizeof(Char) > 1 && mark && file[text_at] == 0 && file[text_at + 1] == 0) return;
  // A text that itself begins like a mark would be dropped from the file.
  if (lead == 0 && !mark) {
    const auto *b = reinterpret_cast<const unsigned char *>(file.data());
    if (sizeof(Char) == 1 && file.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return;
    if (sizeof(Char) > 1 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) return;
  }

  FILE *f = fmemopen(file.data(), file.size(), "r");
  FZ_CHECK(f != nullptr);
  if (lead != 0) FZ_CHECK(fseek(f, static_cast<long>(lead * sizeof(Char)), SEEK_SET) == 0);
  Refill(w, plan, l);
  const int got = ScanFile(f, format.c_str(), FZ_SCAN_SLOTS(l.g));
  FZ_CHECK(got == want);
  FZ_CHECK(Contents(plan, l) == stored);
  CheckGuards(w, plan, l);
  // A scan that used nothing may not have read at all; then even a mark
  // stays unread.
  const size_t at = static_cast<size_t>(ftell(f));
  FZ_CHECK(at == text_at + used || (used == 0 && at == lead * sizeof(Char)));
  fclose(f);

  // A stream without a position: read and pushed back one character at a
  // time. Wide streams decode through the C locale, so only ASCII texts.
  if constexpr (sizeof(Char) > 1) {
    for (Char c : text)
      if (static_cast<uint32_t>(c) >= 0x80) return;
  }
  std::string bytes(text.begin(), text.end());
  int fds[2];
  FZ_CHECK(pipe(fds) == 0);
  FZ_CHECK(write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  FILE *s = fdopen(fds[0], "r");
  FZ_CHECK(s != nullptr);
  Refill(w, plan, l);
  const int direct = ScanFile(s, format.c_str(), FZ_SCAN_SLOTS(l.g));
  FZ_CHECK(direct == want);
  FZ_CHECK(Contents(plan, l) == stored);
  // What is left in the stream is the text behind what the scan used.
  const size_t used_chars = used / sizeof(Char);
  if constexpr (sizeof(Char) == 1) {
    std::string rest;
    for (int c; (c = fgetc(s)) != EOF;) rest.push_back(static_cast<char>(c));
    FZ_CHECK(rest == bytes.substr(used_chars));
  } else {
    std::wstring rest;
    for (wint_t c; (c = fgetwc(s)) != WEOF;) rest.push_back(static_cast<wchar_t>(c));
    FZ_CHECK(rest == text.substr(used_chars));
  }
  fclose(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) Run<wchar_t>(in);
  else Run<char>(in);
  return 0;
}
