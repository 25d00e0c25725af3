// Projects of the legacy and version-4 layouts, written byte by byte from
// the stored layouts (legacy_project_writer.h) and opened through the
// project's own open command: their layers, folders, symbology, display
// modes, tables, environment, memory blocks, script, area maps and
// background projects, the password proof, the server link, and the
// hand-over from one layout to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "core/orv_sys_env.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "net/qy_http_client.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/symbology/render_params.h"
#include "legacy_project_writer.h"
#include "project_file_target.h"
#include "project_server_fixture.h"
#include "quick_shapes_stub.h"
#include "../support/fake_print_info.h"
#include "version6_project_sample.h"

namespace project_version6_test {
namespace {

using Bytes = std::vector<uint8_t>;

legacy_project::Member InlineLayer(const std::u16string& title) {
  legacy_project::Member m;
  m.inlineBytes = legacy_layer::WriteV5(SmallLayer(title));
  return m;
}

legacy_project::Project SampleLegacy() {
  legacy_project::Project p;
  p.title = u"旧版5の計画";
  p.memo = u"版5のメモ";
  p.layers.push_back(InlineLayer(u"埋め込み"));
  legacy_project::Member byPath;
  byPath.path = u"road.orl";
  byPath.status = 3;
  p.layers.push_back(byPath);
  p.currentLayer = 1;
  // A root folder holding nothing itself and one subfolder with both layers.
  p.layerFolders = legacy_project::FolderRecord(1, 0, u"全体");
  legacy_fixture::Append(p.layerFolders, legacy_project::FolderRecord(0, 2, u"道路群"));
  p.renderParams.push_back(older_symbology::DxfRenderShaped());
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
  table.blob = {1, 2, 3, 4, 5};
  p.tables.push_back(table);
  p.env.assign(936, 0);
  legacy_fixture::PutI32(p.env, 8, 1);           // CrossHair1
  legacy_fixture::PutF64(p.env, 96, 7.5);        // ApertureSize
  legacy_fixture::PutI32(p.env, 332, 4);         // StatusBar2
  std::memcpy(&p.env[248], "(km)", 4);           // LengthUnitText
  p.script = "Sub Main\r\nEnd Sub\r\n";
  p.scriptBits = (1u << 2) | (1u << 9);
  p.memoryBlocks = {{2, {9, 8, 7}}, {77, {1}}};
  p.pictures.push_back(legacy_project::Picture500(11, u"縮尺記号"));
  return p;
}

std::u16string WriteLegacySample(TestScratch& scratch, const legacy_project::Project& p) {
  TestScratch::WriteBytes(scratch.Path("road.orl"), legacy_layer::WriteV5(SmallLayer(u"道路")));
  TestScratch::WriteBytes(scratch.Path("legacy.orv"), legacy_project::Write(p));
  return scratch.Wide("legacy.orv");
}

// The quick shapes of an opened project: none, or none drawn, when
// expected is empty; else the shapes expected, owned by the project, which
// reading them left unmodified, and (when fetched is not -1) marked as
// fetched from the server or not.
void ExpectQuickShapes(OrvMgr& project, const std::u16string& expected, int fetched = -1) {
  auto* shapes = dynamic_cast<StubQuickShapes*>(project.GetQShape());
  if (expected.empty()) {
    EXPECT_TRUE(shapes == nullptr || shapes->Shapes.empty());
    return;
  }
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(shapes->Shapes, expected);
  if (fetched != -1) EXPECT_EQ(shapes->fetchedFromServer, fetched);
  EXPECT_EQ(shapes->GetOwnerProject(), &project);
  EXPECT_FALSE(project.IsModified());
}

TEST(ProjectLegacy, OpensWithItsMembersAndSettings) {
  TestScratch scratch;
  const std::u16string path = WriteLegacySample(scratch, SampleLegacy());
  OrvMgr project(1);
  const OrvSysEnv defaults;
  int code = -1;
  ASSERT_EQ(project.OpenFile(path, &code, nullptr), 1) << code;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(project.GetDataVersion(), 500);
  EXPECT_EQ(project.GetTitle(), u"旧版5の計画");
  EXPECT_EQ(project.GetMemo(), u"版5のメモ");
  ASSERT_EQ(project.GetLayerCount(), 2);
  OrvFolder<OrvLayer>* folder = project.GetLayerFolder();
  EXPECT_EQ(folder->CountItems(0), 0);
  ASSERT_EQ(folder->CountSubfolders(0), 1);
  EXPECT_EQ(folder->GetSubfolderAt(0)->GetTitle(), u"道路群");
  EXPECT_EQ(folder->GetSubfolderAt(0)->CountItems(0), 2);
  OrvLayer* road = project.FindLayer(u"道路");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetStatus(), 3);
  EXPECT_EQ(road->GetCount(kOrvKindArc, 0), 1);
  EXPECT_EQ(project.GetCurrentLayer(), road);
  ASSERT_EQ(project.GetRenderParamsFolder()->CountItems(9999), 1);
  EXPECT_EQ(project.GetRenderParamsFolder()->GetItem(0, 1)->GetTitle(), u"DXF");
  ASSERT_NE(project.GetDispMode(), nullptr);
  EXPECT_EQ(project.GetDispMode()->GetTitle(), u"旧表示");
  ASSERT_EQ(project.GetDbCount(), 1);
  OrvDb* table = project.GetDbAt(0);
  EXPECT_EQ(table->GetTitle(), u"旧表");
  EXPECT_EQ(table->GetCellInt(0, 2, 1), 12);
  ASSERT_NE(table->GetIdBlob(0xF100), nullptr);
  EXPECT_EQ(table->GetIdBlob(0xF100)->GetLength(), 5u);
  // The environment record sets its own fields and no others.
  EXPECT_EQ(project.SysEnv().CrossHair1, 1);
  EXPECT_EQ(project.SysEnv().ApertureSize, 7.5);
  EXPECT_EQ(project.SysEnv().StatusBar2, 4);
  EXPECT_EQ(project.SysEnv().LengthUnitText, u"(km)");
  EXPECT_EQ(project.SysEnv().HeightUnitText, defaults.HeightUnitText);
  // Memory block 2 is kept under 258.
  ASSERT_NE(project.GetIdBlob(258), nullptr);
  EXPECT_EQ(project.GetIdBlob(258)->GetLength(), 3u);
  EXPECT_EQ(project.GetIdBlob(2), nullptr);
  ASSERT_NE(project.GetIdBlob(77), nullptr);
  EXPECT_EQ(project.GetScriptText(), u"Sub Main\r\nEnd Sub\r\n");
  EXPECT_EQ(project.GetScriptOption(2), 1);
  EXPECT_EQ(project.GetScriptOption(9), 1);
  EXPECT_EQ(project.GetScriptOption(1), 0);
  ASSERT_EQ(project.GetPictureCount(), 1);
  EXPECT_EQ(project.GetPicture(0)->GetTitle(), u"縮尺記号");
  EXPECT_EQ(project.GetPicture(0)->Type, 11);
  EXPECT_FALSE(project.IsModified());

  // Saved, it reopens in the current form.
  ASSERT_EQ(project.SaveFile(scratch.Wide("saved.orv"), &code, nullptr), 1) << code;
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(scratch.Wide("saved.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(again.GetDataVersion(), 700);
  EXPECT_EQ(again.GetLayerCount(), 2);
  EXPECT_EQ(again.GetTitle(), u"旧版5の計画");
}

// The quick shapes of section 27 come inline after their head or from the
// file the head names, found beside the project; a file that is gone leaves
// the project's own.
TEST(ProjectLegacy, QuickShapesInlineAndByPath) {
  const OrvSketchCodec before = OrvSetQuickShapeCodec(StubQuickShapes::Codec());
  TestScratch scratch;
  TestScratch::WriteBytes(scratch.Path("shapes.qsh"), StubQuickShapes::Bytes(u"別ファイルの図形"));
  struct Case {
    const char* name;
    Bytes inlineBytes;
    std::u16string path;
    std::u16string expected;
  };
  const Case cases[] = {
      {"inline", StubQuickShapes::Bytes(u"埋め込み図形"), u"", u"埋め込み図形"},
      {"by path", {}, u"shapes.qsh", u"別ファイルの図形"},
      {"by a path that is gone", {}, u"gone.qsh", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    legacy_project::Project p = SampleLegacy();
    p.quickShapesInline = c.inlineBytes;
    p.quickShapesPath = c.path;
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, p), &code, nullptr), 1) << code;
    EXPECT_EQ(project.GetDataVersion(), 500);
    ASSERT_NO_FATAL_FAILURE(ExpectQuickShapes(project, c.expected));
  }
  OrvSetQuickShapeCodec(before);
}

// The print settings of sections 22 and 23: the first becomes the current
// one, the others go into the folders of the tree, or flat without one.
TEST(ProjectLegacy, PrintSettingsAndTheirFolders) {
  TestScratch scratch;
  auto setting = [](const std::u16string& title, int32_t view) {
    FakePrintInfo print;
    print.SetTitle(title.c_str());
    print.PrintView = view;
    return Saved(print);
  };
  for (const bool withTree : {false, true}) {
    SCOPED_TRACE(withTree ? "with a folder tree" : "flat");
    legacy_project::Project p = SampleLegacy();
    p.printInfos = {setting(u"現在", 5), setting(u"縦A4", 6), setting(u"横A3", 7)};
    if (withTree) {
      // A root holding nothing itself and one subfolder with both settings.
      p.printFolders = legacy_project::FolderRecord(1, 0, u"全体");
      legacy_fixture::Append(p.printFolders, legacy_project::FolderRecord(0, 2, u"用紙"));
    }
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, p), &code, nullptr), 1) << code;
    auto* current = dynamic_cast<FakePrintInfo*>(project.GetPrintInfo());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetTitle(), u"現在");
    EXPECT_EQ(current->PrintView, 5);
    OrvFolder<OrvPrintInfoMember>* folder = project.GetPrintInfoFolder();
    ASSERT_EQ(folder->CountItems(9999), 2);
    EXPECT_EQ(folder->GetTitle(), u"旧版5の計画");
    OrvFolder<OrvPrintInfoMember>* holding = withTree ? folder->GetSubfolderAt(0) : folder;
    ASSERT_NE(holding, nullptr);
    if (withTree) EXPECT_EQ(holding->GetTitle(), u"用紙");
    ASSERT_EQ(holding->CountItems(0), 2);
    EXPECT_EQ(holding->GetItem(0, 1)->GetTitle(), u"縦A4");
    EXPECT_EQ(dynamic_cast<FakePrintInfo*>(holding->GetItem(1, 1))->PrintView, 7);
    EXPECT_FALSE(project.IsModified());
    // Without the bit of the print settings they stay unread.
    std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("legacy.orv"));
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvMgr masked(1);
    ASSERT_EQ(masked.ReadLegacySections(&file, &code, nullptr, 0xFFFFFFFFu & ~0x20000u), 1) << code;
    EXPECT_EQ(masked.GetPrintInfoFolder()->CountItems(9999), 0);
  }
}

// The current display mode and print setting are those of item 0 of their
// lists; when item 0 does not read, the current one stays as it was and the
// later items still join their folders.
TEST(ProjectLegacy, TheCurrentModeAndPrintSettingAreItemZero) {
  TestScratch scratch;
  auto mode = [](const std::u16string& title) {
    OrvDispMode m;
    m.SetTitle(title.c_str());
    return Saved(m);
  };
  auto setting = [](const std::u16string& title) {
    FakePrintInfo print;
    print.SetTitle(title.c_str());
    return Saved(print);
  };
  const Bytes broken(64, 0xEE);
  struct Case {
    const char* what;
    bool firstBroken;
    const char16_t* currentMode;   // null: the project's own, untouched
    const char16_t* currentPrint;  // null: the project's own, untouched
  } cases[] = {
      {"both items read", false, u"一番目", u"一番目"},
      {"item 0 does not read", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    legacy_project::Project p = SampleLegacy();
    p.dispModes = {c.firstBroken ? broken : mode(u"一番目"), mode(u"二番目")};
    p.printInfos = {c.firstBroken ? broken : setting(u"一番目"), setting(u"二番目")};
    OrvMgr fresh(1);
    const std::u16string ownMode = fresh.GetDispMode()->GetTitle();
    const std::u16string ownPrint = fresh.GetPrintInfo()->GetTitle();
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, p), &code, nullptr), 1) << code;
    EXPECT_EQ(project.GetDispMode()->GetTitle(), c.currentMode ? c.currentMode : ownMode);
    EXPECT_EQ(project.GetPrintInfo()->GetTitle(), c.currentPrint ? c.currentPrint : ownPrint);
    std::vector<OrvDispMode*> modes;
    project.GetDispModeFolder()->CollectItems(modes);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]->GetTitle(), u"二番目");
    OrvFolder<OrvPrintInfoMember>* prints = project.GetPrintInfoFolder();
    ASSERT_EQ(prints->CountItems(9999), 1);
    EXPECT_EQ(prints->GetItem(0, 1)->GetTitle(), u"二番目");
  }
}

TEST(ProjectLegacy, PasswordProofScriptMarkAndCodes) {
  struct Case {
    const char* what;
    std::function<void(legacy_project::Project&)> edit;
    int result;
    int code;
  } cases[] = {
      {"a password with its proof", [](legacy_project::Project& p) { p.password = u"himitsu"; }, 1, 0},
      {"a damaged proof",
       [](legacy_project::Project& p) {
         p.password = u"himitsu";
         p.damageProof = true;
       },
       0, 1001},
      {"a password that fills its field to the header's end",
       [](legacy_project::Project& p) { p.password.assign(256, u'k'); }, 1, 0},
      {"no layers", [](legacy_project::Project& p) { p.layers.clear(); }, 0, 1010},
      {"a scrambled script is not taken", [](legacy_project::Project& p) { p.script = "Orvista/VbsriptXYZ"; }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    legacy_project::Project p = SampleLegacy();
    c.edit(p);
    TestScratch scratch;
    OrvMgr project(1);
    int code = -1;
    EXPECT_EQ(project.OpenFile(WriteLegacySample(scratch, p), &code, nullptr), c.result);
    EXPECT_EQ(code, c.code);
    if (c.result && p.script.rfind("Orvista", 0) == 0) {
      EXPECT_EQ(project.GetScriptText(), u"");
      EXPECT_EQ(project.GetScriptOption(9), 1);
    }
  }
  // Only the pictures asked for: a file without layers reads.
  legacy_project::Project p = SampleLegacy();
  p.layers.clear();
  std::vector<uint8_t> bytes = legacy_project::Write(p);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvMgr project(1);
  int code = -1;
  EXPECT_EQ(project.ReadLegacySections(&file, &code, nullptr, 0x1000), 1) << code;
}

TEST(ProjectLegacy, AreaMapsNestFiveDeepAndBackgroundProjectsReadNoneOfTheirOwn) {
  TestScratch scratch;
  // Area maps inline, seven inside one another.
  legacy_project::Project inner = SampleLegacy();
  inner.layers.resize(1);
  for (int depth = 0; depth < 7; ++depth) {
    legacy_project::Project outer = SampleLegacy();
    outer.layers.resize(1);
    outer.title = u"階層" + std::u16string(1, static_cast<char16_t>(u'1' + depth));
    outer.areaMapInline = legacy_project::Write(inner);
    inner = outer;
  }
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, inner), &code, nullptr), 1) << code;
  int depth = 0;
  for (OrvMgr* map = project.GetAreaMap(); map != nullptr; map = map->GetAreaMap()) ++depth;
  EXPECT_EQ(depth, 5);
  ASSERT_NE(project.GetAreaMap(), nullptr);
  EXPECT_EQ(project.GetAreaMap()->GetTitle(), u"階層6");

  // A background project by path that holds background projects itself.
  legacy_project::Project background = SampleLegacy();
  background.title = u"背景";
  background.layers.resize(1);
  legacy_project::Background again;
  again.path = u"bk.orv";
  background.backgrounds.push_back(again);
  TestScratch::WriteBytes(scratch.Path("bk.orv"), legacy_project::Write(background));
  legacy_project::Project p = SampleLegacy();
  legacy_project::Background entry;
  entry.path = u"bk.orv";
  entry.status = 5;
  OrvDispMode mode;
  mode.SetTitle(u"背景表示");
  entry.modes = {Saved(mode)};
  p.backgrounds = {entry};
  OrvMgr withBackground(1);
  ASSERT_EQ(withBackground.OpenFile(WriteLegacySample(scratch, p), &code, nullptr), 1) << code;
  std::vector<OrvMgr*> read;
  withBackground.GetBackgroundFolder()->CollectItems(read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetTitle(), u"背景");
  EXPECT_EQ(read[0]->GetStatus(), 5);
  EXPECT_EQ(read[0]->GetDispMode()->GetTitle(), u"背景表示");
  EXPECT_EQ(read[0]->GetBackgroundFolder()->CountItems(9999), 0);
}

TEST(ProjectLegacy, VersionFourFilesGoToTheOldestReader) {
  TestScratch scratch;
  TestScratch::WriteBytes(scratch.Path("road.orl"), legacy_layer::WriteV5(SmallLayer(u"道路")));
  legacy_project::Version4 p;
  p.serial = 99;
  p.title = u"版4の計画";
  p.memo = u"版4";
  p.layers.push_back(InlineLayer(u"埋め込み"));
  legacy_project::Member byPath;
  byPath.path = u"road.orl";
  byPath.status = 2;
  p.layers.push_back(byPath);
  p.currentLayer = 1;
  p.renderParams.push_back(older_symbology::DxfRenderShaped());
  TestScratch::WriteBytes(scratch.Path("v4.orv"), legacy_project::WriteVersion4(p));
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.OpenFile(scratch.Wide("v4.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(project.GetDataVersion(), 400);
  EXPECT_EQ(project.GetTitle(), u"版4の計画");
  EXPECT_EQ(project.GetMemo(), u"版4");
  EXPECT_EQ(project.GetSerialWord(), 99);
  EXPECT_EQ(project.GetWai()->GetOwnerProject(), &project);
  ASSERT_EQ(project.GetLayerCount(), 2);
  ASSERT_NE(project.GetCurrentLayer(), nullptr);
  EXPECT_EQ(project.GetCurrentLayer()->GetTitle(), u"道路");
  EXPECT_EQ(project.GetCurrentLayer()->GetStatus(), 2);
  ASSERT_EQ(project.GetRenderParamsFolder()->CountItems(9999), 1);
  // Its palette-window settings are the defaults, whatever the file held.
  RenderParams* params = project.GetRenderParamsFolder()->GetItem(0, 1);
  PaletteWindow read, defaults;
  params->GetPaletteWindow(&read);
  RenderParams().GetPaletteWindow(&defaults);
  EXPECT_EQ(std::memcmp(&read, &defaults, sizeof read), 0);

  // No layers while layers are asked for.
  p.layers.clear();
  TestScratch::WriteBytes(scratch.Path("v4.orv"), legacy_project::WriteVersion4(p));
  OrvMgr none(1);
  EXPECT_EQ(none.OpenFile(scratch.Wide("v4.orv"), &code, nullptr), 0);
  EXPECT_EQ(code, 1010);
  // Not a project of any layout.
  TestScratch::WriteBytes(scratch.Path("noise.orv"), Bytes(3000, 0x5A));
  OrvMgr noise(1);
  EXPECT_EQ(noise.OpenFile(scratch.Wide("noise.orv"), &code, nullptr), 0);
  EXPECT_EQ(code, 1002);
}

class ProjectLegacyServer : public ::testing::Test {
 protected:
  void SetUp() override {
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
    QyTheHttpClient().ResetForSettings();
  }
  void TearDown() override { QyTheHttpClient().ResetForSettings(); }
  TestScratch scratch;
  ProjectServer server;
};

// The wide-area line set of a version-4 project: its 1024-byte head and
// its layers in the oldest layer layout, each behind a 16-byte head. The
// set is read in its version-400 form with its cache limit; layers that
// name no file of their own do not become entries, and the sections after
// it still read.
TEST(ProjectLegacy, TheVersionFourWideAreaLineSet) {
  TestScratch scratch;
  legacy_project::Version4 p;
  p.title = u"版4の広域";
  p.memo = u"後の区画";
  p.layers.push_back(InlineLayer(u"埋め込み"));
  // The set follows the title and the memo; the oldest layer layout counts
  // its offsets from the start of the file.
  const size_t setAt = legacy_project::WriteVersion4(p).size();
  auto set = [&](const std::vector<std::u16string>& paths, int32_t cacheLimit) {
    Bytes b(1024, 0);
    legacy_fixture::PutI32(b, 0, 1024);
    legacy_fixture::PutI32(b, 4, 1);
    legacy_fixture::PutI32(b, 8, static_cast<int32_t>(paths.size()));
    legacy_fixture::PutI32(b, 12, cacheLimit);
    int32_t status = 0;
    for (const std::u16string& path : paths) {
      Bytes head(16, 0);
      legacy_fixture::PutI32(head, 0, 16);
      legacy_fixture::PutI32(head, 4, ++status);
      legacy_fixture::Append(b, head);
      legacy_layer::Layer layer = SmallLayer(u"広域" + std::u16string(1, static_cast<char16_t>(u'0' + status)));
      layer.path = path;
      legacy_fixture::Append(b, legacy_layer::WriteLegacy(layer, setAt + b.size()));
    }
    return b;
  };
  struct Case {
    const char* name;
    Bytes block;
    int version;
    int cacheLimit;
    std::vector<std::u16string> entries;  // title and status
  };
  const Case cases[] = {
      {"no layers", set({}, 7), 400, 7, {}},
      {"two layer files", set({u"bk\\広域1.nav", u"bk\\広域2.nav"}, 12), 400, 12, {u"広域1 1", u"広域2 2"}},
      {"a layer that names no file", set({u"", u"bk\\広域2.nav"}, 3), 400, 3, {u"広域2 2"}},
      {"a head of another form", Bytes(1024, 0), 700, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.waLine = c.block;
    TestScratch::WriteBytes(scratch.Path("v4.orv"), legacy_project::WriteVersion4(p));
    OrvMgr project(1);
    const int defaultLimit = project.GetWaLine()->GetCacheLimit();
    int code = -1;
    ASSERT_EQ(project.OpenFile(scratch.Wide("v4.orv"), &code, nullptr), 1) << code;
    OrvWaLine* lines = project.GetWaLine();
    EXPECT_EQ(lines->GetDataVersion(), c.version);
    EXPECT_EQ(lines->GetCacheLimit(), c.cacheLimit < 0 ? defaultLimit : c.cacheLimit);
    EXPECT_EQ(lines->GetOwnerProject(), &project);
    std::vector<std::u16string> entries;
    OrvWvecSlot& slot = *lines->GetSlot(0);
    for (int i = 0; i < slot.GetLayerCount(); ++i)
      entries.push_back(slot.GetLayerTitle(slot.GetLayerInfo(i)) + u" " +
                        std::u16string(1, static_cast<char16_t>(u'0' + slot.GetLayerInfo(i)->Status)));
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(project.GetMemo(), u"後の区画");
    // Without the set's bit it stays as it was.
    std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("v4.orv"));
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvMgr masked(1);
    ASSERT_EQ(masked.ReadOldBinaryProject(&file, &code, nullptr, 0xFFFFFFFFu & ~0x200u), 1) << code;
    EXPECT_EQ(masked.GetWaLine()->GetDataVersion(), 700);
  }
}

TEST_F(ProjectLegacyServer, ALinkedLegacyFileReadsTheServersCopyAndKeepsItsDisplayModes) {
  v6_project::Project onServer = SampleProject();
  onServer.title = u"サーバーの計画";
  onServer.layers.resize(1);
  server.Put("/srv/project.orv", v6_project::Write(onServer));
  std::unique_ptr<NetConnectParams> params(server.Params("/srv/project.orv", u"調査員"));
  legacy_project::Project linked = SampleLegacy();
  linked.server = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, linked), &code, nullptr), 1) << code;
  ASSERT_EQ(project.GetLayerCount(), 1);
  EXPECT_EQ(project.GetLayerAt(0)->GetTitle(), u"埋め込み");
  ASSERT_NE(project.GetDispMode(), nullptr);
  EXPECT_EQ(project.GetDispMode()->GetTitle(), u"旧表示");  // the file's own
  ASSERT_NE(project.GetNetConnectParams(), nullptr);
  EXPECT_EQ(project.GetNetConnectParams()->UserName, u"調査員");

  // A server that sends nothing: 102, the connection parameters kept.
  linked.server[3] = u"/srv/none.orv";
  OrvMgr none(1);
  EXPECT_EQ(none.OpenFile(WriteLegacySample(scratch, linked), &code, nullptr), 0);
  EXPECT_EQ(code, 102);
  EXPECT_NE(none.GetNetConnectParams(), nullptr);
}

// The quick shapes of a server-linked legacy file, kept under a path of
// their own, come from the server and are marked as fetched from it; the
// same shapes inline are not.
TEST_F(ProjectLegacyServer, QuickShapesByPathComeFromTheServerMarkedAsFetched) {
  const OrvSketchCodec before = OrvSetQuickShapeCodec(StubQuickShapes::Codec());
  v6_project::Project onServer = SampleProject();
  onServer.layers.resize(1);
  server.Put("/srv/project.orv", v6_project::Write(onServer));
  server.Put("/srv/shapes.qsh", StubQuickShapes::Bytes(u"サーバーの図形"));
  std::unique_ptr<NetConnectParams> params(server.Params("/srv/project.orv", u"調査員"));
  const struct {
    const char* name;
    std::u16string path;
    Bytes inlineBytes;
    std::u16string expected;
    int fetched;
  } cases[] = {
      {"by path", u"/srv/shapes.qsh", {}, u"サーバーの図形", 1},
      {"inline", u"", StubQuickShapes::Bytes(u"手元の図形"), u"手元の図形", 0},
      {"by a path the server lacks", u"/srv/gone.qsh", {}, u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    legacy_project::Project linked = SampleLegacy();
    linked.server = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
    linked.quickShapesPath = c.path;
    linked.quickShapesInline = c.inlineBytes;
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, linked), &code, nullptr), 1) << code;
    ASSERT_NO_FATAL_FAILURE(ExpectQuickShapes(project, c.expected, c.fetched));
  }
  OrvSetQuickShapeCodec(before);
}

// An area map by path owns its tables (its table folders' flag word 1),
// opened from a file or fetched from the server.
TEST_F(ProjectLegacyServer, AnAreaMapByPathOwnsItsTablesFromAFileAndFromTheServer) {
  legacy_project::Project map = SampleLegacy();
  map.title = u"区域図";
  map.layers.resize(1);
  legacy_project::Project local = SampleLegacy();
  local.layers.resize(1);
  local.areaMapPath = u"map.orv";
  TestScratch::WriteBytes(scratch.Path("map.orv"), legacy_project::Write(map));
  OrvMgr fromFile(1);
  int code = -1;
  ASSERT_EQ(fromFile.OpenFile(WriteLegacySample(scratch, local), &code, nullptr), 1) << code;
  ASSERT_NE(fromFile.GetAreaMap(), nullptr);
  EXPECT_EQ(fromFile.GetAreaMap()->GetTitle(), u"区域図");
  EXPECT_EQ(fromFile.GetAreaMap()->GetDbFolder()->GetFlagWord(), 1);

  server.Put("/srv/map.orv", legacy_project::Write(map));
  legacy_project::Project onServer = local;
  onServer.title = u"サーバーの計画";
  onServer.areaMapPath = u"/srv/map.orv";
  server.Put("/srv/project.orv", legacy_project::Write(onServer));
  std::unique_ptr<NetConnectParams> params(server.Params("/srv/project.orv", u"調査員"));
  legacy_project::Project linked = SampleLegacy();
  linked.server = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
  OrvMgr project(1);
  ASSERT_EQ(project.OpenFile(WriteLegacySample(scratch, linked), &code, nullptr), 1) << code;
  EXPECT_EQ(project.GetTitle(), u"サーバーの計画");
  ASSERT_NE(project.GetAreaMap(), nullptr);
  EXPECT_EQ(project.GetAreaMap()->GetTitle(), u"区域図");
  EXPECT_EQ(project.GetAreaMap()->GetDbFolder()->GetFlagWord(), 1);
  ASSERT_EQ(project.GetAreaMap()->GetDbCount(), 1);
}

// Damaged legacy and version-4 projects: cut and flipped, read through the
// fuzz target's passes.
// Print settings, quick shapes and a picture holding a nested project, for
// the damaged-file cases.
void AddFurtherMembers(legacy_project::Project& p) {
  FakePrintInfo print;
  print.SetTitle(u"印刷");
  p.printInfos = {Saved(print), Saved(print)};
  p.printFolders = legacy_project::FolderRecord(1, 0, u"全体");
  legacy_fixture::Append(p.printFolders, legacy_project::FolderRecord(0, 1, u"用紙"));
  p.quickShapesInline = StubQuickShapes::Bytes(u"図形");
  const Bytes nested = legacy_project::Write(SampleLegacy());
  Bytes picture = legacy_project::Picture500(kOrvPictureProject, u"入れ子");
  legacy_project::PutI32(picture, 484 + 16, static_cast<int32_t>(nested.size()));
  legacy_project::PutI32(picture, 484 + 20, static_cast<int32_t>(picture.size()));
  legacy_fixture::Append(picture, nested);
  p.pictures.push_back(picture);
}

// A version-4 project with a wide-area line set of one layer file.
Bytes Version4WithLineSet() {
  legacy_project::Version4 v4;
  v4.title = u"版4";
  v4.layers.push_back(InlineLayer(u"埋め込み"));
  const size_t setAt = legacy_project::WriteVersion4(v4).size();
  Bytes set(1024, 0);
  legacy_fixture::PutI32(set, 0, 1024);
  legacy_fixture::PutI32(set, 4, 1);
  legacy_fixture::PutI32(set, 8, 1);
  Bytes head(16, 0);
  legacy_fixture::PutI32(head, 0, 16);
  legacy_fixture::Append(set, head);
  legacy_layer::Layer layer = SmallLayer(u"広域");
  layer.path = u"bk\\広域.nav";
  legacy_fixture::Append(set, legacy_layer::WriteLegacy(layer, setAt + set.size()));
  v4.waLine = set;
  return legacy_project::WriteVersion4(v4);
}

TEST(ProjectLegacy, FuzzTargetRunsOverDamagedProjects) {
  legacy_project::Project p = SampleLegacy();
  p.password = u"pw";
  p.backgrounds.push_back({u"missing.orv", {}, 1, {}});
  p.areaMapInline = legacy_project::Write(SampleLegacy());
  AddFurtherMembers(p);
  const std::vector<uint8_t> bytes = legacy_project::Write(p);
  for (size_t step = 0; step < bytes.size(); step += 97) {
    std::vector<uint8_t> flipped = bytes;
    flipped[step] ^= 0xFF;
    project_test::RunProjectReader(flipped.data(), flipped.size());
    project_test::RunProjectReader(bytes.data(), step);
  }
  const Bytes v4 = Version4WithLineSet();
  for (size_t step = 0; step < v4.size(); step += 61) {
    std::vector<uint8_t> flipped = v4;
    flipped[step] ^= 0xFF;
    project_test::RunProjectReader(flipped.data(), flipped.size());
    project_test::RunProjectReader(v4.data(), step);
  }
}

// Writes the legacy and version-4 layouts as cases of the project reader's
// fuzz target (run with --gtest_also_run_disabled_tests when the layouts
// change).
TEST(ProjectLegacy, DISABLED_WriteFuzzCases) {
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../data/project/project_file_cases";
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  };
  legacy_project::Project p = SampleLegacy();
  p.areaMapInline = legacy_project::Write(SampleLegacy());
  p.backgrounds.push_back({u"missing.orv", {}, 1, {}});
  put("legacy_project", legacy_project::Write(p));
  legacy_project::Project locked = SampleLegacy();
  locked.password = u"pw";
  put("legacy_project_with_proof", legacy_project::Write(locked));
  legacy_project::Version4 v4;
  v4.title = u"版4";
  v4.layers.push_back(InlineLayer(u"埋め込み"));
  v4.renderParams.push_back(older_symbology::DxfRenderShaped());
  put("version4_project", legacy_project::WriteVersion4(v4));
  legacy_project::Project further = SampleLegacy();
  AddFurtherMembers(further);
  put("legacy_project_further_members", legacy_project::Write(further));
  put("version4_project_line_set", Version4WithLineSet());
}


// What an opened project holds, by the kinds the older readers name when
// one is lost.
struct MemberCounts {
  int layers = 0, tables = 0, symbolSets = 0, displayModes = 0, pictures = 0;
};

MemberCounts CountMembers(OrvMgr& project) {
  MemberCounts n;
  n.layers = project.GetLayerFolder()->CountItems(9999);
  n.tables = project.GetDbCount();
  n.symbolSets = project.GetRenderParamsFolder()->CountItems(9999);
  n.displayModes = project.GetDispModeFolder()->CountItems(9999) + (project.GetDispMode() ? 1 : 0);
  n.pictures = project.GetPictureCount();
  return n;
}

bool Named(const OrvMgr& project, const std::u16string& kind) {
  for (const std::u16string& member : project.GetDamagedMembers())
    if (member.rfind(kind, 0) == 0) return true;
  return false;
}

// An older project cut short opens as the Parts say: what reads is kept and
// what does not is dropped; but every kind of member that is missing from a
// project that opens with code 0 is named to the user (the damaged members,
// or the member files that did not load). Each layout is cut at 60 places
// evenly spread and 40 more drawn with a fixed seed.
TEST(ProjectLegacy, ACutOlderProjectNamesTheMembersItLost) {
  TestScratch scratch;
  TestScratch::WriteBytes(scratch.Path("road.orl"), legacy_layer::WriteV5(SmallLayer(u"道路")));
  legacy_project::Project legacy = SampleLegacy();
  legacy.tables.push_back(legacy.tables.front());
  legacy.pictures.push_back(legacy_project::Picture500(12, u"方位記号"));
  legacy_project::Version4 v4;
  v4.title = u"版4";
  v4.layers.push_back(InlineLayer(u"埋め込み"));
  v4.layers.push_back(InlineLayer(u"二つ目"));
  v4.renderParams.push_back(older_symbology::DxfRenderShaped());
  v6_project::Project v6 = SampleProject();
  v6.tables.push_back(v6.tables.front());
  struct Layout {
    const char* name;
    Bytes bytes;
  };
  const Layout layouts[] = {
      {"legacy", legacy_project::Write(legacy)},
      {"version 4", legacy_project::WriteVersion4(v4)},
      {"version 6", v6_project::Write(v6)},
  };
  std::mt19937 draw(107);
  for (const Layout& layout : layouts) {
    const std::string path = scratch.Path("cut.orv");
    TestScratch::WriteBytes(path, layout.bytes);
    OrvMgr whole(1);
    int code = -1;
    ASSERT_EQ(whole.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << layout.name << " " << code;
    ASSERT_TRUE(whole.GetDamagedMembers().empty())
        << layout.name << ": " << plat::ToUtf8(whole.GetDamagedMembers().front());
    const MemberCounts full = CountMembers(whole);
    std::vector<size_t> cuts;
    const size_t size = layout.bytes.size();
    for (size_t i = 1; i <= 60; ++i) cuts.push_back(size * i / 61);
    for (int i = 0; i < 40; ++i) cuts.push_back(std::uniform_int_distribution<size_t>(1, size - 1)(draw));
    int openedShort = 0;
    for (size_t cut : cuts) {
      TestScratch::WriteBytes(path, Bytes(layout.bytes.begin(), layout.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
      OrvMgr project(1);
      code = -1;
      if (project.OpenFile(plat::FromUtf8(path), &code, nullptr) != 1 || code != 0) continue;
      const MemberCounts read = CountMembers(project);
      const bool filesMissing = !project.GetUnloadedMembers().empty();
      struct Kind {
        int read, full;
        const char16_t* name;
      };
      const Kind kinds[] = {
          {read.layers, full.layers, u"レイヤー"},
          {read.tables, full.tables, u"属性テーブル"},
          {read.symbolSets, full.symbolSets, u"シンボル設定"},
          {read.displayModes, full.displayModes, u"表示モード"},
          {read.pictures, full.pictures, u"画像"},
      };
      bool lost = false;
      for (const Kind& kind : kinds) {
        if (kind.read >= kind.full) continue;
        lost = true;
        EXPECT_TRUE(Named(project, kind.name) || filesMissing)
            << layout.name << " cut at " << cut << " of " << size << ": " << kind.full - kind.read << " "
            << plat::ToUtf8(kind.name) << " gone without a word";
      }
      if (lost) ++openedShort;
    }
    // (The cuts do reach the members: some open with fewer of them.)
    EXPECT_GT(openedShort, 0) << layout.name;
    std::printf("%s: %zu cuts, %d opened with code 0 and fewer members\n", layout.name, cuts.size(), openedShort);
  }
}

}  // namespace
}  // namespace project_version6_test
