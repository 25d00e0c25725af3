// The encoders behind QyWIC: the picture goes through the program's own PNG,
// JPEG, TIFF, GIF and BMP writers into a scratch file whose bytes are the
// stream; HD Photo and HEIF through the encoder programs of their Debian
// packages (JxrEncApp of libjxr-tools, heif-enc of libheif-examples), handed
// a BMP or PNG of the picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/qy_file.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_file.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_gif.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image_tiff.h"
#include "raster/qy_wic_frames.h"

namespace {

// A file that cannot be opened gives the same empty result as an empty one; the callers treat both
// as a failed encoding.
std::vector<uint8_t> FileBytes(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* in = std::fopen(plat::ToUtf8(path).c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  }
  return bytes;
}

// The picture through JxrEncApp (quality 0..1, 1 lossless) or heif-enc
// (quality 0..100); empty without the program or when it fails.
std::vector<uint8_t> EncodeThroughProgram(QyWicCodec codec, OrvImage& image, double quality) {
  // The picture is written to one scratch file and the program makes the other. `written` stays 0
  // when a name or the input could not be made, and the program is then not started.
  const bool hdp = codec == QyWicCodec::kHdp;
  const std::string program = plat::FindProgram(hdp ? "JxrEncApp" : "heif-enc");
  if (program.empty()) return {};
  const std::u16string input = QyMakeUniquePath(u"wic", hdp ? u".bmp" : u".png");
  const std::u16string output = QyMakeUniquePath(u"wic", hdp ? u".hdp" : u".heic");
  std::vector<uint8_t> bytes;
  int written = 0;
  if (!input.empty() && !output.empty()) {
    if (hdp) {
      CFile out;
      if (out.Open(input, CFile::modeCreate | CFile::modeWrite)) {
        int error = 0;
        written = image.WriteBmp(&out, &error, nullptr);
        out.Close();
      }
    } else {
      written = PngWriteImage(input, image);
    }
  }
  if (written) {
    char level[16];
    std::vector<std::string> argv;
    if (hdp) {
      // A quality of 0.999 would print as "1.00" and ask for lossless coding. The limit of 0.99
      // leaves that to a quality of 1 or more, which sends "1.0" instead.
      std::snprintf(level, sizeof level, "%.2f", std::min(quality, 0.99));
      argv = {program, "-i", plat::ToUtf8(input), "-o", plat::ToUtf8(output), "-q", quality >= 1.0 ? "1.0" : level};
    } else {
      // This program takes whole numbers: 0.85 becomes "85".
      std::snprintf(level, sizeof level, "%d", static_cast<int>(std::lround(quality * 100)));
      argv = {program, "-q", level, plat::ToUtf8(input), "-o", plat::ToUtf8(output)};
    }
    if (WicRunCodecProgram(argv)) bytes = FileBytes(output);
  }
  // Both files go whether or not the program succeeded; the output may hold a partial picture
  // after a failure.
  if (!input.empty()) QyDeleteFile(input, 0);
  if (!output.empty()) QyDeleteFile(output, 0);
  return bytes;
}

}  // namespace

// Rebuilds a bottom-up picture from the top-down rows and hands it to the writer of the format;
// every failure answers an empty vector. `stride` has to be the row size of a picture of this
// width and depth, as it steps through source and copy alike. Quality reaches only JPEG, HD Photo
// and HEIF.
std::vector<uint8_t> WicEncodeFrame(QyWicCodec codec, int width, int height, int bits, const uint8_t* rows,
                                    uint32_t stride, double dpiX, double dpiY, double quality) {
  if (codec == QyWicCodec::kIco || codec == QyWicCodec::kNone) return {};
  PackedDib* dib = OrvAllocDib(width, height, bits, 0);
  if (!dib) return {};
  for (int y = 0; y < height; ++y)
    std::memcpy(QyDibBits(dib) + static_cast<size_t>(height - 1 - y) * stride, rows + static_cast<size_t>(y) * stride,
                stride);
  dib->biXPelsPerMeter = static_cast<int32_t>(std::lround(dpiX * 1000 / 25.4));
  dib->biYPelsPerMeter = static_cast<int32_t>(std::lround(dpiY * 1000 / 25.4));
  const int dpi = static_cast<int>(std::lround(dpiX));
  // JPEG is encoded straight from the block in memory, without a scratch file, so the block is
  // still ours to free.
  if (codec == QyWicCodec::kJpeg) {
    std::vector<uint8_t> bytes = JpegEncodeMemory(dib, static_cast<int>(std::lround(quality * 100)), dpi);
    QyDibFree(dib);
    return bytes;
  }
  OrvImage image;
  // The image takes over the block and gives back the one it held, which is freed. From here the
  // block must not be freed directly.
  QyDibFree(image.ExchangeDib(dib));
  // Without a known resolution the image keeps its own setting.
  if (dpi > 0) image.SetResolution(dpi);
  if (codec == QyWicCodec::kHdp || codec == QyWicCodec::kHeic) return EncodeThroughProgram(codec, image, quality);
  const std::u16string path = QyMakeUniquePath(u"wic", u".tmp");
  if (path.empty()) return {};
  int written = 0;
  switch (codec) {
    case QyWicCodec::kPng: written = PngWriteImage(path, image); break;
    case QyWicCodec::kTiff: written = TiffWriteImage(path, image); break;
    case QyWicCodec::kGif: written = GifWriteImage(path, image); break;
    // The BMP writer works on an open file where the others take a path. It has to be closed
    // before FileBytes reads it, or buffered bytes could be missing.
    case QyWicCodec::kBmp: {
      CFile out;
      if (out.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        int error = 0;
        written = image.WriteBmp(&out, &error, nullptr);
        out.Close();
      }
      break;
    }
    default: break;
  }
  // A file is read back only when its writer reported success, so a partial one does not pass for
  // a picture; it is deleted either way.
  std::vector<uint8_t> bytes = written ? FileBytes(path) : std::vector<uint8_t>{};
  QyDeleteFile(path, 0);
  return bytes;
}
