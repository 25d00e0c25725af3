// A GeoTIFF made by gdal_create and a DXF drawing written by ogr2ogr as the
// bases of new projects.
#include <gtest/gtest.h>

#include "core/orv_bookmark.h"

#include <filesystem>

#include "../support/run_command.h"
#include "foundation/qy_profile_store.h"
#include "project_def_fixture.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"


namespace {

class ProjectBase : public project_def_fixture::NewProjectFixture {
 protected:
  ProjectBase() {
    tool.defPath = plat::FromUtf8(scratch.Write("def.txt", "レイヤー名,調査\n文字入力項目,A\nf\n"));
    tool.targetPath = scratch.Wide("site.orv");
    tool.radio = CNewPrjDlg::kAreaFromBase;
  }
};

TEST_F(ProjectBase, AGeoTiffBecomesAPaperSheetAtOneToAThousand) {
  const std::string tif = scratch.Path("base.tif");
  RunCommand("gdal_create -q -of GTiff -outsize 300 200 -bands 3 -ot Byte -burn 200 -a_srs EPSG:6677 "
             "-a_ullr -35000 -5000 -34700 -5200 -mo TIFFTAG_XRESOLUTION=300 -mo TIFFTAG_YRESOLUTION=300 "
             "-mo TIFFTAG_RESOLUTIONUNIT=2 '" + tif + "' 2>&1");
  ASSERT_NE(RunCommand("tiffinfo '" + tif + "' 2>/dev/null").find("Resolution: 300, 300 pixels/inch"), std::string::npos);
  tool.dxf = plat::FromUtf8(tif);
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
  EXPECT_EQ(host.informed.find(u"初期表示位置"), std::u16string::npos) << "no area message for a base";
  OrvLayer* image = project->FindLayer(u"base");
  OrvLayer* survey = project->FindLayer(u"調査");
  ASSERT_TRUE(image && survey);
  EXPECT_EQ(image->GetLayerBkImage().ImagePath, tool.dxf);
  EXPECT_EQ(image->GetLayerBkImage().Disp, 1);
  for (OrvLayer* layer : {image, survey}) {
    const CoordBlock& block = layer->GetBlock();
    EXPECT_EQ(block.Type, kCoordPaper);
    EXPECT_NEAR(block.PaperWidth, 25.4, 1e-9);  // 300 px at 300 dpi
    EXPECT_NEAR(block.PaperHeight, 200 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(block.PaperResolution, 300 / 25.4, 1e-9);
    EXPECT_EQ(block.PaperScaleDenomi, 1000);
    QyDRect extent{};
    ASSERT_TRUE(layer->GetBoundingRect(&extent));
    EXPECT_NEAR(extent.x2 - extent.x1, 25.4, 1e-6);
  }
}

TEST_F(ProjectBase, ADxfDrawingInZoneNine) {
  const std::string json = scratch.Write(
      "lines.geojson",
      R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"Layer":"道路"},"geometry":{"type":"LineString","coordinates":[[-6000,-35400],[-5800,-35300]]}},
        {"type":"Feature","properties":{"Layer":"水路"},"geometry":{"type":"LineString","coordinates":[[-6100,-35500],[-6000,-35200],[-5900,-35250]]}}]})");
  const std::string dxf = scratch.Path("base.dxf");
  RunCommand("ogr2ogr -f DXF '" + dxf + "' '" + json + "' 2>&1");
  ASSERT_TRUE(TestScratch::Exists(dxf));
  tool.dxf = plat::FromUtf8(dxf);
  tool.kei = 9;
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
  int arcs = 0;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    arcs += layer->GetCount(kOrvKindArc, 0);
    EXPECT_EQ(layer->GetBlock().Type, kCoordPlane) << plat::ToUtf8(layer->GetTitle());
    EXPECT_EQ(layer->GetRectKei(), 9);
    EXPECT_EQ(layer->GetBlock().JGD, 1) << "a drawing in a plane zone is taken on JGD2000";
    QyDRect extent{};
    ASSERT_TRUE(layer->GetBoundingRect(&extent));
    EXPECT_NEAR(extent.x1, -6100, 1e-6);
    EXPECT_NEAR(extent.y2, -35200, 1e-6);
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_TRUE(project->FindLayer(u"道路") && project->FindLayer(u"水路") && project->FindLayer(u"調査"));
  // It opens on the drawing: zone IX of JGD2000.
  const OrvBookMark* initial = project->GetBookmarkList()->GetSelected();
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->epsg, 2451);
  EXPECT_NEAR(initial->view.cx, -5950, 1e-6);
  EXPECT_NEAR(initial->view.height, 300, 1e-6);
}

TEST_F(ProjectBase, UnreadableOrUnlistedBasesLeaveTheDefinedProject) {
  struct Case {
    const char* name;
    const char16_t* notice;
  } cases[] = {{"broken.dxf", u"DxfImport: "}, {"broken.tif", u" 読み込めませんでした"}, {"drawing.sxf", u""}};
  for (const Case& c : cases) {
    host.notices.clear();
    std::filesystem::remove(scratch.Path("site.orv"));
    tool.dxf = plat::FromUtf8(scratch.Write(c.name, "not a drawing"));
    std::unique_ptr<OrvMgr> project = Create();
    ASSERT_TRUE(project) << c.name;
    EXPECT_TRUE(project->FindLayer(u"調査"));
    EXPECT_EQ(project->GetLayerCount(), 1) << c.name;
    if (*c.notice) EXPECT_NE(host.notices.find(c.notice), std::u16string::npos) << c.name;
    else EXPECT_EQ(host.notices, u"") << c.name;
  }
}

}  // namespace
