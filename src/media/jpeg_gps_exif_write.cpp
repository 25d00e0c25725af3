// Writing position, time and copyright into a photo's EXIF segment. The new
// segment takes the place of the old one (or follows the JFIF segment); every
// other byte of the file, the picture's included, is written back unchanged.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_point.h"
#include "foundation/qy_split_path.h"
#include "media/exif_tree.h"
#include "media/jpeg_info.h"
#include "media/jpeg_segments.h"
#include "media/photo_file_bytes.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kMaxSegmentPayload = 65533;  // the length field counts itself
constexpr int kMaxNarrowText = 255;

// Splits at any of ":;,/ " into the non-empty fields.
std::vector<std::u16string> SplitFields(const std::u16string& text) {
  std::vector<std::u16string> fields;
  std::u16string field;
  for (char16_t c : text) {
    if (std::u16string_view(u":;,/ ").find(c) != std::u16string_view::npos) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

double Number(const std::u16string& text) {
  std::string narrow(text.begin(), text.end());
  return std::strtod(narrow.c_str(), nullptr);
}

uint32_t RoundHalfAway(double v) { return static_cast<uint32_t>(std::floor(std::fabs(v) + 0.5)); }

// Degrees, minutes and seconds of the angle's DMS text with 2 decimals.
std::vector<std::pair<uint32_t, uint32_t>> DmsRationals(double degrees) {
  char16_t text[64];
  const std::vector<std::u16string> parts = SplitFields(QyFormatDms(std::fabs(degrees), 2, text));
  const double d = parts.size() > 0 ? Number(parts[0]) : 0, m = parts.size() > 1 ? Number(parts[1]) : 0,
               s = parts.size() > 2 ? Number(parts[2]) : 0;
  return {{static_cast<uint32_t>(d), 1}, {static_cast<uint32_t>(m), 1}, {RoundHalfAway(s * 100), 100}};
}

std::string Cut(std::string text) {
  if (text.size() > static_cast<size_t>(kMaxNarrowText)) text.resize(kMaxNarrowText);
  return text;
}

}  // namespace

int JpegWriteGpsExif(const std::u16string& path, const _FPOINT* position, double imageDirection,
                     const char16_t* gpsTime, const char16_t* measureDateTime, const char16_t* copyright) {
  const std::optional<std::vector<uint8_t>> bytes = ReadPhotoFileBytes(path);
  if (!bytes) return 0;
  std::optional<JpegFile> jpeg = ParseJpeg(*bytes);
  if (!jpeg) return 0;
  const int index = jpeg->ExifSegment();
  ExifTree tree;
  if (index >= 0) {
    const std::vector<uint8_t>& payload = jpeg->segments[static_cast<size_t>(index)].payload;
    if (std::optional<ExifTree> old = ReadExifTree(payload.data() + 6, payload.size() - 6)) tree = std::move(*old);
  }

  if (position != nullptr) {
    tree.gps.Set(tree.Bytes(0, exif_type::kByte, {0, 0, 0, 1}));
    tree.gps.Set(tree.Ascii(1, position->y >= 0 ? "N" : "S"));
    tree.gps.Set(tree.Rationals(2, DmsRationals(position->y)));
    tree.gps.Set(tree.Ascii(3, position->x >= 0 ? "E" : "W"));
    tree.gps.Set(tree.Rationals(4, DmsRationals(position->x)));
    // One byte, as EXIF defines it: readers take four as a non-zero reference.
    tree.gps.Set(tree.Bytes(5, exif_type::kByte, {static_cast<uint8_t>(position->z < 0 ? 1 : 0)}));
    tree.gps.Set(tree.Rationals(6, {{static_cast<uint32_t>(std::fabs(position->z) * 1000), 1000}}));
    if (gpsTime != nullptr && *gpsTime != 0) {
      const std::vector<std::u16string> t = SplitFields(gpsTime);
      if (t.size() == 3)
        tree.gps.Set(tree.Rationals(7, {{static_cast<uint32_t>(Number(t[0])), 1},
                                        {static_cast<uint32_t>(Number(t[1])), 1},
                                        {static_cast<uint32_t>(Number(t[2])), 1}}));
    }
    if (imageDirection != 0) tree.gps.Set(tree.Rationals(17, {{RoundHalfAway(imageDirection * 100), 100}}));
    tree.gps.Set(tree.Ascii(18, "WGS-84"));
  }
  if (measureDateTime != nullptr && *measureDateTime != 0) {
    char narrow[kMaxNarrowText + 1];
    QyWideToAnsiBuf(measureDateTime, narrow, sizeof narrow);
    tree.exif.Set(tree.Ascii(exif_tag::kDateTimeOriginal, Cut(narrow)));
  }
  if (copyright != nullptr && *copyright != 0)
    tree.image.Set(tree.Ascii(exif_tag::kCopyright, Cut(QyWideToMultiByteStr(copyright, 65001))));

  JpegSegment segment;
  segment.marker = JpegFile::kApp1;
  segment.payload = {'E', 'x', 'i', 'f', 0, 0};
  const std::vector<uint8_t> structure = WriteExifTree(tree);
  segment.payload.insert(segment.payload.end(), structure.begin(), structure.end());
  if (segment.payload.size() > kMaxSegmentPayload) return 0;
  if (index >= 0) {
    jpeg->segments[static_cast<size_t>(index)] = std::move(segment);
  } else {
    size_t at = 0;
    while (at < jpeg->segments.size() && jpeg->segments[at].marker == JpegFile::kApp0) ++at;
    jpeg->segments.insert(jpeg->segments.begin() + static_cast<std::ptrdiff_t>(at), std::move(segment));
  }

  // The new photo beside the old one ("name-.ext"), then moved over it.
  const QySplitPath parts(path);
  const std::u16string written = parts.Drive() + parts.Folder() + parts.Name() + u"-" + parts.Ext();
  if (!WritePhotoFileBytes(written, jpeg->Bytes())) {
    plat::DeleteFile(written);
    return 0;
  }
  if (QyMoveFile(written, path) == 0) {
    // The photo is unchanged; the failure is the caller's to report.
    plat::DeleteFile(written);
    return 0;
  }
  return 1;
}
