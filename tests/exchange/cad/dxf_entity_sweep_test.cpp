// The DXF entity sweep: a drawing made by ezdxf (dxf_entity_sweep.py) of
// TEXTs for every pair of alignment codes, TEXTs of every %% code, MTEXTs of
// every formatting code, MLINEs, DIMENSIONs with their picture blocks and
// INSERT arrays, read by the reader and compared case by case with ezdxf's
// reading: texts stand where ezdxf anchors them, aligned as it aligns them,
// and say what it says; the MLINE, DIMENSION and array cases draw ezdxf's
// decomposition of them (lines within the curve tolerance, points, filled
// shapes and texts); and nothing the drawing holds is left out unsaid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "dxf_curve_distance.h"
#include "dxf_test_support.h"

namespace dxf_entity_sweep {
namespace {

using dxf_curve_distance::Farthest;
using dxf_curve_distance::Pt;

// The reader's curve tolerance and its arcs' chords, as in the geometry sweep.
constexpr double kTolerance = 0.04;

// Turns pairs of hex digits into bytes, so "4142" gives "AB", and texts with spaces or line breaks
// survive as one word of the reference. A lone "-" stands for the empty text, which reading word
// by word could not show. Digits that are not hex make std::stoi throw.
std::string Unhexed(const std::string& hex) {
  if (hex == "-") return {};
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct RefText {
  double x = 0, y = 0;
  int align = 0;
  std::string text;
  bool turned = false;  // the rotation is given
  double rotation = 0;
};

// What ezdxf expects on one layer. Each test case has a layer of its own, so the layer name is the
// key that joins the two readings.
struct RefLayer {
  std::vector<RefText> texts;
  std::vector<std::vector<Pt>> curves;
  std::vector<Pt> points;
  std::vector<std::string> words;
  int solids = 0;
};

// Each line holds a tag, a layer and the tag's values. A file that does not open gives an empty
// map, which the test's check of the layer count catches.
std::map<std::string, RefLayer> ReadEntityReference(const std::string& path) {
  std::map<std::string, RefLayer> layers;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag, layer;
    words >> tag >> layer;
    // The entry is made before the tag is looked at, so a layer counts as a case whatever its
    // lines hold.
    RefLayer& ref = layers[layer];
    if (tag == "text") {
      RefText t;
      std::string hex;
      words >> t.x >> t.y >> t.align >> hex;
      t.text = Unhexed(hex);
      // The rotation is an optional last word: where the line ends before it, the extraction fails
      // and the test leaves the angle unchecked.
      t.turned = static_cast<bool>(words >> t.rotation);
      ref.texts.push_back(t);
    } else if (tag == "curve") {
      std::vector<Pt> curve;
      for (Pt p; words >> p.x >> p.y;) curve.push_back(p);
      // A curve of a single vertex is a point entity, kept apart because it is matched by place
      // and not by distance between lines.
      if (curve.size() == 1) ref.points.push_back(curve[0]);
      else ref.curves.push_back(curve);
    } else if (tag == "words") {
      std::string hex;
      words >> hex;
      ref.words.push_back(Unhexed(hex));
    } else if (tag == "solid") {
      words >> ref.solids;
    }
  }
  return layers;
}

struct OurPoint {
  double x = 0, y = 0;
  int align = 0;
  std::string text;
  double rotation = 0;
};

struct OurLayer {
  std::vector<std::vector<Pt>> lines;
  std::vector<OurPoint> points;
  int polygons = 0;
};

// Gathers our side in two passes joined by layer title: lines and polygon counts from
// DxfSeeProject, then the point records with their text fields from the project's own tables.
std::map<std::string, OurLayer> ReadOurEntities(OrvMgr* project) {
  std::map<std::string, OurLayer> out;
  for (const auto& [title, seen] : DxfSeeProject(project)) {
    OurLayer& mine = out[title];
    for (const auto& line : seen.lines) {
      std::vector<Pt> plane;
      for (const _FPOINT& p : line) plane.push_back({p.x, p.y});
      mine.lines.push_back(plane);
    }
    mine.polygons = seen.polygons;
  }
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    OurLayer& mine = out[plat::ToUtf8(layer->GetTitle())];
    OrvDb* table = layer->GetKindDb(4);
    // A layer's table may lack any of these fields. The index is then negative, and the point
    // keeps alignment 0, an empty text or rotation 0.
    const int align = table->FindField(u"Align"), text = table->FindField(u"Text"),
              rotation = table->FindField(u"Rotation");
    // Records are numbered from 1, unlike the layers, which are numbered from 0.
    for (int n = 1; n <= layer->GetCount(4, 1); ++n) {
      const OrvPointRecord* point = layer->GetPoint(n, 0);
      if (!point) continue;
      char16_t words[1100] = {};
      if (text >= 0) table->GetCellText(text, n, words, 1100, 0);
      mine.points.push_back({point->P[0], point->P[1], align >= 0 ? table->GetCellInt(align, n, 0) : 0,
                             plat::ToUtf8(words), rotation >= 0 ? table->GetCellDouble(rotation, n, 0) : 0});
    }
  }
  return out;
}

// wrongByKind is keyed by the first letter of the layer name. A text both misplaced and misworded
// adds two to its kind, while a drawn case adds at most one.
struct Tally {
  int texts = 0, textsPlacedWrong = 0, textsSaidWrong = 0;
  int drawnCases = 0, drawnCasesWrong = 0;
  std::map<char, int> wrongByKind;
};

TEST(DxfEntitySweep, EzdxfTextsMLinesDimensionsAndArrays) {
  TestScratch scratch;
  int status = 0;
  RunCommand("/usr/bin/python3 '" + std::string(VELUNOR_TEST_DATA_DIR) + "/dxf_entity_sweep.py' '" + scratch.Path() +
                 "' 2>&1",
             &status);
  ASSERT_EQ(status, 0) << "ezdxf could not write the sweep";
  const auto reference = ReadEntityReference(scratch.Path("entities.ref"));
  // One layer per case: 87 of texts and 21 of drawn cases, 108 in all. The sums at the end repeat
  // the split, so a loop that skipped cases cannot pass unnoticed.
  ASSERT_EQ(reference.size(), 24u + 17u + 46u + 11u + 5u + 5u);
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  reader.SetScale(1.0, 1.0);
  reader.SetKeepCurveDefinitions(0);
  reader.hatchLayerFlag = 0;
  int code = 0;
  ASSERT_EQ(reader.Read(plat::FromUtf8(scratch.Path("entities.dxf")), &code, nullptr), 1) << code;
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0, nullptr));
  ASSERT_TRUE(project);
  const auto ours = ReadOurEntities(project.get());
  Tally tally;
  for (const auto& [layer, ref] : reference) {
    SCOPED_TRACE(layer);
    const auto it = ours.find(layer);
    const OurLayer empty;
    // A layer we lack is compared as an empty one, so its case fails with its own messages and the
    // sweep goes on.
    const OurLayer& mine = it == ours.end() ? empty : it->second;
    for (const RefText& r : ref.texts) {
      ++tally.texts;
      const OurPoint* match = nullptr;
      for (const OurPoint& p : mine.points)
        if (std::hypot(p.x - r.x, p.y - r.y) < 1e-6) match = &p;
      // Angles are compared modulo a full turn: 270 and -90 differ by 360, whose remainder is 0.
      if (!match || match->align != r.align ||
          (r.turned && std::fabs(std::remainder(match->rotation - r.rotation, 360.0)) > 1e-9)) {
        ++tally.textsPlacedWrong;
        ++tally.wrongByKind[layer[0]];
        ADD_FAILURE() << "text at " << r.x << " " << r.y << " align " << r.align << ": "
                      << (match ? "align " + std::to_string(match->align) + " turned " + std::to_string(match->rotation)
                                : std::string("none there"));
      }
      // Without a match in place, the wording is checked against the layer's first point, so a
      // text that only stands wrong is not reported as misworded too.
      const std::string said = match ? match->text : mine.points.empty() ? "" : mine.points[0].text;
      if (said != r.text) {
        ++tally.textsSaidWrong;
        ++tally.wrongByKind[layer[0]];
        ADD_FAILURE() << "text '" << said << "', ezdxf '" << r.text << "'";
      }
    }
    // Layers of texts alone are done here; the rest compares drawn shapes.
    if (ref.curves.empty() && ref.points.empty() && ref.words.empty()) continue;
    ++tally.drawnCases;
    bool wrong = false;
    // Distances are taken both ways: ours to ezdxf's finds stray lines, ezdxf's to ours finds
    // missing ones. With no lines of ours 1e300 takes the place of the distance, so every drawn
    // case needs at least one line to pass.
    const double there = mine.lines.empty() ? 1e300 : Farthest(mine.lines, ref.curves);
    const double back = Farthest(ref.curves, mine.lines);
    // Written as a negated "within tolerance" so that a NaN distance counts as wrong.
    if (!(there <= kTolerance && back <= kTolerance)) {
      wrong = true;
      ADD_FAILURE() << "lines apart from ezdxf's: ours to it " << there << ", it to ours " << back;
    }
    std::vector<std::string> texts;
    std::vector<Pt> points;
    // Points and texts share one table, and an empty text is what marks a plain point.
    for (const OurPoint& p : mine.points) {
      if (p.text.empty()) points.push_back({p.x, p.y});
      else texts.push_back(p.text);
    }
    for (const Pt& p : ref.points) {
      bool found = false;
      for (const Pt& q : points) found = found || std::hypot(p.x - q.x, p.y - q.y) < 1e-6;
      if (!found) {
        wrong = true;
        ADD_FAILURE() << "no point at " << p.x << " " << p.y;
      }
    }
    // The texts must agree in number, wording and order, so the order of our point records matters
    // here.
    if (texts != ref.words) {
      wrong = true;
      ADD_FAILURE() << texts.size() << " texts, ezdxf " << ref.words.size()
                    << (texts.empty() ? std::string() : " first '" + texts[0] + "'");
    }
    // Only too few areas is an error, as a filled shape may be drawn as several polygons.
    if (mine.polygons < ref.solids) {
      wrong = true;
      ADD_FAILURE() << mine.polygons << " areas, ezdxf " << ref.solids << " filled shapes";
    }
    if (wrong) {
      ++tally.drawnCasesWrong;
      ++tally.wrongByKind[layer[0]];
    }
  }
  // GDAL's counts of the arrays' copies (three lines each; GDAL places the
  // copies of a spacing of 0 on one another where ezdxf and the reader draw
  // them once, A3).
  int gdalArrays = 0;
  // GDAL is optional: without it this check is skipped and the summary prints 0 arrays.
  if (OgrAvailable()) {
    std::map<std::string, int> gdalLines;
    for (const OgrDxfFeature& f : OgrReadDxf(scratch.Path("entities.dxf"), scratch.Path("gdal.csv")))
      if (f.type == "LINESTRING") ++gdalLines[f.layer];
    for (const char* layer : {"A0", "A1", "A2", "A4"}) {
      SCOPED_TRACE(layer);
      EXPECT_EQ(static_cast<int>(ours.at(layer).lines.size()), gdalLines[layer]) << "GDAL's copies";
      ++gdalArrays;
    }
    // Three lines in each of 3 x 2 copies make 18, which ties GDAL's count to a known number as
    // well as to ours.
    EXPECT_EQ(gdalLines["A0"], 3 * 2 * 3) << "a 3 x 2 array";
  }
  std::printf("DXF entity sweep: %d texts (%d placed wrong, %d saying other than ezdxf), %d drawn cases (%d wrong)\n",
              tally.texts, tally.textsPlacedWrong, tally.textsSaidWrong, tally.drawnCases, tally.drawnCasesWrong);
  std::printf("  arrays counted against GDAL: %d\n", gdalArrays);
  for (const auto& [kind, count] : tally.wrongByKind) std::printf("  wrong in cases %c: %d\n", kind, count);
  EXPECT_EQ(tally.texts, 24 + 17 + 46);
  EXPECT_EQ(tally.drawnCases, 11 + 5 + 5);
}

}  // namespace
}  // namespace dxf_entity_sweep
