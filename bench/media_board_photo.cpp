// Composing a 2048 x 1536 board at 50 % over a 6000 x 4000 photo with
// ComposeBoard, beside ImageMagick's `composite -dissolve 50` of the same
// board (white made transparent) over the same photo; and stamping the check
// values of a photo of about 20 MB with JpegAddCheckValues, beside
// `sha256sum` of the same file. Goals: the composition faster than
// ImageMagick, the stamp no slower than sha256sum. ImageMagick's time
// includes reading and writing its uncompressed files, ours the composition
// alone; the stamp's time includes reading the photo and writing its copy.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "bench_scratch.h"
#include "media/board_photo.h"
#include "media/jpeg_check_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Run(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return -1;
  return Seconds(start);
}

// A picture of noise with white patches, written as a 24-bit image.
bool MakePicture(OrvImage& image, int width, int height, unsigned seed, bool whitePatches) {
  if (!image.CreateDib(width, height, 24, 0, nullptr, 0)) return false;
  std::mt19937 random(seed);
  uint8_t* bits = image.GetBits();
  const int stride = image.GetRowBytes();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bits + static_cast<size_t>(stride) * y;
    for (int x = 0; x < width * 3; ++x) row[x] = static_cast<uint8_t>(random());
    if (whitePatches && (y / 64) % 3 == 0)
      for (int x = 0; x < width * 3; x += 3 * 128) row[x] = row[x + 1] = row[x + 2] = 255;
  }
  return true;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("velunor_board_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string folder = dir.string();

  // The composition.
  OrvImage photo, board;
  if (!MakePicture(photo, 6000, 4000, 1, false) || !MakePicture(board, 2048, 1536, 2, true)) {
    std::fprintf(stderr, "no memory for the pictures\n");
    return 1;
  }
  int code = 0;
  if (!photo.SaveFile(plat::FromUtf8(folder + "/photo.bmp"), &code, nullptr) ||
      !board.SaveFile(plat::FromUtf8(folder + "/board.bmp"), &code, nullptr)) {
    std::fprintf(stderr, "the pictures could not be written (%d)\n", code);
    return 1;
  }
  const BoardRect display{0, 0, 6000, 4000}, placed{1000, 800, 3047, 2335};
  double ours = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<OrvImage> result(ComposeBoard(photo, board, display, placed, 127));
    const double s = Seconds(start);
    if (!result) {
      std::fprintf(stderr, "ComposeBoard failed\n");
      return 1;
    }
    ours = std::min(ours, s);
  }
  const std::string prepare = "convert '" + folder + "/board.bmp' -transparent white '" + folder + "/board.png'";
  const std::string peer = "composite -dissolve 50 -geometry +1000+800 '" + folder + "/board.png' '" + folder +
                           "/photo.bmp' '" + folder + "/out.bmp'";
  double magick = -1;
  if (std::system(prepare.c_str()) == 0) {
    magick = 1e9;
    for (int round = 0; round < 2; ++round) magick = std::min(magick, Run(peer));
  }
  std::printf("board 2048 x 1536 at 50 %% over 6000 x 4000: ComposeBoard %.3f s, ImageMagick composite %.3f s: "
              "%.1f times faster (goal above 1)\n",
              ours, magick, magick > 0 ? magick / ours : 0.0);
  BenchRecordTime("ComposeBoard", ours, 1);
  BenchRecordTime("composite -dissolve 50", magick, 1);

  // The stamp of a photo of about 20 MB.
  const std::string big = folder + "/big.jpg";
  if (std::system(("convert -size 5400x4000 xc:gray +noise Random -quality 97 '" + big + "'").c_str()) != 0) {
    std::fprintf(stderr, "needs ImageMagick's convert\n");
    return 1;
  }
  double stamp = 1e9;
  for (int round = 0; round < 5; ++round) {
    const std::string target = folder + "/big-" + std::to_string(round) + "--.jpg";
    const auto start = std::chrono::steady_clock::now();
    const int answer = JpegAddCheckValues(big.c_str(), target.c_str());
    const double s = Seconds(start);
    if (answer != 0) {
      std::fprintf(stderr, "JpegAddCheckValues answered %d\n", answer);
      return 1;
    }
    stamp = std::min(stamp, s);
    fs::remove(target);
  }
  double sum = 1e9;
  for (int round = 0; round < 5; ++round) sum = std::min(sum, Run("sha256sum '" + big + "'"));
  std::printf("check values of a %.1f MB photo: JpegAddCheckValues %.3f s, sha256sum %.3f s: %.2f of its time "
              "(goal at most 1)\n",
              fs::file_size(big) / 1e6, stamp, sum, stamp / sum);
  BenchRecordTime("JpegAddCheckValues", stamp, 1);
  BenchRecordTime("sha256sum", sum, 1);
  fs::remove_all(dir);
  return 0;
}
