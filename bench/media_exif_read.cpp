// Reading the GPS EXIF of 10,000 photos with JpegReadGps beside exiftool
// -fast -n on the same files in the same run. Goal: at least 20 times faster.
// VELUNOR_BENCH_PHOTOS (or the benchmarks' scale) sets the number of photos.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_scratch.h"
#include "foundation/qy_point.h"
#include "media/jpeg_info.h"

namespace fs = std::filesystem;

// Fills a folder with copies of one tagged JPEG and times two readers over it, one after the
// other. The first picture is generated and given its GPS block before it is copied, so both
// readers meet the same bytes in each file. JpegReadGps is called once per path inside this
// process, while exiftool is one process given the whole folder, so its time includes its
// start-up.
int main() {
  const fs::path dir = fs::temp_directory_path() / ("velunor_exif_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path first = dir / "p00000.jpg";
  if (std::system(("convert -size 640x480 plasma:fractal -quality 85 '" + first.string() + "'").c_str()) != 0) {
    std::fprintf(stderr, "needs ImageMagick's convert\n");
    return 1;
  }
  const _FPOINT where(139.7535, 35.6825, 41.2);
  const std::string firstNative = first.string();
  // Each byte becomes one UTF-16 unit, which is exact for ASCII paths.
  const std::u16string firstPath(firstNative.begin(), firstNative.end());
  JpegWriteGpsExif(firstPath, &where, 90, u"1:02:03", u"2026:12:15 10:20:30", u"Velunor");
  const int kPhotos = static_cast<int>(BenchSize("VELUNOR_BENCH_PHOTOS", 10000));
  // The tagged original counts as a photo, so the loop starts at 1: 10,000 photos are p00000.jpg
  // to p09999.jpg.
  std::vector<std::u16string> paths{firstPath};
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%05d.jpg", i);
    fs::copy_file(first, dir / name);
    const std::string p = (dir / name).string();
    paths.emplace_back(p.begin(), p.end());
  }

  const auto t0 = std::chrono::steady_clock::now();
  int withGps = 0;
  for (const std::u16string& path : paths) {
    JpegExifRecord record;
    // Only an answer of 1 counts; a printed count below the number of photos shows that some reads
    // found no GPS.
    if (JpegReadGps(path, &record, 0) == 1) ++withGps;
  }
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  const auto t1 = std::chrono::steady_clock::now();
  const std::string command = "exiftool -fast -n -q -GPSLatitude -GPSLongitude -GPSAltitude '" + dir.string() +
                              "' > /dev/null 2>&1";
  // A failed run is still timed, so the printout marks it and its ratio then means nothing.
  const int status = std::system(command.c_str());
  const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();

  std::printf("EXIF of %d photos: JpegReadGps %.3f s (%d with GPS), exiftool -fast -n %.3f s%s: %.1f times faster "
              "(goal at least 20)\n",
              kPhotos, ours, withGps, peer, status == 0 ? "" : " (exiftool failed)", peer / ours);
  BenchRecordTime("JpegReadGps", ours, kPhotos);
  BenchRecordTime("exiftool", peer, kPhotos);
  fs::remove_all(dir);
  return 0;
}
