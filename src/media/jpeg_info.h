// A photo's metadata as the program uses it: the GPS position, altitude and
// image direction, GPS time and map datum, the measuring date-time, the
// orientation and the copyright, read from the EXIF of a JPEG (or the tags of
// a TIFF), handed out as one plain record, turned into an object's side
// values, and written back into a JPEG.
#pragma once
#include <cstdint>
#include <string>

class OrvBase;
struct _FPOINT;

namespace jpeg_exif_flag {
constexpr uint32_t kMeasureDateTime = 1;
constexpr uint32_t kGpsPosition = 2;
constexpr uint32_t kImageDirection = 4;
}  // namespace jpeg_exif_flag

struct JpegExifRecord {
  uint32_t exifFlags = 0;
  double latitude = 0;   // degrees, south negative
  double longitude = 0;  // degrees, west negative
  double altitude = 0;   // metres, below sea level negative
  double imageDirection = 0;
  uint8_t utcHour = 0, utcMinute = 0, utcSecond = 0;
  uint8_t gpsVersion[4] = {};  // last byte first
  char16_t mapDatum[32] = {};
  char16_t measureDateTime[32] = {};  // "yyyy:mm:dd hh:mm:ss"
  int32_t orientation = 0;            // 1 to 8; 0 when absent
};

class JpegInfo {
 public:
  JpegInfo() = default;
  virtual ~JpegInfo() = default;

  // Reads the photo's EXIF (a JPEG's EXIF segment, or a TIFF file's own
  // tags); 1 when a GPS position or a copyright was read.
  int Read(const std::u16string& path);
  // Copies the record in every case; true when it has a GPS position.
  bool GetExif(JpegExifRecord& record) const;
  int HasGps() const { return gpsValid; }
  std::u16string GetCopyright() const { return copyright; }
  // Reads the GPS and date tags without an imaging library: gpsValid, or
  // for a file without a GPS directory whether anything was found.
  int ReadTiffTags(const std::u16string& path);

  JpegExifRecord exif;
  int bigEndian = 0;
  int gpsValid = 0;
  std::u16string copyright;
};

// Reads the photo: 1 when it has a GPS position, else 2 when photos without
// one are accepted, else 0. The record is filled in every case.
int JpegReadGps(const std::u16string& path, JpegExifRecord* record, int acceptNoGps);

// Stores the record as the object's side values (parameters and memo lines
// "MeasureDateTime", "GPS-POS", "GPS-ALTITUDE", "GPS-IMAGEDIRECTION",
// "GPS-MAPDATUM", "GPS-UTC"); answers how many were stored.
int JpegExifToParams(OrvBase* object, const JpegExifRecord& record);

// Writes position (x longitude, y latitude, z altitude; null: none), image
// direction, GPS time "h:m:s", measuring date-time and copyright into the
// photo's EXIF. Only the EXIF segment changes: the picture is not encoded
// again. 1 on success; 0 when the file is not a JPEG, the segment would not
// fit, or the photo could not be replaced (it is then unchanged).
int JpegWriteGpsExif(const std::u16string& path, const _FPOINT* position, double imageDirection,
                     const char16_t* gpsTime, const char16_t* measureDateTime, const char16_t* copyright);
