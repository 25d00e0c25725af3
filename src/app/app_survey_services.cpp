/*
 * Connects photo intake to the JPEG code and to a replaceable GPS source. One service object and
 * one source slot exist for the whole program, both built on first use. Intake calls the service
 * object, which asks whatever source the slot holds at that moment, so a source can be swapped
 * without touching the services.
 */
#include "app/app_survey_services.h"

#include "foundation/qy_point.h"
#include "media/jpeg_check_values.h"
#include "media/jpeg_info.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "survey/photo_intake.h"

namespace {

PhotoGpsFixSource& FixSource() {
  static PhotoGpsFixSource source;
  return source;
}

class MediaPhotoServices : public PhotoServices {
 public:
  bool ReadPhotoExif(const std::u16string& path, PhotoExifState* state) override {
    JpegInfo info;
    const int read = info.Read(path);
    JpegExifRecord record;
    // The state is filled in even when the answer is false. A record with an orientation counts as
    // read although Read answered 0.
    state->hasPosition = info.GetExif(record);
    state->orientation = record.orientation;
    return read != 0 || record.orientation != 0;
  }
  bool GetGpsFix(PhotoGpsFix* fix) override {
    const PhotoGpsFixSource& source = FixSource();
    // An empty source answers false and leaves the fix untouched.
    return source && source(fix);
  }
  bool WritePhotoSideValues(const std::u16string& path, const PhotoGpsFix* fix, const std::u16string& gpsUtc,
                            const std::u16string& measureDateTime, bool upright) override {
    // The upright save rewrites the photo, so it comes before the GPS values are written into that
    // file; if it fails, nothing is written.
    if (upright && !SaveUpright(path)) return false;
    _FPOINT position;
    if (fix) position = _FPOINT(fix->longitude, fix->latitude, fix->altitude);
    return JpegWriteGpsExif(path, fix ? &position : nullptr, fix ? fix->direction : 0, gpsUtc.c_str(),
                            measureDateTime.c_str(), nullptr) != 0;
  }
  int AddCheckValues(const std::u16string& photo, const std::u16string& target) override {
    return JpegAddCheckValues(plat::ToUtf8(photo).c_str(), plat::ToUtf8(target).c_str());
  }

 private:
  // The image reads a JPEG turned upright as its EXIF orientation says and
  // keeps its position, times and copyright; saved again, the picture is
  // stored upright with no orientation of its own.
  static bool SaveUpright(const std::u16string& path) {
    OrvImage image;
    int code = 0;
    return image.OpenFile(path, &code, nullptr) != 0 && image.SaveFile(path, &code, nullptr) != 0;
  }
};

}  // namespace

PhotoServices& AppPhotoServices() {
  static MediaPhotoServices services;
  return services;
}

PhotoGpsFixSource SetPhotoGpsFixSource(PhotoGpsFixSource source) {
  PhotoGpsFixSource previous = std::move(FixSource());
  FixSource() = std::move(source);
  return previous;
}
