/*
 * Tries the three image readers in turn, the first on the file itself and the other two on one
 * in-memory copy of its bytes, and looks up the icon folder.
 */
#include "app/app_sketch_icons.h"

#include <vector>

#include "app/app_file_path.h"
#include "platform/plat_file.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "shapes/shape_icons.h"

PackedDib* DecodeSketchIconFile(CFile* file) {
  if (!file) return nullptr;
  file->SeekToBegin();
  int status = 0;
  if (PackedDib* bmp = OrvImageFromBmpFile(file, &status, nullptr)) return bmp;
  // The BMP attempt may have moved the file position, so the copy starts again from the beginning.
  file->SeekToBegin();
  std::vector<uint8_t> bytes(static_cast<size_t>(file->GetLength()));
  bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  if (bytes.empty()) return nullptr;
  PngReadResult png;
  if (PackedDib* image = PngDecodeMemory(bytes.data(), bytes.size(), &png)) return image;
  JpegReadResult jpeg;
  return JpegDecodeMemory(bytes.data(), bytes.size(), &jpeg);
}

std::u16string SketchIconResourceFolder() {
  std::u16string folder;
  return ResolveAppFilePath(u"resources", folder) ? folder : std::u16string();
}


