// Tip templates: field, file, link and command references expanded for the
// hits under the cursor, with missing tables, fields, elements and files, as
// a table of templates and expanded texts; images copied to temporary
// ".bmp" files; template files read only from inside the project's folder;
// line-break conversion.
#include "mapview/tip_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "../support/test_scratch.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void CopyName(char16_t* to, const char16_t* text) {
  std::memset(to, 0, 512);
  std::memcpy(to, text, std::char_traits<char16_t>::length(text) * 2);
}

// Two layers: "Points" (Name, Photo, Code linked to the table "TipCodes"
// with two labels for code 2) and "Roads" (Width), a point and a road each.
class TipTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tip_template_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    codes.SetTitle(u"TipCodes");
    codes.AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    codes.AddFieldNamed(kOrvFieldString, u"label", 0, 0);
    codes.AppendRecords(3, -99);
    const int codeValues[] = {1, 2, 2};
    const char16_t* labels[] = {u"one", u"two", u"deux"};
    for (int r = 1; r <= 3; ++r) {
      codes.SetCellInt(0, r, codeValues[r - 1]);
      codes.SetCellParsed(1, r, labels[r - 1], 0);
    }

    auto* table = new OrvDb;
    table->AddFieldNamed(kOrvFieldString, u"Name", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"Photo", 0, 0);
    auto* link = new OrvDbField(kOrvFieldInteger);
    CopyName(link->Name, u"Values");
    link->DbLinkStatus = 1;
    CopyName(link->DbName, u"TipCodes");
    CopyName(link->KeyField, u"code");
    CopyName(link->MapField, u"label");
    table->AttachField(link);
    table->AddFieldNamed(kOrvFieldReal, u"Height", 0, 0);
    points.SetTitle(u"Points");
    points.SetKindDb(kOrvKindPoint, table, 1);
    for (int i = 0; i < 3; ++i) {
      const _FPOINT p(i, i);
      points.AddPoint(1, &p, -999);
    }
    pointTable = table;
    table->SetCellParsed(0, 1, u"杭1", 0);
    table->SetCellParsed(0, 3, u"杭3", 0);
    table->SetCellInt(2, 1, 2);
    table->SetCellInt(2, 3, 1);
    table->SetCellParsed(3, 1, u"12.5", 0);

    auto* roadTable = new OrvDb;
    roadTable->AddFieldNamed(kOrvFieldString, u"Width", 0, 0);
    roads.SetTitle(u"Roads");
    roads.SetKindDb(kOrvKindArc, roadTable, 1);
    const _FPOINT v[2] = {{0, 0}, {5, 5}};
    roads.AddArc(v, 2, -999, 0);
    roadTable->SetCellParsed(0, 1, u"6.5m", 0);
  }
  void TearDown() override { fs::remove_all(folder); }

  TipHitItem Point(uint32_t n) const {
    TipHitItem hit;
    hit.kind = kOrvKindPoint;
    hit.owner = static_cast<uint32_t>(points.GetObjectId());
    hit.number = n;
    return hit;
  }
  TipHitItem Road() const {
    TipHitItem hit;
    hit.kind = kOrvKindArc;
    hit.owner = static_cast<uint32_t>(roads.GetObjectId());
    hit.number = 1;
    return hit;
  }
  std::u16string Expand(const std::u16string& t, const std::vector<TipHitItem>& hits,
                        std::vector<std::u16string>* images = nullptr, TipCommandResults* results = nullptr) {
    std::u16string out;
    ExpandTipTemplate(t, hits, &out, U16(folder.string()), images, results, kTipTemplateBmpImages);
    return out;
  }

  fs::path folder;
  OrvDb codes;
  OrvLayer points, roads;
  OrvDb* pointTable = nullptr;
};

TEST_F(TipTemplate, ReferencesAndCommandsExpandAsATable) {
  struct Case {
    const char16_t* tmpl;
    int hits;  // 0 none, 1 the first point, 3 the third point, 9 the point and the road
    const char16_t* expected;
  } cases[] = {
      {u"<b>@{Name}</b>", 1, u"<b>杭1</b>"},
      {u"@{Missing}", 1, u"-"},
      {u"@{Name}", 0, u"@{Name}"},  // no hits: the template itself
      {u"@{Values$1}/@{Values$2}", 1, u"two/deux"},
      {u"[@{Values$2}]", 3, u"[]"},  // one value only: element 2 is empty
      {u"@{$2}", 1, u"-"},             // the name is "$2": no such field
      {u"@{Height}|@[Height]", 1, u"12.5|12.5"},
      {u"@$ID$", 3, u"3"},
      {u"a@$Unknown$b", 1, u"ab"},
      {u"@x and @", 1, u"@x and @"},
      {u"@$NextLayer$Roads$@{Width}", 9, u"6.5m"},
      {u"@$NEXTDB$Roads$w=@{Width}", 9, u"w=6.5m"},
      {u"@$NextLayer$Nowhere$@{Width}", 9, u"-"},  // no current object afterwards
      {u"x@{Name", 1, u"x-"},                      // no closing brace ends the expansion
      {u"<a @<nolink", 1, u"<a @<nolink"},         // "@<" without ">" copies the rest
      {u"[@<>]", 1, u"[]"},
      {u"@<http://Host/A?B=C>", 1, u"http://Host/A?B=C"},
      {u"@$NextLayer$Roads", 9, u""},  // a title without its closing "$" ends it
      {u"v=@{Name} @F:code(x) tail", 1, u"v=杭1 @F:code"},
      {u"😀@{Name}", 1, u"😀杭1"},
  };
  for (const Case& c : cases) {
    std::vector<TipHitItem> hits;
    if (c.hits == 1 || c.hits == 9) hits.push_back(Point(1));
    if (c.hits == 3) hits.push_back(Point(3));
    if (c.hits == 9) hits.push_back(Road());
    EXPECT_EQ(Expand(c.tmpl, hits), c.expected) << Utf8(c.tmpl);
  }
}

// Field values go into the tip's HTML as text: a value from a received
// table cannot add tags (a picture of a local file, a link); a value in the
// HTML form itself (a nested table) stays HTML.
TEST_F(TipTemplate, FieldValuesAreEscapedUnlessTheyAreHtml) {
  struct Case {
    const char16_t* value;
    const char16_t* expected;
  } const cases[] = {
      {u"<img src=\"/etc/x.png\"> & \"q\"", u"<b>&lt;img src=&quot;/etc/x.png&quot;&gt; &amp; &quot;q&quot;</b>"},
      {u"<a href=file:///bin/sh>x</a>", u"<b>&lt;a href=file:///bin/sh&gt;x&lt;/a&gt;</b>"},
      {u"<table><tr><td>a</td></tr></table>", u"<b><table><tr><td>a</td></tr></table></b>"},
  };
  for (const Case& c : cases) {
    pointTable->SetCellParsed(0, 2, c.value, 0);
    EXPECT_EQ(Expand(u"<b>@{Name}</b>", {Point(2)}), c.expected) << Utf8(c.value);
  }
}

TEST_F(TipTemplate, IdCommandsAndResults) {
  TipCommandResults results;
  const std::u16string text =
      Expand(u"@$LayerID$,@$DbID$,@$DbType$,@$AutoDeleteOff$@$UseShell$", {Point(1)}, nullptr, &results);
  const std::string expected = std::to_string(points.GetObjectId()) + "," +
                               std::to_string(pointTable->GetObjectId()) + "," + std::to_string(kOrvKindPoint) + ",";
  EXPECT_EQ(Utf8(text), expected);
  EXPECT_EQ(results.autoDelete, -1);
  EXPECT_EQ(results.useShell, 1);
  Expand(u"@$autodeleteon$", {Point(1)}, nullptr, &results);
  EXPECT_EQ(results.autoDelete, 1);
}

TEST_F(TipTemplate, ARasterPhotoBecomesATemporaryBmpAndAJpegStaysItsPath) {
  pointTable->SetPathName(U16((folder / "points.db").string()).c_str());
  fs::create_directories(folder / "photos");
  OrvImage image;
  ASSERT_TRUE(image.CreateDibFilled(8, 6, 24, 0, nullptr, 1, 0x0000FF));
  int code = 0;
  ASSERT_TRUE(image.SaveFile(U16((folder / "photos" / "pic.tif").string()), &code, nullptr)) << code;
  std::ofstream(folder / "photos" / "snap.jpg") << "jpeg";
  // A quoted relative path, resolved against the table's file.
  pointTable->SetCellParsed(1, 1, u"\"photos/pic.tif\"", 0);
  pointTable->SetCellParsed(1, 3, u"photos/snap.jpg", 0);

  std::vector<std::u16string> images;
  const std::u16string copy = Expand(u"@(Photo)", {Point(1)}, &images);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(copy, images[0]);
  EXPECT_EQ(fs::path(Utf8(copy)).extension(), ".bmp");
  EXPECT_EQ(fs::path(Utf8(copy)).parent_path(), folder) << "the copy is made in the folder it is given";
  EXPECT_EQ(fs::path(Utf8(copy)).stem().string().rfind("pic", 0), 0u) << "named after the picture";
  OrvImage back;
  int status = 0;
  ASSERT_TRUE(back.LoadFileByType(copy, &status, 0, nullptr));
  EXPECT_EQ(back.GetWidth(), 8);
  EXPECT_EQ(back.GetHeight(), 6);
  // A second copy of the same picture gets a new name.
  std::vector<std::u16string> again;
  Expand(u"@(Photo)", {Point(1)}, &again);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], copy);

  std::vector<std::u16string> none;
  EXPECT_EQ(Utf8(Expand(u"@(Photo)", {Point(3)}, &none)), (folder / "photos" / "snap.jpg").string());
  EXPECT_TRUE(none.empty());
  // An empty cell gives nothing; a missing field "-".
  EXPECT_EQ(Expand(u"[@(Photo)]", {Point(2)}), u"[]");
  EXPECT_EQ(Expand(u"@(Nope)", {Point(2)}), u"-");
}

TEST_F(TipTemplate, LinksResolveAgainstTheTablesFolder) {
  pointTable->SetPathName(U16((folder / "points.db").string()).c_str());
  std::ofstream(folder / "plan.pdf") << "pdf";
  EXPECT_EQ(Utf8(ResolveTipLink(pointTable, u"plan.pdf")), (folder / "plan.pdf").string());
  EXPECT_EQ(ResolveTipLink(pointTable, u"http://x/Y"), u"http://x/Y");
  // Nothing exists: the full path of the text.
  EXPECT_EQ(ResolveTipLink(nullptr, u"/no/such/file.pdf"), u"/no/such/file.pdf");
}

TEST(TipTemplateHelpers, ParseFieldReferences) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    int element;
    size_t cursor;
  } cases[] = {
      {u"@{Values$2}x", u"Values", 2, 11},
      {u"@{$2}", u"$2", 0, 5},
      {u"@{a$b$10}", u"a$b", 10, 9},
      {u"@{Name}", u"Name", 0, 7},
  };
  for (const Case& c : cases) {
    size_t cursor = 0;
    std::u16string name;
    int element = -1;
    ASSERT_TRUE(ParseTipFieldRef(c.text, &cursor, u'}', &name, &element));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(element, c.element);
    EXPECT_EQ(cursor, c.cursor);
  }
  size_t cursor = 0;
  std::u16string name;
  int element = 0;
  EXPECT_FALSE(ParseTipFieldRef(u"@{open", &cursor, u'}', &name, &element));
}

TEST(TipTemplateHelpers, LineBreaksByFlags) {
  const std::u16string text = u"a\\nb\nc\r\n";
  EXPECT_EQ(ConvertLineBreaks(text, 1), u"a<br>b\nc\r\n");
  EXPECT_EQ(ConvertLineBreaks(text, 2), u"a\\nb<br>c\r<br>");
  EXPECT_EQ(ConvertLineBreaks(text, 3), u"a<br>b<br>c\r<br>");
  EXPECT_EQ(ConvertLineBreaks(text, 0), text);
  // The output stops at twice the input plus 8192 characters.
  const std::u16string many(5000, u'\n');
  EXPECT_EQ(ConvertLineBreaks(many, 2).size(), 2 * 5000u + 8192u);
}

TEST(TipTemplateHelpers, NamesAndPrefixes) {
  EXPECT_EQ(FileNamePart(u"a/b\\c.d"), u"c.d");
  EXPECT_EQ(MatchPrefixNoCase(u"NextLAYER$x", u"nextlayer"), 9);
  EXPECT_EQ(MatchPrefixNoCase(u"Next", u"nextlayer"), 0);
}

// Template files a project names, with a link planted in its folder to a
// file outside: only names that end inside the folder are read.
TEST(TipTemplateFiles, ANameIsReadOnlyFromInsideTheProjectsFolder) {
  TestScratch dir;
  dir.Write("project/tip.html", "inside");
  dir.Write("project/Sub/Tip.html", "below");
  dir.Write("secret.html", "secret");
  ASSERT_EQ(::symlink(dir.Path("secret.html").c_str(), dir.Path("project/link.html").c_str()), 0);
  OrvMgr project(1);
  project.SetPathName(dir.Wide("project/road.orv").c_str());
  struct Case {
    std::string name;
    const char* text;  // nullptr: not read
  };
  const Case cases[] = {
      {"tip.html", "inside"},
      {dir.Path("project/tip.html"), "inside"},
      {"file://" + dir.Path("project/tip.html"), "inside"},
      {"sub\\tip.html", "below"},  // a name made on Windows
      {"Sub/Tip.html", "below"},
      {"../secret.html", nullptr},
      {dir.Path("secret.html"), nullptr},
      {"file://" + dir.Path("secret.html"), nullptr},
      {"file:" + dir.Path("project/../secret.html"), nullptr},
      {"link.html", nullptr},
      {"file://elsewhere" + dir.Path("project/tip.html"), nullptr},
      {"smb://server/share/tip.html", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const Case& c : cases) {
    std::u16string text = u"left";
    const bool read = LoadTipTemplateFile(plat::FromUtf8(c.name), &project, &text);
    EXPECT_EQ(read, c.text != nullptr) << c.name;
    EXPECT_EQ(plat::ToUtf8(text), c.text != nullptr ? c.text : "") << c.name;
  }
  // A project without a file has no folder to read from.
  OrvMgr unsaved(1);
  std::u16string text;
  EXPECT_FALSE(LoadTipTemplateFile(dir.Wide("project/tip.html"), &unsaved, &text));
  EXPECT_FALSE(LoadTipTemplateFile(dir.Wide("project/tip.html"), nullptr, &text));
}

}  // namespace
