// The KML reader: containers, placemarks and their geometry, styles, style
// maps and schemas, overlays, and the progress and cancel of a read. GDAL's
// KML driver reads the same documents for comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../support/test_scratch.h"
#include "exchange/kml_read.h"
#include "foundation/qy_progress.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

// The body of a test goes right after this. The gx prefix is declared here because the track and
// overlay tests use elements such as gx:Track and gx:LatLonQuad. The root stays open: Read, or the
// test that uses kHead directly, must add the closing kml tag.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n";

// Wraps a body in the kml root, writes it to a scratch file and reads it at once, so a test only
// has to build one and check result before it looks at the reader. The scratch folder is declared
// first and so is destroyed after the reader.
struct Read {
  TestScratch scratch;
  KmlReader reader;
  int result = 0;
  // The name matters when progress is given: the reader hands the file's name to SetText, and
  // ProgressAndCancel checks it. Without a progress object the read runs silently and cannot be
  // cancelled.
  explicit Read(const std::string& body, const std::string& name = "doc.kml", QyProgress* progress = nullptr) {
    const std::string path = scratch.Write(name, kHead + body + "</kml>\n");
    result = reader.ReadFile(plat::FromUtf8(path), progress);
  }
  // Returns the first match in the reader's order, where an inner container stands before the one
  // around it. A nameless Folder takes its parent's name, so a search for "outer" in the nesting
  // test would give the nameless child, not the parent. A miss records a failure without stopping
  // the test.
  const KmlFolder& Folder(const char16_t* name) const {
    for (const KmlFolder& f : reader.folders)
      if (f.name == name) return f;
    // Static, because the function returns a reference that must outlive the call. The test then
    // goes on with an empty folder instead of a dangling one.
    static const KmlFolder none;
    ADD_FAILURE() << "no folder " << plat::ToUtf8(name);
    return none;
  }
  // With a single top-level Document this is that document, since the outermost container ends
  // last. It needs at least one folder: a result of 1 does not promise that, as a file holding
  // only a loose placemark reads with 1 and no folders.
  const KmlFolder& Last() const { return reader.folders.back(); }
};

// Folders are listed in the order their end tags come: the nameless Folder, the empty Document,
// outer, plain, and last the document around them. The indexes below rest on that order.
TEST(KmlRead, ContainersNestAndEndInnerFirst) {
  Read r(
      "<Document><name>doc</name><visibility>1</visibility>"
      "<Folder><name>outer</name><visibility>0</visibility>"
      "  <Folder><description>no name of its own</description></Folder>"
      "  <Document></Document>"
      "</Folder>"
      "<Folder><name>plain</name></Folder>"
      "</Document>");
  ASSERT_EQ(r.result, 1);
  const auto& folders = r.reader.folders;
  // An ASSERT, not an EXPECT, because the lines after it index the list.
  ASSERT_EQ(folders.size(), 5u);
  const KmlFolder& doc = r.Last();
  EXPECT_EQ(doc.name, u"doc");
  EXPECT_EQ(doc.kind, 2);
  // A container at the top has parentId 0 and level 0.
  EXPECT_EQ(doc.parentId, 0);
  EXPECT_EQ(doc.level, 0);
  // A set drops duplicates, so equal sizes prove that the five ids differ.
  std::set<int> ids;
  for (const KmlFolder& f : folders) ids.insert(f.id);
  EXPECT_EQ(ids.size(), folders.size());
  // Stops before the last entry, the document, whose parentId of 0 is no folder's id. For the
  // others the parent must be among the folders read, although it is listed after its children.
  for (size_t i = 0; i + 1 < folders.size(); ++i) EXPECT_TRUE(ids.count(folders[i].parentId)) << i;
  // The nameless Folder starts with its parent's name and visibility; a
  // Document inside starts empty with -1.
  EXPECT_EQ(folders[0].name, u"outer");
  EXPECT_EQ(folders[0].visibility, 0);
  // The document is at level 0, outer at 1, so the nameless Folder is at 2.
  EXPECT_EQ(folders[0].level, 2);
  EXPECT_EQ(folders[0].description, u"no name of its own");
  EXPECT_EQ(folders[1].kind, 2);
  EXPECT_EQ(folders[1].name, u"");
  EXPECT_EQ(folders[1].visibility, -1);
  EXPECT_EQ(folders[2].name, u"outer");
  EXPECT_EQ(folders[2].visibility, 0);
  EXPECT_EQ(folders[3].name, u"plain");
  EXPECT_EQ(folders[3].visibility, 1);  // the document's
}

// Ids grow across readers within the process, so folders of two files read one after the other can
// be kept together without clashing.
TEST(KmlRead, FolderIdsNeverRepeatAcrossReaders) {
  Read a("<Document><Folder/></Document>");
  Read b("<Document/>");
  // Both results are checked before the sizes, as the comparisons below index into both lists.
  ASSERT_EQ(a.result, 1);
  ASSERT_EQ(b.result, 1);
  ASSERT_EQ(a.reader.folders.size(), 2u);
  ASSERT_EQ(b.reader.folders.size(), 1u);
  // The document's id was taken before its inner folder's.
  EXPECT_LT(a.reader.folders[1].id, a.reader.folders[0].id);
  // The inner folder holds the highest id of the first file, so an id above it lies beyond both of
  // that file's ids.
  EXPECT_GT(b.reader.folders[0].id, a.reader.folders[0].id);
}

// XML allows one root element, but this file has two Documents side by side, with no declaration
// and no kml element. The reader must not stop after the first one's end tag. It is written
// without Read, which would add the root.
TEST(KmlRead, AFileOfSeveralTopLevelElementsIsReadWhole) {
  TestScratch scratch;
  const std::string path = scratch.Write("two.kml",
                                         "<Document><name>first</name></Document>\n"
                                         "<Document><name>second</name></Document>\n");
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  ASSERT_EQ(reader.folders.size(), 2u);
  EXPECT_EQ(reader.folders[0].name, u"first");
  EXPECT_EQ(reader.folders[1].name, u"second");
}

// Placemarks are kept in the list of the container they stand in, so one directly under kml has no
// place to go. That is no error: the read still gives 1.
TEST(KmlRead, PlacemarksOutsideContainersAreNotRead) {
  Read r("<Placemark><name>loose</name><Point><coordinates>139,35</coordinates></Point></Placemark>");
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(r.reader.folders.empty());
}

TEST(KmlRead, DescriptionsTextAndCData) {
  Read r(
      "<Document><name>d</name><description>first<![CDATA[<b>last</b>]]></description>"
      "<Placemark><name>p</name><description><![CDATA[<table><tr><td>x</td></tr></table>]]></description>"
      "<Point><coordinates>1,2</coordinates></Point></Placemark></Document>");
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.Last().description, u"first<b>last</b>");  // the text and the CDATA section both
  ASSERT_EQ(r.Last().placemarks.size(), 1u);
  EXPECT_EQ(r.Last().placemarks[0].description, u"<table><tr><td>x</td></tr></table>");
  // The flag is set for a description given wholly as CDATA as well.
  EXPECT_EQ(r.Last().placemarks[0].hasDescription, 1);
}

// The prefix k is bound to the same namespace address as the default one, so by the XML namespace
// rules k:Placemark is a Placemark. The reader compares the name as written, prefix included, and
// ignores only the case of letters.
TEST(KmlRead, ElementNamesIgnoreCaseButNotPrefixes) {
  Read r(
      "<Document xmlns:k=\"http://www.opengis.net/kml/2.2\">"
      "<placemark><name>lower</name><point><coordinates>1,2</coordinates></point></placemark>"
      "<k:Placemark><name>prefixed</name><Point><coordinates>3,4</coordinates></Point></k:Placemark>"
      "</Document>");
  ASSERT_EQ(r.result, 1);
  const auto& placemarks = r.Last().placemarks;
  // The prefixed placemark is passed over, its coordinates then fall to the
  // container, which takes none.
  ASSERT_EQ(placemarks.size(), 1u);
  EXPECT_EQ(placemarks[0].name, u"lower");
}

TEST(KmlRead, CoordinateTexts) {
  // Each case pairs a coordinates text with the points expected from it, x being the longitude. A
  // tuple of two numbers expects z to be 0.
  struct Case {
    const char16_t* text;
    std::vector<_FPOINT> points;
  } cases[] = {
      {u"139.7,35.6", {{139.7, 35.6, 0}}},
      {u"139.7,35.6,12.5", {{139.7, 35.6, 12.5}}},
      {u"1,2\n3,4,5 6,7", {{1, 2, 0}, {3, 4, 5}, {6, 7, 0}}},
      {u"  1,2\r\n\r\n 3,4  ", {{1, 2, 0}, {3, 4, 0}}},
      {u"7 1,2", {{1, 2, 0}}},        // a tuple of one number is skipped
      // Any XML white space separates tuples, and may stand beside the
      // commas inside one.
      {u"139.1,35.1,5\t139.2,35.2,6", {{139.1, 35.1, 5}, {139.2, 35.2, 6}}},
      {u"136.5,\n34.5,\n3\t136.6 , 34.6\r\n\t136.7\t,34.7,\t2", {{136.5, 34.5, 3}, {136.6, 34.6, 0}, {136.7, 34.7, 2}}},
      {u"1,,2", {{1, 2, 0}}},          // empty parts are dropped
      {u"1,2,3,4 5,6", {{1, 2, 3}, {5, 6, 0}}},  // beyond three numbers
      {u"a,b", {{0, 0, 0}}},          // unreadable numbers read as 0
  };
  for (const Case& c : cases) {
    // A new vector for each case, so that both the returned count and the size speak of this text
    // alone.
    std::vector<_FPOINT> points;
    EXPECT_EQ(KmlParseCoordinates(c.text, points), static_cast<int>(c.points.size())) << plat::ToUtf8(c.text);
    ASSERT_EQ(points.size(), c.points.size()) << plat::ToUtf8(c.text);
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].x, c.points[i].x);
      EXPECT_DOUBLE_EQ(points[i].y, c.points[i].y);
      EXPECT_DOUBLE_EQ(points[i].z, c.points[i].z);
    }
  }
  // KmlParseCoord reads a single point and takes white space as well as commas between the
  // numbers, as gx:coord needs; in KmlParseCoordinates a space begins a new tuple. The point
  // starts at 9,9,9 and is carried through the calls, which shows what each leaves alone: "5"
  // holds fewer than two numbers, so the result is 0 and x stays 9.
  _FPOINT point(9, 9, 9);
  EXPECT_EQ(KmlParseCoord(u"5", point), 0);
  EXPECT_DOUBLE_EQ(point.x, 9);
  EXPECT_EQ(KmlParseCoord(u"1 2", point), 1);
  EXPECT_DOUBLE_EQ(point.z, 9);  // z keeps its value
  EXPECT_EQ(KmlParseCoord(u"1,2 3", point), 1);
  EXPECT_DOUBLE_EQ(point.z, 3);
  EXPECT_EQ(KmlParseCoord(u"4\t5\t6", point), 1);
  EXPECT_DOUBLE_EQ(point.y, 5);
  EXPECT_DOUBLE_EQ(point.z, 6);
}

// Leading blanks are skipped and reading stops at the first character that does not fit: " -12abc"
// gives -12, "35.25e1x" gives 352.5, and "1,5" gives 1 because the comma ends the number. Text
// without leading digits gives 0, and so does "nan", which strtod would take as a number.
TEST(KmlRead, NumbersReadByTheirLeadingDigits) {
  EXPECT_EQ(KmlTextToInt(u" -12abc"), -12);
  EXPECT_EQ(KmlTextToInt(u"0.5"), 0);
  EXPECT_EQ(KmlTextToInt(u"x1"), 0);
  EXPECT_DOUBLE_EQ(KmlTextToReal(u" 35.25e1x"), 352.5);
  EXPECT_DOUBLE_EQ(KmlTextToReal(u"1,5"), 1);
  EXPECT_DOUBLE_EQ(KmlTextToReal(u"nan"), 0);
}

// The outer ring goes to coordinates and each hole to innerRings, in document order. The closing
// point is kept, so a square of four corners counts 5 points and a triangle 4.
TEST(KmlRead, PolygonWithHoles) {
  Read r(
      "<Document><Placemark><name>ring</name><Polygon>"
      "<outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4 0,4 0,0</coordinates></LinearRing></outerBoundaryIs>"
      "<innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs>"
      "<innerBoundaryIs><LinearRing><coordinates>3,3 3.5,3 3.5,3.5 3,3</coordinates></LinearRing></innerBoundaryIs>"
      "</Polygon></Placemark></Document>");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.Last().placemarks.size(), 1u);
  const KmlPlacemark& p = r.Last().placemarks[0];
  EXPECT_EQ(p.isPolygon, 1);
  EXPECT_EQ(p.coordinates.size(), 5u);
  ASSERT_EQ(p.innerRings.size(), 2u);
  EXPECT_EQ(p.innerRings[0].size(), 4u);
  // The second point of the second hole, 3.5,3, which shows that the holes are neither merged nor
  // swapped.
  EXPECT_DOUBLE_EQ(p.innerRings[1][1].x, 3.5);
}

// Each part of a MultiGeometry becomes a placemark of its own, so two placemarks of two parts give
// four entries. The parts are tied together by a number above 0 in multiGeometry, which differs
// from one source placemark to the next.
TEST(KmlRead, MultiGeometryPartsShareAGroup) {
  Read r(
      "<Document>"
      "<Placemark><name>two points</name><MultiGeometry>"
      "<Point><coordinates>1,1</coordinates></Point><Point><coordinates>2,2</coordinates></Point>"
      "</MultiGeometry></Placemark>"
      "<Placemark><name>area and line</name><MultiGeometry>"
      "<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing>"
      "</outerBoundaryIs></Polygon>"
      "<LineString><coordinates>5,5 6,6</coordinates></LineString>"
      "</MultiGeometry></Placemark></Document>");
  ASSERT_EQ(r.result, 1);
  const auto& p = r.Last().placemarks;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].multiGeometry, p[1].multiGeometry);
  EXPECT_GT(p[0].multiGeometry, 0);
  EXPECT_EQ(p[0].coordinates.size(), 1u);
  EXPECT_DOUBLE_EQ(p[1].coordinates[0].x, 2);
  EXPECT_EQ(p[2].multiGeometry, p[3].multiGeometry);
  EXPECT_NE(p[2].multiGeometry, p[0].multiGeometry);
  EXPECT_EQ(p[2].isPolygon, 1);
  EXPECT_EQ(p[3].isPolygon, 0);  // the line after the polygon stays a line
  EXPECT_EQ(p[3].coordinates.size(), 2u);
  // The name is written once, before the MultiGeometry, yet each part must carry it.
  for (const KmlPlacemark& part : p) EXPECT_EQ(part.hasName, 1);
}

// The n-th "when" of a track is the time of its n-th "gx:coord", whether
// the whens come first (as Google Earth and GPS loggers write them) or each
// beside its point; each track of a multi-track gives its own line, and a
// bare track reads as a multi-track of one.
TEST(KmlRead, TracksPairEachWhenWithItsPoint) {
  // For i = 0 this gives 2026-01-01T00:00:00Z. The leading zero of the day is fixed, so i must
  // stay below 9.
  auto when = [](int i) { return "2026-01-0" + std::to_string(i + 1) + "T00:00:00Z"; };
  // For i = 2 the longitude is 139.2, which the check below computes as 139.0 + 2 / 10.0; this
  // holds only while i is a single digit. The tab and the space test both separators inside one
  // coordinate.
  auto coord = [](int i) { return "<gx:coord>139." + std::to_string(i) + "\t35 10</gx:coord>"; };
  // The first track lists five times and then five points, the second puts three times each beside
  // its point. Pairing by position must give the same kind of result for both.
  std::string whensFirst = "<gx:Track>", interleaved = "<gx:Track>";
  for (int i = 0; i < 5; ++i) whensFirst += "<when>" + when(i) + "</when>";
  for (int i = 0; i < 5; ++i) whensFirst += coord(i);
  for (int i = 0; i < 3; ++i) interleaved += "<when>" + when(i) + "</when>" + coord(i);
  whensFirst += "</gx:Track>";
  interleaved += "</gx:Track>";
  struct Case {
    std::string body;
    // A track of n points gives n + 1 placemarks, the points and then the line, so {5, 3} stands
    // for 6 + 4 = 10 entries.
    std::vector<int> tracks;  // the points of each track
  } cases[] = {
      {"<gx:MultiTrack>" + whensFirst + "</gx:MultiTrack>", {5}},
      {whensFirst, {5}},
      {interleaved, {3}},
      {"<gx:MultiTrack>" + whensFirst + interleaved + "</gx:MultiTrack>", {5, 3}},
  };
  for (const Case& c : cases) {
    Read r("<Document><Placemark><name>walk</name>" + c.body + "</Placemark></Document>");
    ASSERT_EQ(r.result, 1) << c.body;
    const auto& p = r.Last().placemarks;
    // Runs on over all tracks of the case without being reset, so after the last track it must
    // equal the number of placemarks.
    size_t at = 0;
    for (int points : c.tracks) {
      // Makes sure that the track's points and the line after them exist before they are indexed;
      // the 1 is the line.
      ASSERT_GE(p.size(), at + points + 1) << c.body;
      for (int i = 0; i < points; ++i, ++at) {
        // A track point keeps its position in point and leaves coordinates empty, which tells it
        // from the line that follows.
        EXPECT_TRUE(p[at].coordinates.empty());
        EXPECT_DOUBLE_EQ(p[at].point.x, 139.0 + i / 10.0);
        EXPECT_DOUBLE_EQ(p[at].point.z, 10);
        ASSERT_EQ(p[at].fieldNames.size(), 1u);
        EXPECT_EQ(p[at].fieldNames[0], u"TIME");
        EXPECT_EQ(plat::ToUtf8(p[at].fieldValues[0]), when(i)) << c.body;
      }
      // The track's line, with the time of its last point.
      EXPECT_EQ(p[at].coordinates.size(), static_cast<size_t>(points));
      EXPECT_EQ(plat::ToUtf8(p[at].fieldValues[0]), when(points - 1));
      ++at;
    }
    EXPECT_EQ(p.size(), at) << c.body;
    // The group covers the whole placemark: both tracks of the multi-track share one number, and a
    // bare track has one too.
    for (const KmlPlacemark& part : p) EXPECT_EQ(part.multiGeometry, p[0].multiGeometry);
    EXPECT_GT(p[0].multiGeometry, 0);
  }
  // A "gx:coord" that gives no point does not shift the times after it.
  Read broken("<Document><Placemark><name>walk</name><gx:Track><when>t1</when><when>t2</when><when>t3</when>"
              "<gx:coord>139 35 1</gx:coord><gx:coord>x</gx:coord><gx:coord>139.2 35 1</gx:coord>"
              "</gx:Track></Placemark></Document>");
  ASSERT_EQ(broken.result, 1);
  const auto& p = broken.Last().placemarks;
  // Two points and the line. The "x" gives no placemark but still uses up t2, so the next point
  // takes t3.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].fieldValues[0], u"t1");
  EXPECT_EQ(p[1].fieldValues[0], u"t3");
  EXPECT_DOUBLE_EQ(p[1].point.x, 139.2);
}

// The KML 2.2 attributes, as GDAL and most GIS programs write them
// (SchemaData/SimpleData) and as Google Earth does (Data/value), become
// attribute fields beside "address" and "phoneNumber".
TEST(KmlRead, ExtendedDataBecomesAttributes) {
  // The body mixes the awkward forms: an escaped ampersand, an empty element, a SimpleData without
  // a name, a Data with a displayName, and a value in CDATA.
  Read r(
      "<Document><Placemark><name>a</name><address>here</address><ExtendedData>"
      "<SchemaData schemaUrl=\"#s\"><SimpleData name=\"kind\">pole &amp; wire</SimpleData>"
      "<SimpleData name=\"empty\"/><SimpleData>nameless</SimpleData></SchemaData>"
      "<Data name=\"height\"><displayName>高さ</displayName><value>12.5</value></Data>"
      "<Data name=\"note\"><value><![CDATA[<b>x</b>]]></value></Data>"
      "</ExtendedData><Point><coordinates>1,2</coordinates></Point></Placemark></Document>");
  ASSERT_EQ(r.result, 1);
  const KmlPlacemark& p = r.Last().placemarks.at(0);
  // Fields come in document order, address first. The nameless SimpleData gives no field, while
  // the empty one gives a field with an empty value. The Data is named by its name attribute,
  // "height", and not by its displayName.
  const std::vector<std::u16string> names = {u"address", u"kind", u"empty", u"height", u"note"};
  const std::vector<std::u16string> values = {u"here", u"pole & wire", u"", u"12.5", u"<b>x</b>"};
  EXPECT_EQ(p.fieldNames, names);
  EXPECT_EQ(p.fieldValues, values);
}

TEST(KmlRead, StylesStyleMapsAndInlineStyles) {
  Read r(
      "<Document>"
      "<Style id=\"s1\"><IconStyle><scale>1.5</scale><Icon><href>http://example.com/a.png</href></Icon>"
      "<hotSpot x=\"16\" y=\"0.5\" xunits=\"pixels\" yunits=\"fraction\"/></IconStyle>"
      "<LabelStyle><color>ff00ff00</color><scale>2</scale></LabelStyle>"
      "<LineStyle><color>7f0000ff</color><width>3</width></LineStyle>"
      "<PolyStyle><fill>1</fill></PolyStyle></Style>"
      "<Style id=\"balloon\"><BalloonStyle><text><![CDATA[$[name]]]></text></BalloonStyle></Style>"
      "<Style id=\"s2\"><LineStyle><color>ff112233</color></LineStyle></Style>"
      "<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#s1</styleUrl></Pair>"
      "<Pair><key>highlight</key><styleUrl>s2</styleUrl></Pair></StyleMap>"
      "<Placemark><Style><LineStyle><width>2</width></LineStyle></Style><Point><coordinates>1,1</coordinates></Point></Placemark>"
      "<Placemark><Style id=\"s2\"><LineStyle><width>9</width></LineStyle></Style><Point><coordinates>1,1</coordinates></Point></Placemark>"
      "<Placemark><Style/><styleUrl>#m</styleUrl><Point><coordinates>1,1</coordinates></Point></Placemark>"
      "<Placemark><Style></Style><Point><coordinates>1,1</coordinates></Point></Placemark>"
      "</Document>");
  ASSERT_EQ(r.result, 1);
  const auto& styles = r.reader.styles;
  ASSERT_TRUE(styles.count(u"s1"));
  const KmlStyle& s1 = styles.at(u"s1");
  EXPECT_EQ(s1.iconHref, u"http://example.com/a.png");
  EXPECT_DOUBLE_EQ(s1.iconScale, 1.5);
  EXPECT_EQ(s1.hotSpotX, 16);
  // Only the leading whole number of a hot spot is kept, so 0.5 reads as 0, just as KmlTextToInt
  // reads it. The units do not change this.
  EXPECT_EQ(s1.hotSpotY, 0);
  // KML writes colours as alpha, blue, green, red, and the value is kept in that order: ff00ff00
  // is opaque green, and 7f0000ff below is half-transparent red.
  EXPECT_EQ(s1.labelColor, 0xff00ff00u);
  EXPECT_DOUBLE_EQ(s1.labelScale, 2);
  EXPECT_EQ(s1.hasLabelStyle, 1);
  EXPECT_EQ(s1.lineColor, 0x7f0000ffu);
  EXPECT_FLOAT_EQ(s1.lineWidth, 3);
  EXPECT_EQ(s1.polyColor, 0x00FFFFFFu);  // a PolyStyle without a colour
  // A Style with nothing but a BalloonStyle is not stored, so a lookup by its id must allow for a
  // miss.
  EXPECT_FALSE(styles.count(u"balloon"));
  // Without a PolyStyle the colour is 0, unlike the 0x00FFFFFF of a PolyStyle that names no
  // colour; the two cases can be told apart.
  EXPECT_EQ(styles.at(u"s2").polyColor, 0u);
  // The 0.1 is what a LineStyle without a width gives. The second placemark's inline style has the
  // same id and a width of 9, and must not replace it.
  EXPECT_FLOAT_EQ(styles.at(u"s2").lineWidth, 0.1f);  // the first s2 stays
  EXPECT_EQ(r.reader.styleMaps.at(u"m"), u"s1");  // the normal pair
  const auto& p = r.Last().placemarks;
  ASSERT_EQ(p.size(), 4u);
  // An inline style without an id is stored under PM and its running number, and the placemark
  // points to it by that key.
  EXPECT_EQ(p[0].styleUrl, u"PM1");
  EXPECT_FLOAT_EQ(styles.at(u"PM1").lineWidth, 2);
  // An inline style with an id of its own keeps it and uses up no number.
  EXPECT_EQ(p[1].styleUrl, u"s2");
  // The styleUrl after the empty inline style takes its place. It is kept without the leading #
  // and still names the map, not the style behind it.
  EXPECT_EQ(p[2].styleUrl, u"m");
  EXPECT_EQ(p[3].styleUrl, u"PM3");  // the empty <Style/> was number 2
  // Counts the inline styles without an id: the first placemark's, the empty one beside the
  // styleUrl, and the last.
  EXPECT_EQ(r.reader.inlineStyleCount, 3);
}

// A Schema with Placemark as parent makes an element of its name read as a placemark, here Well,
// with the declared fields taken from its child elements.
TEST(KmlRead, SchemaElementsAndExtraFieldsBecomeAttributes) {
  Read r(
      "<Document>"
      "<Schema name=\"Well\" parent=\"Placemark\"><SimpleField type=\"string\" name=\"depth\">"
      "<displayName>Depth</displayName></SimpleField><SimpleField name=\"untyped\"/></Schema>"
      "<Well><name>w1</name><depth>12 m</depth><untyped>x</untyped><Point><coordinates>1,2</coordinates></Point></Well>"
      "<Placemark><name>shop</name><address>1-2-3</address><Address>no</Address><phoneNumber>03</phoneNumber>"
      "<Point><coordinates>3,4</coordinates></Point></Placemark>"
      "</Document>");
  ASSERT_EQ(r.result, 1);
  ASSERT_TRUE(r.reader.schemas.count(u"Well"));
  // The SimpleField without a type is left out of the schema, so the text of the untyped element
  // below becomes no attribute either.
  EXPECT_EQ(r.reader.schemas.at(u"Well").size(), 1u);
  const auto& p = r.Last().placemarks;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].typeName, u"Well");
  EXPECT_EQ(p[0].fieldNames, std::vector<std::u16string>{u"depth"});
  EXPECT_EQ(p[0].fieldValues, std::vector<std::u16string>{u"12 m"});
  // Empty for a plain Placemark; only an element named by a schema sets it.
  EXPECT_EQ(p[1].typeName, u"");
  // The second Address, which differs only in case, neither adds a field nor replaces the value of
  // the first.
  EXPECT_EQ(p[1].fieldNames, (std::vector<std::u16string>{u"address", u"phoneNumber"}));
  EXPECT_EQ(p[1].fieldValues, (std::vector<std::u16string>{u"1-2-3", u"03"}));
}

// A placemark without geometry is kept if a LookAt gives it a position, which then goes to point
// while coordinates stay empty. The one with neither is dropped, so a single entry is left.
TEST(KmlRead, ViewOnlyPlacemarkKeepsItsViewPoint) {
  Read r(
      "<Document><Placemark><name>look</name><LookAt><longitude>139.5</longitude><latitude>35.5</latitude>"
      "<altitude>100</altitude></LookAt></Placemark>"
      "<Placemark><name>nothing</name></Placemark></Document>");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.Last().placemarks.size(), 1u);
  const KmlPlacemark& p = r.Last().placemarks[0];
  EXPECT_TRUE(p.coordinates.empty());
  EXPECT_DOUBLE_EQ(p.point.x, 139.5);
  EXPECT_DOUBLE_EQ(p.point.y, 35.5);
  EXPECT_DOUBLE_EQ(p.point.z, 100);
}

TEST(KmlRead, RegionOfAContainer) {
  Read r(
      "<Document><Folder><name>tile</name><Region><LatLonAltBox><north>36</north><south>35</south>"
      "<east>140</east><west>139</west></LatLonAltBox><Lod><minLodPixels>128</minLodPixels>"
      "<maxLodPixels>1024</maxLodPixels></Lod></Region></Folder></Document>");
  ASSERT_EQ(r.result, 1);
  // Found by name, because the document around it is listed last.
  const KmlFolder& f = r.Folder(u"tile");
  EXPECT_EQ(f.minLodPixels, 128);
  EXPECT_EQ(f.maxLodPixels, 1024);
  // The box holds west and south in x1 and y1, east and north in x2 and y2, whatever order the
  // elements come in.
  EXPECT_DOUBLE_EQ(f.region.x1, 139);
  EXPECT_DOUBLE_EQ(f.region.y1, 35);
  EXPECT_DOUBLE_EQ(f.region.x2, 140);
  EXPECT_DOUBLE_EQ(f.region.y2, 36);
  // The document has no Region and shows the defaults: 0 and -1, which in KML stand for no lower
  // and no upper limit.
  EXPECT_EQ(r.Last().minLodPixels, 0);
  EXPECT_EQ(r.Last().maxLodPixels, -1);
}

TEST(KmlRead, MalformedDocumentFails) {
  // The closing tag of the Placemark is missing, so the end of the Document does not match the
  // open element. A file that cannot be opened gives the same 0, so the result does not tell the
  // two apart.
  Read r("<Document><Placemark><name>a</name></Document>");
  EXPECT_EQ(r.result, 0);
  KmlReader missing;
  EXPECT_EQ(missing.ReadFile(u"/nonexistent/none.kml", nullptr), 0);
}

// Records what the reader reports and asks it to stop after a given number of calls. With calls =
// 10 the first ten OnProgress calls return 0, to go on, and the eleventh returns 1, to cancel.
class CancelAfter : public QyProgress {
 public:
  explicit CancelAfter(int calls) : left_(calls) {}
  int OnProgress(double fraction) override {
    // Recorded before the decision, so the list also holds the fraction at which the read was
    // cancelled.
    fractions.push_back(fraction);
    return --left_ < 0 ? 1 : 0;
  }
  // The parameter hides the member of the same name, hence this->text. The text is copied into the
  // member, so it can be checked after the read is over.
  void SetText(const char16_t* text) override { this->text = text; }
  std::vector<double> fractions;
  std::u16string text;

 private:
  // Calls still allowed. Once it falls below zero it stays there, so each later call asks for the
  // cancel again.
  int left_;
};

TEST(KmlRead, ProgressAndCancel) {
  std::string body = "<Document><name>big</name>";
  for (int i = 0; i < 50; ++i) body += "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
  body += "</Document>";
  // Far more calls than a file of 50 placemarks causes, so this one only records.
  CancelAfter never(1 << 30);
  Read all(body, "all.kml", &never);
  EXPECT_EQ(all.result, 1);
  // The text is the file's name without its folder.
  EXPECT_EQ(never.text, u"all.kml");
  ASSERT_FALSE(never.fractions.empty());
  // Fractions may repeat but must not fall. The last one stays below 1, so whoever shows the
  // progress cannot wait for a 1.0 from the reader.
  for (size_t i = 1; i < never.fractions.size(); ++i) EXPECT_GE(never.fractions[i], never.fractions[i - 1]);
  EXPECT_LT(never.fractions.back(), 1.0);
  EXPECT_EQ(all.Last().placemarks.size(), 50u);

  // The 50 placemarks must cause more than ten reports, or the cancel never comes and the read
  // succeeds. A cancelled read gives 0 like a failed one; the cancelled flag tells them apart, and
  // no folder is left behind.
  CancelAfter soon(10);
  Read cut(body, "cut.kml", &soon);
  EXPECT_EQ(cut.result, 0);
  EXPECT_EQ(cut.reader.cancelled, 1);
  EXPECT_TRUE(cut.reader.folders.empty());
}

TEST(KmlRead, GroundAndScreenOverlays) {
  Read r(
      "<GroundOverlay><name>  top  </name><Icon><href>http://example.com/o.png</href>"
      "<gx:x>4</gx:x><gx:w>20</gx:w></Icon><drawOrder>3</drawOrder>"
      "<LatLonBox><north>36</north><south>35</south><east>140</east><west>139</west><rotation>15</rotation></LatLonBox>"
      "</GroundOverlay>"
      "<Document><name>d</name><visibility>0</visibility>"
      "<GroundOverlay><Icon><href>q.png</href></Icon><gx:LatLonQuad><coordinates>1,1 2,1 2,2 1,2</coordinates>"
      "</gx:LatLonQuad></GroundOverlay>"
      "<GroundOverlay><name>three</name><gx:LatLonQuad><coordinates>1,1 2,1 2,2</coordinates></gx:LatLonQuad></GroundOverlay>"
      "<ScreenOverlay id=\"logo\"><name> legend </name><Icon><href>http://example.com/l.png</href></Icon>"
      "<overlayXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>"
      "<screenXY x=\"10\" y=\"20\" xunits=\"pixels\" yunits=\"insetPixels\"/>"
      "<size x=\"0\" y=\"-1\" xunits=\"fraction\" yunits=\"fraction\"/><rotation>5</rotation></ScreenOverlay>"
      "</Document>");
  ASSERT_EQ(r.result, 1);
  // The Document and one more: an overlay outside any container gets a folder of its own, which
  // takes the overlay's name and holds no placemarks. It ended first, so it is first in the list.
  ASSERT_EQ(r.reader.folders.size(), 2u);
  const KmlFolder& top = r.reader.folders[0];
  EXPECT_EQ(top.name, u"top");
  EXPECT_TRUE(top.placemarks.empty());
  const auto& g = r.reader.groundOverlays;
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].name, u"top");
  // The overlay is tied to its folder by id and not by position in the list.
  EXPECT_EQ(g[0].folderId, top.id);
  EXPECT_EQ(g[0].href, u"http://example.com/o.png");
  EXPECT_EQ(g[0].x, 4);
  EXPECT_EQ(g[0].w, 20);
  EXPECT_EQ(g[0].drawOrder, 3);
  EXPECT_DOUBLE_EQ(g[0].box.x1, 139);
  EXPECT_DOUBLE_EQ(g[0].box.y2, 36);
  EXPECT_DOUBLE_EQ(g[0].rotation, 15);
  EXPECT_EQ(g[0].hasQuad, 0);
  // This overlay has neither a visibility nor a name, so it takes both from the document around
  // it: 0 and "d".
  EXPECT_EQ(g[1].visibility, 0);
  EXPECT_EQ(g[1].name, u"d");
  EXPECT_EQ(g[1].hasQuad, 1);
  // Lower left, upper left, upper right, lower right.
  EXPECT_DOUBLE_EQ(g[1].quad[1].x, 1);
  // KML lists the corners counter-clockwise from the lower left: 1,1 2,1 2,2 1,2. The reader
  // stores them clockwise, so quad[1] is the fourth tuple, 1,2, and quad[3] the second, 2,1.
  EXPECT_DOUBLE_EQ(g[1].quad[1].y, 2);
  EXPECT_DOUBLE_EQ(g[1].quad[3].x, 2);
  EXPECT_DOUBLE_EQ(g[1].quad[3].y, 1);
  EXPECT_EQ(g[1].href, u"q.png");  // not found beside the document
  // Three corners do not make a quad, so the flag stays 0; the overlay itself is still listed.
  EXPECT_EQ(g[2].hasQuad, 0);
  ASSERT_EQ(r.reader.screenOverlays.size(), 1u);
  const KmlScreenOverlay& s = r.reader.screenOverlays[0];
  EXPECT_EQ(s.id, u"logo");
  // Unlike a ground overlay's name, this one keeps its blanks.
  EXPECT_EQ(s.name, u" legend ");
  // Positions and units of a screen overlay are kept as the texts of their attributes, so the code
  // that uses them has to convert them.
  EXPECT_EQ(s.screenXY.x, u"10");
  EXPECT_EQ(s.screenXY.xunits, u"pixels");
  EXPECT_EQ(s.screenXY.yunits, u"insetPixels");
  EXPECT_EQ(s.overlayXY.y, u"1");
  EXPECT_EQ(s.size.y, u"-1");
  EXPECT_DOUBLE_EQ(s.rotation, 5);

  // The sevens show whether the box is written. An index out of range gives an empty text and
  // leaves the box as it was; a valid one fills it with the overlay's own.
  QyDRect box(7, 7, 7, 7);
  EXPECT_EQ(r.reader.GetGroundOverlayHref(-1, &box), u"");
  EXPECT_DOUBLE_EQ(box.x1, 7);
  EXPECT_EQ(r.reader.GetGroundOverlayHref(0, &box), u"http://example.com/o.png");
  EXPECT_DOUBLE_EQ(box.x2, 140);
  // With three overlays, 3 is the first index past the end.
  EXPECT_EQ(r.reader.GetGroundOverlayName(3), u"");
  EXPECT_EQ(r.reader.GetGroundOverlayCount(), 3);
}

// A relative address becomes a full path only if a file stands there, seen from the document's
// folder. Otherwise it stays as written, as c shows.
TEST(KmlRead, RelativeHrefsResolveBesideTheDocument) {
  TestScratch scratch;
  // Only the file's presence counts here; its content is not an image.
  scratch.Write("icons/pin.png", "png");
  const std::string path = scratch.Write(
      "doc.kml", std::string(kHead) +
                     "<Document><Style id=\"a\"><IconStyle><Icon><href>icons/pin.png</href></Icon></IconStyle></Style>"
                     "<Style id=\"b\"><IconStyle><Icon><href>./icons/pin.png</href></Icon></IconStyle></Style>"
                     "<Style id=\"c\"><IconStyle><Icon><href>icons/none.png</href></Icon></IconStyle></Style>"
                     "</Document></kml>");
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
  EXPECT_EQ(reader.styles.at(u"a").iconHref, scratch.Wide("icons/pin.png"));
  // The path is joined and not simplified, so the "./" is still in it.
  EXPECT_EQ(reader.styles.at(u"b").iconHref, scratch.Wide("./icons/pin.png"));
  EXPECT_EQ(reader.styles.at(u"c").iconHref, u"icons/none.png");
}

// GDAL's KML driver reads the same placemarks: the same names and
// coordinates.
TEST(KmlRead, SameFeaturesAsGdal) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
  Read r(
      "<Document><name>d</name><Folder><name>survey</name>"
      "<Placemark><name>pole</name><Point><coordinates>139.701,35.602,4</coordinates></Point></Placemark>"
      "<Placemark><name>fence</name><LineString><coordinates>139.70,35.60 139.71,35.61\n139.72,35.605</coordinates>"
      "</LineString></Placemark>"
      "<Placemark><name>field</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
      "139.7,35.6 139.8,35.6 139.8,35.7 139.7,35.6</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
      "</Folder></Document>");
  ASSERT_EQ(r.result, 1);
  // Read keeps its scratch folder, so the document is still there for GDAL to convert. The rows
  // are those of the survey folder, which GDAL reads as a layer.
  const OgrTable table = ReadWithOgr(r.scratch.Path("doc.kml"), r.scratch.Path("out.csv"), "survey");
  ASSERT_TRUE(table.ok);
  const KmlFolder& folder = r.Folder(u"survey");
  // Rows and placemarks are compared by index below, so both the number and the order must agree.
  ASSERT_EQ(table.rows.size(), folder.placemarks.size());
  for (size_t i = 0; i < table.rows.size(); ++i) {
    const KmlPlacemark& p = folder.placemarks[i];
    EXPECT_EQ(table.rows[i].at("Name"), plat::ToUtf8(p.name));
    const std::string wkt = table.rows[i].at("WKT");
    // Every coordinate of the placemark appears in GDAL's geometry.
    std::vector<_FPOINT> points = p.coordinates;
    for (const _FPOINT& point : points) {
      char text[64];
      std::snprintf(text, sizeof text, "%.3f %.3f", point.x, point.y);
      std::string trimmed = text;
      // GDAL prints the shortest form: drop trailing zeros of each number.
      auto shortest = [](double v) {
        char b[32];
        // 139.700000 loses its zeros and becomes 139.7. A whole number such as 140.000000 is cut
        // back to "140." and then loses the point; the point stops the loop before it reaches the
        // zero of 140.
        std::snprintf(b, sizeof b, "%.6f", v);
        std::string s = b;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
      };
      // WKT writes x and y with a blank between them, so the pair is searched for as one text. The
      // altitude is not compared.
      EXPECT_NE(wkt.find(shortest(point.x) + " " + shortest(point.y)), std::string::npos) << wkt;
    }
    // This finds MULTIPOLYGON as well.
    const bool gdalPolygon = wkt.find("POLYGON") != std::string::npos;
    EXPECT_EQ(gdalPolygon, p.isPolygon == 1) << wkt;
  }
}

}  // namespace

namespace {

// Every name the C library's iconv lists for Shift_JIS or EUC-JP, and the
// registered and "x-" aliases in use: bytes written by iconv under that name
// read back as the text; a name no converter knows is refused by name.
TEST(KmlReadEncodings, EveryJapaneseEncodingNameIconvListsReadsTheText) {
  TestScratch scratch;
  std::vector<std::string> names;
  {
    std::istringstream listed(RunCommand("iconv -l 2>/dev/null"));
    std::string word;
    while (listed >> word) {
      while (!word.empty() && (word.back() == ',' || word.back() == '/')) word.pop_back();
      // Only the copy is put in capitals for the search. The name goes into the declaration
      // exactly as iconv spells it.
      std::string upper = word;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Parts of names are enough to find the many spellings. Names with X0213 are passed over, as
      // they stand for encodings of a larger character set.
      for (const char* family : {"SJIS", "SHIFT", "31J", "KANJI", "932", "EUC-JP", "EUCJP", "UJIS"})
        if (upper.find(family) != std::string::npos && upper.find("X0213") == std::string::npos) {
          names.push_back(word);
          // Keeps a name that fits two of the parts from being added twice.
          break;
        }
    }
  }
  if (names.empty()) GTEST_SKIP() << "iconv lists no Japanese encoding";
  // Aliases other programs write, encoded as the family they name.
  const std::vector<std::pair<std::string, std::string>> aliases = {
      {"x-sjis", "CP932"}, {"Shift-JIS", "CP932"}, {"csShiftJIS", "CP932"}, {"x-euc-jp", "EUC-JP"},
      {"csEUCPkdFmtJapanese", "EUC-JP"}, {"Extended_UNIX_Code_Packed_Format_for_Japanese", "EUC-JP"}};
  std::vector<std::pair<std::string, std::string>> cases;  // declared name, iconv name to write with
  for (const std::string& name : names) cases.emplace_back(name, name);
  cases.insert(cases.end(), aliases.begin(), aliases.end());
  // Mixes kanji, half-width and full-width katakana. The half-width ｱ is one byte in Shift_JIS and
  // two in EUC-JP, and the second byte of ー in Shift_JIS is the ASCII bracket "[", so a wrong
  // converter is unlikely to give the text back.
  const std::string text = "駅前ｱ東京タワー";
  // Counted instead of asserted, so that one bad name does not hide the rest.
  int wrong = 0;
  for (const auto& [declared, writer] : cases) {
    SCOPED_TRACE(declared);
    // The declaration already names the target encoding while the file is still UTF-8; iconv then
    // turns the bytes into what it says. The markup is ASCII and comes through unchanged.
    const std::string body = std::string("<?xml version=\"1.0\" encoding=\"") + declared +
                             "\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>" + text +
                             "</name></Document></kml>\n";
    const std::string utf8 = scratch.Write("utf8.kml", body);
    const std::string path = scratch.Path("encoded.kml");
    if (std::system(("iconv -f UTF-8 -t '" + writer + "' '" + utf8 + "' > '" + path + "' 2>/dev/null").c_str()) != 0)
      continue;  // a name iconv lists but cannot write this text in
    // A new reader for each name, so no folder or message of the name before can be taken for this
    // one's.
    KmlReader reader;
    // The check for folders guards the back() below, which must not be called on an empty list.
    const bool read = reader.ReadFile(plat::FromUtf8(path), nullptr) == 1 && !reader.folders.empty();
    if (!read || plat::ToUtf8(reader.folders.back().name) != text) {
      ++wrong;
      // Shows the garbled name if the file was read, or the reader's own message if it was
      // refused.
      ADD_FAILURE() << (read ? plat::ToUtf8(reader.folders.back().name) : plat::ToUtf8(reader.messages));
    }
  }
  // The total includes the names skipped because iconv could not write the text.
  EXPECT_EQ(wrong, 0) << "of " << cases.size() << " names";
  // A name of no encoding: refused, the message naming it.
  const std::string path = scratch.Write(
      "bogus.kml", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?>\n<kml><Document><name>a</name></Document></kml>\n");
  KmlReader reader;
  EXPECT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 0);
  // The message begins with the file's name without its folder and quotes the encoding as it was
  // declared.
  EXPECT_NE(reader.messages.find(u"bogus.kml: 宣言された文字コード「x-no-such-code」は読めません"), std::u16string::npos)
      << plat::ToUtf8(reader.messages);
}

}  // namespace

namespace {

// A StyleMap draws its normal pair's style, whichever order the pairs, the
// keys and the style addresses come in, and a pair may hold its style
// itself; without a "normal" key the first pair's style.
TEST(KmlReadStyleMaps, TheNormalPairsStyleWhateverTheOrder) {
  const struct {
    const char* map;
    // The address without its # and surrounding blanks, or the key of a style held in the pair
    // itself.
    const char16_t* expected;
  } cases[] = {
      {"<Pair><key>normal</key><styleUrl>#n</styleUrl></Pair><Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair>", u"n"},
      {"<Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair><Pair><key>normal</key><styleUrl>#n</styleUrl></Pair>", u"n"},
      {"<Pair><styleUrl>#h</styleUrl><key>highlight</key></Pair><Pair><styleUrl>#n</styleUrl><key>normal</key></Pair>", u"n"},
      {"<Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair><Pair><key>\n normal\t</key><styleUrl> #n </styleUrl></Pair>", u"n"},
      {"<Pair><styleUrl>#a</styleUrl></Pair><Pair><styleUrl>#b</styleUrl></Pair>", u"a"},
      {"<Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair><Pair><key>normal</key><Style><LineStyle><width>7</width>"
       "</LineStyle></Style></Pair>",
       u"m#pair1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    // The styles n, h, a and b are not in the document. The map must be recorded all the same, so
    // it does not depend on the styles it names.
    Read r(std::string("<Document><StyleMap id=\"m\">") + c.map + "</StyleMap></Document>");
    ASSERT_EQ(r.result, 1);
    ASSERT_TRUE(r.reader.styleMaps.count(u"m"));
    EXPECT_EQ(r.reader.styleMaps.at(u"m"), c.expected);
  }
  // Reads the last case again to look at the style itself, which is stored in styles under a key
  // made from the map's id. The index 5 must follow if cases are added before it.
  Read inline_(std::string("<Document><StyleMap id=\"m\">") + cases[5].map + "</StyleMap></Document>");
  ASSERT_TRUE(inline_.reader.styles.count(u"m#pair1"));
  EXPECT_FLOAT_EQ(inline_.reader.styles.at(u"m#pair1").lineWidth, 7);
}

}  // namespace
