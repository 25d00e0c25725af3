// GDAL's DXF header template with the drawing's unit in metres: GDAL's own
// template declares every drawing it writes in inches ($INSUNITS 1), which
// a reader that honours the unit takes at 0.0254 of its size. Tests that
// write drawings in metres with ogr2ogr pass this one (-dsco HEADER=...).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// Writes the template to path; false when GDAL's template is not installed
// or no longer holds the inch unit.
inline bool WriteGdalDxfHeaderInMetres(const std::string& path) {
  std::ifstream in("/usr/share/gdal/header.dxf");
  if (!in) return false;
  std::stringstream header;
  header << in.rdbuf();
  std::string text = header.str();
  const std::string inches = "$INSUNITS\n 70\n     1\n";
  const size_t at = text.find(inches);
  if (at == std::string::npos) return false;
  text.replace(at, inches.size(), "$INSUNITS\n 70\n     6\n");
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}
