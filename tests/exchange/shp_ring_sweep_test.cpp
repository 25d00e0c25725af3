// Shapefile polygon rings as other programs write them: the sets made by
// shp_ring_sweep.py (ogr2ogr with -dim XY, XYZ, XYM and XYZM, and pyshp's
// Polygon, PolygonZ and PolygonM, with 1 to 4 outer rings, holes, islands
// in holes, holes in islands and the rings of a record in every order; and
// multipatch outer and inner rings by pyshp, stored open, and by ogr2ogr)
// read under every FixPol mode, and each record's polygons compared by the
// script with GDAL's reading of the same file: equal, or as the mode's rule
// says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "ogr_table.h"

#include "attrdb/orv_db.h"
#include "exchange/shp_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

const std::string kRingSweepScript = std::string(VELUNOR_SOURCE_DIR) + "/tests/exchange/shp_ring_sweep.py";

bool RingSweepPeers() {
  return OgrAvailable() &&
         std::system("/usr/bin/python3 -c 'import shapefile, shapely; from osgeo import ogr' 2>/dev/null") == 0;
}

void AppendSweepRing(std::ostream& out, OrvLayer* layer, int polygon) {
  const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
  const OrvArcRecord* arc = p && p->BoundaryCount > 0 ? layer->GetArc(std::abs(p->PBA[0]), 0) : nullptr;
  if (!arc) return;
  char text[96];
  for (int i = 0; i < arc->PointCount; ++i) {
    std::snprintf(text, sizeof text, "%s%.17g %.17g %.17g", i ? "," : "", arc->AP[3 * i], arc->AP[3 * i + 1],
                  arc->AP[3 * i + 2]);
    out << text;
  }
}

// One line per outer polygon: the record id, its ring and its holes' rings.
std::string SweepPolygonsOf(OrvLayer* layer) {
  std::ostringstream out;
  OrvDb* table = layer->GetKindDb(kOrvKindPolygon);
  const int rid = table->FindField(u"rid");
  for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n) {
    const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
    if (!p || (p->Flag & kOrvFlagHole)) continue;
    out << table->GetCellInt(rid, n, 1) << ";";
    AppendSweepRing(out, layer, n);
    for (int c = 0; c < p->ChildCount; ++c) {
      const OrvPolygonRecord* child = layer->GetPolygon(p->PCH[c], 0);
      if (!child || !(child->Flag & kOrvFlagHole)) continue;
      out << "|";
      AppendSweepRing(out, layer, p->PCH[c]);
    }
    out << "\n";
  }
  return out.str();
}

// Makes the sets with the script's `make` command into the folder, reads
// each under every FixPol mode into its ours-file, and gives the script's
// comparison (what it printed making the sets first); empty with a failure
// when a step fails.
std::string SweepReport(const std::string& make, const std::string& folder, size_t setCount) {
  std::filesystem::create_directories(folder);
  int status = 0;
  const std::string made =
      RunCommand("/usr/bin/python3 '" + kRingSweepScript + "' " + make + " '" + folder + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << made;
  std::ifstream list(folder + "/sets.txt");
  std::vector<std::string> sets;
  for (std::string name; list >> name;) sets.push_back(name);
  EXPECT_EQ(sets.size(), setCount) << made;
  if (status != 0 || sets.size() != setCount) return {};

  for (const std::string& name : sets)
    for (int mode = 0; mode <= 5; ++mode) {
      SCOPED_TRACE(name + " mode " + std::to_string(mode));
      ShpImport2 reader;
      // No .prj: the sets hold plane metres (zone IX), kept as they are.
      reader.SetTarget(1, 2, 9, 1.0);
      reader.SetFixPol(mode);
      EXPECT_EQ(reader.Open(plat::FromUtf8(folder + "/" + name + ".shp"), 0, nullptr), 1);
      std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
      EXPECT_TRUE(layer);
      if (!layer) return {};
      std::ofstream(folder + "/ours-" + name + "-" + std::to_string(mode) + ".txt") << SweepPolygonsOf(layer.get());
    }

  const std::string report =
      RunCommand("/usr/bin/python3 '" + kRingSweepScript + "' compare '" + folder + "' 2>&1", &status);
  std::cout << made << report;
  EXPECT_EQ(status, 0) << report;
  return status == 0 ? report : std::string();
}

}  // namespace

TEST(ShpRingSweep, EveryFixPolModeReadsTheSetsAsGdalOrAsItsRuleSays) {
  if (!RingSweepPeers()) GTEST_SKIP() << "ogr2ogr, pyshp, shapely or the GDAL Python bindings are missing";
  TestScratch scratch;
  const std::string report = SweepReport("make", scratch.Path("sets"), 7);
  ASSERT_FALSE(report.empty());
  // 7 sets of 156 records under 6 modes.
  EXPECT_NE(report.find("cases 6552 wrong 0\n"), std::string::npos) << report;
  // Every rule that makes a mode differ from GDAL was met.
  for (const char* rule : {"named [0-9]+: mode 0:", "named [0-9]+: mode 1:", "named [0-9]+: mode 2:",
                           "named [0-9]+: mode 3:"})
    EXPECT_TRUE(std::regex_search(report, std::regex(rule))) << rule << "\n" << report;
}

// Multipatch rings stored open are tested with their closing edge: an inner
// ring that only the open outline of a smaller outer ring seems to hold
// goes to the outer ring that holds it, as GDAL reads the record.
TEST(ShpRingSweep, MultipatchRingsReadAsGdalUnderEveryFixPolMode) {
  if (!RingSweepPeers()) GTEST_SKIP() << "ogr2ogr, pyshp, shapely or the GDAL Python bindings are missing";
  TestScratch scratch;
  const std::string report = SweepReport("make-multipatch", scratch.Path("sets"), 2);
  ASSERT_FALSE(report.empty());
  // 2 sets of 84 records under 6 modes.
  EXPECT_NE(report.find("cases 1008 wrong 0\n"), std::string::npos) << report;
  for (const char* rule : {"named [0-9]+: mode 2:", "named [0-9]+: mode 3:"})
    EXPECT_TRUE(std::regex_search(report, std::regex(rule))) << rule << "\n" << report;
}
