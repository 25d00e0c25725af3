// Features handed to the GDAL-based peers of the benchmarks: written as CSV
// files of WKT (one geometry and its attribute columns a line) and turned
// into layers of one GeoPackage by ogr2ogr. None of it is timed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

enum class BenchWkt { kPoint, kLine, kPolygon };

inline bool BenchHaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Appends the quoted WKT of the vertices (a polygon's ring closed already).
inline void BenchAppendWkt(std::string& out, const _FPOINT* v, size_t count, BenchWkt kind) {
  out += kind == BenchWkt::kPoint ? "\"POINT (" : kind == BenchWkt::kLine ? "\"LINESTRING (" : "\"POLYGON ((";
  char buffer[64];
  for (size_t k = 0; k < count; ++k) {
    std::snprintf(buffer, sizeof buffer, "%s%.3f %.3f", k ? "," : "", v[k].x, v[k].y);
    out += buffer;
  }
  out += kind == BenchWkt::kPolygon ? "))\"" : ")\"";
}

// Turns the CSV (a "WKT" column first) into the layer `name` of the
// GeoPackage, in the given EPSG code; the GeoPackage is added to when it exists.
inline bool BenchCsvToGeoPackage(const std::filesystem::path& csv, const std::filesystem::path& gpkg,
                                 const std::string& name, int epsg) {
  const std::string command = std::string("ogr2ogr -q -f GPKG ") + (std::filesystem::exists(gpkg) ? "-update " : "") +
                              "-a_srs EPSG:" + std::to_string(epsg) +
                              " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -nln " +
                              name + " '" + gpkg.string() + "' '" + csv.string() + "'";
  return std::system(command.c_str()) == 0;
}
