// What "ogrinfo -al" of GDAL's GML driver (with its FGD templates) reads
// from a file: per layer its features, each with its fields and the rings of
// its WKT geometry (x east, y north).
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ogr_table.h"

namespace fgd_test {

struct OgrFeature {
  std::map<std::string, std::string> fields;
  std::string wkt;
  std::vector<std::vector<std::pair<double, double>>> rings;  // (x, y)
};

using OgrLayers = std::map<std::string, std::vector<OgrFeature>>;

// Each innermost parenthesised list of the WKT as a ring of (x, y).
inline std::vector<std::vector<std::pair<double, double>>> WktRings(const std::string& wkt) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  size_t i = 0;
  while ((i = wkt.find('(', i)) != std::string::npos) {
    ++i;
    if (i < wkt.size() && wkt[i] == '(') continue;
    const size_t end = wkt.find(')', i);
    if (end == std::string::npos) break;
    std::vector<std::pair<double, double>> ring;
    std::istringstream points(wkt.substr(i, end - i));
    std::string point;
    while (std::getline(points, point, ',')) {
      std::istringstream xy(point);
      double x = 0, y = 0;
      if (xy >> x >> y) ring.emplace_back(x, y);
    }
    rings.push_back(ring);
    i = end + 1;
  }
  return rings;
}

// The features of "ogrinfo -al" output.
inline OgrLayers OgrInfoText(const std::string& text) {
  OgrLayers layers;
  std::istringstream lines(text);
  std::string line;
  std::vector<OgrFeature>* layer = nullptr;
  OgrFeature* feature = nullptr;
  while (std::getline(lines, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      const std::string name = line.substr(11, line.find(')') - 11);
      layer = &layers[name];
      layer->emplace_back();
      feature = &layer->back();
      continue;
    }
    if (!feature || line.size() < 3 || line[0] != ' ' || line[1] != ' ') {
      if (line.empty()) feature = nullptr;
      continue;
    }
    const std::string body = line.substr(2);
    const size_t eq = body.find(") = ");
    if (eq != std::string::npos && body.find(" (") < eq) {
      feature->fields[body.substr(0, body.find(" ("))] = body.substr(eq + 4);
    } else if (body.rfind("POINT", 0) == 0 || body.rfind("LINESTRING", 0) == 0 || body.rfind("POLYGON", 0) == 0 ||
               body.rfind("MULTI", 0) == 0 || body.rfind("CURVE", 0) == 0) {
      feature->wkt = body;
      feature->rings = WktRings(body);
    }
  }
  return layers;
}

inline OgrLayers OgrInfo(const std::string& path) {
  return OgrInfoText(RunCommand("ogrinfo -ro -al '" + path + "' 2>/dev/null"));
}

// What GDAL's GML driver reads from each of many files, through one run of
// GDAL's Python binding (one process instead of one per file), printed in
// ogrinfo's feature form; empty when the binding is missing.
inline std::vector<OgrLayers> OgrInfoFiles(const std::vector<std::string>& paths, const std::string& scratchFile) {
  std::string script =
      "import sys\n"
      "from osgeo import gdal, ogr\n"
      "gdal.PushErrorHandler('CPLQuietErrorHandler')\n"
      "for path in sys.argv[1:]:\n"
      "    print('@@FILE')\n"
      "    ds = ogr.Open(path)\n"
      "    if ds is None: continue\n"
      "    for layer in ds:\n"
      "        for f in layer:\n"
      "            print('OGRFeature(%s):%d' % (layer.GetName(), f.GetFID()))\n"
      "            for i in range(f.GetFieldCount()):\n"
      "                if f.IsFieldSet(i): print('  %s (String) = %s' % (f.GetFieldDefnRef(i).GetName(), f.GetFieldAsString(i)))\n"
      "            g = f.GetGeometryRef()\n"
      "            if g is not None: print('  ' + g.ExportToIsoWkt().replace(' Z ', ' ').replace(' Z(', ' ('))\n"
      "            print('')\n";
  {
    std::ofstream out(scratchFile);
    out << script;
  }
  std::string command = "GML_SKIP_CORRUPTED_FEATURES=YES /usr/bin/python3 '" + scratchFile + "'";
  for (const std::string& path : paths) command += " '" + path + "'";
  const std::string text = RunCommand(command + " 2>/dev/null");
  std::vector<OgrLayers> result;
  size_t at = text.find("@@FILE\n");
  while (at != std::string::npos) {
    const size_t next = text.find("@@FILE\n", at + 7);
    result.push_back(OgrInfoText(text.substr(at + 7, next == std::string::npos ? std::string::npos : next - at - 7)));
    at = next;
  }
  if (result.size() != paths.size()) result.clear();
  return result;
}

}  // namespace fgd_test
