// Reads bar codes from black and white pixels with zbarimg (zbar-tools):
// the pixels go into a PGM file of the test's scratch folder, scaled and
// framed by a white margin, and zbarimg answers the symbol's raw bytes.
#pragma once
#include <fstream>
#include <functional>
#include <string>

#include "run_command.h"
#include "test_scratch.h"

inline bool ZbarAvailable() { return !RunCommand("command -v zbarimg").empty(); }

// dark(x, y) for 0 <= x < width, 0 <= y < height; each pixel becomes
// scale x scale pixels.
inline std::string ZbarRead(const TestScratch& scratch, int width, int height,
                            const std::function<bool(int, int)>& dark, int scale = 1, int margin = 16) {
  const std::string path = scratch.Path("zbar.pgm");
  const int w = width * scale + 2 * margin, h = height * scale + 2 * margin;
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << w << " " << h << "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = (x - margin) / scale, sy = (y - margin) / scale;
      const bool inside = x >= margin && y >= margin && sx < width && sy < height;
      out.put(inside && dark(sx, sy) ? '\0' : '\xff');
    }
  out.close();
  return RunCommand("zbarimg --quiet --raw -Sbinary '" + path + "' 2>/dev/null");
}
