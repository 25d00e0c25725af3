// A map drawn by the renderer's auxiliary-device companion (OrvPaintAux)
// onto the SXF writer device becomes an SXF drawing that reads back as the
// same map: the survey plan and the feature-mode plan read into projects in
// plane zone IX, drawn through a view onto the device, written, and read
// again by the new-project tool's SXF reading and by the sweep generator's
// own reading (sxf_sweep_make.py --read): the same lines, texts, points and
// areas, in number and in coordinates. The device's error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "core/orv_aux_dev.h"
#include "exchange/cad/sxf_dev.h"
#include "exchange/cad/sxf_library.h"
#include "geometry/qy_matrix3.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint_aux.h"
#include "sxf_sweep_compare.h"
#include "../support/test_scratch.h"
#include "tools/new_project.h"

namespace {

constexpr int kZone = 9;
constexpr double kTolerance = 1e-6;  // metres

std::unique_ptr<OrvMgr> Read(const std::string& path, std::u16string* message) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  for (int guard = project->GetLayerCount(); guard > 0; --guard)
    project->RemoveLayer(static_cast<uint32_t>(project->GetLayerAt(0)->GetObjectId()), 0, 1);
  if (ImportSxfDrawing(project.get(), plat::FromUtf8(path), kZone, message) != 1) return nullptr;
  return project;
}

// The outer rings of a project's polygons (holes are polygons of their own)
// by layer title; read back, the areas of layer T are filed under "T-POL",
// which `readBack` takes off.
std::vector<sxf_sweep::Element> Areas(OrvMgr* project, bool readBack) {
  std::vector<sxf_sweep::Element> areas;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    std::string title = plat::ToUtf8(layer->GetTitle());
    if (readBack && title.size() > 4 && title.compare(title.size() - 4, 4, "-POL") == 0) title.resize(title.size() - 4);
    for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n) {
      std::vector<_FPOINT> ring;
      if (layer->GetPolygon(n, 0) == nullptr || !layer->GetOuterRing(n, ring, 0)) continue;
      sxf_sweep::Element e{"line", title, {}, 0, {}};
      for (const _FPOINT& p : ring) e.points.emplace_back(p.x, p.y);
      areas.push_back(std::move(e));
    }
  }
  return areas;
}

class SxfDevMap : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER)); }
  void TearDown() override { SxfSetLibraryFolder(previous_); }

  // The project's map drawn at 1:1000 through a view of its extent onto an
  // 1189 x 841 mm device, and written; the number of objects drawn.
  int DrawOnto(OrvMgr* project, const std::string& path) {
    QyDRect extent(1e300, 1e300, -1e300, -1e300);
    std::vector<OrvLayer*> layers;
    for (int i = 0; i < project->GetLayerCount(); ++i) {
      OrvLayer* layer = project->GetLayerAt(i);
      layers.push_back(layer);
      for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n)
        if (const OrvArcRecord* arc = layer->GetArc(n, 0))
          for (int k = 0; k < arc->PointCount; ++k)
            extent.Union(QyDRect(arc->AP[3 * k], arc->AP[3 * k + 1], arc->AP[3 * k], arc->AP[3 * k + 1]));
      for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n)
        if (const OrvPointRecord* point = layer->GetPoint(n, 0))
          extent.Union(QyDRect(point->P[0], point->P[1], point->P[0], point->P[1]));
    }
    SxfDev device;
    EXPECT_EQ(device.library.generation, 3) << "the component binds";
    OrvPaintAux view(&device);
    const double w = extent.Width() + 20, h = extent.Height() + 20;
    view.transform->SetMapping(QyRotRect{extent.CenterX(), extent.CenterY(), w, h, 0}, QyDRect{0, 0, 1189, 841}, 1);
    view.transform->UpdateInverse();
    device.viewTransform = view.transform.get();
    device.SetScale(0, 1000);
    device.SetSheet(0, 1189, 841);
    const double page[4] = {0, 0, 1189, 841};
    const double mapExtent[4] = {extent.x1, extent.y1, extent.x2, extent.y2};
    device.BeginOutput(page, mapExtent, project, plat::FromUtf8(path));
    EXPECT_EQ(device.isOpen, 1);
    const int drawn = view.DrawMap(layers);
    device.EndOutput();
    EXPECT_EQ(device.isWritten, 1);
    EXPECT_EQ(device.GetErrorCode(), 0);
    EXPECT_EQ(device.GetErrorText(), u"");
    return drawn;
  }

  // The drawing read, drawn, written and read again, by the tool and by the
  // generator's reading.
  void RoundTrip(const std::string& source) {
    std::u16string message;
    std::unique_ptr<OrvMgr> first = Read(source, &message);
    ASSERT_NE(first, nullptr) << plat::ToUtf8(message);
    const std::vector<sxf_sweep::Element> map = sxf_sweep::ProjectElements(first.get());
    const std::vector<sxf_sweep::Element> areas = Areas(first.get(), false);
    ASSERT_GT(map.size(), 3u);

    const std::string written = scratch.Path() + "/drawn.sfc";
    EXPECT_GT(DrawOnto(first.get(), written), 3);
    std::unique_ptr<OrvMgr> second = Read(written, &message);
    ASSERT_NE(second, nullptr) << plat::ToUtf8(message);
    std::vector<sxf_sweep::Element> back = sxf_sweep::ProjectElements(second.get());
    // The areas' rings come back as the arcs of their "-POL" layers too.
    std::vector<sxf_sweep::Element> lines;
    for (const sxf_sweep::Element& e : back)
      if (e.layer.size() < 4 || e.layer.compare(e.layer.size() - 4, 4, "-POL") != 0 ||
          std::any_of(map.begin(), map.end(), [&](const sxf_sweep::Element& m) { return m.layer == e.layer; }))
        lines.push_back(e);
    std::map<std::string, int> kinds;
    for (const sxf_sweep::Element& e : map) ++kinds[e.what];
    EXPECT_EQ(sxf_sweep::Compare(map, lines, kTolerance), "") << "lines " << kinds["line"] << ", texts "
                                                              << kinds["text"] << ", points " << kinds["point"];
    EXPECT_EQ(sxf_sweep::Compare(areas, Areas(second.get(), true), kTolerance), "") << areas.size() << " area rings";

    const std::string out = scratch.Path() + "/read.txt";
    const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/tools/sxf_sweep_make.py' --read '" +
                                written + "' " + std::to_string(kZone) + " > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<sxf_sweep::Drawing> read = sxf_sweep::ParseManifest(sxf_sweep::ReadText(out));
    ASSERT_EQ(read.size(), 1u);
    std::vector<sxf_sweep::Element> mapLines;
    for (const sxf_sweep::Element& e : map) mapLines.push_back(e);
    EXPECT_EQ(sxf_sweep::Compare(mapLines, read[0].elements, kTolerance), "") << "the generator's reading";
  }

  TestScratch scratch;
  std::u16string previous_;
};

TEST_F(SxfDevMap, TheSurveyPlanDrawnOntoTheDeviceReadsBackAsTheSameMap) {
  RoundTrip(SXF_DATA_FOLDER "survey_plan.sfc");
}

TEST_F(SxfDevMap, TheFeatureModePlanDrawnOntoTheDeviceReadsBackAsTheSameMap) {
  RoundTrip(SXF_DATA_FOLDER "feature_mode_plan.sfc");
}

}  // namespace
