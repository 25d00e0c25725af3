// The SXF writer device's raster images: each image is written beside the
// drawing as a TIFF or JPEG file under a name of its own, and recorded with
// its outline for the raster figures of the output.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "exchange/cad/sxf_dev.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "platform/plat_bitmap_info.h"
#include "raster/jpeg_png_codecs.h"
#include "raster/orv_image.h"
#include "raster/tiff_save_dib_geo.h"

// Uniqueness is settled in two stages: first against the names this device has already handed out,
// with a number appended directly (F, F2), then against the folder, with an underscore and a
// number (F_2). Only the first-stage name goes into imageNames_, and it goes in before the image
// is written, so an image that fails afterwards still uses up its name.
std::u16string SxfDev::ImagePath(const std::u16string& fileName, const std::u16string& title, const char16_t* ext) {
  const QySplitPath drawing(path_);
  std::u16string name;
  const std::u16string& source = !fileName.empty() ? fileName : title;
  if (!source.empty()) {
    // The file title with every character outside letters and digits of
    // ASCII replaced; double-byte characters stay.
    const QySplitPath parts(source);
    for (char16_t c : parts.Name())
      name += (c <= 47 || (c >= 58 && c <= 63) || (c >= 91 && c <= 96) || (c >= 123 && c <= 127)) ? u'_' : c;
    if (name.empty()) name = u"F";
  } else {
    name = drawing.Name() + u"_img";
  }
  // The number is appended to the unchanged base, so a third F becomes F3 and not F23.
  const std::u16string base = name;
  for (int n = 2; std::find(imageNames_.begin(), imageNames_.end(), name) != imageNames_.end(); ++n)
    name = base + QyMultiByteToWideStr(std::to_string(n), 65001);
  imageNames_.push_back(name);
  std::u16string path = drawing.WithName(name.c_str());
  // The new path still ends in the drawing's extension, which is cut off by its length: a drawing
  // ending in ".sfc" loses four characters before ".tif" is added.
  path = path.substr(0, path.size() - drawing.Ext().size()) + ext;
  // Whatever stands at the path, a link included, is not written over.
  auto taken = [](const std::u16string& p) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(p), error));
  };
  // Numbers 2 to 9999 are tried; if the last is taken too, the check after the loop gives an empty
  // path and the image is not recorded.
  for (int n = 2; n <= 9999 && taken(path); ++n)
    path = drawing.Drive() + drawing.Folder() + name + u"_" + QyMultiByteToWideStr(std::to_string(n), 65001) + ext;
  return taken(path) ? std::u16string() : path;
}

// The result of GetDib is passed on unchecked because OutputDibOf turns down a null picture
// itself.
int SxfDev::OutputImage(const OrvImage* image, const _FPOINT corners[4], const std::u16string& title,
                        const std::u16string& fileName) {
  if (image == nullptr) return 0;
  return OutputDibOf(image->GetDib(), image->GetResolutionDpi(), image->GetTiffCompression(), corners, title, fileName);
}

int SxfDev::OutputDib(const PackedDib* dib, const _FPOINT corners[4], const std::u16string& title,
                      const std::u16string& fileName) {
  if (dib == nullptr) return 0;
  // Pixels per metre become dots per inch, rounded: 11811 gives 299.9994 + 0.5, cut to 300.
  int dpi = static_cast<int>(dib->biXPelsPerMeter * 25.4 / 1000 + 0.5);
  if (dib->biXPelsPerMeter <= 0) dpi = 72;
  return OutputDibOf(dib, dpi, 1, corners, title, fileName);
}

// The file is written first and recorded afterwards: each failure returns 0 before the point store
// and the raster list are touched.
int SxfDev::OutputDibOf(const PackedDib* dib, int dpi, int compression, const _FPOINT corners[4],
                        const std::u16string& title, const std::u16string& fileName) {
  if (!isOpen || !rasterEnabled || dib == nullptr || dib->biSize != kDibHeaderSize || corners == nullptr) return 0;
  if (dpi <= 0) dpi = 72;
  const int bits = dib->biBitCount;
  std::u16string lowerExt = QySplitPath(fileName).Ext();
  for (char16_t& c : lowerExt)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  // A ".jpg" name asks for JPEG at any depth above 1 bit, the ImageJPEG setting only at 24 bits. A
  // 1-bit picture becomes a TIFF even under a ".jpg" name.
  const bool jpeg = (bits == 24 && QyGetProfileInt(u"SxfOut", u"ImageJPEG", 0) != 0) || (lowerExt == u".jpg" && bits > 1);
  // A name that begins with '.' only chose the format.
  const std::u16string name = !fileName.empty() && fileName[0] == u'.' ? std::u16string() : fileName;
  const std::u16string path = ImagePath(name, title, jpeg ? u".jpg" : u".tif");
  if (path.empty()) return 0;
  if (jpeg) {
    if (!SaveJpegWithLibjpeg(path, dib, 92, dpi, nullptr)) return 0;
  } else {
    compression = QyGetProfileInt(u"SxfOut", u"TiffComp", compression);
    // A converted copy of the picture, when one is written instead.
    std::unique_ptr<OrvImage> converted;
    // The conversion works on a duplicate, so the caller's picture stays unchanged. Afterwards dib
    // points into converted, which must therefore live until the TIFF has been written.
    auto convert = [&](OrvImage* (*how)(const OrvImage&)) {
      OrvImage source;
      source.SetDib(DibDuplicate(dib));
      converted.reset(how(source));
      if (converted == nullptr || converted->GetDib() == nullptr) return false;
      dib = converted->GetDib();
      return true;
    };
    // A black and white picture is written with CCITT T.6; one of other
    // colours at 8 bits.
    if (bits == 1 && dib->biClrUsed > 1) {
      const uint8_t* table = QyDibColorTable(dib);
      // Colour table entries are four bytes apart, so bytes 4 to 6 are the second colour.
      const bool white0 = table[0] == 255 && table[1] == 255 && table[2] == 255;
      const bool black0 = table[0] == 0 && table[1] == 0 && table[2] == 0;
      const bool white1 = table[4] == 255 && table[5] == 255 && table[6] == 255;
      const bool black1 = table[4] == 0 && table[5] == 0 && table[6] == 0;
      if ((white0 && black1) || (black0 && white1)) compression = 4;
      else if (!convert([](const OrvImage& i) { int error = 0; return i.ConvertTo8Bit(&error, nullptr); })) return 0;
    }
    if (bits == 32 && QyGetProfileInt(u"SxfOut", u"Tiff32To24", 0) != 0 &&
        !convert([](const OrvImage& i) { int error = 0; return i.Flatten32To24Bit(&error); }))
      return 0;
    // TIFF compression codes to the writer's kinds.
    const int depth = dib->biBitCount;
    const int kind = compression == 5 ? 1 : compression == 32773 ? 2 : compression == 2 ? 3 : compression == 3 ? 4
                     : compression == 4 && depth == 1 ? 5 : 0;
    if (TiffSaveDibGeo(path, dib, nullptr, kind, dpi, -1, nullptr, 0, nullptr, nullptr) < 0) return 0;
  }
  SxfDevPen pen;
  pen.width = 0.1f;
  const PenEntries e = RegisterPen(pen);
  Raster record;
  record.layer = currentLayerId;
  record.colour = e.colour, record.pen = e.pen, record.width = e.width;
  // The corners are map coordinates already, so they bypass AddPoints, which could map them a
  // second time. The repeated first corner closes the outline.
  const _FPOINT outline[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
  record.count = 5;
  record.first = static_cast<int>(points.size());
  points.insert(points.end(), outline, outline + 5);
  const QySplitPath written(path);
  // The name is taken from the path written, since ImagePath may have changed the one asked for.
  record.file = written.Name() + written.Ext();
  OrvLayer* layer = title.empty() ? OrvFindLayerById(currentLayerId) : nullptr;
  record.title = !title.empty() ? title : layer ? layer->GetTitle() : record.file;
  rasters.push_back(record);
  return 1;
}
