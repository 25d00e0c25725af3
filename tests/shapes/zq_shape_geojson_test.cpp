// Sketches as GeoJSON: the exact text, the round trip of every element kind,
// foreign documents, and ogrinfo's reading of what is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "shapes/json_value.h"
#include "shapes/zq_shape.h"
#include "../support/run_command.h"
#include "sketch_fixture.h"
#include "../support/test_scratch.h"

namespace {

using Shape = ZQShape;

using SketchGeoJson = SketchFixture;

TEST_F(SketchGeoJson, TheWrittenText) {
  ZQShape shape;
  // Even an empty sketch is a complete collection, with its line ends in CR LF.
  EXPECT_EQ(Text(shape), "{ \"type\": \"FeatureCollection\", \"features\": [ ]\r\n}\r\n");
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Url = u"pin";
  point->Position = _FPOINT(139.5, 35.25);
  shape.AddElement(std::move(point));
  auto line = std::make_unique<Shape::ZQLine>();
  line->Points = {{139, 35}, {139.5, 35.5}};
  // Dash type 1 is written as the pair "20, 10"; type 2 appears in the ogrinfo test as "6, 12".
  line->DashType = 1;
  shape.AddElement(std::move(line));
  // The comparison is exact, so spacing, property order, the ten decimals and the comma on a line
  // of its own all belong to the format. Icon size and text factor are 20 times the stored
  // factors, the anchor is half the icon size, and line colour and opacity are separate
  // properties.
  EXPECT_EQ(Text(shape),
            "{ \"type\": \"FeatureCollection\", \"features\": [ "
            "{ \"type\": \"Feature\", \"properties\": {\"_markerType\": \"Icon\",\"_iconUrl\": \"pin\","
            "\"_iconSize\": [ 20, 20 ],\"_iconAnchor\": [ 10, 10 ],\"_textFactor\": 20 ,\"_textColor\": \"#0000aa\" }, "
            "\"geometry\": { \"type\": \"Point\", \"coordinates\": [139.5000000000, 35.2500000000] } }\r\n,\r\n"
            "{ \"type\": \"Feature\", \"properties\": {\"_color\": \"#ff0000\",\"_opacity\": 0.50,\"_weight\": 5,"
            "\"_dashArray\": \"20, 10\" }, \"geometry\": { \"type\": \"LineString\", \"coordinates\": "
            "[ [139.0000000000, 35.0000000000], [139.5000000000, 35.5000000000] ] } }\r\n"
            "]\r\n}\r\n");
  // Elements that are not live are not written.
  shape.GetElement(1)->SetLive(0);
  // The search works because the remaining line feature has the word "Point" nowhere in its text.
  EXPECT_EQ(Text(shape).find("Point"), std::string::npos);
}

// One element of every kind, with every field the form carries set to a
// value other than its default.
void FillEveryKind(ZQShape* shape) {
  // The function adds eight elements: two points, a line, two multi-lines, a polygon, a circle and
  // a circle marker. The ogrinfo test counts on that number.
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Name = u"井戸 \"No.1\"";
  // Quotes, backslashes, tabs and line ends in these texts need escaping in JSON; a slip in
  // writing or reading changes the string or breaks the document.
  point->Description = u"tab\there, back\\slash, quote \\\" pair\r\nnext line";
  // The key "depth" occurs twice on purpose. Attributes are an ordered list of pairs, and both
  // entries must come back in their places.
  point->Attributes = {{u"depth", u"12.5"}, {u"depth", u"again"}, {u"note", u"a\tb"}};
  point->Position = _FPOINT(139.123456789, 35.987654321);
  point->Url = u"icons\\pin \"red\".png";
  // The factor is stored as a whole icon size, here 1.5 x 20 = 30, so it returns exactly. A factor
  // such as 0.33 would be rounded to size 7 and come back different. The text factor 0.75 gives 15
  // in the same way.
  point->Factor = 1.5;
  point->Alpha = 90;
  point->TextColor = 0xff123456u;
  point->TextFactor = 0.75;
  point->HideState = 1;
  point->DisplayFlags = 3;
  shape->AddElement(std::move(point));
  auto label = std::make_unique<Shape::ZQPoint>();
  label->Position = _FPOINT(139, 35);
  // This point has a label and no icon, which covers the other way a point is written, with its
  // text in the _html property.
  label->Label = u"<b>ラベル</b>";
  shape->AddElement(std::move(label));
  auto line = std::make_unique<Shape::ZQLine>();
  line->Points = {{139, 35}, {139.1, 35.1}, {139.2, 35}};
  line->Width = 3;
  line->Color = 0xff00ff00u;
  line->DashType = 2;
  shape->AddElement(std::move(line));
  // A multi-line of one part must remain a multi-line when read and not turn into a plain line, so
  // both sizes are tried.
  for (int parts : {1, 3}) {
    auto multi = std::make_unique<Shape::ZQMLine>();
    for (int i = 0; i < parts; ++i) multi->Parts.push_back({{139.0 + i, 35}, {139.5 + i, 35.5}});
    multi->WidthF = 4;
    multi->WidthB = 8;
    multi->ColorF = 0xff0000ffu;
    // Opacity is written with two decimals, so not each alpha value would survive the trip. Those
    // used here do: 0x7f is written as 0.50 and read as 0x7f again, and full and zero alpha are
    // exact.
    multi->ColorB = 0x7fffffffu;
    multi->DashType = 1;
    multi->Name = parts == 1 ? u"one part" : u"three parts";
    shape->AddElement(std::move(multi));
  }
  auto polygon = std::make_unique<Shape::ZQPolygon>();
  // The ring is given open, with three points. ogrinfo is expected to show it closed, with the
  // first point repeated at the end.
  polygon->Ring = {{139, 35}, {139.1, 35}, {139.1, 35.1}};
  polygon->Width = 2;
  polygon->LineColor = 0xffff0000u;
  polygon->FillColor = 0x00123456u;
  polygon->DashType = 1;
  shape->AddElement(std::move(polygon));
  auto circle = std::make_unique<Shape::ZQCircle>();
  circle->Center = _FPOINT(139.7, 35.7);
  // The half metre shows that radii keep their fraction, unlike line widths, which are written as
  // whole numbers.
  circle->Radial = 250.5;
  circle->Width = 6;
  circle->DashType = 2;
  circle->LineColor = 0xff0000ffu;
  circle->FillColor = 0x7f00ff00u;
  shape->AddElement(std::move(circle));
  auto marker = std::make_unique<Shape::ZQCircleMarker>();
  marker->Center = _FPOINT(139.8, 35.8);
  marker->Radial = 12;
  marker->Width = 1;
  shape->AddElement(std::move(marker));
}

// Compares what the GeoJSON form carries. Live is left out, since elements that are not live are
// never written.
void ExpectSameElement(const Shape::ZQElm& a, const Shape::ZQElm& b) {
  // This has to be a fatal check: the switch below casts both elements by the kind of the first,
  // and a mismatch would read one class as another.
  ASSERT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.Attributes, b.Attributes);
  EXPECT_EQ(a.HideState, b.HideState);
  EXPECT_EQ(a.DisplayFlags, b.DisplayFlags);
  auto samePoints = [](const std::vector<_FPOINT>& p, const std::vector<_FPOINT>& q) {
    ASSERT_EQ(p.size(), q.size());
    for (size_t i = 0; i < p.size(); ++i) {
      // Coordinates are written with ten decimals, so rounding moves them by at most half of
      // 1e-10.
      EXPECT_NEAR(p[i].x, q[i].x, 1e-10);
      EXPECT_NEAR(p[i].y, q[i].y, 1e-10);
    }
  };
  switch (a.Kind) {
    case ZQShape::kPoint: {
      const auto &p = static_cast<const Shape::ZQPoint&>(a), &q = static_cast<const Shape::ZQPoint&>(b);
      samePoints({p.Position}, {q.Position});
      EXPECT_EQ(p.Url, q.Url);
      EXPECT_EQ(p.Factor, q.Factor);
      EXPECT_EQ(p.Alpha, q.Alpha);
      EXPECT_EQ(p.Label, q.Label);
      // The text colour is written as #rrggbb without an opacity, so the top byte is lost and must
      // be masked out on both sides.
      EXPECT_EQ(p.TextColor & 0xFFFFFF, q.TextColor & 0xFFFFFF);
      EXPECT_EQ(p.TextFactor, q.TextFactor);
      break;
    }
    case ZQShape::kLine: {
      const auto &p = static_cast<const Shape::ZQLine&>(a), &q = static_cast<const Shape::ZQLine&>(b);
      samePoints(p.Points, q.Points);
      // Exact equality holds because the widths set in FillEveryKind are whole numbers.
      EXPECT_EQ(p.Width, q.Width);
      EXPECT_EQ(p.Color, q.Color);
      EXPECT_EQ(p.DashType, q.DashType);
      break;
    }
    case ZQShape::kMultiLine: {
      const auto &p = static_cast<const Shape::ZQMLine&>(a), &q = static_cast<const Shape::ZQMLine&>(b);
      ASSERT_EQ(p.Parts.size(), q.Parts.size());
      for (size_t i = 0; i < p.Parts.size(); ++i) samePoints(p.Parts[i], q.Parts[i]);
      EXPECT_EQ(p.WidthF, q.WidthF);
      EXPECT_EQ(p.WidthB, q.WidthB);
      EXPECT_EQ(p.ColorF, q.ColorF);
      EXPECT_EQ(p.ColorB, q.ColorB);
      EXPECT_EQ(p.DashType, q.DashType);
      break;
    }
    case ZQShape::kPolygon: {
      const auto &p = static_cast<const Shape::ZQPolygon&>(a), &q = static_cast<const Shape::ZQPolygon&>(b);
      samePoints(p.Ring, q.Ring);
      EXPECT_EQ(p.Width, q.Width);
      EXPECT_EQ(p.LineColor, q.LineColor);
      EXPECT_EQ(p.FillColor, q.FillColor);
      EXPECT_EQ(p.DashType, q.DashType);
      break;
    }
    // Circles and circle markers share this branch, since both have the same fields; the cast
    // relies on the marker class being derived from ZQCircle. A new kind would end up here too and
    // needs its own case.
    default: {
      const auto &p = static_cast<const Shape::ZQCircle&>(a), &q = static_cast<const Shape::ZQCircle&>(b);
      samePoints({p.Center}, {q.Center});
      EXPECT_EQ(p.Radial, q.Radial);
      EXPECT_EQ(p.Width, q.Width);
      EXPECT_EQ(p.LineColor, q.LineColor);
      EXPECT_EQ(p.FillColor, q.FillColor);
      EXPECT_EQ(p.DashType, q.DashType);
    }
  }
}

TEST_F(SketchGeoJson, EveryKindReadsBackEqual) {
  ZQShape shape;
  FillEveryKind(&shape);
  std::vector<uint8_t> bytes;
  ASSERT_GT(shape.SaveToBytes(&bytes), 0);
  ZQShape read;
  read.AddElement(std::make_unique<Shape::ZQPoint>());  // emptied by LoadFromBytes
  ASSERT_EQ(read.LoadFromBytes(bytes), 1);
  // Had the point added beforehand survived, the count would be 9 instead of 8. The check is fatal
  // because the loop fetches elements from both sketches by the same number.
  ASSERT_EQ(read.GetCount(), shape.GetCount());
  for (int i = 1; i <= shape.GetCount(); ++i) {
    // The trace adds the element's number to failures, which would otherwise only point into the
    // shared comparison function.
    SCOPED_TRACE(i);
    ExpectSameElement(*shape.GetElement(i), *read.GetElement(i));
  }
  // And the text of the copy is the text of the original.
  std::vector<uint8_t> again;
  read.SaveToBytes(&again);
  // Comparing the texts also covers what the field comparison leaves out, and strings make a
  // failure readable.
  EXPECT_EQ(std::string(again.begin(), again.end()), std::string(bytes.begin(), bytes.end()));
}

TEST_F(SketchGeoJson, FilesWithAByteOrderMarkAndOgrinfo) {
  ZQShape shape;
  FillEveryKind(&shape);
  std::unique_ptr<CFile> file(new CFile());
  ASSERT_TRUE(file->Open(dir.Wide("sketch.geojson"), CFile::modeCreate | CFile::modeWrite));
  ASSERT_EQ(shape.SaveBinary(file.get(), nullptr, nullptr), 1);
  // The file is closed first so that its whole content is written before OpenFile and ogrinfo read
  // it.
  file->Close();
  ZQShape read;
  ASSERT_EQ(read.OpenFile(dir.Wide("sketch.geojson"), nullptr, nullptr), 1);
  EXPECT_EQ(read.GetCount(), shape.GetCount());

  // The skip comes after the sketch's own reading of the file, so that part is tested on machines
  // without ogrinfo as well.
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  // Error output is merged into the text, otherwise the search for ERROR below could not see it.
  const std::string out = RunCommand("ogrinfo -ro -al '" + dir.Path("sketch.geojson") + "' 2>&1");
  EXPECT_NE(out.find("Feature Count: 8"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  // The strings are expected in their unescaped form, as an independent reader sees them. "6, 12"
  // is dash type 2, and #ffffff is the back colour without its alpha.
  for (const char* expected : {"_markerType (String) = Icon", "_iconUrl (String) = icons\\pin \"red\".png",
                               "name (String) = 井戸 \"No.1\"", "_markerType (String) = CircleMarker",
                               "_radius (Real) = 250.5", "_dashArray (String) = 6, 12", "MULTILINESTRING",
                               "POLYGON ((139 35,139.1 35.0,139.1 35.1,139 35))", "_colorB (String) = #ffffff",
                               "_html (String) = <b>ラベル</b>", "note (String) = a\tb"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
  }
}

TEST_F(SketchGeoJson, ForeignDocuments) {
  ZQShape shape;
  // The answer 0 is for text that is not JSON. Well-formed JSON without a feature list, even a
  // single Feature or a bare array, is answered with 1 and adds no element.
  EXPECT_EQ(shape.ReadGeoJson("{ \"type\": ", nullptr), 0);
  EXPECT_EQ(shape.ReadGeoJson("not json", nullptr), 0);
  EXPECT_EQ(shape.ReadGeoJson("{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}", nullptr), 1);
  EXPECT_EQ(shape.ReadGeoJson("{\"type\":\"Topology\",\"objects\":{\"a\":{\"type\":\"Point\",\"coordinates\":[1,2]}}}", nullptr), 1);
  EXPECT_EQ(shape.ReadGeoJson("[1, 2]", nullptr), 1);
  EXPECT_EQ(shape.GetCount(), 0);
  // Deep nesting is refused, not followed to the end of the stack.
  EXPECT_EQ(shape.ReadGeoJson(std::string(100000, '[') + std::string(100000, ']'), nullptr), 0);

  // The document mixes things the sketch never writes itself: comments, a polygon with a hole,
  // broken coordinates, a MultiPoint and an empty collection.
  const std::string document =
      "// a comment\n{ \"type\": \"FeatureCollection\", \"features\": [\n"
      "{ \"type\": \"Feature\", \"id\": 7, \"properties\": { \"half\": 0.5, \"twelve\": 12, \"big\": 4000000000,"
      " \"yes\": true, \"none\": null, \"list\": [1, \"a\", [true]], \"name\": \"n\" },"
      " \"geometry\": { \"type\": \"Polygon\", \"id\": \"g\", \"coordinates\": [ [[0,0],[4,0],[4,4],[0,0]], [[1,1],[2,1],[2,2],[1,1]] ] } },\n"
      "{ \"type\": \"Feature\", \"properties\": {}, \"geometry\": { \"type\": \"LineString\", \"coordinates\": [[0,0],[1,1,5],\"x\",[2]] } },\n"
      "{ \"type\": \"Feature\", \"properties\": {\"_markerType\": \"Circle\"}, \"geometry\": { \"type\": \"MultiPoint\", \"coordinates\": [[1,1],[2,2]] } },\n"
      "{ \"type\": \"Feature\", \"geometry\": { \"type\": \"GeometryCollection\", \"geometries\": [] } }\n"
      "] /* end */ }";
  ASSERT_EQ(shape.ReadGeoJson(document, nullptr), 1);
  // One polygon, one line and two circles from the MultiPoint; the GeometryCollection adds
  // nothing.
  ASSERT_EQ(shape.GetCount(), 4);
  const auto& polygon = static_cast<const Shape::ZQPolygon&>(*shape.GetElement(1));
  EXPECT_EQ(polygon.Ring.size(), 4u);  // the outer ring only
  EXPECT_EQ(polygon.Name, u"n");
  // Values become text: fractions get 14 decimals, whole numbers none even beyond 32 bits, null is
  // empty, and nested lists are flattened with spaces. The name went to the Name field and is not
  // repeated here. The id is the geometry's "g", not the feature's 7.
  const std::vector<ZQShape::Attribute> pairs = {{u"half", u"0.50000000000000"}, {u"twelve", u"12"},
                                                 {u"big", u"4000000000"}, {u"yes", u"true"}, {u"none", u""},
                                                 {u"list", u"1 a true"}, {u"id", u"g"}};
  EXPECT_EQ(polygon.Attributes, pairs);
  // Without style properties: the style of a new element, visible.
  const auto& line = static_cast<const Shape::ZQLine&>(*shape.GetElement(2));
  // Of the four coordinates "x" is no array and [2] has no second number; both are passed over and
  // the rest of the line is kept.
  EXPECT_EQ(line.Points.size(), 2u);
  EXPECT_EQ(line.Points[1].z, 5);
  EXPECT_EQ(line.Width, Shape::ZQLine().Width);
  EXPECT_EQ(line.Color, Shape::ZQLine().Color);
  // The _markerType property decides the class, so each point of the MultiPoint becomes a circle
  // of its own. Without a _radius property it gets the radius of a new circle.
  EXPECT_EQ(shape.GetElement(3)->Kind, ZQShape::kCircle);
  EXPECT_EQ(static_cast<const Shape::ZQCircle&>(*shape.GetElement(4)).Radial, Shape::ZQCircle().Radial);
}

TEST_F(SketchGeoJson, WebMapStyleValues) {
  struct Case {
    std::string properties;
    // From the high byte down the colour holds alpha, blue, green and red. #ff0000 at opacity 0.50
    // is therefore 0x7f0000ff: 0.5 x 255 = 127.5, cut to 127.
    uint32_t color;
    double width;
    int dash;
  };
  // "5, 10" is read as dash type 2 although the sketch writes that type as "6, 12", while a single
  // number counts as no dash. The last case has no weight and expects the default of 5.
  const std::vector<Case> cases = {
      {"\"_color\": \"#ff0000\", \"_opacity\": 0.50, \"_weight\": 5, \"_dashArray\": \"20, 10\"", 0x7f0000ffu, 5, 1},
      {"\"_color\": \"#00ff00\", \"_opacity\": 1, \"_weight\": 2.5, \"_dashArray\": \"5, 10\"", 0xff00ff00u, 2.5, 2},
      {"\"_color\": \"#0000ff\", \"_opacity\": 0.00, \"_dashArray\": \"5\"", 0x00ff0000u, 5, 0},
  };
  for (const Case& c : cases) {
    ZQShape shape;
    // The collection has no "type" member here; the features array alone is enough.
    ASSERT_EQ(shape.ReadGeoJson("{\"features\":[{\"type\":\"Feature\",\"properties\":{" + c.properties +
                                    "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[0,0],[1,1]]}}]}",
                                nullptr),
              1);
    ASSERT_EQ(shape.GetCount(), 1);
    const auto& line = static_cast<const Shape::ZQLine&>(*shape.GetElement(1));
    EXPECT_EQ(line.Color, c.color) << c.properties;
    EXPECT_EQ(line.Width, c.width) << c.properties;
    EXPECT_EQ(line.DashType, c.dash) << c.properties;
  }
  // Widths are written rounded, icon sizes from 20 x the factor.
  ZQShape shape;
  auto line = std::make_unique<Shape::ZQLine>();
  line->Points = {{0, 0}, {1, 1}};
  // 2.5 is halfway and is rounded up to 3; the icon below takes 0.33 x 20 = 6.6, written as 7.
  line->Width = 2.5;
  shape.AddElement(std::move(line));
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Factor = 0.33;
  shape.AddElement(std::move(point));
  const std::string text = Text(shape);
  EXPECT_NE(text.find("\"_weight\": 3"), std::string::npos);
  EXPECT_NE(text.find("\"_iconSize\": [ 7, 7 ]"), std::string::npos);
}

}  // namespace
