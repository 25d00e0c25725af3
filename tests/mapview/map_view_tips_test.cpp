// The attribute tips of a view over the road project: the hover gate, the
// layer objects probed by kind with the current layer and the others, the
// scale limits, the default templates and the HTML form, the block of a
// tip of several objects, tip links and photos dropped on the map (checked
// against cs2cs).
#include "mapview/map_view_tips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../crs/cs2cs_runner.h"
#include "../support/loopback_http_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "mapview/attribute_tips.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_sys_env.h"
#include "platform/plat_mem_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_temp_name.h"
#include "layers/orv_layer.h"
#include "fake_tip_window.h"
#include "map_view_test_host.h"
#include "project/orv_mgr.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// The road project with the arcs' "code" listed in tips and a "name"; the
// cursor at the middle of road 2 (the north-south one).
struct TipView : AttachedView {
  TipView() : tips(view, &window) {
    OrvLayer* roads = project->GetCurrentLayer();
    table = roads->GetKindDb(kOrvKindArc);
    table->GetField(0)->Qdisp = 1;
    table->AddFieldNamed(kOrvFieldString, u"名称", 0, 0);
    table->GetField(1)->Qdisp = 1;
    for (int r = 1; r <= 3; ++r) table->SetCellParsed(1, r, (u"道路" + std::u16string(1, u'0' + r)).c_str(), 0);
    project->SysEnv().tips[0] = kOrvKindArc;
    project->SysEnv().tips[1] = project->SysEnv().tips[2] = project->SysEnv().tips[3] = 0;
  }
  POINT Client(double x, double y) {
    POINT c{};
    view.DataToClient(_FPOINT(x, y), &c);
    return c;
  }
  FakeTipWindow window;
  MapViewTips tips;
  OrvDb* table = nullptr;
};

TEST(MapViewTips, HoverShowsTheRoadUnderTheCursorAsATableOfItsFields) {
  TipView v;
  const POINT c = v.Client(kRoadCx - 100, kRoadCy + 150);
  ASSERT_EQ(v.tips.OnHoverTip(c.x, c.y), 1);
  EXPECT_TRUE(Has(v.window.text, u"<center>roads</center>")) << Utf8(v.window.text);
  EXPECT_TRUE(Has(v.window.text, u"<tr><td>code</td><td>2</td></tr>"));
  EXPECT_TRUE(Has(v.window.text, u"<td>道路2</td>"));
  EXPECT_EQ(v.window.item.kind, kOrvKindArc);
  EXPECT_EQ(v.window.item.number, 2u);
  EXPECT_EQ(v.window.dpi, 96);
  // While it shows, hovering builds no new tip.
  EXPECT_EQ(v.tips.OnHoverTip(c.x, c.y), 0);
  EXPECT_EQ(v.window.shows, 1);
  v.tips.HideAttributeTip(0);
  EXPECT_FALSE(v.window.IsShowing());
}

TEST(MapViewTips, SwitchesThatKeepTipsAway) {
  struct Case {
    const char* what;
    std::function<void(TipView&)> set;
  } cases[] = {
      {"AttrTip 0", [](TipView& v) { v.project->SysEnv().AttrTip = 0; }},
      {"no kinds probed", [](TipView& v) { v.project->SysEnv().tips[0] = 0; }},
      {"points only", [](TipView& v) { v.project->SysEnv().tips[0] = kOrvKindPoint; }},
      {"no field listed", [](TipView& v) {
         v.table->GetField(0)->Qdisp = 0;
         v.table->GetField(1)->Qdisp = 0;
       }},
  };
  for (const Case& c : cases) {
    TipView v;
    c.set(v);
    const POINT p = v.Client(kRoadCx - 100, kRoadCy + 150);
    EXPECT_EQ(v.tips.OnHoverTip(p.x, p.y), 0) << c.what;
    EXPECT_FALSE(v.window.shown) << c.what;
  }
  // Far from every road nothing is found.
  TipView far;
  const POINT p = far.Client(kRoadCx + 600, kRoadCy + 150);
  EXPECT_EQ(far.tips.OnHoverTip(p.x, p.y), 0);
}

TEST(MapViewTips, ScaleLimitsOfTheTable) {
  TipView v;
  TipHitItem hit;
  hit.kind = kOrvKindArc;
  hit.owner = static_cast<uint32_t>(v.project->GetCurrentLayer()->GetObjectId());
  hit.number = 1;
  v.project->SysEnv().AttrTip = 3;  // the table form
  v.table->SetParamDouble(u"AttrTipMinScaleDenomi", 5000);
  ASSERT_TRUE(v.view.SetScaleDenominator(10000, 0, 0));
  EXPECT_EQ(v.tips.ShowObjectTip(10, 10, u"x", &hit), -1);
  ASSERT_TRUE(v.view.SetScaleDenominator(5000, 0, 0));
  EXPECT_EQ(v.tips.ShowObjectTip(10, 10, u"x", &hit), 1);
  // The default table-form template: name and value cells, values expanded.
  EXPECT_TRUE(Has(v.window.text, u"<table border=\"1\" cellpadding=\"3\"><tr><td>code</td><td>1</td></tr>"))
      << Utf8(v.window.text);
  v.table->SetParamDouble(u"AttrTipMaxScaleDenomi", 8000);
  EXPECT_EQ(v.tips.ShowObjectTip(10, 10, u"x", &hit), -1);
  // The table form's border is white, the fade-out 0.
  EXPECT_EQ(v.window.look.border, 0xFFFFFFu);
}

TEST(MapViewTips, PlainTextsNeedTheExSwitchOrTheTableForm) {
  TipView v;
  v.project->SysEnv().AttrTip = 1;
  EXPECT_EQ(v.tips.ShowTextTip(10, 10, u"a plain memo", nullptr), 0);
  EXPECT_EQ(v.tips.ShowTextTip(10, 10, u"", nullptr), 0);
  EXPECT_EQ(v.tips.ShowTextTip(10, 10, u"<font color=red>x</font>", nullptr), 1);
  EXPECT_EQ(v.window.text, u"<font color=red>x</font>");
  v.project->SetParamInt(u"AttrTipEx", 1);
  EXPECT_EQ(v.tips.ShowTextTip(10, 10, u"line1\nline2\\nline3", nullptr), 1);
  EXPECT_EQ(v.window.text, u"line1<br>line2<br>line3");
  EXPECT_EQ(v.window.look.fadeOut, 50);
}

TEST(MapViewTips, AnHtmlPrefixInSmallLettersNamesTheTemplateFile) {
  TipView v;
  const fs::path dir = fs::temp_directory_path() / ("tips_html_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "tip.html") << "<html>road @{code} / @{名称}</html>";
  TipHitItem hit;
  hit.kind = kOrvKindArc;
  hit.owner = static_cast<uint32_t>(v.project->GetCurrentLayer()->GetObjectId());
  hit.number = 3;
  // The table's parameters rule the tips of its objects.
  v.table->SetParamInt(u"AttrTipEx", 1);
  // Template files are read from the project's folder.
  v.project->SetPathName(U16((dir / "road.orv").string()).c_str());
  ASSERT_EQ(v.tips.ShowObjectTip(10, 10, u"html:" + U16((dir / "tip.html").string()), &hit), 1);
  EXPECT_EQ(v.window.text, u"<html>road 3 / 道路3</html>");
  // The table's own template and style sheet.
  std::ofstream(dir / "own.html") << "<table><tr><td>@$ID$</td></tr></table>";
  std::ofstream(dir / "tip.css") << "td { color: red; }";
  v.table->SetParam(u"AttrTipHtml", U16((dir / "own.html").string()).c_str());
  v.table->SetParam(u"AttrTipCss", U16((dir / "tip.css").string()).c_str());
  ASSERT_EQ(v.tips.ShowObjectTip(10, 10, u"<table>", &hit), 1);
  EXPECT_EQ(v.window.text, u"<table><tr><td>3</td></tr></table>");
  EXPECT_EQ(v.window.styleSheet, u"td { color: red; }");
  fs::remove_all(dir);
}

// A code field shows the text its code list gives the stored code (the
// display value follows the field's link); the raw value of a template
// stays the code, and a code the list lacks shows as it is stored.
TEST(AttributeTipTexts, ACodeFieldShowsTheTextOfItsCodeList) {
  OrvDb codes;
  codes.SetTitle(u"TipKindCodes");
  codes.AddFieldNamed(kOrvFieldInteger, u"CODE", 0, 0);
  codes.AddFieldNamed(kOrvFieldString, u"種別", 0, 0);
  codes.AppendRecords(2, -99);
  codes.SetCellInt(0, 1, 1);
  codes.SetCellParsed(1, 1, u"一般等高線", 0);
  codes.SetCellInt(0, 2, 2);
  codes.SetCellParsed(1, 2, u"計曲線", 0);
  OrvDb table;
  _DBFIELD_DATA data;
  data.name = u"種別";
  data.type = kOrvFieldInteger;
  data.fieldSize = 40;
  data.dbLinkStatus = 1;
  data.dbName = u"TipKindCodes";
  data.keyField = u"CODE";
  data.mapField = u"種別";
  OrvDbField definition;
  definition.FromFieldData(data);
  table.AddFieldFromDef(&definition);
  table.GetField(0)->Qdisp = 1;
  ASSERT_EQ(table.ResolveLinkAgainst(&codes, 0), 2);
  table.AppendRecords(2, -99);
  table.SetCellInt(0, 1, 2);
  table.SetCellInt(0, 2, 9);
  EXPECT_TRUE(Has(MultiObjectTipBlock(u"等高線", &table, 1, nullptr), u"<tr><td>種別</td><td>計曲線</td></tr>"));
  EXPECT_TRUE(Has(MultiObjectTipBlock(u"等高線", &table, 2, nullptr), u"<tr><td>種別</td><td>9</td></tr>"));
  std::u16string value;
  ASSERT_EQ(GetTipFieldValue(&table, 0, 1, 0, &value, 1), 1);
  EXPECT_EQ(value, u"計曲線");
  ASSERT_EQ(GetTipFieldValue(&table, 0, 1, 0, &value, 0), 1);
  EXPECT_EQ(value, u"2");
}

// The reduced size of a tip image: the width to the limit first, then the
// height when it still exceeds it; integer arithmetic.
TEST(TipImages, TheReducedSizeFitsTheLongestSideIntoTheLimit) {
  struct Case {
    int limit, width, height, newWidth, newHeight;
  } const cases[] = {
      {48, 40, 30, 40, 30},    // inside: unchanged
      {48, 48, 48, 48, 48},    // at the limit: unchanged
      {48, 200, 100, 48, 24},  // wide
      {48, 100, 200, 24, 48},  // tall: the height is cut to the limit
      {48, 49, 10, 48, 9},     // 10 x 48 / 49 truncated
      {48, 300, 299, 48, 47},
      {96, 200, 100, 96, 48},  // 96 px at 192 DPI
      {0, 200, 100, 200, 100}, // no limit
  };
  for (const Case& c : cases) {
    int width = c.width, height = c.height;
    TipImageReducedSize(c.limit, &width, &height);
    EXPECT_EQ(width, c.newWidth) << c.limit << " " << c.width << "x" << c.height;
    EXPECT_EQ(height, c.newHeight) << c.limit << " " << c.width << "x" << c.height;
  }
}

// Images collected for a tip that exceed AttrTipMaxImageSize (48 px at 96
// DPI, scaled with the DPI, or the owner's value) are saved over themselves
// at the reduced size; others stay as they are. Sizes read back by identify.
TEST(TipImages, LargeImagesAreScaledDownAndSavedOverThemselves) {
  TestScratch scratch;
  auto make = [&](const std::string& name, int width, int height) {
    RunCommand("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'#3060c0' BMP3:'" +
               scratch.Path(name) + "'");
    return U16(scratch.Path(name));
  };
  auto size = [&](const std::string& name) {
    return RunCommand("identify -format '%wx%h' '" + scratch.Path(name) + "'");
  };
  struct Case {
    int dpi, ownLimit;  // ownLimit 0: no owner value
    int width, height;
    const char* expected;
  } const cases[] = {
      {96, 0, 200, 100, "48x24"}, {96, 0, 30, 40, "30x40"},  {192, 0, 200, 100, "96x48"},
      {96, 0, 60, 240, "12x48"},  {96, 20, 200, 100, "20x10"}, {96, 300, 200, 100, "200x100"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "tip" + std::to_string(n++) + ".bmp";
    const std::u16string file = make(name, c.width, c.height);
    OrvDb owner;
    if (c.ownLimit > 0) owner.SetParamInt(u"AttrTipMaxImageSize", c.ownLimit);
    const bool larger = std::string(c.expected) != std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(ReduceTipImages(c.ownLimit > 0 ? &owner : nullptr, c.dpi, {file}), larger ? 1 : 0) << name;
    EXPECT_EQ(size(name), c.expected) << name;
  }
  // A file that does not load is left alone.
  std::ofstream(scratch.Path("broken.bmp")) << "not a picture";
  EXPECT_EQ(ReduceTipImages(nullptr, 96, {U16(scratch.Path("broken.bmp"))}), 0);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("broken.bmp")), "not a picture");
}

TEST(AttributeTipTexts, BlocksOfATipOfSeveralObjects) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"No", 0, 0);
  table.AddFieldNamed(kOrvFieldString, u"名称", 0, 0);
  table.AddFieldNamed(kOrvFieldString, u"URL", 0, 0);
  table.AddFieldNamed(kOrvFieldString, u"Memo", 0, 0);
  for (int f = 0; f < 4; ++f) table.GetField(f)->Qdisp = 1;
  table.AppendRecords(2, -99);
  table.SetCellParsed(0, 1, u"7", 0);
  table.SetCellParsed(1, 1, u"本町橋", 0);
  table.SetCellParsed(2, 1, u"http://example.org/A", 0);
  table.SetCellParsed(2, 2, u"HTTP://example.org/A", 0);
  table.SetCellParsed(3, 2, u"<table><tr><td>x</td></tr></table>", 0);

  const std::u16string first = MultiObjectTipBlock(u"橋梁", &table, 1, nullptr);
  EXPECT_EQ(first,
            u"<center>橋梁</center><table border=\"1\" cellpadding=\"3\"><tr><td>No</td><td>7</td></tr>"
            u"<tr><td>名称</td><td>本町橋</td></tr>"
            u"<tr><td>URL</td><td><a href=http://example.org/A>http://example.org/A</a></td></tr></table>");
  // Capital letters are no web address; a value holding a table makes the
  // object's table borderless; blank values are skipped.
  const std::u16string second = MultiObjectTipBlock(u"橋梁", &table, 2, nullptr);
  EXPECT_TRUE(Has(second, u"<table border=\"0\""));
  EXPECT_TRUE(Has(second, u"<td>HTTP://example.org/A</td>"));
  EXPECT_FALSE(Has(second, u"<td>No</td>"));
  table.SetParamInt(u"@SkipBlank", 0);
  EXPECT_TRUE(Has(MultiObjectTipBlock(u"橋梁", &table, 2, nullptr), u"<td>No</td><td></td>"));
  // Without the name column, the first name field alone is dark red and bold.
  table.SetParamInt(u"AttrTipNoField", 1);
  const std::u16string noField = MultiObjectTipBlock(u"橋梁", &table, 1, nullptr);
  EXPECT_TRUE(Has(noField, u"<tr><td><font color=\"#800000\"><b>本町橋</b></font></td></tr>"));
  EXPECT_FALSE(Has(noField, u"<td>No</td>"));
  EXPECT_EQ(JoinTipPieces({u"a", u"b", u"c"}), u"a<br/></br>b<br/></br>c");
  EXPECT_EQ(SketchElementTipHtml(u"杭", u"", {{u"k", u"v"}}),
            u"杭</br><table border=\"1\" cellpadding=\"3\"><tr><td>k</td><td>v</td></tr></table>");
  EXPECT_EQ(SketchElementTipHtml(u"", u"desc", {{u"k", u"v"}}), u"desc");
  EXPECT_EQ(SketchElementTipHtml(u"", u"", {}), u"");
}

TEST(AttributeTipTexts, LinkKinds) {
  struct Case {
    bool relation;
    const char16_t* raw;
    int kind;
  } cases[] = {{false, u"http://a/b", 2}, {false, u"HTTP://a/b", 0}, {false, u"photo.JPG", 0},
               {false, u"photo.jpg", 1}, {false, u"plan.pdf", 1},    {true, u"x", 1},
               {true, u"http://a", 2}};
  for (const Case& c : cases) EXPECT_EQ(TipLinkKind(c.relation, c.raw, c.raw), c.kind) << Utf8(c.raw);
}

// ---- Links and dropped photos ----

std::vector<std::u16string> g_opened;
bool RecordOpen(const std::u16string& target) {
  g_opened.push_back(target);
  return true;
}
double g_lon = 0, g_lat = 0;
bool FakePhoto(const std::u16string& path, double* lon, double* lat) {
  if (path.find(u"nogps") != std::u16string::npos) return false;
  *lon = g_lon;
  *lat = g_lat;
  return true;
}

struct Opener {
  Opener() {
    g_opened.clear();
    previous = SetMapShellOpener(&RecordOpen);
  }
  ~Opener() { SetMapShellOpener(previous); }
  MapShellOpener previous;
};

TEST(TipLinks, WebAddressesKeepTheirPathAndQuery) {
  Opener opener;
  TipView v;
  EXPECT_EQ(v.tips.OnTipLinkClicked(u""), 0);
  EXPECT_EQ(v.tips.OnTipLinkClicked(u"'HTTP://Example.ORG/Path/Photo_A.JPG?Key=Value'"), 1);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], u"http://example.org/Path/Photo_A.JPG?Key=Value");
  // Neither a web address nor a file reference: the drawer opens it.
  EXPECT_EQ(v.tips.OnTipLinkClicked(u"mailto:x@y"), 0);
  EXPECT_EQ(NormaliseTipLink(u"\"https://H/A\""), u"https://h/A");
}

// An opener that fetches web addresses, as a browser would.
std::string g_fetched;
bool FetchOpen(const std::u16string& target) {
  g_opened.push_back(target);
  std::unique_ptr<CMemFile> body(QyOpenHttpMemFile(target));
  if (!body) return false;
  g_fetched.assign(static_cast<size_t>(body->GetLength()), '\0');
  body->SeekToBegin();
  body->Read(g_fetched.data(), static_cast<unsigned>(g_fetched.size()));
  return true;
}

TEST(TipLinks, AClickedWebLinkReachesTheServerWithItsPathUnchanged) {
  LoopbackHttpServer server;
  server.Route("/Survey/Photo_A.JPG?Key=Value", {200, "", "the photo"});
  server.Start();
  Opener opener;
  SetMapShellOpener(&FetchOpen);
  g_fetched.clear();
  TipView v;
  const std::string url = server.Url("/Survey/Photo_A.JPG?Key=Value");
  const std::u16string link = u"\"HTTP" + std::u16string(url.begin() + 4, url.end()) + u"\"";
  EXPECT_EQ(v.tips.OnTipLinkClicked(link), 1);
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(g_fetched, "the photo");
}

// A BLOB cell holding a package of files (as the attribute tables store
// it): the files come out into the program's own temporary folder under
// their last names; the first and every document that is not a picture go
// to the viewer, nothing that would run.
TEST(TipLinks, APackageOpensItsDocumentsButNothingThatRuns) {
  Opener opener;
  TipView v;
  TestScratch scratch;
  fs::create_directories(scratch.Path("a/b"));
  fs::create_directories(scratch.Path("evil"));
  const struct {
    const char* path;
    std::string bytes;
  } files[] = {{"a/b/../../evil/photo.jpg", "\xFF\xD8\xFF"},
               {"plan.pdf", "%PDF"},
               {"map.png", "\x89PNG"},
               {"run.sh", "#!/bin/sh\n"},
               {"notes.txt", "#!x"},
               {"launch.desktop", "[D]"}};
  std::vector<std::u16string> paths;
  for (const auto& f : files) {
    std::ofstream(scratch.Path(f.path), std::ios::binary) << f.bytes;
    paths.push_back(U16(scratch.Path(f.path)));
  }
  std::unique_ptr<OrvBlobPack> package(OrvBlobPack::FromFiles(paths));
  ASSERT_NE(package, nullptr);
  ASSERT_EQ(v.table->AddFieldNamed(kOrvFieldBlob, u"写真", 0, 0), 1);
  const int blob = v.table->GetFieldCount() - 1;
  v.table->GetField(blob)->Qdisp = 1;
  ASSERT_EQ(v.table->SetCellBlob(blob, 1, package->Data(), static_cast<uint32_t>(package->TotalSize()), 0), 1);
  const size_t registered = ExtractedBlobFiles().size();
  EXPECT_EQ(OpenBlobFiles(v.table, blob, 1), 1);
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(fs::path(Utf8(g_opened[0])).filename(), "photo.jpg");
  EXPECT_EQ(fs::path(Utf8(g_opened[1])).filename(), "plan.pdf");
  // Every file lies in the program's temporary folder, which only its owner
  // may enter, and none may be executed; all are listed for deletion.
  const fs::path folder = fs::path(Utf8(g_opened[0])).parent_path();
  EXPECT_EQ(folder, fs::path(Utf8(QyGetTempFolder())).parent_path());
  EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  ASSERT_EQ(ExtractedBlobFiles().size(), registered + 6);
  for (size_t i = registered; i < ExtractedBlobFiles().size(); ++i) {
    const fs::path extracted = Utf8(ExtractedBlobFiles()[i]);
    EXPECT_EQ(extracted.parent_path(), folder);
    EXPECT_EQ(fs::status(extracted).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none);
  }
  EXPECT_EQ(TestScratch::ReadFile((folder / "run.sh").string()), "#!/bin/sh\n");
  EXPECT_TRUE(IsRunnableFile((folder / "notes.txt").u16string()));  // an interpreter line
  for (size_t i = registered; i < ExtractedBlobFiles().size(); ++i) fs::remove(Utf8(ExtractedBlobFiles()[i]));
  ExtractedBlobFiles().resize(registered);
  // An empty cell or bytes that are no package open nothing.
  g_opened.clear();
  EXPECT_EQ(OpenBlobFiles(v.table, blob, 2), 0);
  const char foreign[] = "not a package at all, only text";
  ASSERT_EQ(v.table->SetCellBlob(blob, 3, reinterpret_cast<const uint8_t*>(foreign), sizeof foreign, 0), 1);
  EXPECT_EQ(OpenBlobFiles(v.table, blob, 3), 0);
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(ExtractedBlobFiles().size(), registered);
}

TEST(DroppedPhotos, AJpegWithAPositionCentresTheViewWhereCs2csPutsIt) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  TipView v;
  const auto previous = SetMapPhotoPositionReader(&FakePhoto);
  g_lon = 139.7671;
  g_lat = 35.6812;
  const auto expected = RunCs2cs("EPSG:6668", "EPSG:6677", {{g_lat, g_lon}});
  ASSERT_EQ(expected.size(), 1u);
  QyRotRect before;
  v.view.GetViewRect(&before);
  // Not a JPEG, or a JPEG without a position: nothing changes.
  v.tips.OnDropFiles({u"/tmp/a.png"});
  v.tips.OnDropFiles({u"/tmp/nogps.jpg"});
  QyRotRect area;
  v.view.GetViewRect(&area);
  EXPECT_DOUBLE_EQ(area.cx, before.cx);
  // Only the first of two files counts; capitals work like ".jpg".
  v.tips.OnDropFiles({u"/tmp/P1.JPG", u"/tmp/nogps.jpg"});
  v.view.GetViewRect(&area);
  EXPECT_NEAR(area.cx, expected[0].second, 0.01);
  EXPECT_NEAR(area.cy, expected[0].first, 0.01);
  SetMapPhotoPositionReader(previous);
}

}  // namespace
