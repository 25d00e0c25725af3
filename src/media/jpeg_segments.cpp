/*
 * Takes a JPEG apart into its header segments and puts it together again. ParseJpeg walks from
 * marker to marker up to the scan and keeps everything from there on as one block in `rest`, so
 * Bytes can rebuild the file without decoding the picture. ExifSegment picks the EXIF segment out
 * of the parsed list.
 */
#include "media/jpeg_segments.h"

#include <cstring>

namespace {
constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
}

bool IsExifPayload(const std::vector<uint8_t>& payload) {
  return payload.size() >= 6 && std::memcmp(payload.data(), kExifId, 6) == 0;
}

int JpegFile::ExifSegment() const {
  // The marker alone is not enough, as XMP data also travels in APP1 segments; the first match
  // wins.
  for (size_t i = 0; i < segments.size(); ++i)
    if (segments[i].marker == kApp1 && IsExifPayload(segments[i].payload)) return static_cast<int>(i);
  return -1;
}

std::optional<JpegFile> ParseJpeg(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegFile file;
  size_t p = 2;
  while (p < bytes.size()) {
    if (bytes[p] != 0xFF) return std::nullopt;
    size_t m = p;
    while (m < bytes.size() && bytes[m] == 0xFF) ++m;  // fill bytes
    if (m >= bytes.size()) return std::nullopt;
    const uint8_t marker = bytes[m];
    if (marker == 0xDA || marker == 0xD9) {
      file.rest.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.end());
      return file;
    }
    // Restart markers and 0x01 stand alone, with no length behind them; Bytes makes the same
    // exception.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      file.segments.push_back({marker, {}});
      p = m + 1;
      continue;
    }
    if (bytes.size() - m < 3) return std::nullopt;
    const size_t length = static_cast<size_t>(bytes[m + 1]) << 8 | bytes[m + 2];
    // The length counts its own two bytes: 00 10 means 16, so 14 bytes of payload. Below 2 it is
    // invalid.
    if (length < 2 || bytes.size() - (m + 1) < length) return std::nullopt;
    JpegSegment segment;
    segment.marker = marker;
    segment.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(m + 3),
                           bytes.begin() + static_cast<std::ptrdiff_t>(m + 1 + length));
    file.segments.push_back(std::move(segment));
    p = m + 1 + length;
  }
  return std::nullopt;  // no scan
}

std::vector<uint8_t> JpegFile::Bytes() const {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  for (const JpegSegment& s : segments) {
    out.push_back(0xFF);
    out.push_back(s.marker);
    if ((s.marker >= 0xD0 && s.marker <= 0xD7) || s.marker == 0x01) continue;
    const size_t length = s.payload.size() + 2;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), s.payload.begin(), s.payload.end());
  }
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}
