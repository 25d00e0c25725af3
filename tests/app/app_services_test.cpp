// The start-up services: what VelunorInstallServices installs, and what the
// whole system does with it that the modules alone cannot.
#include "app/app_services.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>

#include "attrdb/expr_project_services.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_legacy_values.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_lookup.h"
#include "attrdb/orv_db_odbc_link.h"
#include "core/orv_base.h"
#include "core/orv_offset_polyline.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_clipboard.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_trace.h"
#include "geometry/qy_plugin_raster.h"
#include "graphics/image_file_load.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "platform/plat_utf8.h"
#include "print/orv_print_info.h"
#include "project/folder_tree.h"
#include "project/orv_layer_images.h"
#include "project/orv_mgr.h"
#include "project/orv_project_wai.h"
#include "project/orv_mgr_db_tables.h"
#include "project/orv_picture_content.h"
#include "project/orv_sketch_codec.h"
#include "raster/orv_wai.h"
#include "render/paint/circle_value_styles.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"
#include "shapes/cj_shape.h"
#include "shapes/shape_project_members.h"
#include "shapes/zq_shape.h"
#include "webmap/orv_cjbk.h"
#include "webmap/web_tile_stages.h"
#include "../support/test_scratch.h"

namespace {

void CopyText(char16_t* to, size_t units, const char16_t* text) {
  std::memset(to, 0, units * sizeof(char16_t));
  std::memcpy(to, text, std::char_traits<char16_t>::length(text) * sizeof(char16_t));
}

// A table of the project: "code" (integer) and "label" (text), codes 1 and 2
// labelled "one" and "two".
OrvDb* NewCodeTable(const char16_t* title) {
  OrvDb* table = new OrvDb;
  table->SetTitle(title);
  table->AddFieldNamed(1, u"code", 0, 16);
  table->AddFieldNamed(0, u"label", 0, 16);
  table->AppendRecords(2, -99);
  table->SetCellInt(0, 1, 1);
  table->SetCellParsed(1, 1, u"one", 0);
  table->SetCellInt(0, 2, 2);
  table->SetCellParsed(1, 2, u"two", 0);
  return table;
}

// A table of the project with one field linked by its own value to the
// "code" and "label" fields of the named table; record 1 holds code 2.
OrvDb* NewLinkingTable(const char16_t* linkedTitle) {
  OrvDb* table = new OrvDb;
  auto* link = new OrvDbField(1);
  CopyText(link->Name, sizeof link->Name / sizeof(char16_t), u"code");
  link->DbLinkStatus = 1;
  CopyText(link->DbName, sizeof link->DbName / sizeof(char16_t), linkedTitle);
  CopyText(link->KeyField, sizeof link->KeyField / sizeof(char16_t), u"code");
  CopyText(link->MapField, sizeof link->MapField / sizeof(char16_t), u"label");
  table->AttachField(link);
  table->AppendRecords(1, -99);
  table->SetCellInt(0, 1, 2);
  return table;
}

std::u16string TextAtDepth(OrvDb& table, int field, int record, int depth) {
  char16_t buffer[64] = {};
  table.GetCellTextAtDepth(field, record, buffer, 64, depth);
  return buffer;
}

// Only the project's tables resolve links here: the process-wide search of
// tables by name is switched off.
class ProjectLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    VelunorInstallServices();
    savedSearch_ = OrvDbLinkSearchEx();
    OrvSetDbLinkSearchEx(0);
  }
  void TearDown() override { OrvSetDbLinkSearchEx(savedSearch_); }

 private:
  int savedSearch_ = 0;
};

}  // namespace

TEST_F(ProjectLinks, AFieldLinkResolvesThroughTheProjectsTables) {
  OrvMgr project(1);  // owns the tables handed to it
  OrvDb* codes = NewCodeTable(u"ProjectLinkCodes");
  ASSERT_NE(0u, project.AddDb(codes));
  OrvDb* linking = NewLinkingTable(u"ProjectLinkCodes");
  ASSERT_NE(0u, project.AddDb(linking));
  ASSERT_EQ(&project, linking->GetOwnerProject());
  linking->ResolveFieldLinks(0);
  EXPECT_EQ(2, linking->GetField(0)->DbLinkStatus);
  EXPECT_EQ(codes->GetObjectId(), linking->GetField(0)->LinkTableId);
  EXPECT_EQ(u"2", TextAtDepth(*linking, 0, 1, 1));
  EXPECT_EQ(u"two", TextAtDepth(*linking, 0, 1, 10));
}

TEST_F(ProjectLinks, WithoutTheProjectsTablesTheLinkStaysUnresolved) {
  OrvMgr project(1);  // owns the tables handed to it
  project.AddDb(NewCodeTable(u"ProjectLinkCodesB"));
  OrvDb* linking = NewLinkingTable(u"ProjectLinkCodesB");
  project.AddDb(linking);
  QyScopedHook noTables(&OrvSetDbProjectTables, nullptr);
  linking->ResolveFieldLinks(0);
  EXPECT_EQ(1, linking->GetField(0)->DbLinkStatus);
  EXPECT_EQ(u"2", TextAtDepth(*linking, 0, 1, 10));
}

TEST_F(ProjectLinks, ATableOfAnotherProjectIsNotFound) {
  OrvMgr project(1), other(1);  // each owns the tables handed to it
  other.AddDb(NewCodeTable(u"ProjectLinkCodesC"));
  OrvDb* linking = NewLinkingTable(u"ProjectLinkCodesC");
  project.AddDb(linking);
  linking->ResolveFieldLinks(0);
  EXPECT_EQ(1, linking->GetField(0)->DbLinkStatus);
}

// Names with folder paths are the full names in the project's folder trees:
// a table in a table folder, a layer's table under its layer's folders.
TEST_F(ProjectLinks, NamesWithFolderPathsFindTablesInTheProjectsTrees) {
  OrvMgr project(1);  // owns the tables handed to it
  OrvDb* codes = NewCodeTable(u"FolderCodes");
  project.AddDb(codes);
  OrvFolderBase* tables = project.GetDbFolder();
  OrvFolderBase* lists = tables->GetSubfolder(tables->AddSubfolder(nullptr), 0);
  ASSERT_NE(nullptr, lists);
  lists->SetTitle(u"Lists");
  ASSERT_TRUE(tables->RemoveItemById(static_cast<uint32_t>(codes->GetObjectId()), 0));
  lists->AddItem(codes);
  EXPECT_EQ(codes, OrvFindDbByName(u"\\Lists\\FolderCodes", 0, 0));
  EXPECT_EQ(nullptr, OrvFindDbByName(u"\\Other\\FolderCodes", 0, 0));

  OrvLayer* layer = new OrvLayer();
  layer->SetTitle(u"FolderRoad");
  project.AddLayer(layer);
  OrvFolderBase* layers = project.GetLayerFolder();
  OrvFolderBase* roads = layers->GetSubfolder(layers->AddSubfolder(nullptr), 0);
  roads->SetTitle(u"Roads");
  ASSERT_TRUE(layers->RemoveItemById(static_cast<uint32_t>(layer->GetObjectId()), 0));
  roads->AddItem(layer);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  ASSERT_NE(nullptr, points);
  const std::u16string title = points->GetTitle();
  EXPECT_EQ(points, OrvFindDbByName((u"\\Roads\\FolderRoad\\" + title).c_str(), 0, 0));
  // The layer's own title without its folders still names it.
  EXPECT_EQ(points, OrvFindDbByName((u"\\FolderRoad\\" + title).c_str(), 0, 0));
}

TEST(VelunorInstallServices, TheDrawingLibrarysFailuresReachTheTraceLog) {
  VelunorInstallServices();
  TestScratch scratch;
  ASSERT_EQ(1, QyTraceOpen(scratch.Wide("trace.log").c_str(), 0));
  const QyGdiLib::TraceHook hook = QyGdiLib::SetTraceHook(nullptr);
  QyGdiLib::SetTraceHook(hook);
  ASSERT_NE(nullptr, hook);
  hook("GdiplusStartup failed.");
  QyTraceClose();
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("trace.log"));
  EXPECT_NE(std::string::npos, std::string(bytes.begin(), bytes.end()).find("GdiplusStartup failed."));
}

TEST(VelunorInstallServices, InstallsEveryServiceAndMayBeCalledAgain) {
  VelunorInstallServices();
  const OrvImageFileService* images = OrvGetImageFileService();
  ASSERT_NE(nullptr, images);
  VelunorInstallServices();
  EXPECT_EQ(images, OrvGetImageFileService());
  // Projects are found by their ids.
  OrvMgr project;
  EXPECT_EQ(&project, OrvFindProjectById(project.GetObjectId()));
  // The graphics library offsets lines with the object model's function.
  const tagPOINT line[] = {{0, 0}, {100, 0}};
  QyArray<tagPOINT> offset;
  ASSERT_EQ(2, QyOffsetPolyline(line, 2, 10, 10, &offset, 0));
  EXPECT_EQ(-10, offset[0].y);
  EXPECT_EQ(-10, offset[1].y);
  // Copied texts reach the desktop's clipboard and come back from it.
  ASSERT_EQ(1, QySetClipboardText(u"測点 UID-7"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("測点 UID-7"));
  QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
  std::u16string pasted;
  ASSERT_EQ(1, QyGetClipboardText(pasted));
  EXPECT_EQ(u"from another program", pasted);
}

// What a setter holds, put back as it was.
template <typename T>
T Installed(T (*set)(T)) {
  const T held = set(T{});
  set(held);
  return held;
}

template <typename T>
T InstalledStruct(T (*set)(const T&)) {
  const T held = set(T{});
  set(held);
  return held;
}

// The start-up puts each lower module's service of a higher module in its
// slot.
TEST(VelunorInstallServices, PutsEachModulesServiceInItsSlot) {
  VelunorInstallServices();
  EXPECT_EQ(Installed(&OrvSetProjectFinder), &OrvFindRegisteredProject);
  EXPECT_EQ(Installed(&RenderParams::SetActivePaletteSource), &OrvActiveProjectPalette);
  EXPECT_EQ(OrvGetDbProjectTables(), OrvProjectDbTables());
  EXPECT_EQ(OrvGetDbNameContext(), OrvProjectDbNames());
  EXPECT_EQ(Installed(&OrvCalcSetProjects), OrvProjectCalcProjects());
  EXPECT_EQ(Installed(&OrvSetLegacyCircleStyleConverter), &ConvertOlderCircleStyles);
  const OrvScriptFileHooks scripts = Installed(&OrvSetScriptFileHooks);
  EXPECT_NE(scripts.reader, nullptr);
  EXPECT_NE(scripts.writer, nullptr);
  EXPECT_NE(scripts.textReader, nullptr);
  EXPECT_EQ(Installed(&QySetOffsetPolylineHook), &OrvOffsetPolyline);
  EXPECT_EQ(InstalledStruct(&OrvSetLayerImageService).open, OrvRasterLayerImages().open);
  EXPECT_EQ(InstalledStruct(&SetOrvPictureContentServices).readDb, OrvProjectPictureContent().readDb);
  EXPECT_EQ(InstalledStruct(&OrvSetWaiProjectQueries).isNetwork, OrvProjectWaiQueries().isNetwork);
  EXPECT_EQ(InstalledStruct(&OrvSetWaiProjectQueries).openNetworkFile, OrvProjectWaiQueries().openNetworkFile);
  EXPECT_EQ(InstalledStruct(&OrvSetWaiProjectQueries).copyNetworkFileToTemp, OrvProjectWaiQueries().copyNetworkFileToTemp);
  EXPECT_NE(Installed(&OrvSetImportSchemaApplier), nullptr);
  EXPECT_EQ(GetDefaultBackgroundStages(), OrvWebTileStages());
  EXPECT_NE(Installed(&SetPaintActiveParamsFinder), nullptr);
  EXPECT_EQ(Installed(&OrvSetWebTileMaker), &OrvMakeWebTileBackground);
  EXPECT_EQ(Installed(&OrvSetPrintInfoMaker), &OrvMakePrintInfo);
  EXPECT_EQ(OrvGetSketchCodec().make, ZQProjectSketchCodec().make);
  EXPECT_EQ(OrvGetWebDrawingCodec().make, CJProjectDrawingCodec().make);
  EXPECT_EQ(OrvGetQuickShapeCodec().write, ShapeQuickShapeCodec().write);
  EXPECT_EQ(OrvGetDrawingElementCodec().write, ShapeDrawingElementCodec().write);
  // The outside codec answers through the plug-in decoder: a JPEG 2000 name
  // reaches a decoder (which finds no file), an ECW name none.
  int code = 0;
  EXPECT_EQ(QyCodecLoad(u"/nonexistent/sheet.jp2", nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyPluginUnreadable);
  EXPECT_EQ(QyCodecLoad(u"/nonexistent/sheet.ecw", nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyCodecAbsent);
}

// A linked table's stored import schema is applied by the exchange formats'
// schema reader: its field renamed and typed as the schema says.
TEST(VelunorInstallServices, ALinkedTablesStoredSchemaIsAppliedByTheSchemaReader) {
  VelunorInstallServices();
  OrvDb table;
  ASSERT_EQ(table.AddFieldNamed(0, u"name", 0, 0), 1);
  ASSERT_EQ(table.AddFieldNamed(0, u"code", 0, 0), 1);
  const std::string schema =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Schema>"
      "<FieldDef><OrgName>name</OrgName><OrvName>名称</OrvName></FieldDef>"
      "<FieldDef><OrgName>code</OrgName><OrvName>番号</OrvName><FieldType>整数</FieldType></FieldDef></Schema>";
  table.memoryBlock.assign(schema.begin(), schema.end());
  ASSERT_EQ(OrvDbApplyStoredImportSchema(&table), 1);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"名称");
  EXPECT_EQ(std::u16string(table.GetFieldName(1)), u"番号");
  EXPECT_EQ(table.GetField(1)->Type, 1);
}

// GyCode, GyName and GyCodeX of a table's calculated field answer from the
// geocoding module's administrative area codes.
TEST(VelunorInstallServices, AreaCodeExpressionsAnswerFromTheGeocodingModule) {
  VelunorInstallServices();
  OrvDb table;
  table.SetRecordCount(1);
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"GyCode('大阪府')", u"27"},          {u"GyCode('大阪市')", u"27100"}, {u"GyCode('大阪府大阪市')", u"0"},
      {u"GyCodeX(1101)", u"1100"},           {u"GyCodeX(14135)", u"14130"},  {u"GyCodeX(13101)", u"13101"},
      {u"GyName(27) & '|'", u"|"},  // the program has no municipality names
  };
  for (const auto& c : cases) {
    auto* field = new OrvDbField(0);
    field->CalcMode = 3;
    field->SetFieldCalc(c.expression);
    table.AttachField(field);
    const int column = table.GetFieldCount() - 1;
    EXPECT_EQ(table.CellText(column, 1), c.expected) << plat::ToUtf8(c.expression);
  }
}

TEST(VelunorInstallServices, AnExternalScriptIsKeptInItsOwnFile) {
  VelunorInstallServices();
  TestScratch scratch;
  const std::u16string path = scratch.Wide("rules.js");
  OrvDb written;
  written.SetScriptText(u"function 延長(a) { return a; }", 1);
  written.SetScriptFile(1, path);
  QyMemFile block;
  ASSERT_EQ(1, written.WriteScriptBlock(&block));
  // The block names the file; the file holds the text, scrambled as the
  // object's flag asks.
  const std::string stored = TestScratch::ReadFile(scratch.Path("rules.js"));
  EXPECT_EQ(0u, stored.rfind("Orvista/Vbsript", 0));
  block.Seek(0, CFile::begin);
  OrvDb read;
  ASSERT_EQ(1, read.ReadScriptBlock(&block, nullptr, nullptr, 0));
  EXPECT_EQ(1, read.IsScriptExternal());
  EXPECT_EQ(u"function 延長(a) { return a; }", read.GetScriptText());
}

#include <QColor>
#include <QImage>

#include "../support/test_scratch.h"
#include "app/gui/app_window_services.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_html_tags.h"

namespace {

// A tip shows pictures of every type the program's image reader takes, a
// block image (".nai") among them, which Qt's readers do not know.
TEST(TipPictures, ATipShowsAPictureOfTheProgramsOwnImageFormat) {
  TestScratch dir;
  QImage picture(12, 10, QImage::Format_RGB32);
  picture.fill(QColor(30, 160, 90));
  std::unique_ptr<OrvImage> image(OrvImageFromQImage(picture, 96));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->SaveFile(dir.Wide("site.nai"), nullptr, nullptr), 1);
  QyPictureSources sources;
  sources.ownFiles = {dir.Wide("site.nai")};
  const QString html = QString("<img src=\"%1\">").arg(QString::fromStdString(dir.Path("site.nai")));
  const QyTipPictureReader previous = QySetTipPictureReader(nullptr);
  EXPECT_TRUE(QyHtmlToRichText(html, sources).pictureFiles.empty()) << "Qt's readers know the block image";
  VelunorInstallWindowServices();
  const QyHtmlRichText rich = QyHtmlToRichText(html, sources);
  ASSERT_EQ(rich.pictureFiles.size(), 1u);
  const QImage shown(QString::fromStdU16String(rich.pictureFiles[0]));
  EXPECT_EQ(shown.size(), QSize(12, 10));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(30, 160, 90));
  std::remove(QString::fromStdU16String(rich.pictureFiles[0]).toStdString().c_str());
  QySetTipPictureReader(previous);
}

}  // namespace
