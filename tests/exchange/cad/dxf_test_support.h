// What the DXF reader made of a drawing, as plain values: per layer its
// lines (arc vertices), its points with their texts and its polygon count;
// and what GDAL's own DXF driver reads from the same file.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_scratch.h"
#include "../ogr_table.h"
#include "attrdb/orv_db.h"
#include "exchange/cad/dxf_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

struct DxfSeenPoint {
  double x = 0, y = 0;
  std::string text;
};

struct DxfSeenLayer {
  std::vector<std::vector<_FPOINT>> lines;
  std::vector<DxfSeenPoint> points;
  int polygons = 0;
};

// Collects the layers by title. The project must not be null, so a caller that gets it from
// DxfReadPlain has to check the result first.
inline std::map<std::string, DxfSeenLayer> DxfSeeProject(OrvMgr* project) {
  std::map<std::string, DxfSeenLayer> seen;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    DxfSeenLayer& out = seen[plat::ToUtf8(layer->GetTitle())];
    for (int n = 1; n <= layer->GetCount(1, 1); ++n) {
      const OrvArcRecord* arc = layer->GetArc(n, 0);
      // Numbers without a record are skipped, so an index into lines need not be the arc's number
      // less one.
      if (!arc) continue;
      std::vector<_FPOINT> line;
      // AP holds x, y and z one after another for each vertex: vertex 2 is read from AP[6], AP[7]
      // and AP[8].
      for (int k = 0; k < arc->PointCount; ++k) line.emplace_back(arc->AP[3 * k], arc->AP[3 * k + 1], arc->AP[3 * k + 2]);
      out.lines.push_back(line);
    }
    OrvDb* table = layer->GetKindDb(4);
    const int textField = table->FindField(u"Text");
    for (int n = 1; n <= layer->GetCount(4, 1); ++n) {
      const OrvPointRecord* point = layer->GetPoint(n, 0);
      if (!point) continue;
      // Cleared for each point, so a point keeps an empty text when the table has no Text field,
      // and never the text of the point before.
      char16_t text[1100] = {};
      if (textField >= 0) table->GetCellText(textField, n, text, 1100, 0);
      out.points.push_back({point->P[0], point->P[1], plat::ToUtf8(text)});
    }
    out.polygons = layer->GetCount(3, 0);
  }
  return seen;
}

// Reads in drawing units (metres into plane zone 9), with the hatch areas on
// the entities' own layers unless hatchLayer is set.
inline std::unique_ptr<OrvMgr> DxfReadPlain(const std::string& path, int* code = nullptr, int hatchLayer = 0) {
  // The reader lives only for this call, while the project it builds passes to the caller. The
  // settings are made before Read.
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  reader.SetScale(1.0, 1.0);
  reader.SetKeepCurveDefinitions(0);
  reader.hatchLayerFlag = hatchLayer;
  int error = 0;
  // The error goes to a local first because code may be null. A failed read gives a null project
  // and the reader's code, a good one sets the code to 0.
  if (!reader.Read(plat::FromUtf8(path), &error, nullptr)) {
    if (code) *code = error;
    return nullptr;
  }
  if (code) *code = 0;
  return std::unique_ptr<OrvMgr>(reader.BuildProject(0, nullptr));
}

// The coordinates are one flat list, so hasZ decides the step through it: three numbers per vertex
// with Z, two without.
struct OgrDxfFeature {
  std::string layer, type, text;
  std::vector<double> numbers;  // the WKT's coordinates in order
  bool hasZ = false;
};

// GDAL's reading of the drawing: UTF-8 texts, block members one by one.
inline std::vector<OgrDxfFeature> OgrReadDxf(const std::string& path, const std::string& csvPath) {
  std::vector<OgrDxfFeature> features;
  int status = 0;
  RunCommand("ogr2ogr --config DXF_ENCODING UTF-8 --config DXF_MERGE_BLOCK_GEOMETRIES FALSE -f CSV -lco "
             "GEOMETRY=AS_WKT '" + csvPath + "' '" + path + "' 2>&1",
             &status);
  // A failed run gives the same empty list as a drawing without features, so a test should check
  // that the list is not empty before comparing.
  if (status != 0) return features;
  std::ifstream in(csvPath, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const auto rows = ParseCsv(buffer.str());
  if (rows.empty()) return features;
  const auto& head = rows[0];
  // Finds a column by its header, as its place in the row is not relied on; -1 marks one that is
  // absent, and its value then stays empty.
  auto column = [&](const std::string& name) {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return static_cast<int>(i);
    return -1;
  };
  const int wkt = column("WKT"), layer = column("Layer"), text = column("Text");
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    OgrDxfFeature f;
    const std::string w = wkt >= 0 && wkt < static_cast<int>(row.size()) ? row[wkt] : "";
    // The type is the word before the first space or bracket: "POINT Z (1 2 3)" gives POINT, and
    // the Z is noted apart in hasZ.
    f.type = w.substr(0, w.find_first_of(" ("));
    f.hasZ = w.find(" Z ") != std::string::npos || w.find(" Z(") != std::string::npos;
    if (layer >= 0 && layer < static_cast<int>(row.size())) f.layer = row[layer];
    if (text >= 0 && text < static_cast<int>(row.size())) f.text = row[text];
    std::string number;
    // The added space ends the last number when the text stops on a digit. "LINESTRING (0 0,1.5
    // -2)" gives 0, 0, 1.5 and -2, the capitals of the type name being passed over.
    for (const char c : w + " ") {
      if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == '+') {
        number += c;
      } else if (!number.empty()) {
        // A lone e passes the character test above but is no number, and std::stod would throw on
        // it.
        if (number != "e") f.numbers.push_back(std::stod(number));
        number.clear();
      }
    }
    features.push_back(f);
  }
  return features;
}

// Runs a Python script from the test data folder with the output path as its only argument.
// Returns that path, or an empty string when the script ends with a non-zero status, so callers
// must test for empty before reading.
inline std::string DxfGenerate(const TestScratch& scratch, const std::string& script, const std::string& name) {
  const std::string out = scratch.Path(name);
  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_TEST_DATA_DIR) + "/" + script + "' '" + out +
                              "' 2>&1";
  int status = 0;
  RunCommand(command, &status);
  return status == 0 ? out : std::string();
}
