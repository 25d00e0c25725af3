// The TIFF structure inside a photo's EXIF segment (or a TIFF file) as a tree
// of directories: the image directory, its Exif, GPS and interoperability
// sub-directories and the thumbnail's directory with its JPEG bytes. Values
// are kept as the file's bytes, in the file's byte order, so that a tree read
// and written again keeps every entry it does not change.
//
// Reading checks every count and offset against the bytes it has, follows
// each directory once and never reads outside them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exif_tag {
constexpr uint16_t kOrientation = 0x0112;
constexpr uint16_t kThumbnailOffset = 0x0201;
constexpr uint16_t kThumbnailLength = 0x0202;
constexpr uint16_t kCopyright = 0x8298;
constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kGpsPointer = 0x8825;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kDateTimeDigitized = 0x9004;
constexpr uint16_t kInteropPointer = 0xA005;
}  // namespace exif_tag

namespace exif_type {
constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSRational = 10;
}  // namespace exif_type

// Bytes of one value of the type; 0 for a type TIFF does not define.
int ExifTypeSize(uint16_t type);

struct ExifEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> value;  // count x the type's size, in the tree's byte order
};

struct ExifDirectory {
  std::vector<ExifEntry> entries;
  const ExifEntry* Find(uint16_t tag) const;
  // Replaces the entry of that tag or adds it, keeping the tags in order.
  void Set(ExifEntry entry);
  bool Empty() const { return entries.empty(); }
};

struct ExifTree {
  bool bigEndian = false;
  ExifDirectory image, exif, gps, interop, thumbnail;
  std::vector<uint8_t> thumbnailJpeg;

  // Numbers in the tree's byte order.
  uint16_t U16(const uint8_t* p) const;
  uint32_t U32(const uint8_t* p) const;
  void PutU16(uint8_t* p, uint16_t v) const;
  void PutU32(uint8_t* p, uint32_t v) const;
  // Entries built in the tree's byte order.
  ExifEntry Ascii(uint16_t tag, const std::string& text) const;  // with its terminating zero
  ExifEntry Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes) const;
  ExifEntry Rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values) const;
};

// Reads the structure that starts with its byte-order mark ("II" or "MM",
// 42, the first directory's offset); nothing when the mark or the first
// directory is damaged. Damaged sub-directories are left empty.
std::optional<ExifTree> ReadExifTree(const uint8_t* data, size_t size);
// Writes the tree (sub-directory pointers and the thumbnail's offset are
// computed here); the pointers to empty sub-directories are left out.
std::vector<uint8_t> WriteExifTree(const ExifTree& tree);
