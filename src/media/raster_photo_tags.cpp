#include "media/raster_photo_tags.h"

#include "media/jpeg_info.h"
#include "media/jpeg_info_ex.h"
#include "foundation/qy_angle_parse.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_point.h"
#include "raster/orv_image.h"
#include "raster/orv_photo_tags.h"

namespace {

class MediaTagReader : public OrvPhotoTagReader {
 public:
  int StorePhotoTags(const std::u16string& path, OrvPhotoSource source, OrvImage* image) override {
    if (!image) return 0;
    JpegExifRecord record;
    switch (source) {
      case OrvPhotoSource::kJpegFile: {
        JpegInfo info;
        info.Read(path);
        info.GetExif(record);
        return JpegExifToParams(image, record) + StoreCopyright(info, image);
      }
      case OrvPhotoSource::kTiffFile: {
        // The TIFF's own tags; its copyright from the first directory.
        JpegInfo tags;
        if (!tags.ReadTiffTags(path) || !tags.GetExif(record)) return 0;
        JpegInfo info;
        info.Read(path);
        return JpegExifToParams(image, record) + StoreCopyright(info, image);
      }
      case OrvPhotoSource::kImagingComponent:
        return JpegReadGps(path, &record, 1) > 0 ? JpegExifToParams(image, record) : 0;
    }
    return 0;
  }

  int StoreToolTags(const std::u16string& path, OrvImage* image) override {
    JpegInfoEx tool(path.c_str());
    int stored = tool.ApplyTags(image);
    tool.ReadPanoramaTags(path);
    return stored + tool.ApplyTags(image);
  }

  int WritePhotoTags(const std::u16string& path, const OrvImage& image) override {
    const std::u16string where = image.GetParam(u"GPS-POS", u"");
    _FPOINT position;
    if (!where.empty()) {
      position = QyParseLonLat(where.c_str());
      position.z = QyParseNumber(image.GetParam(u"GPS-ALTITUDE", u"0").c_str());
    }
    const double direction = QyParseNumber(image.GetParam(u"GPS-IMAGEDIRECTION", u"0").c_str());
    const std::u16string utc = image.GetParam(u"GPS-UTC", u"");
    const std::u16string measured = image.GetParam(u"MeasureDateTime", u"");
    const std::u16string copyright = image.GetParam(u"CopyRight", u"");
    return JpegWriteGpsExif(path, where.empty() ? nullptr : &position, direction, utc.c_str(), measured.c_str(),
                            copyright.c_str());
  }

  int WriteToolTags(const std::u16string& path, const OrvImage& image) override {
    JpegInfoEx tool;
    tool.CollectImageTags(image);
    return tool.SetPanoramaTags(path);
  }

 private:
  static int StoreCopyright(const JpegInfo& info, OrvImage* image) {
    const std::u16string copyright = info.GetCopyright();
    if (copyright.empty()) return 0;
    image->SetParam(u"CopyRight", copyright.c_str());
    return 1;
  }
};

}  // namespace

OrvPhotoTagReader* MediaPhotoTagReader() {
  static MediaTagReader reader;
  return &reader;
}
