// Reading sketches from KML: the document as this program's writer lays it
// out (styles, folders of every element kind), style lookups, coordinates
// that are not degrees, and damaged or missing files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/qy_profile_values.h"
#include "sketch_fixture.h"

namespace {

using Shape = ZQShape;
using SketchKml = SketchFixture;

// Wraps a body in the XML header and the kml and Document elements, so each test writes only the
// part it is about.
std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\r\n"
         "<Document>" + body + "</Document>\r\n</kml>\r\n";
}

// Puts one placemark in a folder of its own. The folder name matters for polygons, where it
// decides what the ring is taken to have been.
std::string Placemark(const std::string& folder, const std::string& inner) {
  return "<Folder><name>" + folder + "</name><visibility>1</visibility><open>1</open><Placemark>" + inner +
         "</Placemark></Folder>";
}

// KML colours are written as alpha, blue, green, red, and the tests expect the same eight digits
// back as one number: 7f00ff00 is read as 0x7f00ff00. Only ZQ_STRING2 has the second colour and
// width, which a multi-part line needs.
const char kStyles[] =
    "<Style id=\"ZQ_TEXT1\"><IconStyle><scale>1.5</scale><heading>0.0</heading><Icon><href>pin.png</href></Icon>"
    "</IconStyle><LabelStyle><color>ff0000ff</color><scale>2.0</scale></LabelStyle></Style>"
    "<Style id=\"ZQ_STRING1\"><LineStyle><color>7f00ff00</color><width>3</width></LineStyle></Style>"
    "<Style id=\"ZQ_STRING2\"><LineStyle><color>ff112233</color><width>7</width><colorB>80ffffff</colorB>"
    "<widthB>9</widthB></LineStyle></Style>"
    "<Style id=\"ZQ_POLYGON1\"><LineStyle><color>ff0000ff</color><width>2</width></LineStyle>"
    "<PolyStyle><color>4000ff00</color><fill>1</fill></PolyStyle></Style>";

// Four corners without the first one repeated, so that the reader has to close the ring itself.
const char kRing[] = "139.0,35.0 139.0,35.5 139.5,35.5 139.5,35.0";

TEST_F(SketchKml, TheWritersLayoutReadsBackIntoEveryKind) {
  // One placemark of each kind, in the order in which the elements are checked further down. The
  // last three share one ring and one style, so only their folder names tell them apart.
  const std::string body =
      std::string("<name>現場メモ</name>") + kStyles +
      Placemark("ZQ_SYMBOL0", "<name>点</name><description><![CDATA[<table><tr><td>種別</td><td>杭</td></tr>"
                              "</table>]]></description><styleUrl>#ZQ_TEXT1</styleUrl>"
                              "<Point><coordinates>139.25,35.75,12.5</coordinates></Point>") +
      Placemark("ZQ_STRING1", "<name>線</name><styleUrl>#ZQ_STRING1</styleUrl>"
                              "<LineString><coordinates>139.0,35.0 139.5,35.5\r\n139.75,35.25</coordinates></LineString>") +
      Placemark("ZQ_STRING2", "<styleUrl>#ZQ_STRING2</styleUrl><MultiGeometry>"
                              "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
                              "<LineString><coordinates>5,6 7,8 9,10</coordinates></LineString></MultiGeometry>") +
      Placemark("ZQ_POLY3", std::string("<styleUrl>#ZQ_POLYGON1</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
                                        "<coordinates>") + kRing + "</coordinates></LinearRing></outerBoundaryIs></Polygon>") +
      Placemark("ZQ_CIRCLE4", std::string("<styleUrl>#ZQ_POLYGON1</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
                                          "<coordinates>") + kRing + "</coordinates></LinearRing></outerBoundaryIs></Polygon>") +
      Placemark("ZQ_CIRCLEMARKER5", std::string("<styleUrl>#ZQ_POLYGON1</styleUrl><Polygon><outerBoundaryIs>"
                                                "<LinearRing><coordinates>") + kRing +
                                        "</coordinates></LinearRing></outerBoundaryIs></Polygon>");
  // The stream is a temporary and is closed at the end of this statement, so the whole document is
  // on disk before it is read.
  std::ofstream(dir.Path("memo.kml"), std::ios::binary) << Document(body);
  ZQShape shape;
  ASSERT_EQ(shape.ReadKmlFile(dir.Wide("memo.kml")), 1);
  // Filling a sketch from a file does not count as an edit.
  EXPECT_FALSE(shape.IsModified());
  EXPECT_EQ(shape.GetTitle(), u"現場メモ");
  ASSERT_EQ(shape.GetCount(), 6);

  const auto* point = static_cast<Shape::ZQPoint*>(shape.GetElement(1));
  // The cast above is unchecked, so the kind has to be asserted before fields of the derived type
  // are looked at.
  ASSERT_EQ(point->Kind, Shape::kPoint);
  EXPECT_EQ(point->Name, u"点");
  EXPECT_EQ(point->Url, u"pin.png");
  EXPECT_EQ(point->Factor, 1.5);
  EXPECT_EQ(point->TextColor, 0xff0000ffu);
  EXPECT_EQ(point->TextFactor, 2.0);
  EXPECT_EQ(point->Position.x, 139.25);
  EXPECT_EQ(point->Position.y, 35.75);
  EXPECT_EQ(point->Position.z, 12.5);
  // The description was nothing but a two-cell table row. It has become the attribute pair checked
  // next, and no text is left over.
  EXPECT_TRUE(point->Description.empty());
  ASSERT_EQ(point->Attributes.size(), 1u);
  EXPECT_EQ(point->Attributes[0], Shape::Attribute(u"種別", u"杭"));

  const auto* line = static_cast<Shape::ZQLine*>(shape.GetElement(2));
  ASSERT_EQ(line->Kind, Shape::kLine);
  // The first two coordinates are parted by a space and the last two by a line break, and both
  // count as separators.
  EXPECT_EQ(line->Points.size(), 3u);
  EXPECT_EQ(line->Color, 0x7f00ff00u);
  EXPECT_EQ(line->Width, 3.0);

  const auto* multi = static_cast<Shape::ZQMLine*>(shape.GetElement(3));
  ASSERT_EQ(multi->Kind, Shape::kMultiLine);
  ASSERT_EQ(multi->Parts.size(), 2u);
  EXPECT_EQ(multi->Parts[1].size(), 3u);
  // The plain colour and width of the style go to the F pair, colorB and widthB to the B pair.
  EXPECT_EQ(multi->ColorF, 0xff112233u);
  EXPECT_EQ(multi->WidthF, 7.0);
  EXPECT_EQ(multi->ColorB, 0x80ffffffu);
  EXPECT_EQ(multi->WidthB, 9.0);

  // The folder name tells what a ring stood for; rings come back closed.
  const int fromCircle[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    const auto* polygon = static_cast<Shape::ZQPolygon*>(shape.GetElement(4 + i));
    ASSERT_EQ(polygon->Kind, Shape::kPolygon);
    // ZQ_POLY3 gives 0, ZQ_CIRCLE4 gives 1 and ZQ_CIRCLEMARKER5 gives 2.
    EXPECT_EQ(polygon->FromCircle, fromCircle[i]) << i;
    EXPECT_EQ(polygon->Ring.size(), 5u);
    EXPECT_EQ(polygon->LineColor, 0xff0000ffu);
    EXPECT_EQ(polygon->FillColor, 0x4000ff00u);
    EXPECT_EQ(polygon->Width, 2.0);
  }
}

// Which placemarks find a style: by id, by id with "ZQ_" before it, the
// first of two styles of one id, and only styles already read.
TEST_F(SketchKml, StylesAreFoundByIdOrWithThePrefixOnceRead) {
  const std::string point = "<Point><coordinates>139,35</coordinates></Point>";
  // Six placemarks, of which two give nothing: "early" refers to a style that comes after it, and
  // "unknown" to one that does not exist. The last placemark uses the same style as "early" and is
  // read, because by then the style is known.
  const std::string body =
      "<Placemark><name>early</name><styleUrl>#late</styleUrl>" + point + "</Placemark>"
      "<Style id=\"late\"><IconStyle><Icon><href>late.png</href></Icon></IconStyle></Style>"
      "<Style id=\"ZQ_pre\"><IconStyle><Icon><href>pre.png</href></Icon></IconStyle></Style>"
      "<Style id=\"twice\"><IconStyle><Icon><href>first.png</href></Icon></IconStyle></Style>"
      "<Style id=\"twice\"><IconStyle><Icon><href>second.png</href></Icon></IconStyle></Style>"
      "<Placemark><name>prefixed</name><styleUrl>#pre</styleUrl>" + point + "</Placemark>"
      "<Placemark><name>twice</name><styleUrl>#twice</styleUrl>" + point + "</Placemark>"
      "<Placemark><name>unknown</name><styleUrl>#none</styleUrl>" + point + "</Placemark>"
      "<Placemark><name>unstyled</name>" + point + "</Placemark>"
      "<Placemark><styleUrl>#late</styleUrl><description>a &lt;b&gt; label</description>" + point + "</Placemark>";
  std::ofstream(dir.Path("styles.kml"), std::ios::binary) << Document(body);
  ZQShape shape;
  // The line stays element 1, so the points kept start at 2: prefixed, twice, unstyled and the one
  // without a name, five elements in all.
  shape.AddElement(std::make_unique<Shape::ZQLine>());  // reading appends
  ASSERT_EQ(shape.ReadKmlFile(dir.Wide("styles.kml")), 1);
  // The placemark without a style reference reads with the default style,
  // as KML of other programs has it; the unknown reference gives nothing.
  ASSERT_EQ(shape.GetCount(), 5);
  // Valid only for numbers that hold points, since the cast is not checked.
  const auto url = [&](int n) { return static_cast<Shape::ZQPoint*>(shape.GetElement(n))->Url; };
  EXPECT_EQ(shape.GetElement(2)->Name, u"prefixed");
  EXPECT_EQ(url(2), u"pre.png");
  EXPECT_EQ(url(3), u"first.png");
  EXPECT_EQ(shape.GetElement(4)->Name, u"unstyled");
  EXPECT_TRUE(url(4).empty());
  // A point with an icon but no name keeps its description.
  const auto* labelled = static_cast<Shape::ZQPoint*>(shape.GetElement(5));
  // The entities are decoded, so the angle brackets arrive as plain characters of the text.
  EXPECT_EQ(labelled->Description, u"a <b> label");
  EXPECT_TRUE(labelled->Label.empty());
}

// The counterpart of the last placemark in the test before: there the style has an icon and the
// text stays a description, here it has none and the text moves to the label, leaving the
// description empty.
TEST_F(SketchKml, APointWithoutIconOrNameShowsItsDescriptionAsLabel) {
  std::ofstream(dir.Path("label.kml"), std::ios::binary)
      << Document("<Style id=\"s\"><LabelStyle><color>ff00ff00</color></LabelStyle></Style>"
                  "<Placemark><styleUrl>#s</styleUrl><description>&lt;b&gt;杭&lt;/b&gt;</description>"
                  "<Point><coordinates>139,35</coordinates></Point></Placemark>");
  ZQShape shape;
  ASSERT_EQ(shape.ReadKmlFile(dir.Wide("label.kml")), 1);
  ASSERT_EQ(shape.GetCount(), 1);
  const auto* point = static_cast<Shape::ZQPoint*>(shape.GetElement(1));
  EXPECT_EQ(point->Label, u"<b>杭</b>");
  EXPECT_TRUE(point->Description.empty());
  EXPECT_EQ(point->TextColor, 0xff00ff00u);
}

// Coordinates outside degrees: dropped without a zone, converted from the
// plane zone of "RectKei" with one (checked against PROJ's cs2cs for
// JGD2011 zone 9, EPSG:6677, at 1000 m north and east of its origin).
TEST_F(SketchKml, PlaneCoordinatesNeedTheZoneSetting) {
  // 1000 can be neither a longitude nor a latitude. Both numbers are the same, so the expected
  // position does not depend on which of them is taken as north.
  std::ofstream(dir.Path("plane.kml"), std::ios::binary)
      << Document("<Style id=\"s\"/><Placemark><name>p</name><styleUrl>#s</styleUrl>"
                  "<Point><coordinates>1000,1000</coordinates></Point></Placemark>");
  {
    ZQShape shape;
    // The read itself succeeds although its only point is dropped, so the return value alone does
    // not tell that something was read.
    ASSERT_EQ(shape.ReadKmlFile(dir.Wide("plane.kml")), 1);
    EXPECT_EQ(shape.GetCount(), 0);
  }
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"RectKei", u"9"), 1);
  // Has to be created after the setting is written, because a sketch made earlier would not have
  // picked up zone 9.
  ZQShape shape;
  ASSERT_EQ(shape.ReadKmlFile(dir.Wide("plane.kml")), 1);
  ASSERT_EQ(shape.GetCount(), 1);
  const auto* point = static_cast<Shape::ZQPoint*>(shape.GetElement(1));
  // 1e-8 degrees is about a millimetre.
  EXPECT_NEAR(point->Position.x, 139.8444266443, 1e-8);
  EXPECT_NEAR(point->Position.y, 36.0090127194, 1e-8);
  // Puts the zone back to none, so that later tests in the same process do not have their
  // coordinates converted.
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"RectKei", u"0"), 1);
  ZQShape reset;  // the zone is read again by the next sketch
}

TEST_F(SketchKml, DamagedFilesKeepWhatWasReadAndMissingFilesAnswerZero) {
  // Cut inside the second placemark: the first one is read.
  std::string text = Document(std::string(kStyles) +
                              Placemark("ZQ_STRING1", "<styleUrl>#ZQ_STRING1</styleUrl><LineString><coordinates>"
                                                      "1,2 3,4</coordinates></LineString>") +
                              Placemark("ZQ_STRING1", "<name>cut</name>"));
  // Keeps eight characters from the start of the match, so the text ends in "<name>cu" with the
  // name, placemark, folder and document all left open.
  text = text.substr(0, text.find("<name>cut<") + 8);
  std::ofstream(dir.Path("cut.kml"), std::ios::binary) << text;
  ZQShape shape;
  int endedEarly = 0;
  // A cut file still answers 1. Only the second argument tells the caller that the document
  // stopped before its end.
  EXPECT_EQ(shape.ReadKmlFile(dir.Wide("cut.kml"), &endedEarly), 1);
  EXPECT_EQ(shape.GetCount(), 1);
  EXPECT_EQ(endedEarly, 1);
  // A whole document reads to its end.
  std::ofstream(dir.Path("whole.kml"), std::ios::binary) << Document(kStyles);
  ZQShape whole;
  // Set to 1 beforehand, so the 0 expected below must have been written by the read.
  endedEarly = 1;
  EXPECT_EQ(whole.ReadKmlFile(dir.Wide("whole.kml"), &endedEarly), 1);
  EXPECT_EQ(endedEarly, 0);
  ZQShape missing;
  // An element put in beforehand shows that a failed read leaves the sketch's contents alone.
  missing.AddElement(std::make_unique<Shape::ZQLine>());
  EXPECT_EQ(missing.ReadKmlFile(dir.Wide("none.kml")), 0);
  EXPECT_EQ(missing.GetCount(), 1);
}

}  // namespace
