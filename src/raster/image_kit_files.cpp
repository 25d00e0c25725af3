// The image kit's loader of plain image files for LoadImageFileAsDib: TIFF
// through the codec's TiffLoadImage, the other types through the raster
// image's readers.
#include "raster/image_kit_files.h"

#include "raster/orv_image.h"
#include "raster/tiff_codec.h"

PackedDib* LoadImageKitFile(const std::u16string& path, const std::u16string& extension) {
  if (extension == u".tif" || extension == u".tiff") {
    ImageKitDesc desc;
    if (TiffLoadImage(path, &desc, nullptr, nullptr, nullptr, kTiffFirstPage, nullptr) != kTiffOk) {
      QyDibFree(desc.Dib);
      return nullptr;
    }
    return desc.Dib;
  }
  OrvImage image;
  int code = 0;
  if (!image.OpenFile(path, &code, nullptr)) return nullptr;
  return image.SetDib(nullptr);
}
