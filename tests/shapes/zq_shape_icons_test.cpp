// Sketch and web-map drawing icons: the icon tables' passes, the icon
// store's pictures by code, by numbered address and by bare number, files
// of the project's folder and of the resources only, addresses refused or
// allowed by the download setting, and the caches that search a name once.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>
#include <fstream>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_file.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "shapes/cj_shape.h"
#include "shapes/shape_icons.h"
#include "shapes/zq_shape.h"
#include "../support/loopback_ftp_server.h"
#include "../support/loopback_http_server.h"
#include "../support/scoped_profile_file.h"
#include "../support/test_dib.h"

namespace {

// The tests' decoder: a file "ICON" w h gives a w by h picture; every call
// is counted.
int g_decodes = 0;
PackedDib* FakeDecode(CFile* file) {
  ++g_decodes;
  uint8_t head[6] = {};
  file->SeekToBegin();
  if (file->Read(head, 6) != 6 || std::memcmp(head, "ICON", 4) != 0) return nullptr;
  return test_support::MakeDib24(head[4], head[5], [](int, int) { return 0x00ff00u; });
}

// The image of a name, freed when the test is done with it.
ShapeDibPtr Icon(PackedDib* image) { return ShapeDibPtr(image); }

std::string g_resources;
std::u16string FakeResources() { return plat::FromUtf8(g_resources); }

void WriteIcon(const std::string& path, int w, int h) {
  std::ofstream out(path, std::ios::binary);
  out << "ICON" << static_cast<char>(w) << static_cast<char>(h);
}

// A picture pattern of the code, named, w pixels wide, with its
// transparency.
PntPat PicturePattern(int code, const std::u16string& name, int w, int tpMode, uint32_t colour) {
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = code;
  pattern.tpMode = tpMode;
  pattern.ColorTP = colour;
  pattern.Factor = 1;
  std::memcpy(pattern.Caption, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return pattern;
}

class SketchIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    g_decodes = 0;
    g_resources = profile.scratch.Path("resources");
    std::filesystem::create_directories(g_resources);
    std::filesystem::create_directories(profile.scratch.Path("project/icons"));
    previousServices = ZQSetIconServices({&FakeDecode, &FakeResources});
    project = std::make_unique<OrvMgr>(1);  // owns the tables handed to it
    project->SetPathName(profile.scratch.Wide("project/survey.orv").c_str());
    previousActive = OrvGetActiveProject();
    OrvSetActiveProject(project.get());
  }
  void TearDown() override {
    OrvSetActiveProject(previousActive);
    ZQSetIconServices(previousServices);
  }
  // The icon store "@Velunor" with picture patterns: code 7 named "1234",
  // code 12 named "flag" (white transparent), code 30 named "30", each a
  // picture as wide as its code.
  RenderParams* AddStore() {
    auto* store = new RenderParams();
    store->SetTitle(u"@Velunor");
    for (const auto& [code, name, tp] : {std::tuple{7, u"1234", 0}, std::tuple{12, u"flag", 1}, std::tuple{30, u"30", 0}}) {
      PntPat pattern = PicturePattern(code, name, code, tp, 0x00ff00ff);
      PackedDib* picture = test_support::MakeDib24(code, 2, [](int, int) { return 0x0000ffu; });
      pattern.PatternData = reinterpret_cast<uint8_t*>(picture);
      pattern.PatternSize = static_cast<uint32_t>(test_support::DibBytes(picture));
      store->AppendPntPats(&pattern, 1, 0);
      QyDibFree(picture);
    }
    project->AddRenderParams(store);
    return store;
  }
  // The icon list (three text fields) and, when asked, the user icons
  // (three text fields and the class code).
  void AddTables(const std::vector<std::array<std::u16string, 3>>& list,
                 const std::vector<std::pair<std::array<std::u16string, 3>, int>>& user, bool withUser) {
    auto* icons = new OrvDb;
    icons->SetTitle(u"アイコン一覧");
    for (int f = 0; f < 3; ++f) icons->AddFieldNamed(kOrvFieldString, (u"f" + std::u16string(1, u'0' + f)).c_str(), 0, 32);
    icons->AppendRecords(static_cast<int32_t>(list.size()), 0);
    for (size_t r = 0; r < list.size(); ++r)
      for (int f = 0; f < 3; ++f) icons->SetCellParsed(f, static_cast<int32_t>(r + 1), list[r][f].c_str(), 0);
    project->AddDb(icons);
    if (!withUser) return;
    auto* users = new OrvDb;
    users->SetTitle(u"ユーザーアイコン");
    for (int f = 0; f < 3; ++f) users->AddFieldNamed(kOrvFieldString, (u"u" + std::u16string(1, u'0' + f)).c_str(), 0, 32);
    users->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    users->AppendRecords(static_cast<int32_t>(user.size()), 0);
    for (size_t r = 0; r < user.size(); ++r) {
      for (int f = 0; f < 3; ++f) users->SetCellParsed(f, static_cast<int32_t>(r + 1), user[r].first[f].c_str(), 0);
      users->SetCellInt(3, static_cast<int32_t>(r + 1), user[r].second);
    }
    project->AddDb(users);
  }

  ScopedProfileFile profile;
  ZQIconServices previousServices;
  std::unique_ptr<OrvMgr> project;
  OrvMgr* previousActive = nullptr;
};

TEST_F(SketchIcons, TheIconTablesAnswerByTheirPassesInOrder) {
  AddTables({{u"house", u"", u"HOUSE-B"}, {u"", u"", u""}, {u"tree", u"", u"pine"}},
            {{{u"well", u"WATER", u"spring"}, 41}, {{u"hut", u"", u"cabin"}, 42}}, true);
  struct Case {
    std::u16string name;
    int code;
  } cases[] = {
      {u"TREE", 3},          // pass 1: icon list field 0, case ignored
      {u"water", 41},        // pass 2: user icons field 1
      {u"hut", 42},          // pass 3: user icons field 0
      {u"pine", 3},          // pass 4: icon list field 2
      {u"house-b", 1},       // pass 4 again, the first record
      {u"cabin", 42},        // pass 5: user icons field 2
      {u"a tree here", 3},   // pass 6 from the last record: "tree" is in the name
      {u"a barn", 2},        // pass 6: the empty field 0 of record 2 is in every name
  };
  for (const Case& c : cases) EXPECT_EQ(ZQFindIconIndex(c.name), c.code) << plat::ToUtf8(c.name);
}

TEST_F(SketchIcons, WithoutAnIconListNoNameHasACodeAndWithoutUserIconsTheirPassesAreSkipped) {
  EXPECT_EQ(ZQFindIconIndex(u"house"), 0);
  AddTables({{u"house", u"", u""}}, {}, false);
  EXPECT_EQ(ZQFindIconIndex(u"house"), 1);
  EXPECT_EQ(ZQFindIconIndex(u"my house"), 1);  // contained
  EXPECT_EQ(ZQFindIconIndex(u"barn"), 0);
}

TEST_F(SketchIcons, TheStoreGivesPicturesByTableCodeNumberedAddressAndBareNumber) {
  AddStore();
  AddTables({{u"flagged", u"", u""}}, {}, false);
  ZQShape sketch;
  // The table's record 1 is no code of the store; the bare number 12 is.
  uint32_t colour = 0x123456;
  EXPECT_EQ(sketch.GetIconImage(u"flagged", &colour), nullptr);
  EXPECT_EQ(colour, 0x123456u);
  PackedDib* flag = sketch.GetIconImage(u"12", &colour);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->biWidth, 12);
  EXPECT_EQ(colour, 0x00ff00ffu);  // the pattern's transparency applies
  // An address ending in /1234.png is the pattern named 1234, without a download.
  colour = 0xabcdef;
  PackedDib* numbered = sketch.GetIconImage(u"https://maps.example/icons/1234.png", &colour);
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->biWidth, 7);
  EXPECT_EQ(colour, 0xabcdefu);  // its transparency does not apply
  EXPECT_EQ(g_decodes, 0);
  // "/30.png" takes the three characters after the slash: "30." names nothing.
  EXPECT_EQ(sketch.GetIconImage(u"https://maps.example/i/30.png"), nullptr);
  // The same picture is answered again, from the cache.
  EXPECT_EQ(sketch.GetIconImage(u"12"), flag);
}

TEST_F(SketchIcons, AnEmptyNameIsClassCodeZeroAndAnUnknownNameIsSearchedOnce) {
  RenderParams* store = AddStore();
  PntPat zero = PicturePattern(0, u"zero", 3, 0, 0);
  PackedDib* picture = test_support::MakeDib24(3, 3, [](int, int) { return 0u; });
  zero.PatternData = reinterpret_cast<uint8_t*>(picture);
  zero.PatternSize = static_cast<uint32_t>(test_support::DibBytes(picture));
  store->AppendPntPats(&zero, 1, 0);
  QyDibFree(picture);
  ZQShape sketch;
  PackedDib* empty = sketch.GetIconImage(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->biWidth, 3);
  WriteIcon(profile.scratch.Path("project/late.png"), 4, 4);
  EXPECT_EQ(sketch.GetIconImage(u"missing.png"), nullptr);
  const int decodes = g_decodes;
  EXPECT_EQ(sketch.GetIconImage(u"missing.png"), nullptr);
  EXPECT_EQ(g_decodes, decodes);
}

TEST_F(SketchIcons, FilesOpenOnlyInsideTheProjectFolderOrTheResources) {
  WriteIcon(profile.scratch.Path("project/icons/pin.png"), 5, 6);
  WriteIcon(profile.scratch.Path("resources/red.png"), 8, 8);
  WriteIcon(profile.scratch.Path("outside.png"), 9, 9);
  const std::string folder = profile.scratch.Path("project/");
  struct Case {
    std::string name;
    int width;  // 0: refused
  } cases[] = {
      {"icons/pin.png", 5},
      {folder + "icons/pin.png", 5},
      {"file://" + folder + "icons/pin.png", 5},
      {"red.png", 8},
      {"icons/../../outside.png", 0},
      {profile.scratch.Path("outside.png"), 0},
      {"file://" + profile.scratch.Path("outside.png"), 0},
      {"/etc/passwd", 0},
      {"ftp://example.invalid/pin.png", 0},
      {"http://127.0.0.1:9/pin.png", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    ShapeDibPtr image(ZQLoadIconFile(plat::FromUtf8(c.name)));
    EXPECT_EQ(image ? image->biWidth : 0, c.width) << c.name;
  }
  // With no active project only the resources remain.
  OrvSetActiveProject(nullptr);
  EXPECT_EQ(Icon(ZQLoadIconFile(u"icons/pin.png")), nullptr);
  EXPECT_NE(Icon(ZQLoadIconFile(u"red.png")), nullptr);
}

// A sketch or drawing layer held by a project takes its icon files from that
// project's folder, whichever project is active.
TEST_F(SketchIcons, AHeldSketchTakesItsFilesFromItsOwnProjectsFolder) {
  const OrvProjectFinder previousFinder = OrvSetProjectFinder(nullptr);
  OrvSetProjectFinder(&OrvFindRegisteredProject);
  std::filesystem::create_directories(profile.scratch.Path("site"));
  WriteIcon(profile.scratch.Path("site/pin.png"), 3, 4);
  OrvMgr site;
  site.SetPathName(profile.scratch.Wide("site/site.orv").c_str());
  {
    ZQShape sketch;
    CJShape drawing;
    EXPECT_EQ(sketch.GetIconImage(u"pin.png"), nullptr);  // the active project's folder has none
    ZQShape held;
    held.SetOwnerProject(&site);
    drawing.SetOwnerProject(&site);
    ASSERT_NE(held.GetIconImage(u"pin.png"), nullptr);
    EXPECT_EQ(held.GetIconImage(u"pin.png")->biHeight, 4);
    ASSERT_NE(drawing.GetIconImage(u"pin.png"), nullptr);
    EXPECT_EQ(held.GetIconImage(u"../project/icons/none.png"), nullptr);
  }
  OrvSetProjectFinder(previousFinder);
}

TEST_F(SketchIcons, WebAddressesAreFetchedOnlyWhileTheDownloadSettingAllowsAndFtpNever) {
  LoopbackHttpServer web;
  web.Route("/pin.png", {200, "", std::string("ICON\x05\x06", 6)});
  web.Start();
  LoopbackFtpServer ftp;
  ftp.File("pin.png", std::string("ICON\x05\x06", 6));
  ftp.Start();
  const std::u16string address = plat::FromUtf8(web.Url("/pin.png"));
  const std::u16string ftpAddress = plat::FromUtf8(ftp.Url("/pin.png"));
  // Off by default: nothing is fetched.
  EXPECT_EQ(Icon(ZQLoadIconFile(address)), nullptr);
  EXPECT_EQ(web.Requests(), 0);
  QyWriteProfileInt(u"ZQShape", u"IconDownload", 1, nullptr);
  ShapeDibPtr fetched(ZQLoadIconFile(address));
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->biWidth, 5);
  EXPECT_EQ(web.Requests(), 1);
  // ftp stays refused whatever the setting says; the server holds the file.
  EXPECT_EQ(Icon(ZQLoadIconFile(ftpAddress)), nullptr);
  EXPECT_EQ(Icon(ZQLoadIconFile(u"FTP" + ftpAddress.substr(3))), nullptr);
}

TEST_F(SketchIcons, TheWebDrawingLayerCachesItsIconPathsAlsoWhenNothingLoads) {
  WriteIcon(profile.scratch.Path("project/icons/pin.png"), 5, 6);
  CJShape drawing;
  PackedDib* pin = drawing.GetIconImage(u"icons/pin.png");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->biHeight, 6);
  EXPECT_EQ(drawing.GetIconImage(u"icons/pin.png"), pin);
  EXPECT_EQ(drawing.GetIconImage(u"icons/none.png"), nullptr);
  const int decodes = g_decodes;
  EXPECT_EQ(drawing.GetIconImage(u"icons/none.png"), nullptr);
  EXPECT_EQ(drawing.GetIconImage(u"icons/pin.png"), pin);
  EXPECT_EQ(g_decodes, decodes);
}

}  // namespace
