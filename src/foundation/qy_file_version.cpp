#include "foundation/qy_file_version.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/plat_utf8.h"

namespace {

constexpr uint64_t kMaxNoteBytes = 1 << 20;  // a note section larger than this is not read

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Reads `length` bytes at `offset` of the file into `out`; false when they
// are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t length, uint8_t* out)>;

// The version note among the notes of one section's bytes.
bool FindNote(const uint8_t* p, size_t left, QyFixedFileInfo* info) {
  while (left >= 12) {
    const size_t nameSize = U32(p), descSize = U32(p + 4);
    const uint32_t type = U32(p + 8);
    if (nameSize > left - 12) return false;
    const size_t nameEnd = 12 + Align4(nameSize);
    if (nameEnd > left || descSize > left - nameEnd) return false;
    if (type == kQyVersionNoteType && nameSize == sizeof kQyVersionNoteOwner &&
        std::memcmp(p + 12, kQyVersionNoteOwner, sizeof kQyVersionNoteOwner) == 0 && descSize >= 16) {
      const uint8_t* d = p + nameEnd;
      const uint32_t major = U32(d), minor = U32(d + 4), build = U32(d + 8), revision = U32(d + 12);
      QyFixedFileInfo out;
      out.dwSignature = 0xFEEF04BD;
      out.dwStrucVersion = 0x00010000;
      out.dwFileVersionMS = (major << 16) | (minor & 0xFFFF);
      out.dwFileVersionLS = (build << 16) | (revision & 0xFFFF);
      out.dwProductVersionMS = out.dwFileVersionMS;
      out.dwProductVersionLS = out.dwFileVersionLS;
      out.dwFileType = 1;  // an application
      *info = out;
      return true;
    }
    const size_t total = nameEnd + Align4(descSize);
    if (total >= left) break;
    p += total;
    left -= total;
  }
  return false;
}

int ParseElf(const ReadAt& read, QyFixedFileInfo* info) {
  uint8_t header[64];
  if (!read(0, sizeof header, header)) return 0;
  // ELF, 64-bit, little-endian.
  if (std::memcmp(header, "\x7f" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) return 0;
  const uint64_t sectionOffset = U64(header + 0x28);
  const size_t entrySize = U16(header + 0x3A), count = U16(header + 0x3C);
  if (entrySize != 64 || count == 0) return 0;  // the size of a 64-bit section header
  std::vector<uint8_t> sections(entrySize * count);
  if (!read(sectionOffset, sections.size(), sections.data())) return 0;
  std::vector<uint8_t> notes;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = sections.data() + i * entrySize;
    if (U32(s + 4) != 7) continue;  // SHT_NOTE
    const uint64_t offset = U64(s + 0x18), length = U64(s + 0x20);
    if (length == 0 || length > kMaxNoteBytes) continue;
    notes.resize(static_cast<size_t>(length));
    if (read(offset, notes.size(), notes.data()) && FindNote(notes.data(), notes.size(), info)) return 1;
  }
  return 0;
}

}  // namespace

int QyParseFileVersionInfo(const uint8_t* data, size_t size, QyFixedFileInfo* info) {
  if (!data || !info) return 0;
  return ParseElf([data, size](uint64_t offset, size_t length, uint8_t* out) {
    if (offset > size || length > size - offset) return false;
    std::memcpy(out, data + offset, length);
    return true;
  }, info);
}

int QyGetFileVersionInfo(const char16_t* fileName, QyFixedFileInfo* info) {
  if (!fileName || !*fileName || !info) return 0;
  std::ifstream in(plat::ToUtf8(fileName), std::ios::binary);
  if (!in) return 0;
  return ParseElf([&in](uint64_t offset, size_t length, uint8_t* out) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return false;
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
    return in.gcount() == static_cast<std::streamsize>(length);
  }, info);
}
