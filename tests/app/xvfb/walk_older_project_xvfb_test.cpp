// A project saved by an older version of the program: a version-6 project
// file, written byte by byte from its layout, holding its survey layer
// inline (the first block-file layer layout, with its point table) and a
// road layer by path (a version-5 layer file beside it), and its symbology
// in the older 600 layout. The user picks it in the management tool as the
// project of the next start; the program then opens it and draws both
// layers' objects where their files put them. The projects of the other
// older layouts (legacy version 5 and version 4, and the protected container
// in its two forms around a version-6 project) open the same way, the
// protected ones after their password is asked; a wrong password, an edited
// container body and a damaged password proof open nothing. A legacy
// project the user changes is saved in the current form and reopens with
// what it held.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../layers/layer_test_coords.h"
#include "../../layers/legacy_layer_writer.h"
#include "../../project/legacy_project_writer.h"
#include "../../project/protected_container_writer.h"
#include "../../project/version6_project_writer.h"
#include "../../render/symbology/older_symbology_writer.h"
#include "acceptance_walk.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "project/folder_tree.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "walk_next_start.h"
#include "walk_record_list.h"

namespace acceptance_walk {
namespace {

// The plane-zone coordinate block of the older layers: zone IX, an extent
// of 8 by 6 km. The layers store view units of this block; the places are
// chosen in metres inside the extent, where the map is fitted at the start.
CoordBlock Block() {
  OrvLayer layer;
  SetPlane(layer, 9, 2, -12000.0, 3000.0, -4000.0, 9000.0);
  layer.Recompute();
  return layer.GetBlock();
}

std::vector<uint8_t> PlaneBlock() {
  const CoordBlock block = Block();
  std::vector<uint8_t> bytes(kCoordBlockSize);
  std::memcpy(bytes.data(), &block, kCoordBlockSize);
  return bytes;
}

// The view units of a place in metres.
legacy_layer::V3 At(double x, double y) {
  CoordInfo info;
  info.SetBlock(Block());
  _FPOINT view;
  info.CoordToView(_FPOINT(x, y, 0), view);
  return {static_cast<int32_t>(std::lround(view.x)), static_cast<int32_t>(std::lround(view.y)), 0};
}

std::vector<uint8_t> Saved(OrvBase& object) {
  QyMemFile memory;
  int code = 0;
  EXPECT_EQ(object.SaveBinary(&memory, &code, nullptr), 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// The survey layer: three points, with a point table of their names and
// UIDs.
legacy_layer::Layer SurveyLayer() {
  legacy_layer::Layer l;
  l.title = u"Survey";
  l.coord = PlaneBlock();
  l.points.resize(4);
  l.points[1] = {1, 0, 1, At(-9500, 5000)};
  l.points[2] = {1, 0, 2, At(-8000, 7000)};
  l.points[3] = {1, 0, 3, At(-6000, 4500)};
  l.tables[3] = [](size_t) {
    OrvDb table;
    table.SetTitle(u"調査地点");
    table.AddFieldNamed(kOrvFieldString, u"地点名", 0, 32);
    table.AddFieldNamed(kOrvFieldString, u"UID", 0, 16);
    table.SetRecordCount(3);
    const char16_t* names[] = {u"旧1", u"旧2", u"旧3"};
    const char16_t* uids[] = {u"U1", u"U2", u"U3"};
    for (int n = 1; n <= 3; ++n) table.SetCellParsed(0, n, names[n - 1], 0), table.SetCellParsed(1, n, uids[n - 1], 0);
    return Saved(table);
  };
  return l;
}

// The survey layer in a version-5 layer file: its point table is of the
// older table layout.
legacy_layer::Layer SurveyLayerV5() {
  legacy_layer::Layer l = SurveyLayer();
  l.tables[3] = [](size_t) {
    legacy_fixture::Body b;
    b.title = u"調査地点";
    b.fields = {{u"地点名", 0, 12}, {u"UID", 0, 12}};
    b.recordCount = 3;
    b.columns.push_back(legacy_fixture::TextColumn({u"", u"旧1", u"旧2", u"旧3"}, 16));
    b.columns.push_back(legacy_fixture::TextColumn({u"", u"U1", u"U2", u"U3"}, 16));
    return b.Bytes();
  };
  return l;
}

// The road layer: one straight arc across the points' area.
legacy_layer::Layer RoadLayer() {
  legacy_layer::Layer l;
  l.title = u"旧道路";
  l.coord = PlaneBlock();
  l.nodes.resize(3);
  const legacy_layer::V3 a = At(-11000, 3800), b = At(-5000, 8200);
  l.nodes[1] = {1, 0, 1, a, {1}};
  l.nodes[2] = {1, 0, 1, b, {-1}};
  l.arcs.resize(2);
  l.arcs[1].n1 = 1, l.arcs[1].n2 = 2;
  l.arcs[1].vertices = {a, b};
  l.arcs[1].box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return l;
}

// The symbology of the survey layer in the older 600 layout.
std::vector<uint8_t> SurveySymbology() {
  return older_symbology::Layout600(
      {older_symbology::Pen600(u"道路", 1, older_symbology::VSymbol600({{1, 2}}, u"sym"))}, {}, u"Survey");
}

// The survey symbology of the oldest layout (400), which the legacy and
// version-4 projects hold: the DXF-shaped one retitled.
std::vector<uint8_t> SurveySymbology400() {
  std::vector<uint8_t> bytes = older_symbology::DxfRenderShaped();
  std::memcpy(&bytes[8], "Survey", 7);
  return bytes;
}

v6_project::Project OlderProject() {
  v6_project::Project p;
  p.title = u"旧版の調査";
  p.memo = u"版6で保存";
  v6_project::Item survey;
  survey.inlineBytes = legacy_layer::WriteV6(SurveyLayer());
  survey.status = 1;
  p.layers.push_back(survey);
  v6_project::Item road;
  road.path = u"road.orl";
  road.status = 1;
  p.layers.push_back(road);
  p.renderParams.push_back(SurveySymbology());
  return p;
}

// A legacy (version 5) project: the survey layer by path in a version-5
// layer file, the road inline, the survey symbology and a DXF one, both of
// the oldest layout, a display mode, a table and a picture.
legacy_project::Project LegacyProject() {
  legacy_project::Project p;
  p.title = u"版5の調査";
  p.memo = u"版5で保存";
  legacy_project::Member survey;
  survey.path = u"survey.orl";
  p.layers.push_back(survey);
  legacy_project::Member road;
  road.inlineBytes = legacy_layer::WriteV5(RoadLayer());
  p.layers.push_back(road);
  p.renderParams = {SurveySymbology400(), older_symbology::DxfRenderShaped()};
  OrvDispMode mode;
  mode.SetTitle(u"旧表示");
  p.dispModes.push_back(Saved(mode));
  legacy_project::Member table;
  legacy_fixture::Body body;
  body.title = u"旧表";
  body.fields = {{u"幅員", 1, 16}};
  body.recordCount = 2;
  body.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0, 6, 12}));
  table.inlineBytes = body.Bytes();
  p.tables.push_back(table);
  p.pictures.push_back(legacy_project::Picture500(11, u"縮尺記号"));
  return p;
}

// A version-4 project of the same two layers.
legacy_project::Version4 Version4Project() {
  legacy_project::Version4 p;
  p.title = u"版4の調査";
  p.memo = u"版4で保存";
  legacy_project::Member survey;
  survey.path = u"survey.orl";
  p.layers.push_back(survey);
  legacy_project::Member road;
  road.inlineBytes = legacy_layer::WriteV5(RoadLayer());
  p.layers.push_back(road);
  p.renderParams.push_back(SurveySymbology400());
  return p;
}

// The client pixels of the layer's points (point records) or of the middle
// of its first arc (between its nodes).
std::vector<QPoint> ClientPoints(MapCtrlView& view, OrvLayer& layer) {
  std::vector<QPoint> at;
  auto client = [&](const _FPOINT& p) {
    POINT c{};
    if (view.DataToClient(p, &c)) at.emplace_back(c.x, c.y);
  };
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* point = layer.GetPoint(n, 0)) client(_FPOINT(point->P[0], point->P[1], 0));
  if (layer.GetCount(kOrvKindArc, 1) > 0) {
    const OrvNodeRecord* a = layer.GetNode(1, 0);
    const OrvNodeRecord* b = layer.GetNode(2, 0);
    if (a && b) client(_FPOINT((a->P[0] + b->P[0]) / 2, (a->P[1] + b->P[1]) / 2, 0));
  }
  return at;
}

// Whether something dark is drawn within three pixels of the point.
bool Inked(const QImage& image, QPoint at) {
  for (QRgb c : ColoursAround(image, at, 3))
    if (qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) < 160) return true;
  return false;
}

// What an opened older project shows: its title, both layers with their
// objects, the survey points listed in the record pane with their table's
// texts and marked on the white map, the road drawn; then a screenshot.
void ExpectOlderLayers(CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened, const std::u16string& title,
                       const std::string& shot) {
  EXPECT_EQ(opened->GetTitle(), title);
  OrvLayer* survey = opened->FindLayer(u"Survey");
  OrvLayer* road = opened->FindLayer(u"旧道路");
  ASSERT_NE(survey, nullptr);
  ASSERT_NE(road, nullptr);
  EXPECT_GE(survey->GetCount(kOrvKindPoint, 1), 3);
  EXPECT_EQ(road->GetCount(kOrvKindArc, 1), 1);
  // The record pane lists the survey points with their table's texts.
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
  const std::vector<int> listed = ListedRecords(pane);
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(std::vector<int>(listed.begin(), listed.begin() + 3), (std::vector<int>{1, 2, 3}));
  ASSERT_NE(survey->GetKindDb(kOrvKindPoint), nullptr);
  EXPECT_EQ(survey->GetKindDb(kOrvKindPoint)->CellText(0, 2), u"旧2");
  // Both layers' objects lie inside the map and are drawn there.
  const std::vector<QPoint> points = ClientPoints(*map->View(), *survey);
  const std::vector<QPoint> arc = ClientPoints(*map->View(), *road);
  ASSERT_GE(points.size(), 3u);
  ASSERT_EQ(arc.size(), 1u);
  for (const QPoint& p : points) EXPECT_TRUE(map->rect().contains(p)) << p.x() << "," << p.y();
  EXPECT_TRUE(map->rect().contains(arc[0])) << arc[0].x() << "," << arc[0].y();
  // The road goes when its layer is hidden; the survey layer, the current
  // one, stays on the map: its points are marked on the white map.
  EXPECT_EQ(DrawnAt(*map, *road, arc), 1) << "the road is not drawn";
  map->View()->Redraw(kRedrawNow);
  QCoreApplication::processEvents();
  const QImage shown = map->grab().toImage();
  for (const QPoint& p : points) EXPECT_TRUE(Inked(shown, p)) << "no survey point at " << p.x() << "," << p.y();
  EXPECT_FALSE(Inked(shown, QPoint(map->width() - 30, map->height() - 120))) << "the map is not white there";
  Shot(shot);
  // The layer list of the レイヤー menu names both layers, both shown.
  QAbstractButton* layers = ButtonNamed(&dialog, QStringLiteral("レイヤー"));
  ASSERT_NE(layers, nullptr);
  std::map<QString, int> menuItems;
  ClickOpeningPopup<QMenu>(layers, layers->rect().center(), [&](QMenu& menu) {
    for (QAction* action : menu.actions())
      menuItems[action->text()] = !action->isEnabled() ? -1 : action->isChecked() ? 1 : 0;
    Shot(shot + "-layer-list");
    menu.close();
  });
  EXPECT_EQ(menuItems.count(QStringLiteral("Survey")), 1u);
  EXPECT_EQ(menuItems.count(QString::fromUtf16(u"旧道路")), 1u);
}

TEST_F(AcceptanceWalk, AProjectOfAnOlderVersionOpensWithItsLayersOnTheMap) {
  const fs::path folder = site / "旧版";
  fs::create_directories(folder);
  const fs::path older = folder / "旧版の調査.orv";
  TestScratch::WriteBytes((folder / "road.orl").string(), legacy_layer::WriteV5(RoadLayer()));
  TestScratch::WriteBytes(older.string(), v6_project::Write(OlderProject()));

  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(older.string()), "older-project-1-next-start");
  });
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), plat::FromUtf8(older.string()));

  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), plat::FromUtf8(older.string()));
    EXPECT_EQ(opened->GetDataVersion(), 600);
    ASSERT_EQ(opened->GetLayerCount(), 2);
    EXPECT_EQ(opened->FindLayer(u"Survey")->GetCount(kOrvKindPoint, 1), 3);
    ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-project-2-opened");
  });
}

// The projects of the version-4 layout and of the protected container in
// both its forms open one after the other, each chosen in the running
// program as the project of its next start; a wrong password, an edited
// container body and a damaged password proof open none.
TEST_F(AcceptanceWalk, ProjectsOfTheOtherOlderLayoutsOpenAndDamagedOnesDoNot) {
  if (!protected_container::OpensslHasRc4()) GTEST_SKIP() << "no openssl with the legacy provider";
  // A deep folder: the password dialog shows the path shortened in its middle.
  const fs::path folder = site / "旧版" / "調査記録の保管庫" / "二〇二六年度の現地調査データ一式";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "road.orl").string(), legacy_layer::WriteV5(RoadLayer()));
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(SurveyLayerV5()));
  auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder / fs::u8path(name);
    TestScratch::WriteBytes(path.string(), bytes);
    return plat::FromUtf8(path.string());
  };
  const std::u16string v4 = write("版4.orv", legacy_project::WriteVersion4(Version4Project()));
  protected_container::Writer container(scratch);
  const std::vector<uint8_t> body = v6_project::Write(OlderProject());
  const std::vector<uint8_t> digest = container.Sha1(body);
  std::vector<uint8_t> edited = body;
  edited[body.size() / 2] ^= 1;
  const std::vector<uint8_t> cipher = container.Enciphered("Secret", body);
  const std::u16string enciphered = write("暗号化.orvs", cipher);
  // The program saves what it opened in the current form as it ends: the
  // wrong password is tried on a copy of the container.
  const std::u16string encipheredCopy = write("暗号化の複製.orv", cipher);
  const std::u16string scrambled =
      write("保護.orvs", protected_container::Writer::Scrambled(u"pass", "pass", body, digest));
  const std::u16string editedBody =
      write("改変.orv", protected_container::Writer::Scrambled(u"pass", "pass", edited, digest));
  v6_project::Project proofDamaged = OlderProject();
  proofDamaged.password = u"Secret";
  proofDamaged.damageProof = true;
  const std::u16string damagedProof = write("証明破損.orv", v6_project::Write(proofDamaged));

  {
    OrvLayer written;
    int code = 0;
    ASSERT_EQ(written.OpenFile(plat::FromUtf8((folder / "survey.orl").string()), &code, nullptr), 1) << code;
    OrvMgr project(1);
    ASSERT_EQ(project.OpenFile(v4, &code, nullptr), 1) << code;
    ASSERT_NE(project.FindLayer(u"Survey"), nullptr);
    EXPECT_GT(project.FindLayer(u"Survey")->GetKindDb(kOrvKindPoint) ? project.FindLayer(u"Survey")->GetKindDb(kOrvKindPoint)->GetFieldCount() : -1, 0);
    ASSERT_NE(project.FindRenderParams(u"Survey"), nullptr);
  }
  RunProgram([&](CVelunorDlg& dialog) { ChooseNextStartProject(dialog, v4, "older-layouts-1-next-start"); });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), v4);
    EXPECT_EQ(opened->GetDataVersion(), 400);
    EXPECT_EQ(opened->GetLayerCount(), 2);
    ExpectOlderLayers(dialog, map, opened, u"版4の調査", "older-layouts-2-version-4");
    ChooseNextStartProject(dialog, enciphered, "older-layouts-3-next-start");
  });
  // Cancel at the password opens nothing and asks nothing more.
  {
    PasswordAnswers cancelled({}, "older-layouts-4-password-cancelled");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(cancelled.asked.size(), 1u);
  }
  {
    PasswordAnswers answers({QStringLiteral("Secret")}, "older-layouts-4-password", true);
    RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
      EXPECT_EQ(opened->GetPathName(), enciphered);
      EXPECT_EQ(opened->GetLayerCount(), 2);
      ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-layouts-5-enciphered-container");
      ChooseNextStartProject(dialog, scrambled, "older-layouts-6-next-start");
    });
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].startsWith(QString::fromStdU16String(enciphered))) << answers.asked[0].toStdString();
    EXPECT_TRUE(answers.asked[0].endsWith(QString::fromUtf16(u"を開くにはパスワードが必要です。")));
    // The long path on one line: its start, an ellipsis and the whole file name.
    ASSERT_EQ(answers.shownNames.size(), 1u);
    const QString shown = answers.shownNames[0];
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf16(u"/暗号化.orvs"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QString::fromStdU16String(enciphered).left(4))) << shown.toStdString();
    EXPECT_TRUE(answers.nameFormats[0] & kDtSingleLine);
    // The keyboard switch clicked in the dialog is kept.
    EXPECT_EQ(QyGetProfileInt(u"PasswdDlg", u"OSKCheck", 0), 1);
  }
  {
    PasswordAnswers answers({QStringLiteral("pass")}, "");
    RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
      EXPECT_EQ(opened->GetPathName(), scrambled);
      EXPECT_EQ(opened->GetLayerCount(), 2);
      ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-layouts-7-scrambled-container");
      // An enciphered container is next, with a wrong password.
      ChooseNextStartProject(dialog, encipheredCopy, "older-layouts-8-next-start");
    });
    EXPECT_EQ(answers.asked.size(), 1u);
  }
  // Saved as the program ended, the protected projects are protected still.
  for (const std::u16string& saved : {enciphered, scrambled}) {
    OrvMgr project(1);
    int code = 0;
    EXPECT_EQ(project.OpenFile(saved, &code, nullptr), 0) << plat::ToUtf8(saved);
    EXPECT_EQ(code, kOrvErrorPassword) << plat::ToUtf8(saved);
  }
  // A wrong password is asked again, three times, and nothing opens.
  {
    PasswordAnswers answers({QStringLiteral("SecreT"), QStringLiteral("secret"), QStringLiteral("Secret ")},
                            "older-layouts-9-wrong-password");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(texts, std::vector<std::u16string>{}) << "giving up at the password asks nothing more";
  }
  // An edited body behind the right password is refused with its message.
  QyWriteProfileString(u"App", u"Project", editedBody.c_str());
  {
    PasswordAnswers answers({QStringLiteral("pass")}, "");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_LE(answers.asked.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"プロジェクトファイル(" + editedBody +
                            u")を開くことができませんでした。\r\n  管理ツールを開いて起動プロジェクトを変更しますか？");
  }
  // A damaged proof refuses the right password as it refuses a wrong one.
  QyWriteProfileString(u"App", u"Project", damagedProof.c_str());
  {
    PasswordAnswers answers({QStringLiteral("Secret"), QStringLiteral("Secret"), QStringLiteral("Secret")}, "");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(texts, std::vector<std::u16string>{});
  }
}

// What a project holds, to compare a saved project with what it was.
struct Held {
  std::vector<std::u16string> layers;  // title, point and arc counts
  std::vector<std::u16string> tables;  // title and the record count
  std::vector<std::u16string> symbology, pictures;
  std::u16string mode, pointTexts, tableValue;
};

Held HeldBy(OrvMgr& project) {
  Held held;
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i))
      held.layers.push_back(layer->GetTitle() + u" " + plat::FromUtf8(std::to_string(layer->GetCount(kOrvKindPoint, 1))) +
                            u" " + plat::FromUtf8(std::to_string(layer->GetCount(kOrvKindArc, 1))));
  for (int i = 0; i < project.GetDbCount(); ++i)
    if (OrvDb* table = project.GetDbAt(i))
      held.tables.push_back(table->GetTitle() + u" " + plat::FromUtf8(std::to_string(table->GetCount(0))));
  if (OrvDb* table = project.GetDbCount() > 0 ? project.GetDbAt(0) : nullptr)
    held.tableValue = plat::FromUtf8(std::to_string(table->GetCellInt(0, 2, 1)));
  OrvFolder<RenderParams>* folder = project.GetRenderParamsFolder();
  for (int i = 0; i < folder->CountItems(9999); ++i) {
    RenderParams* params = folder->GetItem(i, 1);
    held.symbology.push_back(params->GetTitle() + u" " + plat::FromUtf8(std::to_string(params->GetArcPenCount())));
  }
  for (int i = 0; i < project.GetPictureCount(); ++i)
    held.pictures.push_back(project.GetPicture(i)->GetTitle() + u" " + plat::FromUtf8(std::to_string(project.GetPicture(i)->Type)));
  if (project.GetDispMode() != nullptr) held.mode = project.GetDispMode()->GetTitle();
  if (OrvLayer* survey = project.FindLayer(u"Survey"); survey && survey->GetKindDb(kOrvKindPoint))
    for (int n = 1; n <= survey->GetKindDb(kOrvKindPoint)->GetCount(0); ++n)
      held.pointTexts += survey->GetKindDb(kOrvKindPoint)->CellText(0, n) + u";";
  return held;
}

void ExpectSame(const Held& a, const Held& b) {
  EXPECT_EQ(a.layers, b.layers);
  EXPECT_EQ(a.tables, b.tables);
  EXPECT_EQ(a.tableValue, b.tableValue);
  EXPECT_EQ(a.symbology, b.symbology);
  EXPECT_EQ(a.pictures, b.pictures);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.pointTexts, b.pointTexts);
}

// A legacy project opens with its layers, table, symbology, display mode and
// picture; the user duplicates a point, and the program saves the project
// as it ends, in the current form: at the next start it opens with all it
// held.
TEST_F(AcceptanceWalk, ALegacyProjectIsSavedInTheCurrentFormAndReopensWithWhatItHeld) {
  const fs::path folder = site / "旧版";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(SurveyLayerV5()));
  const fs::path legacy = folder / "版5.orv";
  TestScratch::WriteBytes(legacy.string(), legacy_project::Write(LegacyProject()));
  const std::u16string path = plat::FromUtf8(legacy.string());

  RunProgram([&](CVelunorDlg& dialog) { ChooseNextStartProject(dialog, path, "legacy-project-1-next-start"); });
  Held atClose;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), path);
    EXPECT_EQ(opened->GetDataVersion(), 500);
    ExpectOlderLayers(dialog, map, opened, u"版5の調査", "legacy-project-2-opened");
    const Held read = HeldBy(*opened);
    EXPECT_EQ(read.symbology.size(), 2u);
    EXPECT_EQ(read.pictures, std::vector<std::u16string>{u"縮尺記号 11"});
    EXPECT_EQ(read.tables, std::vector<std::u16string>{u"旧表 2"});
    EXPECT_EQ(read.tableValue, u"12");
    EXPECT_EQ(read.mode, u"旧表示");
    // The second point duplicated through the record pane's 編集 menu.
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    UIDListBoxWidget* list = nullptr;
    for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
      if (widget->Model() == pane.GetRecordList() && widget->isVisible()) list = widget;
    ASSERT_NE(list, nullptr);
    Click(list, QPoint(20, list->Model()->GetRowHeight(0) * 3 / 2));
    EXPECT_EQ(pane.GetCurrentUid(), u"U2");
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点を複製")));
    EXPECT_EQ(opened->FindLayer(u"Survey")->GetCount(kOrvKindPoint, 1), 4);
    Shot("legacy-project-3-point-duplicated");
    atClose = HeldBy(*opened);
  });
  // The file is now of the current form.
  {
    OrvMgr saved(1);
    int code = 0;
    ASSERT_EQ(saved.OpenFile(path, &code, nullptr), 1) << code;
    EXPECT_EQ(saved.GetDataVersion(), 700);
  }
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), path);
    EXPECT_EQ(opened->GetDataVersion(), 700);
    ExpectSame(HeldBy(*opened), atClose);
    ExpectOlderLayers(dialog, map, opened, u"版5の調査", "legacy-project-4-reopened");
  });
}

}  // namespace
}  // namespace acceptance_walk
