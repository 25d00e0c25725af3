// PDFs for the raster tests made by outside tools at run time (GDAL's PDF
// driver, Ghostscript's pdfwrite) and what poppler, GDAL and PROJ read in
// them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace pdf_test {

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string Peers() { return Quoted(std::string(VELUNOR_SOURCE_DIR) + "/tests/raster/pdf_peers.py"); }

// A GeoPDF of a gradient picture (one pixel a point) in the system over the
// corners; its path.
inline std::string MakeGeoPdf(const TestScratch& scratch, const std::string& name, const std::string& srs, double ulx,
                              double uly, double lrx, double lry, int width, int height,
                              const std::string& options = "GEO_ENCODING=ISO32000") {
  const std::string path = scratch.Path(name);
  char corners[200];
  std::snprintf(corners, sizeof corners, " %.9f %.9f %.9f %.9f %d %d ", ulx, uly, lrx, lry, width, height);
  RunCommand("/usr/bin/python3 " + Peers() + " make " + Quoted(path) + " " + Quoted(srs) + corners + options + " 2>&1");
  return path;
}

// A small well-formed PDF: one empty page, the information dictionary and,
// when given, an XMP metadata stream.
inline std::string MinimalPdf(const std::string& info, const std::string& xmp) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R" + std::string(xmp.empty() ? "" : " /Metadata 5 0 R") + " >>",
      "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 80 ] >>",
      "<< " + info + " >>"};
  if (!xmp.empty())
    objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp +
                      "\nendstream");
  std::string file = "%PDF-1.6\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// pdfinfo's value of the field ("Title", "Author", ...), UTF-8.
inline std::string PdfinfoField(const std::string& pdf, const std::string& field) {
  const std::string text = "\n" + RunCommand("pdfinfo -enc UTF-8 " + Quoted(pdf));
  const size_t at = text.find("\n" + field + ":");
  if (at == std::string::npos) return "<none>";
  size_t from = text.find_first_not_of(' ', at + field.size() + 2);
  return text.substr(from, text.find('\n', from) - from);
}

// gdalinfo's corners (lower-left, upper-left, upper-right, lower-right):
// in the file's system, then in degrees through cs2cs; empty on failure.
inline std::vector<double> PeerCorners(const std::string& pdf) {
  std::istringstream in(RunCommand("/usr/bin/python3 " + Peers() + " corners " + Quoted(pdf) + " 2>/dev/null"));
  std::vector<double> values;
  double v;
  while (in >> v) values.push_back(v);
  return values.size() == 16 ? values : std::vector<double>();
}

// pdfinfo's page size in points.
inline std::pair<double, double> PeerPageSize(const std::string& pdf) {
  std::istringstream in(RunCommand("/usr/bin/python3 " + Peers() + " size " + Quoted(pdf) + " 2>/dev/null"));
  double w = 0, h = 0;
  in >> w >> h;
  return {w, h};
}

// A picture as red, green, blue bytes, top row first.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  const uint8_t* At(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// A binary PPM (P6, maximum 255).
inline Rgb ReadPpm(const std::string& path) {
  Rgb picture;
  const std::string text = TestScratch::ReadFile(path);
  int maximum = 0, consumed = 0;
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maximum, &consumed) != 3) return {};
  const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
  if (text.size() < consumed + 1 + size) return {};
  picture.bytes.assign(text.begin() + consumed + 1, text.begin() + consumed + 1 + size);
  return picture;
}

// pdftoppm's rendering of page 1 at ten times the resolution, each pixel of
// the resolution taken at the centre of its 10 x 10 block: poppler smooths
// images drawn one to one, and draws them unsmoothed when they are
// magnified.
inline Rgb PeerRenderingSampled(const TestScratch& scratch, const std::string& pdf, int dpi) {
  constexpr int kFactor = 10;
  const Rgb large = [&] {
    const std::string stem = scratch.Path("pdftoppm-large");
    RunCommand("pdftoppm -r " + std::to_string(dpi * kFactor) + " -f 1 -l 1 -singlefile " + Quoted(pdf) + " " +
               Quoted(stem));
    return ReadPpm(stem + ".ppm");
  }();
  Rgb picture;
  picture.width = large.width / kFactor, picture.height = large.height / kFactor;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = large.At(x * kFactor + kFactor / 2, y * kFactor + kFactor / 2);
      picture.bytes.insert(picture.bytes.end(), p, p + 3);
    }
  return picture;
}

// pdftoppm's rendering of page 1 at the resolution.
inline Rgb PeerRendering(const TestScratch& scratch, const std::string& pdf, int dpi) {
  const std::string stem = scratch.Path("pdftoppm-page");
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + Quoted(pdf) + " " + Quoted(stem));
  return ReadPpm(stem + ".ppm");
}

}  // namespace pdf_test
