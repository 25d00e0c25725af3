// Helpers of the mesh tests: grids written as ESRI ASCII grids, GDAL's tools
// run on them (values at points, nearest and bilinear), and meshes filled
// from a function.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "raster/mesh/orv_hmesh.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"

namespace mesh_test {

inline bool HaveGdal() { return std::system("command -v gdal_translate >/dev/null 2>&1") == 0; }

// An ASCII grid of width x height cells from (x1, y1), the first line the
// northern row; value(column, row from the south).
inline std::string AsciiGrid(int width, int height, double x1, double y1, double cell,
                             const std::function<double(int, int)>& value, double noData = -9999) {
  std::ostringstream out;
  out.precision(10);
  out << "ncols " << width << "\nnrows " << height << "\nxllcorner " << x1 << "\nyllcorner " << y1
      << "\ncellsize " << cell << "\nNODATA_value " << noData << "\n";
  for (int r = height - 1; r >= 0; --r) {
    for (int c = 0; c < width; ++c) out << (c ? " " : "") << value(c, r);
    out << "\n";
  }
  return out.str();
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// What gdallocationinfo reports for each point, in one run (NAN where it
// reports nothing).
inline std::vector<double> GdalValuesAt(const std::string& path, const std::vector<std::pair<double, double>>& points) {
  std::string input;
  char line[128];
  for (auto [x, y] : points) {
    std::snprintf(line, sizeof line, "%.10f %.10f\n", x, y);
    input += line;
  }
  const std::string text = RunCommand("printf -- '" + input + "' | gdallocationinfo -geoloc -valonly " + Quote(path) +
                                      " 2>/dev/null");
  std::vector<double> values;
  std::istringstream lines(text);
  std::string row;
  while (std::getline(lines, row)) values.push_back(row.empty() ? NAN : std::strtod(row.c_str(), nullptr));
  values.resize(points.size(), NAN);
  return values;
}

inline double GdalValueAt(const std::string& path, double x, double y) { return GdalValuesAt(path, {{x, y}})[0]; }

// GDAL's bilinear value between the pixel centres around the point: the
// raster warped onto one tiny pixel centred there (written to `scratch`,
// removed again); NAN where GDAL gives nothing.
inline double GdalBilinearAt(const std::string& path, double x, double y, const std::string& scratch) {
  const double d = 1e-9 * (std::fabs(x) + std::fabs(y) + 1);
  char window[160];
  std::snprintf(window, sizeof window, "%.12f %.12f %.12f %.12f", x - d, y - d, x + d, y + d);
  const std::string text = RunCommand("gdalwarp -q -overwrite -r bilinear -ot Float64 -dstnodata -99999 -te " +
                                      std::string(window) + " -ts 1 1 " + Quote(path) + " " + Quote(scratch) +
                                      " 2>/dev/null && gdallocationinfo -valonly " + Quote(scratch) +
                                      " 0 0 2>/dev/null; rm -f " + Quote(scratch));
  if (text.empty()) return NAN;
  const double value = std::strtod(text.c_str(), nullptr);
  return value == -99999 ? NAN : value;
}

// A mesh of the size over the rectangle with stored values from the function.
inline void FillMesh(OrvHMesh* mesh, int width, int height, const QyDRect& rect, int coordType, double factor,
                     const std::function<int32_t(int, int)>& value) {
  mesh->Allocate(width, height, 0);
  mesh->SetExtent(rect, coordType);
  mesh->HeightFactor = factor;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) mesh->Cells[static_cast<size_t>(r * width + c)] = value(c, r);
  mesh->ComputeMinMax(0);
}

}  // namespace mesh_test
