// Writing sketches as KML: the document passes xmllint, GDAL's ogrinfo lists
// its placemarks with the names and coordinates written (circles as rings of
// 181 points, markers absent), styles are shared by key and numbered in key
// order, and KML that ogr2ogr makes from GeoJSON reads back in.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "shapes/zq_shape.h"
#include "sketch_fixture.h"

namespace {

using Shape = ZQShape;

// A description of lines ended by CR LF and by CR alone.
constexpr char16_t kDescription[] = u"<b>説明</b>\r\n二行目\r三行目";

// The binary open keeps each CR LF as two bytes, which the searches for "\r\n" in these tests
// depend on.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One feature as ogrinfo lists it: its Name field and its geometry text.
struct Listed {
  std::string name, geometry;
};

// Walks ogrinfo's listing line by line. A line starting with "OGRFeature(" opens a new entry, and
// the lines after it fill in the last entry opened, so the result keeps ogrinfo's order. Lines
// before the first feature are skipped, since there is no entry to fill yet. Error output is
// discarded, so a file that ogrinfo cannot list shows up only as an empty result; callers check
// the size before indexing.
std::vector<Listed> OgrFeatures(const std::string& path) {
  std::vector<Listed> features;
  std::istringstream lines(ShellOutput("ogrinfo -ro -al -q '" + path + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) features.emplace_back();
    if (features.empty()) continue;
    const size_t name = line.find("Name (String) = ");
    // "Name (String) = " is 16 characters long, so the rest of the line is the bare name.
    if (name != std::string::npos) features.back().name = line.substr(name + 16);
    // The two leading blanks are part of each prefix and the match is tied to column 0, so a
    // MULTILINESTRING line is not taken for a LINESTRING. The stored text drops the blanks and
    // starts with the kind, which the tests check with rfind(..., 0).
    for (const char* kind : {"  POINT", "  LINESTRING", "  MULTILINESTRING", "  POLYGON"})
      if (line.rfind(kind, 0) == 0) features.back().geometry = line.substr(2);
  }
  return features;
}

// The x, y of every vertex of a WKT text (a Z text has three numbers a vertex).
std::vector<std::pair<double, double>> Numbers(const std::string& wkt) {
  // A text such as "POINT Z (139.7 35.6 0)" yields three numbers for its one vertex; stepping by 3
  // below skips the height and gives the single pair (139.7, 35.6). Stepping by 2 would take
  // heights for coordinates.
  const size_t dimension = wkt.find(" Z ") != std::string::npos ? 3 : 2;
  std::vector<double> all;
  for (const char* p = wkt.c_str(); *p;) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      char* end = nullptr;
      // strtod takes the sign, fraction and exponent as one number and leaves end behind it, so
      // the scan goes on with the next separator.
      all.push_back(std::strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  std::vector<std::pair<double, double>> points;
  for (size_t i = 0; i + 1 < all.size(); i += dimension) points.emplace_back(all[i], all[i + 1]);
  return points;
}

// Fill adds seven elements, two of which the KML leaves out: the point without an icon and the
// circle marker. The tests rely on the order of adding: in the file the point, line, multi-line,
// polygon and circle come out as numbers 1 to 5.
class SketchKmlWrite : public SketchFixture {
 protected:
  // A sketch of every kind.
  static void Fill(Shape& sketch) {
    sketch.SetTitle(u"現場スケッチ");
    auto point = std::make_unique<Shape::ZQPoint>();
    point->Position = {139.7671234567, 35.6812345678};
    point->Url = u"icons/杭.png";
    point->Name = u"杭 1";
    point->Label = u"ラベル";
    point->Attributes = {{u"種別", u"境界杭"}};
    sketch.AddElement(std::move(point));
    auto bare = std::make_unique<Shape::ZQPoint>();  // no icon: not written
    bare->Name = u"文字だけ";
    sketch.AddElement(std::move(bare));
    auto line = std::make_unique<Shape::ZQLine>();
    line->Name = u"道 & 溝";
    line->Points = {{139.7, 35.6}, {139.71, 35.61}, {139.72, 35.6}};
    sketch.AddElement(std::move(line));
    auto multi = std::make_unique<Shape::ZQMLine>();
    multi->Name = u"二本線";
    multi->Parts = {{{139.8, 35.7}, {139.81, 35.71}}, {{139.82, 35.72}, {139.83, 35.73}}};
    multi->ColorB = 0xff00ffffu, multi->WidthB = 9;
    sketch.AddElement(std::move(multi));
    auto polygon = std::make_unique<Shape::ZQPolygon>();
    polygon->Name = u"区画";
    // Three vertices with the ring left open; the write test expects a fourth that closes it.
    polygon->Ring = {{139.9, 35.8}, {139.91, 35.8}, {139.91, 35.81}};
    polygon->Description = kDescription;
    sketch.AddElement(std::move(polygon));
    auto circle = std::make_unique<Shape::ZQCircle>();
    circle->Name = u"円";
    circle->Center = {139.6, 35.5};
    circle->Radial = 500;
    sketch.AddElement(std::move(circle));
    auto marker = std::make_unique<Shape::ZQCircleMarker>();
    marker->Name = u"印";
    marker->Center = {139.5, 35.4};
    sketch.AddElement(std::move(marker));
    // Cleared after the last element is added, so a flag of 1 after saving can only come from the
    // save.
    sketch.SetModified(0);
  }
};

// Checks one saved file in three ways: xmllint for well-formed XML, plain text searches for the
// exact spelling, and ogrinfo for what another reader makes of it. Saving must also leave the
// sketch's own list alone, including the two elements that are not written.
TEST_F(SketchKmlWrite, EveryKindPassesXmllintAndOgrinfoListsWhatWasWritten) {
  Shape sketch;
  Fill(sketch);
  const int count = sketch.GetCount();
  const std::string path = dir.Path("sketch.kml");
  ASSERT_EQ(sketch.SaveKmlFile(plat::FromUtf8(path)), 1);
  EXPECT_EQ(sketch.GetCount(), count);
  EXPECT_EQ(sketch.IsModified(), 1);
  // Starts at -1 so that the 0 expected below has to come from the command that was run.
  int status = -1;
  const std::string lint = ShellOutput("xmllint --noout '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  const std::string text = Slurp(path);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"", 0),
            0u);
  EXPECT_EQ(CountOf(text, "<Folder>"), 5u);
  EXPECT_NE(text.find("<name>ZQ_CIRCLE7</name>"), std::string::npos);  // after the seven elements
  EXPECT_EQ(text.find("CIRCLEMARKER"), std::string::npos);
  // Empty elements must not be written in the short self-closing form.
  EXPECT_EQ(text.find("/>"), std::string::npos);
  // The colour is written as eight lower-case hex digits without a prefix: 0xff00ffff becomes
  // ff00ffff.
  EXPECT_NE(text.find("<colorB>ff00ffff</colorB>"), std::string::npos);
  // The label and the attribute pairs share one CDATA section: first the label, then a table with
  // the attribute name in its first cell.
  EXPECT_NE(text.find("<![CDATA[ラベル<table><tr><td style=\"color:#0000FF;padding-right:1em;\">種別</td>"),
            std::string::npos);
  // xmllint reads the description back whole (and adds a line end).
  EXPECT_EQ(ShellOutput("xmllint --xpath 'string(//*[local-name()=\"Placemark\"][*[local-name()=\"name\"]=\"区画\"]"
                        "/*[local-name()=\"description\"])' '" + path + "'"),
            plat::ToUtf8(kDescription) + "\n");

  const std::vector<Listed> features = OgrFeatures(path);
  // Seven elements less the two left out. This has to be an ASSERT, because the lines below index
  // up to features[4].
  ASSERT_EQ(features.size(), 5u);
  const Listed& point = features[0];
  EXPECT_EQ(point.name, "杭 1");
  auto p = Numbers(point.geometry);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].first, 139.7671234567, 1e-10);
  EXPECT_NEAR(p[0].second, 35.6812345678, 1e-10);
  EXPECT_EQ(features[1].name, "道 & 溝");
  EXPECT_EQ(features[1].geometry.rfind("LINESTRING", 0), 0u);
  EXPECT_EQ(Numbers(features[1].geometry).size(), 3u);
  EXPECT_EQ(features[2].name, "二本線");
  EXPECT_EQ(features[2].geometry.rfind("MULTILINESTRING", 0), 0u);
  // Numbers joins the vertices of all parts, so two parts of two vertices count as four.
  EXPECT_EQ(Numbers(features[2].geometry).size(), 4u);
  EXPECT_EQ(features[3].name, "区画");
  const auto ring = Numbers(features[3].geometry);
  ASSERT_EQ(ring.size(), 4u);  // closed by the sketch
  EXPECT_NEAR(ring[1].first, 139.91, 1e-10);
  EXPECT_EQ(features[4].name, "円");
  EXPECT_EQ(Numbers(features[4].geometry).size(), 181u);
}

// A style's key is the width with one decimal, and keys sort as text, not as numbers. Widths 2.0,
// 5.04, 10.0 and 5.0 give the keys "2.0_", "5.0_", "10.0_" and "5.0_"; "10.0_" sorts first because
// '1' comes before '2', and the two fives fall together.
TEST_F(SketchKmlWrite, StylesAreSharedByKeyAndNumberedInKeyOrder) {
  Shape sketch;
  for (double width : {2.0, 5.04, 10.0, 5.0}) {
    auto line = std::make_unique<Shape::ZQLine>();
    line->Width = width;
    line->Points = {{1, 1}, {2, 2}};
    sketch.AddElement(std::move(line));
  }
  const std::string path = dir.Path("styles.kml");
  ASSERT_EQ(sketch.SaveKmlFile(plat::FromUtf8(path)), 1);
  const std::string text = Slurp(path);
  // Keys "10.0_", "2.0_", "5.0_": three styles, width 10 first.
  EXPECT_EQ(CountOf(text, "<Style id="), 3u);
  const size_t s1 = text.find("<Style id=\"ZQ_STRING1\">");
  ASSERT_NE(s1, std::string::npos);
  // Width 10 has to appear after style 1 opens and before style 2 does, which places it inside
  // style 1. If it were missing, find would answer npos and the comparison would fail.
  EXPECT_LT(text.find("<width>10</width>", s1), text.find("<Style id=\"ZQ_STRING2\">"));
  EXPECT_NE(text.find("<Style id=\"ZQ_STRING3\">\r\n"), std::string::npos);
  // The lines of 5.04 and 5.0 share style 3, written as width 5.
  EXPECT_EQ(CountOf(text, "<styleUrl>#ZQ_STRING3</styleUrl>"), 2u);
  // The shared style carries the rounded width, so the line of 5.04 comes back from KML as 5.
  EXPECT_NE(text.find("<width>5</width>"), std::string::npos);
  EXPECT_EQ(CountOf(text, "<styleUrl>#ZQ_STRING2</styleUrl>"), 1u);
}

// The way back is not fully symmetric: seven elements go in and five return, and the circle
// returns as a polygon of 181 vertices that only its FromCircle mark tells from a drawn one.
TEST_F(SketchKmlWrite, AWrittenSketchReadsBackElementForElement) {
  Shape sketch;
  Fill(sketch);
  const std::string path = dir.Path("back.kml");
  ASSERT_EQ(sketch.SaveKmlFile(plat::FromUtf8(path)), 1);
  Shape back;
  // Set to 1 beforehand, so the 0 checked below proves that the reader filled it in.
  int endedEarly = 1;
  ASSERT_EQ(back.ReadKmlFile(plat::FromUtf8(path), &endedEarly), 1);
  EXPECT_EQ(endedEarly, 0);
  EXPECT_EQ(back.GetTitle(), u"現場スケッチ");
  ASSERT_EQ(back.GetCount(), 5);
  const auto* point = static_cast<Shape::ZQPoint*>(back.GetElement(1));
  EXPECT_EQ(point->Url, u"icons/杭.png");
  EXPECT_NEAR(point->Position.x, 139.7671234567, 1e-12);
  // Element numbers start at 1 and count only what was written. The multi-line was the fourth
  // element added, but is the third here because the point without an icon is gone.
  const auto* multi = static_cast<Shape::ZQMLine*>(back.GetElement(3));
  ASSERT_EQ(multi->Kind, Shape::kMultiLine);
  EXPECT_EQ(multi->Parts.size(), 2u);
  EXPECT_EQ(multi->ColorB, 0xff00ffffu);
  EXPECT_EQ(multi->WidthB, 9);
  // The description mixes CR LF with a lone CR. XML parsers turn literal line ends of both sorts
  // into LF, so equality here shows that the carriage returns survive both writing and reading.
  EXPECT_EQ(static_cast<Shape::ZQPolygon*>(back.GetElement(4))->Description, kDescription);
  const auto* circle = static_cast<Shape::ZQPolygon*>(back.GetElement(5));
  EXPECT_EQ(circle->FromCircle, 1);
  EXPECT_EQ(circle->Ring.size(), 181u);
  EXPECT_EQ(circle->Name, u"円");
}

TEST_F(SketchKmlWrite, KmlMadeByOgr2ogrFromGeoJsonReadsInWithItsCoordinates) {
  const std::string geojson = dir.Path("in.geojson");
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before ogr2ogr opens it.
  std::ofstream(geojson, std::ios::binary)
      << R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"p1"},"geometry":{"type":"Point","coordinates":[139.123456789012,35.5]}},
{"type":"Feature","properties":{"name":"l1"},"geometry":{"type":"LineString","coordinates":[[139,35],[139.1,35.2],[139.3,35.25]]}},
{"type":"Feature","properties":{"name":"m1"},"geometry":{"type":"MultiLineString","coordinates":[[[139,35],[139.1,35.2]],[[140,36],[140.1,36.1]]]}},
{"type":"Feature","properties":{"name":"g1"},"geometry":{"type":"Polygon","coordinates":[[[139,35],[139.1,35],[139.1,35.1],[139,35]]]}}
]})";
  const std::string kml = dir.Path("from_ogr.kml");
  int status = -1;
  ShellOutput("ogr2ogr -f KML '" + kml + "' '" + geojson + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Shape sketch;
  ASSERT_EQ(sketch.ReadKmlFile(plat::FromUtf8(kml)), 1);
  ASSERT_EQ(sketch.GetCount(), 4);
  const auto* p = static_cast<Shape::ZQPoint*>(sketch.GetElement(1));
  // The cast above is unchecked, so the kind is asserted before any field of the derived type is
  // read. The same order is kept for the other three elements.
  ASSERT_EQ(p->Kind, Shape::kPoint);
  EXPECT_EQ(p->Name, u"p1");
  EXPECT_DOUBLE_EQ(p->Position.x, 139.123456789012);
  EXPECT_DOUBLE_EQ(p->Position.y, 35.5);
  const auto* l = static_cast<Shape::ZQLine*>(sketch.GetElement(2));
  ASSERT_EQ(l->Kind, Shape::kLine);
  ASSERT_EQ(l->Points.size(), 3u);
  EXPECT_DOUBLE_EQ(l->Points[2].x, 139.3);
  EXPECT_DOUBLE_EQ(l->Points[2].y, 35.25);
  EXPECT_EQ(l->Color, 0xff0000ffu);  // the inline style's colour
  const auto* m = static_cast<Shape::ZQMLine*>(sketch.GetElement(3));
  ASSERT_EQ(m->Kind, Shape::kMultiLine);
  ASSERT_EQ(m->Parts.size(), 2u);
  // The last vertex of the second part shows that the parts stay separate and in order.
  EXPECT_DOUBLE_EQ(m->Parts[1][1].x, 140.1);
  EXPECT_DOUBLE_EQ(m->Parts[1][1].y, 36.1);
  const auto* g = static_cast<Shape::ZQPolygon*>(sketch.GetElement(4));
  ASSERT_EQ(g->Kind, Shape::kPolygon);
  // The GeoJSON ring is already closed with four vertices, and reading must not add a fifth.
  ASSERT_EQ(g->Ring.size(), 4u);
  EXPECT_DOUBLE_EQ(g->Ring[2].x, 139.1);
  EXPECT_DOUBLE_EQ(g->Ring[2].y, 35.1);
  EXPECT_EQ(g->FromCircle, 0);
}

// The parent folders do not exist, and saving reports this by returning 0 instead of creating
// them.
TEST_F(SketchKmlWrite, AFileThatCannotBeCreatedAnswersZero) {
  Shape sketch;
  Fill(sketch);
  EXPECT_EQ(sketch.SaveKmlFile(plat::FromUtf8(dir.Path("no/such/folder/x.kml"))), 0);
}

}  // namespace
