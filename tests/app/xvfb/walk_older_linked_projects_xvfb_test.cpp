// Older projects that hold another project or name one on the office's
// server. A version-6 project in its server-linked form and a legacy
// project linked to the server open, as the project of the next start, on
// the copy that a project server of the test on 127.0.0.1 sends: both
// layers drawn on the map, the legacy file keeping its own display mode. A
// legacy project holding further legacy projects inside itself (its area map
// and the content of a picture) opens with them read from where they lie in
// its file. A project of the current form keeps its layers in files of the
// three older layer layouts and draws them.
#include <algorithm>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "../../project/project_server_fixture.h"
#include "app/app_services.h"
#include "layers/orv_disp_mode.h"
#include "net/qy_http_client.h"
#include "walk_older_projects.h"

namespace acceptance_walk {
namespace {

// The server's copy: the older version-6 project with both layers inline.
std::vector<uint8_t> ServersCopy() {
  v6_project::Project p = older_projects::OlderProject();
  p.title = u"サーバーの旧版";
  p.layers[1].path.clear();
  p.layers[1].inlineBytes = legacy_layer::WriteV6(older_projects::RoadLayer());
  return v6_project::Write(p);
}

TEST_F(AcceptanceWalk, OlderProjectsLinkedToTheServerOpenTheServersCopy) {
  VelunorInstallServices();
  QyWriteProfileString(u"QyHttpClient", u"CacheDir", plat::FromUtf8(scratch.Path("http-cache")).c_str());
  QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
  QyTheHttpClient().ResetForSettings();
  ProjectServer server;
  server.Put("/office/old.orv", ServersCopy());
  std::unique_ptr<NetConnectParams> params(server.Params("/office/old.orv", u"調査員"));

  const fs::path folder = site / "旧版リンク";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(older_projects::SurveyLayerV5()));
  // The version-6 project in its server-linked form: a title and the link.
  v6_project::Project v6Link;
  v6Link.layoutWord = 1;
  v6Link.title = u"版6のリンク";
  v6Link.connection = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
  const fs::path v6Path = folder / "版6リンク.orv";
  TestScratch::WriteBytes(v6Path.string(), v6_project::Write(v6Link));
  // A legacy project linked to the same copy, with a display mode of its own.
  legacy_project::Project legacyLink = older_projects::LegacyProject();
  legacyLink.server = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
  const fs::path legacyPath = folder / "版5リンク.orv";
  TestScratch::WriteBytes(legacyPath.string(), legacy_project::Write(legacyLink));

  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(v6Path.string()), "older-linked-1-next-start");
  });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->IsNetworkProject(), 1);
    ASSERT_NE(opened->GetNetConnectParams(), nullptr);
    EXPECT_EQ(opened->GetNetConnectParams()->HttpOrgPath, u"/office/old.orv");
    ASSERT_EQ(opened->GetLayerCount(), 2);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"版6のリンク", "older-linked-2-version-6-server-linked");
    ChooseNextStartProject(dialog, plat::FromUtf8(legacyPath.string()), "older-linked-3-next-start");
  });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    ASSERT_NE(opened->GetNetConnectParams(), nullptr);
    EXPECT_EQ(opened->GetNetConnectParams()->UserName, u"調査員");
    ASSERT_EQ(opened->GetLayerCount(), 2);
    ASSERT_NE(opened->GetDispMode(), nullptr);
    EXPECT_EQ(opened->GetDispMode()->GetTitle(), u"旧表示");  // the file's own
    older_projects::ExpectOlderLayers(dialog, map, opened, opened->GetTitle(), "older-linked-4-legacy-server-linked");
  });
  const std::vector<FormRequest> requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  for (const FormRequest& request : requests) EXPECT_EQ(request.body.find("pw-"), std::string::npos);  // never in the clear
  QyTheHttpClient().ResetForSettings();
}

// A legacy project whose area map and whose project picture are legacy
// projects stored inside its own file, each at its own position there.
TEST_F(AcceptanceWalk, ALegacyProjectInsideAnotherOpensFromWhereItLies) {
  const fs::path folder = site / "入れ子";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(older_projects::SurveyLayerV5()));
  // The nested project: the road alone.
  legacy_project::Project nested;
  nested.title = u"入れ子の道路";
  legacy_project::Member road;
  road.inlineBytes = legacy_layer::WriteV5(older_projects::RoadLayer());
  nested.layers.push_back(road);
  const std::vector<uint8_t> nestedBytes = legacy_project::Write(nested);
  legacy_project::Project outer = older_projects::LegacyProject();
  outer.areaMapInline = nestedBytes;
  std::vector<uint8_t> picture = legacy_project::Picture500(kOrvPictureProject, u"入れ子図");
  legacy_project::PutI32(picture, 484 + 16, static_cast<int32_t>(nestedBytes.size()));
  legacy_project::PutI32(picture, 484 + 20, static_cast<int32_t>(picture.size()));
  legacy_project::Append(picture, nestedBytes);
  outer.pictures.push_back(picture);
  const fs::path path = folder / "外側.orv";
  TestScratch::WriteBytes(path.string(), legacy_project::Write(outer));

  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(path.string()), "nested-legacy-1-next-start");
  });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetDataVersion(), 500);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"版5の調査", "nested-legacy-2-opened");
    OrvMgr* areaMap = opened->GetAreaMap();
    ASSERT_NE(areaMap, nullptr);
    EXPECT_EQ(areaMap->GetTitle(), u"入れ子の道路");
    ASSERT_EQ(areaMap->GetLayerCount(), 1);
    EXPECT_EQ(areaMap->GetLayerAt(0)->GetCount(kOrvKindArc, 1), 1);
    OrvPicture* held = nullptr;
    for (int i = 0; i < opened->GetPictureCount(); ++i)
      if (opened->GetPicture(i)->Type == kOrvPictureProject) held = opened->GetPicture(i);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetTitle(), u"入れ子図");
    OrvMgr* inPicture = held->GetProject();
    ASSERT_NE(inPicture, nullptr);
    EXPECT_EQ(inPicture->GetTitle(), u"入れ子の道路");
    ASSERT_EQ(inPicture->GetLayerCount(), 1);
    EXPECT_EQ(inPicture->GetLayerAt(0)->GetTitle(), u"旧道路");
  });
}

// A project of the current form whose layers are kept by path in files of
// the three older layer layouts: the survey layer in the first block-file
// layout, the road in the version-5 layout and a second road in the oldest
// one. The program opens it and draws all three; their files stay as they
// were.
TEST_F(AcceptanceWalk, ACurrentProjectDrawsLayersKeptInOlderLayerFiles) {
  const fs::path folder = site / "旧層";
  fs::create_directories(folder);
  legacy_layer::Layer second = older_projects::RoadLayer();
  second.title = u"旧道路2";
  const legacy_layer::V3 a = older_projects::At(-11000, 8000), b = older_projects::At(-6000, 3500);
  second.nodes[1].p = a;
  second.nodes[2].p = b;
  second.arcs[1].vertices = {a, b};
  second.arcs[1].box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"survey.orl", legacy_layer::WriteV6(older_projects::SurveyLayer())},
      {"road.orl", legacy_layer::WriteV5(older_projects::RoadLayer())},
      {"road2.orl", legacy_layer::WriteLegacy(second)},
  };
  for (const auto& [name, bytes] : files) TestScratch::WriteBytes((folder / name).string(), bytes);
  const fs::path path = folder / "現行.orv";
  {
    OrvMgr project(1);
    project.SetTitle(u"旧い層の計画");
    for (const auto& [name, bytes] : files) {
      auto* layer = new OrvLayer();
      int code = 0;
      ASSERT_EQ(layer->OpenFile(plat::FromUtf8((folder / name).string()), &code, nullptr), 1) << name << " " << code;
      layer->SetStatus(1);
      project.AddLayer(layer);
    }
    auto* params = new RenderParams();
    const std::vector<uint8_t> symbology = older_projects::SurveySymbology();
    QyMemFile memory(const_cast<uint8_t*>(symbology.data()), symbology.size(), 0, false);
    ASSERT_EQ(params->LoadBinary(&memory, nullptr, nullptr), 1);
    project.AddRenderParams(params);
    project.RebuildLayerList();
    int code = 0;
    ASSERT_EQ(project.SaveFile(plat::FromUtf8(path.string()), &code, nullptr), 1) << code;
  }
  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(path.string()), "older-layer-files-1-next-start");
  });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetDataVersion(), 700);
    ASSERT_EQ(opened->GetLayerCount(), 3);
    OrvLayer* road2 = opened->FindLayer(u"旧道路2");
    ASSERT_NE(road2, nullptr);
    EXPECT_EQ(road2->GetCount(kOrvKindArc, 1), 1);
    const std::vector<QPoint> arc = older_projects::ClientPoints(*map->View(), *road2);
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_EQ(DrawnAt(*map, *road2, arc), 1) << "the second road is not drawn";
    older_projects::ExpectOlderLayers(dialog, map, opened, u"旧い層の計画", "older-layer-files-2-opened");
  });
  for (const auto& [name, bytes] : files) EXPECT_EQ(TestScratch::ReadBytes((folder / name).string()), bytes) << name;
}

}  // namespace
}  // namespace acceptance_walk
