/*
 * Reads a window of a raster file by having gdal_translate write it to a temporary 24-bit BMP and
 * loading that. Decode calls ReadHeader first, because the picture's size bounds the window and
 * its origin and cell sizes place the result on the map. Both are handed out as function pointers
 * in one decoder record. The decoded image holds tightly packed rows from the top, three bytes a
 * pixel in DIB order, and OrvPluginImageToDib turns such an image into a bottom-up DIB.
 */
#include "raster/jp2_gdal_decoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_temp_name.h"
#include "graphics/image_file_load.h"
#include "platform/plat_utf8.h"
#include "raster/gdal_raster_info.h"
#include "raster/orv_picture_limits.h"
#include "raster/qy_gdal.h"

namespace {

constexpr int kConversionTimeoutMs = 120000;

// Writes its outputs only on success. The datum text may fill its whole field without a
// terminating zero, so its length is bounded by the field size.
int ReadHeader(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef, std::u16string* name) {
  EcwInfoRecord record;
  if (!EcwReadInfo(fileName, &record, nullptr) || record.Width == 0 || record.Height == 0) return 0;
  info->Width = record.Width;
  info->Height = record.Height;
  info->Bands = record.Bands;
  info->CellSizeX = record.CellSizeX;
  info->CellSizeY = record.CellSizeY;
  info->OriginX = record.OriginX;
  info->OriginY = record.OriginY;
  // The far corner can lie on the lower side: origin 100, cell size -0.5 and 40 rows give 80. The
  // rectangle is therefore built from minima and maxima.
  const double x2 = record.OriginX + record.CellSizeX * record.Width;
  const double y2 = record.OriginY + record.CellSizeY * record.Height;
  *georef = QyDRect(std::min(record.OriginX, x2), std::min(record.OriginY, y2), std::max(record.OriginX, x2),
                    std::max(record.OriginY, y2));
  *name = plat::FromUtf8(std::string(record.Datum, strnlen(record.Datum, sizeof record.Datum)));
  return 1;
}

std::u16string Number(int64_t value) { return plat::FromUtf8(std::to_string(value)); }

// The window is both input and output: it comes in as wished and, on success, goes out clamped to
// the picture. Null means the whole picture. The reduction is a divisor and must be at least 1.
QyPluginRasterImage* Decode(const std::u16string& fileName, tagRECT* window, int reduction, QyDRect* georef,
                            int* code, QyProgress*) {
  QyPluginRasterInfo info;
  QyDRect whole;
  std::u16string name;
  std::error_code error;
  // The tool then gets a path that depends on no working directory and cannot be read as an
  // option.
  const std::filesystem::path absolute = std::filesystem::absolute(plat::ToUtf8(fileName), error);
  if (error || !ReadHeader(plat::FromUtf8(absolute.string()), &info, &whole, &name)) {
    *code = kQyPluginUnreadable;
    return nullptr;
  }
  const int64_t width = info.Width, height = info.Height;
  int64_t left = 0, top = 0, right = width, bottom = height;
  if (window) {
    left = std::clamp<int64_t>(window->left, 0, width);
    top = std::clamp<int64_t>(window->top, 0, height);
    right = std::clamp<int64_t>(window->right, 0, width);
    bottom = std::clamp<int64_t>(window->bottom, 0, height);
  }
  // A window wholly outside the picture collapses to nothing when clamped and ends here.
  if (right <= left || bottom <= top) {
    *code = kJp2NoWindow;
    return nullptr;
  }
  // Rounds up so that a partial last cell keeps its pixel: 1001 columns at reduction 4 give 251.
  const int64_t outWidth = (right - left + reduction - 1) / reduction;
  const int64_t outHeight = (bottom - top + reduction - 1) / reduction;
  // Checked before the tool runs, so an oversized request costs no conversion.
  if (static_cast<uint64_t>(outWidth) * static_cast<uint64_t>(outHeight) > OrvPictureMaxPixels()) {
    *code = kJp2TooLarge;
    return nullptr;
  }
  QyGDAL gdal;
  const std::u16string scratch = QyMakeUniquePath(u"jp2", u".bmp");
  if (scratch.empty() || !gdal.Locate()) {
    *code = kQyPluginUnreadable;
    return nullptr;
  }
  // Three bands of bytes: the first three, or the only one three times.
  std::vector<std::u16string> arguments = {u"-q", u"--config", u"GDAL_PAM_ENABLED", u"NO", u"-of", u"BMP",
                                           u"-ot", u"Byte"};
  // Fewer than three bands repeat the first, giving grey; the output has three bands either way,
  // as the 24-bit check below requires.
  for (int band : info.Bands >= 3 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 1, 1}) {
    arguments.push_back(u"-b");
    arguments.push_back(Number(band));
  }
  // GDAL takes the source window as offset and size, not as two corners: columns 10 to 50 are
  // passed as 10 and 40.
  for (std::u16string word : {std::u16string(u"-srcwin"), Number(left), Number(top), Number(right - left),
                              Number(bottom - top), std::u16string(u"-outsize"), Number(outWidth), Number(outHeight)})
    arguments.push_back(std::move(word));
  arguments.push_back(plat::FromUtf8(absolute.string()));
  arguments.push_back(scratch);
  gdal.RunToolWithProgress(u"gdal_translate", arguments, QyGDAL::kCapture, kConversionTimeoutMs);
  PackedDib* dib = gdal.GetExitCode() == 0 && !gdal.TimedOut() ? LoadImageFileAsDib(scratch) : nullptr;
  // Deleted before the result is examined, so a failed conversion leaves no temporary file either.
  QyDeleteFile(scratch, 0);
  QyDeleteFile(scratch + u".aux.xml", 0);
  // Frees the DIB on each return below.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> held(dib, QyDibFree);
  // The height may be negative, which marks a DIB stored from the top, so its absolute value is
  // compared.
  if (!dib || dib->biBitCount != 24 || dib->biWidth != outWidth || std::abs(dib->biHeight) != outHeight) {
    *code = kQyPluginUnreadable;
    return nullptr;
  }
  auto image = std::make_unique<QyPluginRasterImage>();
  image->Width = static_cast<int32_t>(outWidth);
  image->Height = static_cast<int32_t>(outHeight);
  const size_t rowBytes = static_cast<size_t>(outWidth) * 3;
  image->Pixels.resize(rowBytes * static_cast<size_t>(outHeight));
  // DIB rows are padded to four bytes: 5 pixels take 15 bytes in the image but 16 in the DIB.
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* bits = QyDibBits(dib);
  for (int64_t row = 0; row < outHeight; ++row) {
    const int64_t memoryRow = dib->biHeight > 0 ? outHeight - 1 - row : row;
    std::memcpy(image->Pixels.data() + rowBytes * row, bits + stride * memoryRow, rowBytes);
  }
  if (window) *window = tagRECT{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                                static_cast<int32_t>(bottom)};
  if (georef) {
    // Uses the clamped window in full-size pixels, so the reduction does not shift the map
    // rectangle.
    const double x1 = info.OriginX + info.CellSizeX * left, x2 = info.OriginX + info.CellSizeX * right;
    const double y1 = info.OriginY + info.CellSizeY * top, y2 = info.OriginY + info.CellSizeY * bottom;
    *georef = QyDRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
  *code = 0;
  return image.release();
}

}  // namespace

QyPluginRasterDecoder OrvJp2GdalDecoder() {
  QyPluginRasterDecoder decoder;
  decoder.ReadHeader = &ReadHeader;
  decoder.Decode = &Decode;
  return decoder;
}

// Returns null for an empty size or a pixel buffer shorter than the size demands; surplus bytes
// are ignored.
PackedDib* OrvPluginImageToDib(const QyPluginRasterImage& image) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() < static_cast<size_t>(image.Width) * 3 * static_cast<size_t>(image.Height))
    return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderSize;
  header.biWidth = image.Width;
  header.biHeight = image.Height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  const uint32_t stride = QyDibHeaderStride(header);
  header.biSizeImage = stride * static_cast<uint32_t>(image.Height);
  PackedDib* dib = QyDibAlloc(kDibHeaderSize + static_cast<size_t>(header.biSizeImage));
  if (dib == nullptr) return nullptr;
  // Clears the padding at the row ends, which the copy below does not touch.
  std::memset(dib, 0, kDibHeaderSize + static_cast<size_t>(header.biSizeImage));
  std::memcpy(dib, &header, sizeof header);
  uint8_t* bits = QyDibBits(dib);
  const size_t rowBytes = static_cast<size_t>(image.Width) * 3;
  // The positive height in the header means rows from the bottom, so the first image row goes
  // last.
  for (int32_t row = 0; row < image.Height; ++row)
    std::memcpy(bits + static_cast<size_t>(stride) * (image.Height - 1 - row), image.Pixels.data() + rowBytes * row,
                rowBytes);
  return dib;
}
