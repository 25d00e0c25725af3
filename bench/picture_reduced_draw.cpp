// Drawing an image picture of a 20,000 x 20,000 RGB file at 3 % of its size
// (a 600 x 600 device picture) through the renderer, beside ImageMagick's
// `convert -sample` of the same file to the same size in the same run. Three
// drawings: the first (the file read in full, the copy reduced by 16 made
// and written to the disk cache), one from the copy held in memory, and one
// of a new picture of the file from the disk copy. ImageMagick's time
// includes reading the file and writing its small result. Goal: every
// drawing faster than ImageMagick. VELUNOR_BENCH_PICTURE_SIZE sets another
// side (the file takes side x side x 3 bytes in the temporary folder).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_scratch.h"
#include "crs/view_transform.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"

namespace fs = std::filesystem;

namespace {

constexpr double kScale = 0.03;

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The picture file: bands of colour that change every 37 columns and 53
// rows, so that a wrong sample shows.
bool WritePicture(const std::string& path, int side) {
  OrvImage image;
  if (!image.CreateDib(side, side, 24, 0, nullptr, 0)) return false;
  uint8_t* bits = image.GetBits();
  const size_t stride = static_cast<size_t>(image.GetRowBytes());
  for (int y = 0; y < side; ++y) {
    uint8_t* row = bits + stride * y;
    for (int x = 0; x < side; ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 37 * 29);
      row[3 * x + 1] = static_cast<uint8_t>(y / 53 * 31);
      row[3 * x + 2] = static_cast<uint8_t>((x / 37 + y / 53) * 7);
    }
  }
  return image.SaveFile(plat::FromUtf8(path), nullptr, nullptr) != 0;
}

// One drawing of the picture onto a fresh view showing it at kScale device
// pixels per pixel; the seconds it took, or -1 when nothing was drawn.
double Draw(OrvPicture& picture, int side) {
  const int device = static_cast<int>(std::lround(side * kScale)) + 40;
  HDC dc = PlatCreateSurfaceDC(device, device, 96);
  PatBlt(dc, 0, 0, device, device, WHITENESS);
  OrvPaint paint;
  paint.dc = dc;
  paint.dpi = 96;
  paint.scaleDenominator = 1000;
  paint.viewArea = QyRotRect{side / 2.0, side / 2.0, device / kScale, device / kScale, 0};
  paint.clientRect = QyDRect(0, 0, device, device);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  const auto start = std::chrono::steady_clock::now();
  paint.DrawPicture(&picture);
  const double seconds = Seconds(start);
  // The centre of the view must show the picture, not the white surface.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  DeleteDC(dc);
  const uint32_t centre = pixels.empty() ? 0xFFFFFF : pixels[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF;
  return centre == 0xFFFFFF ? -1 : seconds;
}

void Place(OrvPicture& picture, const std::string& path, int side) {
  picture.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
  picture.SetPathName(plat::FromUtf8(path).c_str());
  CoordBlock block = picture.GetBlock();
  block.Type = kCoordPlane;
  block.RectRotMode = 0;
  block.Rotated = 0;
  block.RectQP[0] = _FPOINT(0, 0, 0);
  block.RectQP[2] = _FPOINT(side, side, 0);
  picture.SetBlock(block);
  picture.Recompute();
}

}  // namespace

int main() {
  const int side = static_cast<int>(BenchSize("VELUNOR_BENCH_PICTURE_SIZE", 20000));
  const fs::path dir = fs::temp_directory_path() / ("velunor_picture_bench_" + std::to_string(getpid()));
  fs::create_directories(dir / "cache");
  const std::string folder = dir.string(), path = folder + "/sheet.bmp";
  QySetProfileFile(plat::FromUtf8(folder + "/velunor.ini").c_str());
  QyWriteProfileString(u"OrvPicture", u"CacheFolder", plat::FromUtf8(folder + "/cache").c_str());
  OrvPictureReadSubImageSettings();
  if (!WritePicture(path, side)) {
    std::fprintf(stderr, "the %d x %d picture could not be made or written\n", side, side);
    fs::remove_all(dir);
    return 1;
  }
  double first = -1, memory = 1e9, disk = 1e9;
  {
    OrvPicture picture;
    Place(picture, path, side);
    first = Draw(picture, side);
    // The full image goes, as the picture cache lets it go; the copy stays.
    picture.ReleaseContent();
    for (int round = 0; round < 5; ++round) memory = std::min(memory, Draw(picture, side));
  }
  for (int round = 0; round < 5; ++round) {
    OrvPicture again;
    Place(again, path, side);
    disk = std::min(disk, Draw(again, side));
  }
  // ImageMagick under a policy of the run's own: the system's caps pictures
  // at 16,000 pixels a side.
  const std::string policy = folder + "/magick";
  fs::create_directories(policy);
  if (FILE* file = std::fopen((policy + "/policy.xml").c_str(), "w")) {
    std::fputs("<policymap>\n"
               "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"map\" value=\"4GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
               "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
               "  <policy domain=\"resource\" name=\"area\" value=\"2GP\"/>\n"
               "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
               "</policymap>\n",
               file);
    std::fclose(file);
  }
  const int target = static_cast<int>(std::lround(side * kScale));
  const std::string size = std::to_string(target) + "x" + std::to_string(target);
  const std::string command = "MAGICK_CONFIGURE_PATH='" + policy + "' MAGICK_TEMPORARY_PATH='" + folder +
                              "' convert '" + path + "' -sample " + size + "! '" + folder + "/magick.bmp' > /dev/null 2>&1";
  double magick = 1e9;
  for (int round = 0; round < 2; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    if (status != 0 || !fs::exists(folder + "/magick.bmp")) {
      magick = -1;
      break;
    }
    magick = std::min(magick, seconds);
  }
  std::printf("%d x %d picture drawn at 3 %% (%s): first %.3f s, memory copy %.4f s, disk copy %.4f s; "
              "ImageMagick convert -sample %.3f s: %.1f, %.0f and %.0f times faster (goal above 1)\n",
              side, side, size.c_str(), first, memory, disk, magick, magick > 0 ? magick / first : 0.0,
              magick > 0 ? magick / memory : 0.0, magick > 0 ? magick / disk : 0.0);
  BenchRecordTime("picture at 3 % first", first, 1);
  BenchRecordTime("picture at 3 % memory copy", memory, 1);
  BenchRecordTime("picture at 3 % disk copy", disk, 1);
  BenchRecordTime("convert -sample", magick, 1);
  fs::remove_all(dir);
  return first > 0 && memory > 0 && disk > 0 ? 0 : 1;
}
