// The attribute texts of layer objects: plain lines and HTML tables of an
// object's number and field values, several-records link fields, image and
// web links of values, grid-cell tips and the "\n" escapes of values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "layer_test_project.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_attr_text.h"
#include "layers/orv_layer_texts.h"

namespace {

void CopyText(char16_t* to, const std::u16string& text, size_t capacity) {
  std::memset(to, 0, capacity * sizeof(char16_t));
  std::memcpy(to, text.data(), text.size() * sizeof(char16_t));
}

int AddText(OrvDb& db, const char16_t* name) {
  db.AddFieldNamed(0, name, 0, 16);
  return db.GetFieldCount() - 1;
}

// A table of text fields with one record per row of values.
struct Table {
  OrvDb db;
  Table(const std::vector<const char16_t*>& names, const std::vector<std::vector<std::u16string>>& rows) {
    for (const char16_t* name : names) AddText(db, name);
    db.AppendRecords(static_cast<int32_t>(rows.size()), -99);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t f = 0; f < rows[r].size(); ++f)
        db.SetCellParsed(static_cast<int>(f), static_cast<int32_t>(r + 1), rows[r][f].c_str(), 0);
  }
};

// The linked table of a several-records link: code and label, every record
// with code 1.
struct LinkedValues {
  OrvDb table;
  LinkedValues(const char16_t* title, const std::vector<std::u16string>& labels) {
    table.SetTitle(title);
    table.AddFieldNamed(1, u"code", 0, 16);
    AddText(table, u"label");
    table.AppendRecords(static_cast<int32_t>(labels.size()), -99);
    for (size_t r = 0; r < labels.size(); ++r) {
      table.SetCellInt(0, static_cast<int32_t>(r + 1), 1);
      if (!labels[r].empty()) table.SetCellParsed(1, static_cast<int32_t>(r + 1), labels[r].c_str(), 0);
    }
  }
};

// Adds to db a link field named "many" to the linked table that takes every
// record with code 1 (several linked records), and gives record 1 key 1.
int AddMultiLink(OrvDb& db, const char16_t* linkedTitle, const std::u16string& options) {
  auto* f = new OrvDbField(1);
  CopyText(f->Name, u"many", 256);
  f->DbLinkStatus = 1;
  f->DbLinkMode = 2;
  CopyText(f->DbName, linkedTitle, 256);
  CopyText(f->KeyField, u"code", 256);
  CopyText(f->MapField, u"label", 256);
  f->Options = options;
  db.AttachField(f);
  const int field = db.GetFieldCount() - 1;
  if (db.GetCount(0) < 1) db.AppendRecords(1, -99);
  db.SetCellInt(field, 1, 1);
  return field;
}

struct Built {
  int result = 0;
  int hasHtml = -1;
  std::u16string text;
};

Built Build(OrvLayer& layer, int number, OrvDb* table, std::vector<int> fields, const char16_t* separator,
            int withId = 0, int purpose = 0) {
  fields.push_back(-1);
  Built b;
  b.result = layer.BuildAttributeTableHtml(number, nullptr, withId, 0, 0, nullptr, nullptr, table, fields.data(),
                                           &b.hasHtml, separator, purpose, &b.text);
  return b;
}

int Count(const std::u16string& text, const std::u16string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A project whose texts show what they were asked: the value and the flags.
class TextProject : public TestUndoProject, public OrvLayerTextFormatter {
 public:
  static std::u16string Tagged(const char16_t* tag, double value, unsigned flags) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g/%u", value, flags);
    return tag + std::u16string(buffer, buffer + std::strlen(buffer));
  }
  std::u16string FormatHeight(double value, unsigned flags) const override { return Tagged(u"h", value, flags); }
  std::u16string FormatCoordinate(const _FPOINT& point, int coordType, int decimals, int, int grouped) const override {
    return Tagged(u"c", point.x, static_cast<unsigned>(coordType * 100 + decimals * 10 + grouped));
  }
  std::u16string FormatArea(double value, unsigned flags) const override { return Tagged(u"a<", value, flags); }
  std::u16string FormatLength(double value, unsigned flags) const override { return Tagged(u"l", value, flags); }
  int GetCoordinateDecimals() const override { return 4; }
};

}  // namespace

TEST(OrvUnescapeNewlines, BackslashNBecomesALineFeedAndOtherBackslashesStay) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"one\\ntwo", u"one\ntwo"},
      {u"\\n\\n", u"\n\n"},
      {u"a\\tb", u"a\\tb"},
      {u"a\\\\nb", u"a\\\nb"},    // the first backslash stays, the second pairs with n
      {u"end\\", u"end\\"},       // a backslash at the very end stops the scan
      {u"x\\ny\\", u"x\ny\\"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string text = c.in;
    OrvUnescapeNewlines(text.data());
    EXPECT_EQ(std::u16string(text.c_str()), c.out);
  }
  OrvUnescapeNewlines(nullptr);
}

TEST(OrvAppendHtmlRow, AppendsOneRowBehindWhatIsThere) {
  std::u16string out = u"<table>";
  OrvAppendHtmlRow(u"ID", u"7", &out);
  EXPECT_EQ(out, u"<table><tr><td>ID</td><td>7</td></tr>\r\n");
}

TEST(OrvMakeImageLink, PicturesAddressesAndOtherTexts) {
  TestScratch scratch;
  const std::u16string photo = scratch.Wide("photo.JPG");
  scratch.Write("photo.JPG");
  const std::u16string missing = scratch.Wide("gone.png");

  int count = 0;
  std::u16string out;
  // A quoted existing picture, extension in capitals: an image link to the path without quotes.
  OrvMakeImageLink(&out, u"\"" + photo + u"\"", 48, &count, 2);
  EXPECT_EQ(out, u"<a href=\"" + photo + u"\"><img src=\"" + photo + u"\" size=\"48mm\" ></img></a>");
  EXPECT_EQ(count, 1);
  // An address naming no picture: a link whose text is the address; no image counted.
  OrvMakeImageLink(&out, u"http://example.org/page", 48, &count, 2);
  EXPECT_EQ(out, u"<a href=\"http://example.org/page\">http://example.org/page</a>");
  EXPECT_EQ(count, 1);
  // A picture address needs no file.
  OrvMakeImageLink(&out, u"https://example.org/a.gif", 48, &count, 2);
  EXPECT_EQ(out, u"<a href=\"https://example.org/a.gif\"><img src=\"https://example.org/a.gif\" size=\"48mm\" >"
                 u"</img></a>");
  EXPECT_EQ(count, 2);
  // A picture whose file does not exist, and a plain text: unchanged, quotes included.
  OrvMakeImageLink(&out, missing, 48, &count, 2);
  EXPECT_EQ(out, missing);
  OrvMakeImageLink(&out, u"\"quoted\"", 48, &count, 2);
  EXPECT_EQ(out, u"&quot;quoted&quot;");
  EXPECT_EQ(count, 2);
}

TEST(OrvMakeImageLink, PastTheMostImagesTextsAreShortenedToTheImageWidth) {
  TestScratch scratch;
  const std::string longName = std::string(60, 'd') + "/" + std::string(30, 'p') + ".png";
  const std::u16string photo = scratch.Wide(longName);
  scratch.Write(longName);
  const std::u16string address = u"http://example.org/" + std::u16string(80, u'q') + u"/index.html";
  for (const int sizeMm : {10, 80}) {
    // W = max(20, trunc(size x 24 x 96 / 25.4 / 150)): 20 for 10 mm, 48 for 80 mm.
    const size_t width = sizeMm == 10 ? 20 : 48;
    for (const std::u16string& text : {photo, address}) {
      int count = 3;
      std::u16string out;
      OrvMakeImageLink(&out, text, sizeMm, &count, 3);
      EXPECT_EQ(count, 3);
      EXPECT_LT(out.size(), width);
      EXPECT_GE(out.size(), width - 5);
      EXPECT_NE(out.find(u"..."), std::u16string::npos);
      EXPECT_EQ(out.find(u"<a"), std::u16string::npos);
    }
  }
}

TEST(OrvMakeImageLink, ValuesAreEscapedUnlessTheyAreHtml) {
  int count = 0;
  std::u16string out;
  OrvMakeImageLink(&out, u"<b>A & B</b>", 48, &count, 1);
  EXPECT_EQ(out, u"&lt;b&gt;A &amp; B&lt;/b&gt;");
  OrvMakeImageLink(&out, u"<b>A & B</b>", 48, &count, 1, 1);
  EXPECT_EQ(out, u"<b>A & B</b>");
  // An address cannot leave its attribute.
  OrvMakeImageLink(&out, u"http://x/?a=1&b=\"><script>", 48, &count, 1);
  EXPECT_EQ(out, u"<a href=\"http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">http://x/?a=1&amp;b=&quot;&gt;"
                 u"&lt;script&gt;</a>");
}

TEST(OrvLayerAttrText, PlainFormJoinsItemsBySeparatorOrLineFeed) {
  OrvLayer layer;
  Table t({u"name", u"note", u"empty"}, {{u"Alpha", u"first\\nsecond", u""}});
  Built b = Build(layer, 1, &t.db, {0, 1, 2}, u", ");
  EXPECT_EQ(b.result, 1);
  EXPECT_EQ(b.hasHtml, 0);
  EXPECT_EQ(b.text, u"Alpha, first\nsecond");  // the empty value is left out
  b = Build(layer, 12, &t.db, {0}, u", ", 1);
  EXPECT_EQ(b.text, u"12");  // record 12 does not exist: only the number
  b = Build(layer, 1, &t.db, {0, 1}, nullptr, 1);
  EXPECT_EQ(b.text, u"1\nAlpha\nfirst\nsecond");
  // Nothing to show answers 0.
  b = Build(layer, 1, &t.db, {2}, nullptr);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.text, u"");
  // The list ends at the first negative index; values are plain text, never escaped.
  t.db.SetCellParsed(0, 1, u"<A&B>", 0);
  EXPECT_EQ(Build(layer, 1, &t.db, {0, -5, 1}, u"|").text, u"<A&B>");
}

TEST(OrvLayerAttrText, ValuesAreCutAtTheFieldTextLimitAndShorterOnesAfterThemStayWhole) {
  OrvLayer layer;
  const std::u16string longValue(9000, u'x');
  Table t({u"long", u"short"}, {{longValue, u"ab"}, {u"cd", u""}});
  EXPECT_EQ(Build(layer, 1, &t.db, {0}, u";").text, std::u16string(8192, u'x'));
  // A value formatted after a longer one shows nothing of the longer one.
  EXPECT_EQ(Build(layer, 1, &t.db, {0, 1}, u";").text, std::u16string(8192, u'x') + u";ab");
  EXPECT_EQ(Build(layer, 2, &t.db, {0}, u";").text, u"cd");
}

TEST(OrvLayerAttrText, ExOpt1FieldsAreLeftOutForPrintPurposesAndHtmlFieldsAreFlagged) {
  OrvLayer layer;
  Table t({u"a", u"b"}, {{u"A", u"B"}});
  t.db.GetField(1)->ExOpt1 = 1;
  t.db.GetField(0)->Html = 1;
  for (const auto& [purpose, text] : std::vector<std::pair<int, std::u16string>>{
           {0, u"A;B"}, {1, u"A"}, {2, u"A"}, {4, u"A;B"}}) {
    const Built b = Build(layer, 1, &t.db, {0, 1}, u";", 0, purpose);
    EXPECT_EQ(b.text, text) << purpose;
    EXPECT_EQ(b.hasHtml, 1);
  }
}

TEST(OrvLayerAttrText, HtmlTableWithImagesAndRows) {
  TestScratch scratch;
  std::vector<std::u16string> paths;
  for (const char* name : {"a.png", "b.jpg", "c.tif"}) {
    scratch.Write(name);
    paths.push_back(scratch.Wide(name));
  }
  OrvLayer layer;
  Table t({u"p1", u"p2", u"p3", u"gone", u"note<"},
          {{}, {}, {}, {}, {paths[0], paths[1], paths[2], u"/no/such.png", u"x<y & z"}});
  Built b = Build(layer, 5, &t.db, {0, 1, 2, 3, 4}, u"@HtmlTable2@Width=100", 1);
  EXPECT_EQ(b.result, 1);
  EXPECT_EQ(b.hasHtml, 2);
  const std::u16string& h = b.text;
  EXPECT_EQ(h.rfind(u"<table border=\"1\" cellpadding=\"3\" width=\"100mm\">\r\n", 0), 0u);
  EXPECT_EQ(h.find(u"bgcolor"), std::u16string::npos);
  EXPECT_EQ(h.substr(h.size() - 8), u"</table>");
  // The number stands only in its ID row.
  EXPECT_NE(h.find(u"<tr><td>ID</td><td>5</td></tr>\r\n"), std::u16string::npos);
  EXPECT_EQ(Count(h, u">5<"), 1);
  // The first two pictures are 80 mm images, the third a shortened path.
  EXPECT_EQ(Count(h, u"<img src="), 2);
  EXPECT_EQ(Count(h, u"size=\"80mm\""), 2);
  EXPECT_NE(h.find(u"<tr><td>p1</td><td><a href=\"" + paths[0] + u"\"><img src=\"" + paths[0]), std::u16string::npos);
  EXPECT_EQ(h.find(u"href=\"" + paths[2]), std::u16string::npos);
  EXPECT_NE(h.find(u"<tr><td>p3</td><td>"), std::u16string::npos);
  // A missing picture is plain text; values and names are escaped.
  EXPECT_NE(h.find(u"<tr><td>gone</td><td>/no/such.png</td></tr>"), std::u16string::npos);
  EXPECT_NE(h.find(u"<tr><td>note&lt;</td><td>x&lt;y &amp; z</td></tr>"), std::u16string::npos);

  // A background colour and an Html field, whose value is markup.
  Table raw({u"html"}, {{u"<b>bold</b>"}});
  raw.db.GetField(0)->Html = 1;
  b = Build(layer, 1, &raw.db, {0}, u"@HtmlTable@BG=ff0000");
  EXPECT_EQ(b.hasHtml, 3);
  EXPECT_EQ(b.text, u"<table border=\"1\" cellpadding=\"3\" width=\"60mm\" bgcolor=\"#ff0000\">\r\n"
                    u"<tr><td>html</td><td><b>bold</b></td></tr>\r\n</table>");
}

TEST(OrvLayerAttrText, SeveralLinkedRecordsAreChosenAndJoined) {
  OrvLayer layer;
  const struct {
    const char16_t* title;
    std::vector<std::u16string> values;
    std::u16string options;
    int skipBlank;
    const char16_t* separator;
    std::u16string text;
  } cases[] = {
      {u"AttrTextLinkA", {u"A", u"B", u"C"}, u"MultiLinkBottom=2", 0, u", ", u"C, B"},
      {u"AttrTextLinkB", {u"A", u"B", u"C"}, u"MultiLinkTop=2\r\nMultiLinkBottom=1", 0, nullptr, u"A\nB"},
      {u"AttrTextLinkC", {u"A", u"B", u"C"}, u"MultiLinkSep=\" / \",x", 0, u", ", u"A / B / C"},
      {u"AttrTextLinkD", {u"A", u"", u"B"}, u"", 1, u", ", u"A, B"},
      {u"AttrTextLinkE", {u"A", u"", u"B"}, u"", 0, u"+", u"A++B"},  // without the option empty ones stay
      {u"AttrTextLinkF", {u"one\\ntwo"}, u"", 0, u", ", u"one\ntwo"},
  };
  for (const auto& c : cases) {
    LinkedValues linked(c.title, c.values);
    OrvDb db;
    AddText(db, u"name");
    const int many = AddMultiLink(db, c.title, c.options);
    ASSERT_EQ(db.GetField(many)->DbLinkStatus, 2) << std::string(c.text.begin(), c.text.end());
    db.SetCellParsed(0, 1, u"N", 0);
    db.SetParamInt(u"@MultiSkipBlank", c.skipBlank);
    const Built b = Build(layer, 1, &db, {many}, c.separator);
    EXPECT_EQ(b.text, c.text);
    // Behind another item the joined text takes the separator in front.
    const std::u16string sep = c.separator ? c.separator : u"\n";
    EXPECT_EQ(Build(layer, 1, &db, {0, many}, c.separator).text, u"N" + sep + c.text);
  }
}

TEST(OrvLayerAttrText, HtmlFormShowsLinkedValuesInOneRow) {
  LinkedValues linked(u"AttrTextLinkHtml", {u"a<b", u"http://example.org/", u"c"});
  OrvLayer layer;
  OrvDb db;
  const int many = AddMultiLink(db, u"AttrTextLinkHtml", u"MultiLinkTop=2");
  Built b = Build(layer, 1, &db, {many}, u"@HtmlTable1");
  EXPECT_EQ(b.text, u"<table border=\"1\" cellpadding=\"3\" width=\"60mm\">\r\n"
                    u"<tr><td>many</td><td>a&lt;b<br><a href=\"http://example.org/\">http://example.org/</a></td>"
                    u"</tr>\r\n</table>");
  db.GetField(many)->Options = u"MultiLinkSep=\" & \"";
  b = Build(layer, 1, &db, {many}, u"@HtmlTable");
  EXPECT_NE(b.text.find(u"<td>a&lt;b &amp; http://example.org/ &amp; c</td>"), std::u16string::npos);
}

TEST(OrvLayerAttrText, GridCellTipsAppendEveryLinkedValueOnItsOwn) {
  LinkedValues linked(u"AttrTextCellLink", {u"A", u"B", u"C"});
  OrvLayer layer;
  const int32_t first[2] = {7, 9};
  const int32_t second[2] = {3, 4};
  layer.AddCell(first);
  layer.AddCell(second);
  OrvDb* cells = layer.GetKindDb(kOrvKindGridCell);
  ASSERT_NE(cells, nullptr);
  const int name = AddText(*cells, u"name");
  const int many = AddMultiLink(*cells, u"AttrTextCellLink", u"MultiLinkBottom=2\r\nMultiLinkSep=\"/\"");
  cells->SetCellInt(many, 2, 1);
  cells->SetCellParsed(name, 2, std::u16string(1500, u'n').c_str(), 0);
  cells->GetField(name)->ExOpt1 = 1;  // not applied to tips
  const int fields[] = {name, many, -1};
  std::u16string text;
  int hasHtml = -1;
  EXPECT_EQ(layer.BuildGridCellTip(2, nullptr, 1, 0, fields, &hasHtml, u"|", &text), 1);
  EXPECT_EQ(hasHtml, 0);
  EXPECT_EQ(text, u"3:4|" + std::u16string(1000, u'n') + u"|C|B");
  // Without a separator pieces go on lines; an HTML request gives no table.
  EXPECT_EQ(layer.BuildGridCellTip(1, nullptr, 1, 0, nullptr, &hasHtml, nullptr, &text), 1);
  EXPECT_EQ(text, u"7:9");
  EXPECT_EQ(layer.BuildGridCellTip(2, nullptr, 1, 0, fields + 1, &hasHtml, u"@HtmlTable1", &text), 1);
  EXPECT_EQ(text, u"3:4@HtmlTable1C@HtmlTable1B");
  EXPECT_EQ(layer.BuildGridCellTip(2, nullptr, 0, 0, nullptr, &hasHtml, nullptr, &text), 0);
}

TEST(OrvLayerAttrText, NumberPositionHeightAndMeasureItems) {
  OrvLayer layer;
  layer.SetCoordType(kCoordPlane);
  const _FPOINT point(1234.5, 200.25, 12.5);
  const double area = 30, length = 7;
  const int none[] = {-1};
  std::u16string text;
  int hasHtml = -1;
  // Without a project: the layer's own texts with 2 decimals, grouped; no area or length.
  EXPECT_EQ(layer.BuildAttributeTableHtml(12, &point, 1, 1, 1, &area, &length, nullptr, none, &hasHtml, u", ", 0,
                                          &text),
            1);
  EXPECT_EQ(text, u"12, 200.25 1,234.50, 12.500");
  // Position and height need a point.
  layer.BuildAttributeTableHtml(12, nullptr, 1, 1, 1, nullptr, nullptr, nullptr, none, &hasHtml, u", ", 0, &text);
  EXPECT_EQ(text, u"12");

  TextProject project;
  layer.SetOwnerProject(&project);
  layer.BuildAttributeTableHtml(3, &point, 0, 1, 1, &area, &length, nullptr, none, &hasHtml, nullptr, 0, &text);
  // The project's coordinate text by the layer's type (1), its decimals (4), grouped; height grouped
  // without unit; area and length with unit and grouping (3).
  EXPECT_EQ(text, u"c1234.5/141\nh12.5/2\na<30/3\nl7/3");
  layer.BuildAttributeTableHtml(3, &point, 1, 0, 0, &area, nullptr, nullptr, none, &hasHtml, u"@HtmlTable", 0, &text);
  EXPECT_EQ(text, u"<table border=\"1\" cellpadding=\"3\" width=\"60mm\">\r\n<tr><td>ID</td><td>3</td></tr>\r\n"
                  u"<tr><td>面積</td><td>a&lt;30/3</td></tr>\r\n</table>");

  // Grid cells: the position only with a project.
  const int32_t cell[2] = {5, 6};
  layer.AddCell(cell);
  EXPECT_EQ(layer.BuildGridCellTip(1, &point, 1, 1, none, &hasHtml, u" ", &text), 1);
  EXPECT_EQ(text, u"5:6 c1234.5/141");
  layer.SetOwnerProject(nullptr);
  EXPECT_EQ(layer.BuildGridCellTip(1, &point, 0, 1, none, &hasHtml, u" ", &text), 0);

  // A paper layer shows the point in millimetres on its sheet: 12.5 m east of
  // the origin at 1:500 is 25 mm.
  OrvLayer paper;
  CoordBlock b = paper.GetBlock();
  b.Type = kCoordPaper;
  b.PaperScaleDenomi = 500;
  b.PaperOrigin.x = 1222, b.PaperOrigin.y = 196.25;
  paper.SetBlock(b);
  paper.SetOwnerProject(&project);
  paper.BuildAttributeTableHtml(3, &point, 0, 1, 0, nullptr, nullptr, nullptr, none, &hasHtml, nullptr, 0, &text);
  EXPECT_EQ(text.substr(0, 4), u"c25/");
  paper.SetOwnerProject(nullptr);
}
