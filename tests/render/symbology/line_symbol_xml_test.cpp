// The XML form of the line-symbol library: a table of every kind of list
// written well-formed (xmllint) and read back field for field, files in the
// reader's own form, and the refusals of incomplete records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "../../support/test_scratch.h"
#include "foundation/qy_codepage.h"
#include "line_symbol_file_bytes.h"
#include "render/symbology/line_symbol.h"

using namespace line_symbol_bytes;

namespace {

// Fills a symbol library in memory, saves it as XML, loads the file into a second library and
// compares the two field for field. Other tests go the opposite way: small XML texts are put
// together by nested string helpers, read from a scratch file, and the lists, definitions, lines
// and parts that survive are counted. Comparison runs by position, so the order in which lists are
// appended, written and read matters. Names and titles start as UTF-16 literals and are stored as
// ANSI bytes, so the trip through XML also exercises the text conversion.
std::string Narrow(const char16_t* text) {
  char buffer[128] = {};
  QyWideToAnsiBuf(text, buffer, sizeof buffer);
  return buffer;
}

// The count fields are set by hand beside the vectors and must agree with them. ExpectListsEqual
// reads the first line and first circle without looking for them, so a phase made here needs at
// least one of both.
_USRPHASE Phase(int id) {
  _USRPHASE p;
  p.id = id;
  _USRLINE l;
  l.w = 0.1;
  l.points = {{0, 0, 0}, {1.25, -0.5, 0}, {2, 1e-3, 0}};
  l.n = 3;
  _USRCIRCLE c;
  c.w = 0.2;
  c.l = 0.4;
  c.points = {{0.5, 0.5, 0}};
  c.n = 1;
  p.lines = {l};
  p.lineCount = 1;
  p.circles = {c};
  p.circleCount = 1;
  return p;
}

// A table with an arc list (strands of every side and mode word, parts of
// many functions, user phases), a point list with masks and a polygon list
// with its grid.
void FillTable(CLineSymbol& lib) {
  // Strand a carries a value in the fields that b mostly leaves at their defaults, so one
  // definition covers both a full and a sparse line.
  _SLINE a;
  a.dir = kDirRightLeft;
  a.len = 0.45;
  a.drawMode = kDrawBp | kDrawKahen | kDrawYohaku | kDrawCCalc;
  a.chkF = 3;
  a.rptLen = 2.5;
  a.stpLen = 0.1;
  // Ten significant digits, exact in binary because .125 is 1/8. A writer that printed only six
  // digits would turn it into 1.23457e+06 and fail the comparison.
  a.edpLen = 1234567.125;
  a.parts = {MakePart(kArcSpc, 1, -1),         MakePart(kArcLin, 0, 0.1, 1.5),
             MakePart(kArcVln, 0, 0.1, 2, 90, 1), MakePart(kArcSwv, 2, 0.6, 2, -1, 0.12, 30),
             MakePart(kArcUsr, 0, 3, 512),      MakePart(kArcNln, 0, 0.1, 1, 1),
             MakePart(kArcTri, 0, 1, 1, 0.2, 45, 2)};
  // The numbers in these five lists stay within 0 to 6, the positions of the seven parts above.
  // The order 1, 2, 0 is deliberately not sorted: the vectors are compared element by element, so
  // a reader that reordered them would fail.
  a.rpt = {1, 2, 0};
  a.stp = {3};
  a.edp = {4};
  a.lin = {5};
  a.etc = {6, 0};
  _SLINE b;
  b.dir = kDirLeft;
  b.parts = {MakePart(kArcLin, 0, 0.2, -1)};
  b.lin = {0};
  _SYMDEF arc = MakeDef(10200, {a, b}, 1, 0x00336699);
  // The name holds the characters <, & and >, which XML text must escape. The saved file is
  // searched for the escaped form, and the loaded name must be the plain one again.
  std::strcpy(arc.name, Narrow(u"二条線 <A&B>").c_str());
  _SYMLIST arcs = MakeList(kLineSymbolArc, 2, {arc, MakeDef(10201, {b}, 0)});
  std::strcpy(arcs.title, Narrow(u"公共測量 線記号").c_str());
  arcs.edit = 1;
  arcs.time = 1700000000;
  arcs.phases = {Phase(3), Phase(4)};
  arcs.phaseCount = 2;

  _SYMDEF point = MakeDef(20100, {});
  point.parts = {MakePart(kPntOff, 0, 0.5, -0.25), MakePart(kPntVwv, 0, 1, 2, 3, 0.1, 45, 90),
                 MakePart(kPntCln, 0, 1, 0.1, 0.5, 30, 15), MakePart(kPntElp, 2, 2, 4, -1, 0, 360, 10)};
  // The parts were assigned after MakeDef had been given an empty list, so the count has to be
  // brought into line by hand, here to 4.
  point.partCount = static_cast<int32_t>(point.parts.size());
  point.drawColor = 0x0000FF;
  point.maskColor = 0x01FFFFFF;  // a set top byte is written as a fourth number
  point.rect[0] = -1.5, point.rect[1] = -1, point.rect[2] = 1.5, point.rect[3] = 2;
  // 0x12 is the pair of mask bits that the file spells "RCT | LINE"; the polygon below uses the
  // single bit 0x4 instead.
  point.maskMode = 0x12;
  point.maskWidth[0] = 0.5, point.maskWidth[1] = 0.25;
  _SYMDEF area = MakeDef(30100, {});
  area.parts = {MakePart(kPntLin, 0, 0.12, 0.8, 90)};
  area.partCount = 1;
  area.dxy[0] = 4, area.dxy[1] = 3.5;
  area.matMode = 2;
  area.maskMode = 0x4;
  // The library receives a heap copy of the local list. The append order arc, point, polygon
  // becomes list index 0, 1, 2, which the round-trip test relies on.
  lib.AppendList(std::make_unique<_SYMLIST>(arcs));
  lib.AppendList(std::make_unique<_SYMLIST>(MakeList(kLineSymbolPoint, 2, {point}, 0)));
  lib.AppendList(std::make_unique<_SYMLIST>(MakeList(kLineSymbolPolygon, 2, {area})));
}

// Values are compared exactly, without a tolerance, so the XML text must carry enough digits to
// restore the same number. A failed ASSERT leaves only this helper; the caller goes on with its
// remaining checks.
void ExpectPartsEqual(const std::vector<_SYMPART>& a, const std::vector<_SYMPART>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].func, b[i].func) << i;
    EXPECT_EQ(a[i].flag, b[i].flag) << i;
    EXPECT_EQ(a[i].p1, b[i].p1) << i;
    EXPECT_EQ(a[i].p2, b[i].p2) << i;
    EXPECT_EQ(a[i].p3, b[i].p3) << i;
    EXPECT_EQ(a[i].p4, b[i].p4) << i;
    EXPECT_EQ(a[i].p5, b[i].p5) << i;
    EXPECT_EQ(a[i].p6, b[i].p6) << i;
  }
}

// The counts are asserted before the loops because those loops run over a and use the same index
// in b. With unequal counts the function returns instead of reading past the end of b.
void ExpectListsEqual(const _SYMLIST& a, const _SYMLIST& b) {
  EXPECT_STREQ(a.title, b.title);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.edit, b.edit);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.time, b.time);
  ASSERT_EQ(a.defCount, b.defCount);
  for (size_t d = 0; d < a.defs.size(); ++d) {
    const _SYMDEF& x = a.defs[d];
    const _SYMDEF& y = b.defs[d];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.attr, y.attr);
    EXPECT_STREQ(x.name, y.name);
    EXPECT_EQ(x.drawColor, y.drawColor);
    // Arc definitions are not compared on mask and rectangle, since the XML carries masks only for
    // point and polygon lists; a value set there would not come back.
    if (a.type != kLineSymbolArc) {
      EXPECT_EQ(x.maskColor, y.maskColor);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(x.rect[i], y.rect[i]);
      EXPECT_EQ(x.maskMode, y.maskMode);
      EXPECT_EQ(x.maskWidth[0], y.maskWidth[0]);
      EXPECT_EQ(x.maskWidth[1], y.maskWidth[1]);
    }
    if (a.type == kLineSymbolPolygon) {
      EXPECT_EQ(x.dxy[0], y.dxy[0]);
      EXPECT_EQ(x.dxy[1], y.dxy[1]);
      EXPECT_EQ(x.matMode, y.matMode);
    }
    ExpectPartsEqual(x.parts, y.parts);
    ASSERT_EQ(x.lineCount, y.lineCount);
    for (size_t l = 0; l < x.lines.size(); ++l) {
      const _SLINE& s = x.lines[l];
      const _SLINE& t = y.lines[l];
      EXPECT_EQ(s.dir, t.dir);
      EXPECT_EQ(s.len, t.len);
      EXPECT_EQ(s.drawMode, t.drawMode);
      EXPECT_EQ(s.chkF, t.chkF);
      EXPECT_EQ(s.rptLen, t.rptLen);
      EXPECT_EQ(s.stpLen, t.stpLen);
      EXPECT_EQ(s.edpLen, t.edpLen);
      ExpectPartsEqual(s.parts, t.parts);
      EXPECT_EQ(s.stp, t.stp);
      EXPECT_EQ(s.edp, t.edp);
      EXPECT_EQ(s.rpt, t.rpt);
      EXPECT_EQ(s.lin, t.lin);
      EXPECT_EQ(s.etc, t.etc);
      EXPECT_EQ(s.rptCount, t.rptCount);
    }
  }
  ASSERT_EQ(a.phaseCount, b.phaseCount);
  for (size_t p = 0; p < a.phases.size(); ++p) {
    EXPECT_EQ(a.phases[p].id, b.phases[p].id);
    ASSERT_EQ(a.phases[p].lineCount, b.phases[p].lineCount);
    ASSERT_EQ(a.phases[p].circleCount, b.phases[p].circleCount);
    // Only the first line and the first circle are compared, which fits Phase(), where there is
    // exactly one of both.
    const _USRLINE& l = a.phases[p].lines[0];
    const _USRLINE& m = b.phases[p].lines[0];
    EXPECT_EQ(l.w, m.w);
    ASSERT_EQ(l.n, m.n);
    for (int i = 0; i < l.n; ++i) {
      EXPECT_EQ(l.points[static_cast<size_t>(i)].x, m.points[static_cast<size_t>(i)].x);
      EXPECT_EQ(l.points[static_cast<size_t>(i)].y, m.points[static_cast<size_t>(i)].y);
    }
    EXPECT_EQ(a.phases[p].circles[0].l, b.phases[p].circles[0].l);
    EXPECT_EQ(a.phases[p].circles[0].n, b.phases[p].circles[0].n);
  }
}

// The shell returns 0 when it finds the command. Without xmllint the well-formedness check is
// skipped and the rest of the test still runs.
bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// A file of SYMLIST elements in the reader's form, under a root element.
std::string Doc(const std::string& lists) {
  // The text is inserted as it stands, so callers pass finished markup with any escaping already
  // done.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Symbols>\n" + lists + "</Symbols>\n";
}

// Despite the name, the type argument also makes other lists, such as "PNT". KEY and ID are fixed,
// so lists made by repeated calls are duplicates of one another.
std::string ArcList(const std::string& body, const std::string& type = "ARC") {
  return "<SYMLIST TITLE=\"t\" KEY=\"2\" TYPE=\"" + type + "\" ID=\"1\" EDIT=\"0\" TIME=\"0\">\n" + body +
         "</SYMLIST>\n";
}

// Both N attributes are 1, so the argument is meant to be a single SLINE element.
std::string OneDef(const std::string& lines) {
  return "<SYMDEF_DEF N=\"1\"><SYMDEF ID=\"1\" ATTR=\"5\" NAME=\"n\"><DRAWCOLOR>#FF8000</DRAWCOLOR>"
         "<LINE_DEF N=\"1\">" +
         lines + "</LINE_DEF></SYMDEF></SYMDEF_DEF>\n";
}

}  // namespace

TEST(LineSymbolXml, EveryKindOfListWritesWellFormedAndReadsBackEqual) {
  TestScratch dir;
  CLineSymbol original;
  FillTable(original);
  // Asserted rather than expected, because the text searches and the reload below all need the
  // saved file.
  ASSERT_EQ(1, original.SaveXmlFile(dir.Wide("symbols.xml"), nullptr, 0, 0));
  if (HaveXmllint()) EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("symbols.xml") + "'").c_str()));
  const std::string text = TestScratch::ReadFile(dir.Path("symbols.xml"));
  // The four bits that FillTable combined come out as words joined by " | ", in this fixed order.
  EXPECT_NE(std::string::npos, text.find("DRAWMODE=\"BP | KAHEN | YOHAKU | C_CALC\""));
  EXPECT_NE(std::string::npos, text.find("<MASKMODE> \"RCT | LINE\"</MASKMODE>"));
  EXPECT_NE(std::string::npos, text.find("<MASKCOLOR> \"255,255,255,1\" </MASKCOLOR>"));
  EXPECT_NE(std::string::npos, text.find("<PART FUNC=\"USR\" FLAG=\"0\" CNT=\"3\" CAP=\"512\"/>"));
  // The match is literal: the spelling CICLE and the tab before SANG are part of it, so a change
  // of spacing in the writer shows up here.
  EXPECT_NE(std::string::npos, text.find("FUNC=\"VWV\" FLAG=\"0\" VL=\"1\" CICLE=\"2\" HL=\"3\" W=\"0.1\"\tSANG=\"45\""));
  EXPECT_NE(std::string::npos, text.find("EDP_LEN=\"1234567.125\""));
  EXPECT_NE(std::string::npos, text.find("NAME=\"二条線 &lt;A&amp;B&gt;\""));
  // Masks only in point and polygon lists, the grid only in polygon lists.
  EXPECT_GT(text.find("<MASKCOLOR>"), text.find("TYPE=\"PNT\""));
  // find returns the first occurrence, so a first grid element behind the start of the polygon
  // list means that the arc and point lists before it hold none.
  EXPECT_GT(text.find("<DXY>"), text.find("TYPE=\"POL\""));
  EXPECT_NE(std::string::npos, text.find("<MATMODE> \"RND\"</MATMODE>"));

  CLineSymbol copy;
  ASSERT_EQ(1, copy.LoadParameterPath(dir.Wide("symbols.xml")));
  ASSERT_EQ(3, copy.ListCount());
  for (int i = 0; i < 3; ++i) ExpectListsEqual(*original.ListAt(i), *copy.ListAt(i));
  // The copy lays out like the original.
  const _SYMDEF* def = nullptr;
  // The lookup key packs three things: the list type, the list's number 2 shifted up by 20 bits,
  // and the definition's 10200, which fits below bit 20. The definition found was built from
  // strands a and b, hence two lines.
  ASSERT_EQ(1, copy.FindSymbolDef(kLineSymbolArc | 2u << 20 | 10200, nullptr, &def, 0));
  EXPECT_EQ(2, def->lineCount);
}

TEST(LineSymbolXml, TheReadersFormAndItsRefusals) {
  TestScratch dir;
  // Mixes valid data with things the reader has to put up with: a lower-case mode word, the
  // unknown word BOGUS, the unknown attribute EXTRA and no EDP_LEN at all.
  const std::string good = "<SLINE DIR=\"RIGHT\" LEN=\"0.5\" DRAWMODE=\"kahen | BOGUS\" CHK_F=\"2\" RPT_LEN=\"3\" "
                           "STP_LEN=\"0\"><PART_DEF N=\"2\"><PART FUNC=\"LIN\" FLAG=\"1\" W=\"0.1\" L=\"2\"/>"
                           "<PART FUNC=\"SPC\" FLAG=\"0\" L=\"1\" EXTRA=\"9\"/></PART_DEF>"
                           "<RPT N=\"2\">0, 1</RPT></SLINE>";
  struct Case {
    const char* what;
    std::string doc;
    // Number of lists the library must hold after reading the document.
    int lists;
  };
  // The order matters, since the unknown-side case is used again below as cases[3]. Element and
  // attribute names may be lower case, but the TYPE value may not: "arc" loses the whole list.
  const Case cases[] = {
      {"reader's form", Doc(ArcList(OneDef(good))), 1},
      {"lower-case names and keywords", Doc(ArcList("<symdef_def n=\"1\"><symdef id=\"1\" attr=\"5\" name=\"n\">"
                                                    "<line_def N=\"1\"><sline dir=\"right\" len=\"0\" drawmode=\"\" "
                                                    "chk_f=\"0\" rpt_len=\"0\" stp_len=\"0\"/></line_def>"
                                                    "</symdef></symdef_def>")),
       1},
      {"a type in lower case", Doc(ArcList(OneDef(good), "arc")), 0},
      {"an unknown side", Doc(ArcList(OneDef("<SLINE DIR=\"LEFT_RIGHT\" LEN=\"0\" DRAWMODE=\"\" CHK_F=\"0\" "
                                             "RPT_LEN=\"0\" STP_LEN=\"0\"/>"))),
       1},
      {"no definition and no phase", Doc(ArcList("")), 0},
  };
  for (const Case& c : cases) {
    TestScratch::WriteBytes(dir.Path("in.xml"), c.doc);
    // A new library for each case keeps lists from an earlier document out of the count.
    CLineSymbol lib;
    lib.ReadXmlPath(dir.Wide("in.xml"), 0, 0, nullptr);
    EXPECT_EQ(c.lists, lib.ListCount()) << c.what;
  }

  // A well-formed file that adds no symbol list is no symbol file: the
  // start-up then falls back to the built-in set.
  TestScratch::WriteBytes(dir.Path("in.xml"), Doc(ArcList("")));
  CLineSymbol empty;
  EXPECT_EQ(0, empty.LoadParameterPath(dir.Wide("in.xml")));
  EXPECT_EQ(0, empty.ListCount());

  TestScratch::WriteBytes(dir.Path("in.xml"), Doc(ArcList(OneDef(good))));
  CLineSymbol lib;
  ASSERT_EQ(1, lib.LoadParameterPath(dir.Wide("in.xml")));
  const _SYMDEF& def = lib.ListAt(0)->defs[0];
  EXPECT_EQ(0x0080FFu, def.drawColor);  // "#rrggbb": red in the lowest byte
  const _SLINE& s = def.lines[0];
  EXPECT_EQ(kDirRight, s.dir);
  EXPECT_EQ(kDrawKahen, s.drawMode);  // unknown words set no bit
  EXPECT_EQ(0, s.edpLen);             // absent: 0
  EXPECT_EQ(2, s.chkF);
  ASSERT_EQ(2, s.partCount);
  EXPECT_EQ(kArcLin, s.parts[0].func);
  EXPECT_EQ(1, s.parts[0].flag);
  // L is the second value of an arc LIN part, after W, so L="2" arrives in p2.
  EXPECT_EQ(2.0, s.parts[0].p2);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), s.rpt);
  EXPECT_EQ(2, s.rptCount);
  // The unknown side refused its line definition, not the definition.
  TestScratch::WriteBytes(dir.Path("in.xml"), cases[3].doc);
  CLineSymbol sides;
  sides.ReadXmlPath(dir.Wide("in.xml"), 0, 0, nullptr);
  ASSERT_EQ(1, sides.ListCount());
  // The count reflects the lines accepted, not the N="1" that LINE_DEF announces.
  EXPECT_EQ(0, sides.ListAt(0)->defs[0].lineCount);
}

TEST(LineSymbolXml, IncompleteRecordsAreLeftOut) {
  TestScratch dir;
  // The element is left open on purpose; the text that uses it adds the content and the closing
  // tag.
  const std::string lineHead =
      "<SLINE DIR=\"CENTER\" LEN=\"0\" DRAWMODE=\"\" CHK_F=\"0\" RPT_LEN=\"0\" STP_LEN=\"0\">";
  // Two of three definitions are taken; a count that differs from its N
  // refuses the line; a point LIN without ANG and a part of an unknown
  // function are refused; USR takes CNT and CAP in arc lists, SEC in point lists.
  const std::string arcDefs =
      "<SYMDEF_DEF N=\"2\">"
      "<SYMDEF ID=\"1\" ATTR=\"1\" NAME=\"a\"/>"
      "<SYMDEF ID=\"1\" ATTR=\"2\"/>"
      "<SYMDEF ID=\"1\" ATTR=\"3\" NAME=\"c\"><LINE_DEF N=\"2\">" +
      lineHead + "<STP N=\"3\">0, 1</STP></SLINE>" + lineHead +
      "<PART_DEF N=\"3\"><PART FUNC=\"USR\" FLAG=\"0\" CNT=\"2.5\" CAP=\"256\"/><PART FUNC=\"XYZ\" FLAG=\"0\"/>"
      "<PART FUNC=\"OFF\" FLAG=\"0\" XOFF=\"1\" YOFF=\"1\"/></PART_DEF></SLINE></LINE_DEF></SYMDEF>"
      "<SYMDEF ID=\"1\" ATTR=\"4\" NAME=\"d\"/>"
      "</SYMDEF_DEF>";
  // The mask words stand here without quotes or spaces, unlike in the writer's output, and the
  // mask width gives one number where the field has two.
  const std::string pointDefs =
      "<SYMDEF_DEF N=\"1\"><SYMDEF ID=\"1\" ATTR=\"9\" NAME=\"p\"><MASKMODE>RCT|LINE</MASKMODE>"
      "<MASKWIDTH>0.5</MASKWIDTH><PART_DEF N=\"3\"><PART FUNC=\"LIN\" FLAG=\"0\" W=\"0.1\" L=\"1\"/>"
      "<PART FUNC=\"USR\" FLAG=\"0\" SEC=\"7\"/><PART FUNC=\"LIN\" FLAG=\"0\" W=\"0.1\" L=\"1\" ANG=\"90\"/>"
      "</PART_DEF></SYMDEF></SYMDEF_DEF>"
      "<USRPHASE_DEF N=\"1\"><USRPHASE ID=\"7\"><USRLINE_DEF N=\"2\"><USRLINE N=\"9\" W=\"0.1\">"
      "<POINTS>0,0 1,1\n2,0</POINTS></USRLINE><USRLINE N=\"1\" W=\"0.1\"/></USRLINE_DEF></USRPHASE></USRPHASE_DEF>";
  TestScratch::WriteBytes(dir.Path("in.xml"), Doc(ArcList(arcDefs) + ArcList(pointDefs, "PNT")));
  CLineSymbol lib;
  lib.ReadXmlPath(dir.Wide("in.xml"), 0, 0, nullptr);
  ASSERT_EQ(2, lib.ListCount());
  const _SYMLIST& arcs = *lib.ListAt(0);
  // Four definitions stand under N="2". The one without NAME is refused and does not use up a
  // place, so attributes 1 and 3 are taken, and 4 is left out because the two places are full.
  ASSERT_EQ(2, arcs.defCount);
  EXPECT_EQ(1, arcs.defs[0].attr);
  EXPECT_EQ(3, arcs.defs[1].attr);
  // The first line fails because its STP announces three values and lists two, so lines[0] is the
  // second SLINE.
  ASSERT_EQ(1, arcs.defs[1].lineCount);
  const _SLINE& s = arcs.defs[1].lines[0];
  // Of three parts only USR stays: XYZ is unknown and OFF belongs to point symbols. Unlike the STP
  // mismatch, a PART_DEF that ends up with fewer parts than its N does not cost the line.
  ASSERT_EQ(1, s.partCount);
  EXPECT_EQ(kArcUsr, s.parts[0].func);
  // CNT keeps its fraction, so it must not be read as an integer.
  EXPECT_EQ(2.5, s.parts[0].p1);
  EXPECT_EQ(256, s.parts[0].p2);
  const _SYMLIST& points = *lib.ListAt(1);
  const _SYMDEF& p = points.defs[0];
  EXPECT_EQ(0x12u, p.maskMode);
  EXPECT_EQ(0.5, p.maskWidth[0]);
  EXPECT_EQ(0, p.maskWidth[1]);
  // The LIN without ANG is dropped and the later parts move up, which puts USR at index 0 and the
  // complete LIN at index 1.
  ASSERT_EQ(2, p.partCount);
  EXPECT_EQ(kPntUsr, p.parts[0].func);
  EXPECT_EQ(7, p.parts[0].p1);
  EXPECT_EQ(90, p.parts[1].p3);
  ASSERT_EQ(1, points.phaseCount);
  // The second USRLINE has no POINTS and is left out, although N="2" announced two lines.
  ASSERT_EQ(1, points.phases[0].lineCount);
  EXPECT_EQ(3, points.phases[0].lines[0].n);  // the pairs count, not N
  EXPECT_EQ(2, points.phases[0].lines[0].points[2].x);
}

TEST(LineSymbolXml, TheXmlFormFillsAtMostTwentyNineLists) {
  TestScratch dir;
  std::string lists;
  const std::string def = "<SYMDEF_DEF N=\"1\"><SYMDEF ID=\"1\" ATTR=\"1\" NAME=\"a\"/></SYMDEF_DEF>";
  // The 31 lists are identical, so this also shows that lists with the same KEY and ID are kept
  // side by side, not merged.
  for (int i = 0; i < 31; ++i) lists += ArcList(def);
  TestScratch::WriteBytes(dir.Path("in.xml"), Doc(lists));
  CLineSymbol lib;
  lib.ReadXmlPath(dir.Wide("in.xml"), 0, 0, nullptr);
  // The file is not refused for being too long: the first 29 lists stay and the last two are
  // dropped.
  EXPECT_EQ(29, lib.ListCount());
}
