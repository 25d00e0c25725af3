// The segments of a JPEG file before its scan data: markers with their
// payloads, so that one segment (the EXIF one) can be replaced and every
// other byte of the file written back unchanged.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

struct JpegSegment {
  uint8_t marker = 0;            // the byte after 0xFF
  std::vector<uint8_t> payload;  // without the marker and the length
};

struct JpegFile {
  std::vector<JpegSegment> segments;  // after the start-of-image marker, up to the scan
  std::vector<uint8_t> rest;          // from the start-of-scan marker to the end, as read

  static constexpr uint8_t kApp0 = 0xE0, kApp1 = 0xE1;
  // The index of the APP1 segment that carries "Exif\0\0", or -1.
  int ExifSegment() const;
  std::vector<uint8_t> Bytes() const;
};

// Nothing when the bytes are not a JPEG or a segment runs past the end.
std::optional<JpegFile> ParseJpeg(const std::vector<uint8_t>& bytes);
// The TIFF structure inside the EXIF segment's payload ("Exif\0\0" cut off).
bool IsExifPayload(const std::vector<uint8_t>& payload);
