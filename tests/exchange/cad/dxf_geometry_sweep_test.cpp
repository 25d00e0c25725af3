// The DXF geometry sweep: drawings made by ezdxf in R12, R2000 and R2018
// (dxf_geometry_sweep.py: every entity kind the reader takes, alone and
// inside one to three nested INSERTs with uniform, uneven and negative
// scales, rotations and both extrusions; 2 random placements per kind,
// depth and entity extrusion, 720 cases with its seeds), read by the reader
// and compared case by case with ezdxf's exact curves and with GDAL's
// reading of the same files: every vertex of ours lies within the tolerance
// of the curve, and every point of the curve within the tolerance of our
// lines; texts stand where ezdxf puts them, as high and turned as ezdxf's
// transformed texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "dxf_curve_distance.h"
#include "dxf_test_support.h"

namespace dxf_geometry_sweep {
namespace {

using dxf_curve_distance::Distance;
using dxf_curve_distance::Farthest;
using dxf_curve_distance::Pt;

// The reader's curve tolerance (0.025 drawing units at this scale: arcs and
// splines are thinned to it) plus the chords of its arcs (a 4-degree chord
// of the largest radius in the sweep, 20, lies 0.012 off its circle) and
// the ezdxf flattening (0.0005).
constexpr double kTolerance = 0.04;

struct RefText {
  double x = 0, y = 0, height = 0, rotation = 0;
  bool mirrored = false;
  double ezdxfHeight = 0;  // of ezdxf's own transform of the text
};

struct RefCase {
  std::string layer, kind;
  int depth = 0;
  std::vector<std::vector<Pt>> curves;
  std::vector<RefText> texts;
  std::vector<Pt> points;
};

std::vector<RefCase> ReadReference(const std::string& path) {
  std::vector<RefCase> cases;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "case") {
      cases.emplace_back();
      words >> cases.back().layer >> cases.back().kind >> cases.back().depth;
    } else if (tag == "curve" && !cases.empty()) {
      std::vector<Pt> curve;
      for (Pt p; words >> p.x >> p.y;) curve.push_back(p);
      cases.back().curves.push_back(curve);
    } else if (tag == "text" && !cases.empty()) {
      RefText t;
      int mirrored = 0;
      words >> t.x >> t.y >> t.height >> t.rotation >> mirrored >> t.ezdxfHeight;
      t.mirrored = mirrored != 0;
      cases.back().texts.push_back(t);
    } else if (tag == "point" && !cases.empty()) {
      Pt p;
      words >> p.x >> p.y;
      cases.back().points.push_back(p);
    }
  }
  return cases;
}

struct OurText {
  double x = 0, y = 0, height = 0, rotation = 0;
  int align = 0;
};

struct OurLayer {
  std::vector<std::vector<Pt>> lines;
  std::vector<OurText> texts;
};

// Our lines (as DxfSeeProject reads them) and our points with their text
// frames, layer by layer.
std::map<std::string, OurLayer> ReadOurs(OrvMgr* project) {
  std::map<std::string, OurLayer> out;
  for (const auto& [title, seen] : DxfSeeProject(project))
    for (const auto& line : seen.lines) {
      std::vector<Pt> plane;
      for (const _FPOINT& p : line) plane.push_back({p.x, p.y});
      out[title].lines.push_back(plane);
    }
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    OurLayer& mine = out[plat::ToUtf8(layer->GetTitle())];
    OrvDb* table = layer->GetKindDb(4);
    const int size = table->FindField(u"Size"), rotation = table->FindField(u"Rotation"),
              align = table->FindField(u"Align");
    for (int n = 1; n <= layer->GetCount(4, 1); ++n) {
      const OrvPointRecord* point = layer->GetPoint(n, 0);
      if (!point) continue;
      OurText t;
      t.x = point->P[0];
      t.y = point->P[1];
      struct Size {
        int32_t length, mode;
        uint8_t zero[8];
        double height, width, spacing;
      };
      if (const auto* s = static_cast<const Size*>(table->GetCellString(size, n, 0, nullptr))) t.height = s->height;
      t.rotation = table->GetCellDouble(rotation, n, 0);
      t.align = table->GetCellInt(align, n, 0);
      mine.texts.push_back(t);
    }
  }
  return out;
}

// The angle from a to b, -180 to 180 degrees.
double AngleApart(double a, double b) { return std::remainder(a - b, 360.0); }

std::map<std::string, std::vector<std::vector<Pt>>> GdalLines(const std::vector<OgrDxfFeature>& features) {
  std::map<std::string, std::vector<std::vector<Pt>>> out;
  for (const OgrDxfFeature& f : features) {
    if (f.type == "POINT") continue;
    std::vector<Pt> line;
    const size_t stride = f.hasZ ? 3 : 2;
    for (size_t i = 0; i + stride <= f.numbers.size(); i += stride) line.push_back({f.numbers[i], f.numbers[i + 1]});
    out[f.layer].push_back(line);
  }
  return out;
}

struct Tally {
  int cases = 0, curves = 0, texts = 0, points = 0, gdalCompared = 0, gdalOff = 0, ezdxfHeightsApart = 0;
  double oursToCurve = 0, curveToOurs = 0, gdalToCurve = 0, oursToGdal = 0, textHeight = 0, textTurn = 0;
  std::string worst;
  std::map<std::string, int> gdalOffKinds;
};

void SweepVersion(const std::string& folder, const std::string& version, Tally& tally) {
  SCOPED_TRACE(version);
  const std::string drawing = folder + "/sweep_" + version + ".dxf";
  const std::vector<RefCase> cases = ReadReference(folder + "/sweep_" + version + ".ref");
  ASSERT_FALSE(cases.empty());
  auto project = DxfReadPlain(drawing);
  ASSERT_TRUE(project);
  const auto ours = ReadOurs(project.get());
  const auto gdal = GdalLines(OgrReadDxf(drawing, folder + "/sweep_" + version + ".csv"));
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.layer + " " + c.kind + " depth " + std::to_string(c.depth));
    ++tally.cases;
    const auto it = ours.find(c.layer);
    ASSERT_NE(it, ours.end()) << "the case's layer is missing";
    const OurLayer& mine = it->second;
    if (!c.curves.empty()) {
      ++tally.curves;
      const double there = Farthest(mine.lines, c.curves), back = Farthest(c.curves, mine.lines);
      EXPECT_LE(there, kTolerance) << "a vertex of ours off ezdxf's curve";
      EXPECT_LE(back, kTolerance) << "ezdxf's curve off our lines";
      if (std::max(there, back) > std::max(tally.oursToCurve, tally.curveToOurs))
        tally.worst = version + " " + c.layer + " " + c.kind;
      tally.oursToCurve = std::max(tally.oursToCurve, there);
      tally.curveToOurs = std::max(tally.curveToOurs, back);
      const auto g = gdal.find(c.layer);
      if (g != gdal.end()) {
        // GDAL tessellates in its own way: ours and its lines agree within
        // the tolerance and GDAL's own distance from the curve.
        const double own = std::max(Farthest(g->second, c.curves), Farthest(c.curves, g->second));
        const double apart = std::max(Farthest(mine.lines, g->second), Farthest(g->second, mine.lines));
        ++tally.gdalCompared;
        if (own > kTolerance) {
          ++tally.gdalOff;
          ++tally.gdalOffKinds[c.kind + (c.depth > 0 ? " in inserts" : "")];
        }
        tally.gdalToCurve = std::max(tally.gdalToCurve, own);
        if (own <= kTolerance) tally.oursToGdal = std::max(tally.oursToGdal, apart);
        EXPECT_LE(apart, kTolerance + own) << "ours and GDAL's apart (GDAL " << own << " off ezdxf's curve)";
      }
    }
    for (const Pt& p : c.points) {
      ++tally.points;
      bool found = false;
      for (const OurText& t : mine.texts) found = found || std::hypot(t.x - p.x, t.y - p.y) < 1e-6;
      EXPECT_TRUE(found) << "no point at " << p.x << " " << p.y;
    }
    ASSERT_EQ(mine.texts.size(), c.texts.size() + c.points.size());
    for (const RefText& r : c.texts) {
      ++tally.texts;
      const OurText* match = nullptr;
      for (const OurText& t : mine.texts)
        if (std::hypot(t.x - r.x, t.y - r.y) < 1e-6) match = &t;
      ASSERT_NE(match, nullptr) << "no text at " << r.x << " " << r.y;
      // (the point's text size is the em of the font whose capitals stand
      // as high as the drawing's text)
      const double height = match->height * kDxfCapHeightPerEm;
      EXPECT_NEAR(height, r.height, 2e-9 + 1e-9 * r.height);
      // ezdxf's own transform of the text agrees, but where nested inserts
      // of uneven scales shear the text (which neither a TEXT nor an MTEXT
      // can hold): there it keeps a length of its own as the height.
      if (std::fabs(r.ezdxfHeight - r.height) > 2e-9 + 1e-9 * r.height) ++tally.ezdxfHeightsApart;
      // A mirrored text is drawn readable: along its baseline, or the other
      // way along it where that would stand it on its head.
      double expected = r.rotation;
      if (r.mirrored && std::cos(r.rotation * M_PI / 180) < -1e-9) expected += 180;
      EXPECT_NEAR(AngleApart(match->rotation, expected), 0, 1e-7) << "ezdxf's baseline at " << r.rotation;
      tally.textHeight = std::max(tally.textHeight, std::fabs(height - r.height) / r.height);
      tally.textTurn = std::max(tally.textTurn, std::fabs(AngleApart(match->rotation, expected)));
    }
  }
}

TEST(DxfGeometrySweep, EzdxfDrawingsAgainstEzdxfCurvesAndGdal) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL not installed";
  TestScratch scratch;
  int status = 0;
  RunCommand("/usr/bin/python3 '" + std::string(VELUNOR_TEST_DATA_DIR) + "/dxf_geometry_sweep.py' '" +
                 scratch.Path() + "' 2>&1",
             &status);
  ASSERT_EQ(status, 0) << "ezdxf could not write the sweep";
  Tally tally;
  for (const char* version : {"R12", "R2000", "R2018"}) SweepVersion(scratch.Path(), version, tally);
  std::printf("DXF sweep: %d cases (%d curves, %d texts, %d points); ours to ezdxf's curves %.4f, curves to ours "
              "%.4f (worst %s); GDAL compared on %d, GDAL to the curves %.4f (%d beyond %.3f), ours to GDAL where it "
              "follows them %.4f; "
              "text heights %.2g relative (ezdxf's own transform apart on %d), turns %.2g degrees apart\n",
              tally.cases, tally.curves, tally.texts, tally.points, tally.oursToCurve, tally.curveToOurs,
              tally.worst.c_str(), tally.gdalCompared, tally.gdalToCurve, tally.gdalOff, kTolerance, tally.oursToGdal,
              tally.textHeight, tally.ezdxfHeightsApart, tally.textTurn);
  for (const auto& [kind, count] : tally.gdalOffKinds) std::printf("  GDAL off ezdxf's curve: %s %d\n", kind.c_str(), count);
  EXPECT_EQ(tally.cases, 720);
}

}  // namespace
}  // namespace dxf_geometry_sweep
