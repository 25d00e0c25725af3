// Reading a photo's EXIF into the record, and the record into side values.
#include "media/jpeg_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "media/exif_tree.h"
#include "media/jpeg_segments.h"
#include "platform/plat_file_map.h"

namespace {

// The GPS directory's tags.
constexpr uint16_t kGpsVersion = 0, kLatitudeRef = 1, kLatitude = 2, kLongitudeRef = 3, kLongitude = 4,
                   kAltitudeRef = 5, kAltitude = 6, kGpsTime = 7, kImageDirection = 17, kMapDatum = 18;
// One unit less than the 32-unit text fields of the record, which leaves room for the closing
// zero.
constexpr int kTextUnits = 31;

// The narrow text of an ASCII value up to its first zero.
std::string NarrowText(const ExifEntry& e, size_t limit) {
  // Stops at the first zero, at the limit or at the end of the value, so a value without a closing
  // zero is taken whole.
  size_t n = 0;
  while (n < e.value.size() && n < limit && e.value[n] != 0) ++n;
  return std::string(e.value.begin(), e.value.begin() + static_cast<std::ptrdiff_t>(n));
}

void CopyText(const std::string& narrow, char16_t (&field)[32]) {
  // The whole field is cleared first, so a shorter text leaves no tail of an earlier one behind
  // it.
  std::memset(field, 0, sizeof field);
  QyAnsiToWide(narrow.c_str(), static_cast<int>(narrow.size()), field, kTextUnits + 1);
}

// A TIFF file's byte-order mark and 42.
bool IsTiffHeader(const uint8_t* bytes, size_t size) {
  // The size is tested first, so the four byte reads stay in range. The 16-bit 42 is 2A 00 after
  // "II" and 00 2A after "MM".
  return size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                       (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

// The EXIF tree of a JPEG's EXIF segment, or of a TIFF file.
std::optional<ExifTree> TreeOf(const std::vector<uint8_t>& bytes) {
  if (std::optional<JpegFile> jpeg = ParseJpeg(bytes)) {
    const int index = jpeg->ExifSegment();
    // A JPEG without an EXIF segment ends here; only bytes that ParseJpeg refuses are tried as a
    // bare TIFF below.
    if (index < 0) return std::nullopt;
    const std::vector<uint8_t>& payload = jpeg->segments[static_cast<size_t>(index)].payload;
    // The TIFF data starts behind the six identifier bytes. ExifSegment answers only payloads that
    // hold them, so the subtraction cannot wrap.
    return ReadExifTree(payload.data() + 6, payload.size() - 6);
  }
  return ReadExifTree(bytes.data(), bytes.size());
}

// Degrees + minutes / 60 + seconds / 3600 of three rationals; false when a
// value is short or a denominator is zero.
bool Dms(const ExifTree& tree, const ExifEntry* e, double* degrees) {
  // Three rationals of 8 bytes each make 24. The result is written only after all three are read,
  // so a failure leaves *degrees as it was. Example: 35/1, 30/1, 36/1 gives 35 + 0.5 + 0.01 =
  // 35.51.
  if (e == nullptr || e->value.size() < 24) return false;
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t num = tree.U32(&e->value[i * 8]), den = tree.U32(&e->value[i * 8 + 4]);
    if (den == 0) return false;
    parts[i] = static_cast<double>(num) / den;
  }
  *degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  return true;
}

void Version(const ExifEntry* e, uint8_t (&version)[4]) {
  if (e == nullptr || e->value.size() < 4) return;
  // Stored back to front: the bytes 2, 3, 0, 0 become 0, 0, 3, 2.
  for (int i = 0; i < 4; ++i) version[i] = e->value[3 - i];
}

void UtcTime(const ExifTree& tree, const ExifEntry* e, JpegExifRecord& r) {
  if (e == nullptr || e->value.size() < 24) return;
  r.utcHour = static_cast<uint8_t>(tree.U32(&e->value[0]));
  r.utcMinute = static_cast<uint8_t>(tree.U32(&e->value[8]));
  r.utcSecond = static_cast<uint8_t>(tree.U32(&e->value[16]));
}

// A missing or empty value gives 0, which matches neither 'S' nor 'W', so the coordinate keeps its
// positive sign.
char FirstChar(const ExifEntry* e) { return e != nullptr && !e->value.empty() ? static_cast<char>(e->value[0]) : 0; }

}  // namespace

int JpegInfo::Read(const std::u16string& path) {
  exif.exifFlags = 0;
  // The file is mapped, not read: a TIFF's tags are read in place however
  // large its pictures are; a JPEG's segments are taken apart from a copy.
  const plat::ReadOnlyFileMap file(path);
  if (!file.IsMapped()) return 0;
  const std::optional<ExifTree> found = IsTiffHeader(file.data(), file.size())
                                            ? ReadExifTree(file.data(), file.size())
                                            : TreeOf(std::vector<uint8_t>(file.data(), file.data() + file.size()));
  if (!found) return 0;
  const ExifTree& tree = *found;
  // The file keeps magnitudes and their reference tags apart. The signs are collected here and
  // multiplied in once, after the values are read.
  double latSign = 1, lonSign = 1, altSign = 1;
  bool latFound = false, lonFound = false, directionRead = false, copyrightFound = false;
  const ExifDirectory& gps = tree.gps;

  Version(gps.Find(kGpsVersion), exif.gpsVersion);
  if (FirstChar(gps.Find(kLatitudeRef)) == 'S') latSign = -1;
  latFound = Dms(tree, gps.Find(kLatitude), &exif.latitude);
  if (FirstChar(gps.Find(kLongitudeRef)) == 'W') lonSign = -1;
  lonFound = Dms(tree, gps.Find(kLongitude), &exif.longitude);
  if (const ExifEntry* e = gps.Find(kAltitudeRef); e != nullptr && !e->value.empty() && e->value[0] == 1) altSign = -1;
  if (const ExifEntry* e = gps.Find(kAltitude); e != nullptr && e->value.size() >= 8) {
    const int32_t num = static_cast<int32_t>(tree.U32(&e->value[0])), den = static_cast<int32_t>(tree.U32(&e->value[4]));
    // A zero denominator leaves the altitude as it was.
    if (den != 0) exif.altitude = static_cast<double>(num) / den;
  }
  UtcTime(tree, gps.Find(kGpsTime), exif);
  if (const ExifEntry* e = gps.Find(kImageDirection); e != nullptr && e->value.size() >= 8) {
    const int32_t num = static_cast<int32_t>(tree.U32(&e->value[0])), den = static_cast<int32_t>(tree.U32(&e->value[4]));
    // The flag and directionRead are set only together with a usable value; the orientation step
    // below relies on that.
    if (den != 0) {
      exif.imageDirection = static_cast<double>(num) / den;
      exif.exifFlags |= jpeg_exif_flag::kImageDirection;
      directionRead = true;
    }
  }
  if (const ExifEntry* e = gps.Find(kMapDatum)) CopyText(NarrowText(*e, e->value.size()), exif.mapDatum);
  // The date comes from the digitized tag here but from the original tag in ReadTiffTags, so the
  // two readers can give different times for one photo.
  if (const ExifEntry* e = tree.exif.Find(exif_tag::kDateTimeDigitized)) {
    CopyText(NarrowText(*e, e->value.size()), exif.measureDateTime);
    exif.exifFlags |= jpeg_exif_flag::kMeasureDateTime;
  }
  // One coordinate alone is no position: both must have been read before gpsValid and the flag are
  // set.
  if (latFound && lonFound) {
    gpsValid = 1;
    exif.exifFlags |= jpeg_exif_flag::kGpsPosition;
  }
  exif.latitude *= latSign;
  exif.longitude *= lonSign;
  exif.altitude *= altSign;
  if (const ExifEntry* e = tree.image.Find(exif_tag::kOrientation); e != nullptr && e->value.size() >= 2) {
    exif.orientation = tree.U16(e->value.data());
    // Orientation 3 is a picture turned by 180 degrees, so the direction turns with it: 270 + 180
    // = 450 becomes 90. Without the directionRead test, a photo with no direction would get 180.
    if (exif.orientation == 3 && directionRead) exif.imageDirection = std::fmod(exif.imageDirection + 180, 360);
  }
  if (const ExifEntry* e = tree.image.Find(exif_tag::kCopyright)) {
    copyright = QyMultiByteToWideStr(NarrowText(*e, e->value.size()), -1);
    copyrightFound = true;
  }
  // A date or a direction alone still answers 0, though the record then holds it.
  return gpsValid || copyrightFound ? 1 : 0;
}

bool JpegInfo::GetExif(JpegExifRecord& record) const {
  record = exif;
  return gpsValid != 0;
}

int JpegInfo::ReadTiffTags(const std::u16string& path) {
  exif.exifFlags = 0;
  const plat::ReadOnlyFileMap file(path);
  if (!file.IsMapped() || file.size() < 12) return 0;
  const std::span<const uint8_t> bytes(file.data(), file.size());
  // The byte-order mark: at the start of a TIFF file, else looked for in
  // steps of two from offset 12 (behind a JPEG's EXIF segment header).
  size_t mark = 0;
  const bool tiffFile = IsTiffHeader(bytes.data(), bytes.size());
  if (!tiffFile) {
    // 12 is the start marker (2), the segment's marker and length (4) and the EXIF identifier (6),
    // for a file whose first segment is the EXIF one.
    mark = 12;
    for (int pairs = 0;; ++pairs, mark += 2) {
      // The search ends at the end of the file or after about 128 KB, whichever comes first.
      if (pairs > 65536 || mark + 2 > bytes.size()) return 0;
      if ((bytes[mark] == 'I' && bytes[mark + 1] == 'I') || (bytes[mark] == 'M' && bytes[mark + 1] == 'M')) break;
    }
  }
  // A TIFF header takes 8 bytes: the mark, the number 42 and, at byte 4, the offset of the first
  // directory.
  if (bytes.size() - mark < 8) return 0;
  // An empty tree that serves only to decode numbers in the file's byte order; no directories are
  // put into it.
  ExifTree order;
  order.bigEndian = bytes[mark] == 'M';
  bigEndian = order.bigEndian ? 1 : 0;
  // TIFF offsets count from the mark, not from the start of the file, so every range check below
  // uses this base and size.
  const uint8_t* base = bytes.data() + mark;
  const size_t size = bytes.size() - mark;

  // A directory of 1 to 100 entries, read as the raw 12-byte entries.
  struct Tag {
    uint16_t tag, type;
    uint32_t count;
    // It points into the mapped file, so a Tag must not outlive `file`.
    const uint8_t* field;  // the entry's value or offset field
  };
  auto directory = [&](uint32_t offset, std::vector<Tag>* out) {
    if (offset > size || size - offset < 2) return false;
    const uint32_t count = order.U16(base + offset);
    // Five entries need 2 + 5 * 12 = 62 bytes from the offset. Dividing the space that is left,
    // instead of multiplying the count, keeps the test free of overflow.
    if (count < 1 || count > 100 || (size - offset - 2) / 12 < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = base + offset + 2 + 12 * i;
      out->push_back({order.U16(e), order.U16(e + 2), order.U32(e + 4), e + 8});
    }
    return true;
  };
  // The value's bytes: inside the entry up to 4 bytes, else at its offset;
  // null when they lie outside the file.
  auto valueOf = [&](const Tag& t, size_t bytesWanted) -> const uint8_t* {
    if (bytesWanted <= 4) return t.field;
    const uint32_t at = order.U32(t.field);
    // The order matters: once `at` is known to be within size, the subtraction cannot wrap.
    if (at > size || size - at < bytesWanted) return nullptr;
    return base + at;
  };
  auto rational = [&](const uint8_t* p, double* value) {
    const uint32_t num = order.U32(p), den = order.U32(p + 4);
    if (den == 0) return false;
    *value = static_cast<double>(num) / den;
    return true;
  };
  auto text = [&](const Tag& t, char16_t (&field)[32]) {
    // Only the copy is cut to 31 units. valueOf gets the full count, because that decides where
    // the text lies: a count of 3 sits inside the entry, a date of 20 bytes at an offset.
    const size_t n = std::min<size_t>(t.count, kTextUnits);
    const uint8_t* p = valueOf(t, t.count);
    if (p == nullptr) return false;
    std::string narrow(reinterpret_cast<const char*>(p), n);
    // Cuts at the first zero; c_str() is terminated even when the bytes hold none.
    narrow.resize(std::strlen(narrow.c_str()));
    CopyText(narrow, field);
    return true;
  };

  std::vector<Tag> first, gps, exifTags;
  if (!directory(order.U32(base + 4), &first)) return 0;
  for (const Tag& t : first) {
    if (t.tag == exif_tag::kGpsPointer) {
      if (!directory(order.U32(t.field), &gps)) return 0;
      // TIFF directories are sorted by tag and the EXIF pointer comes before the GPS pointer, so
      // the EXIF entries are already read when the loop stops here.
      break;
    }
    // An unreadable EXIF directory costs only the date, whereas an unreadable GPS directory above
    // ends the whole read.
    if (t.tag == exif_tag::kExifPointer && !directory(order.U32(t.field), &exifTags)) exifTags.clear();
  }
  for (const Tag& t : exifTags)
    if (t.tag == exif_tag::kDateTimeOriginal && text(t, exif.measureDateTime))
      exif.exifFlags |= jpeg_exif_flag::kMeasureDateTime;
  // Without GPS entries only the date flag can be set, so the answer is 1 exactly when a date was
  // read.
  if (gps.empty()) return exif.exifFlags != 0 ? 1 : 0;

  exif.exifFlags |= jpeg_exif_flag::kGpsPosition;
  char latRef = 0, lonRef = 0;
  uint8_t altRef = 0;
  bool latRead = false, lonRead = false;
  for (const Tag& t : gps) {
    switch (t.tag) {
      case kGpsVersion:
        if (const uint8_t* p = valueOf(t, 4))
          for (int i = 0; i < 4; ++i) exif.gpsVersion[i] = p[3 - i];
        break;
      // The letter and its zero fit inside the entry, so no offset is followed.
      case kLatitudeRef: latRef = static_cast<char>(t.field[0]); break;
      case kLongitudeRef: lonRef = static_cast<char>(t.field[0]); break;
      case kLatitude:
      case kLongitude: {
        const uint8_t* p = valueOf(t, 24);
        double d = 0, m = 0, s = 0;
        // The break leaves the switch with the coordinate and its read mark untouched unless all
        // three parts are usable.
        if (p == nullptr || !rational(p, &d) || !rational(p + 8, &m) || !rational(p + 16, &s)) break;
        (t.tag == kLatitude ? exif.latitude : exif.longitude) = d + m / 60 + s / 3600;
        (t.tag == kLatitude ? latRead : lonRead) = true;
        break;
      }
      case kAltitudeRef: altRef = t.field[0]; break;
      case kAltitude:
        if (const uint8_t* p = valueOf(t, 8)) rational(p, &exif.altitude);
        break;
      case kGpsTime:
        if (const uint8_t* p = valueOf(t, 24)) {
          exif.utcHour = static_cast<uint8_t>(order.U32(p));
          exif.utcMinute = static_cast<uint8_t>(order.U32(p + 8));
          exif.utcSecond = static_cast<uint8_t>(order.U32(p + 16));
        }
        break;
      case kImageDirection:
        if (const uint8_t* p = valueOf(t, 8)) rational(p, &exif.imageDirection);
        break;
      case kMapDatum: text(t, exif.mapDatum); break;
      default: break;
    }
  }
  gpsValid = latRead && lonRead ? 1 : 0;
  // Signs are applied after the loop, so the order of the reference and value entries does not
  // matter.
  if (latRef == 'S') exif.latitude = -exif.latitude;
  if (lonRef == 'W') exif.longitude = -exif.longitude;
  if (altRef != 0) exif.altitude = -exif.altitude;
  return gpsValid;
}

int JpegReadGps(const std::u16string& path, JpegExifRecord* record, int acceptNoGps) {
  JpegInfo info;
  info.Read(path);
  JpegExifRecord local;
  const bool hasGps = info.GetExif(record != nullptr ? *record : local);
  if (hasGps) return 1;
  return acceptNoGps ? 2 : 0;
}

int JpegExifToParams(OrvBase* object, const JpegExifRecord& r) {
  if (object == nullptr) return 0;
  int stored = 0;
  auto store = [&](const char16_t* key, const std::u16string& value) {
    object->SetParamAndMemoLine(key, value.c_str());
    ++stored;
  };
  // Formatted once, because both the position block and the direction flag store it.
  const std::u16string direction = QyFormatDouble(r.imageDirection, 1);
  if (r.exifFlags & jpeg_exif_flag::kMeasureDateTime) store(u"MeasureDateTime=", r.measureDateTime);
  if (r.exifFlags & jpeg_exif_flag::kGpsPosition) {
    char16_t position[96];
    // Longitude goes first, as x. The height is passed as 0 because the altitude has a key of its
    // own.
    store(u"GPS-POS=", QyFormatLonLat(_FPOINT(r.longitude, r.latitude, 0), 2, position));
    store(u"GPS-ALTITUDE=", QyFormatDouble(r.altitude, 2));
    store(u"GPS-IMAGEDIRECTION=", direction);
    store(u"GPS-MAPDATUM=", r.mapDatum);
    char utc[16];
    // 9, 5, 7 gives "09:05:07". Even three-digit bytes need only 12 characters with the zero, so
    // 16 are enough.
    std::snprintf(utc, sizeof utc, "%02d:%02d:%02d", r.utcHour, r.utcMinute, r.utcSecond);
    store(u"GPS-UTC=", std::u16string(utc, utc + std::strlen(utc)));
  }
  // Covers a photo with a direction but no position. With all three flags set the count is 1 + 5 +
  // 1 = 7.
  if (r.exifFlags & jpeg_exif_flag::kImageDirection) store(u"GPS-IMAGEDIRECTION=", direction);
  return stored;
}
