// The reader of the web map's XML drawing files: sizes, styles, geometries
// with their coordinate systems, nested points and multi-part curves.
#include "shapes/cj_gsi_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "foundation/qy_progress.h"

#include "sketch_fixture.h"

TEST(CJGsiImport, SizeTexts) {
  struct Case {
    std::u16string text;
    double size;
    int dynamic;
  } cases[] = {{u"20,dynamic", 0.8, 1}, {u"20 dynamic", 0.8, 1}, {u"20,static", 20, 0}, {u"20", 20, 0}, {u"", 0, 0}};
  for (const Case& c : cases) {
    int dynamic = -1;
    EXPECT_DOUBLE_EQ(CJParseDrawingSize(c.text, &dynamic), c.size);
    EXPECT_EQ(dynamic, c.dynamic);
  }
}

TEST(CJGsiImport, LayersStylesAndGeometries) {
  TestScratch dir;
  {
    std::ofstream out(dir.Path("draw.xml"));
    out << R"XML(<?xml version="1.0" encoding="utf-8"?>
<gsi><LAYER><name>現地</name><description>d</description>
<style><name>s</name><type>polygon</type><rgb>255,0,0</rgb><hrgb>#00ff00</hrgb><transparent>off</transparent>
<width>2.5</width><brush>cross45</brush><style>dashdot</style><size>0</size><empty/>
<symbol><size>40,dynamic</size><uri>http://example.com/a.png</uri></symbol></style>
<circle><radius>5</radius><radius>3</radius><CRS uuidref="JGD2000 / (B, L)">x</CRS>
<coordinate>35.5 139.5</coordinate></circle>
<point><point><CRS>JGD2000 / 9</CRS><coordinate>1 2</coordinate></point><name>後</name></point>
<curve><GM_Curve/><coordinate>1 1</coordinate><GM_Curve/><coordinate>2 2</coordinate><coordinate>3 3</coordinate>
<GM_Curve/><coordinate>4 4</coordinate></curve>
</LAYER><other/><layer/></gsi>
)XML";
  }
  CJShape::GsiCJImport reader;
  int early = -1;
  ASSERT_EQ(reader.ReadFile(dir.Wide("draw.xml"), &early), 1);
  EXPECT_EQ(early, 0);
  ASSERT_EQ(reader.Features.size(), 2u);
  const CJDrawingFeature& f = *reader.Features[0];
  EXPECT_EQ(f.Name, u"現地");
  EXPECT_EQ(f.Description, u"d");
  const CJDrawingStyle& s = f.Style;
  EXPECT_EQ(s.Name, u"s");
  EXPECT_EQ(s.Kind, CJDrawingStyle::kPolygon);
  EXPECT_EQ(s.Rgb, 0x0000ffu);
  EXPECT_EQ(s.Hrgb, 0x00ff00u);
  EXPECT_EQ(s.HasHrgb, 1);
  EXPECT_EQ(s.Transparent, 0);
  EXPECT_DOUBLE_EQ(s.Width, 2.5);
  EXPECT_EQ(s.Brush, 5);
  EXPECT_EQ(s.LineStyle, 3);
  EXPECT_DOUBLE_EQ(s.Size, 12);  // 0 becomes 12
  EXPECT_DOUBLE_EQ(s.SymbolSize, 1.6);
  EXPECT_EQ(s.SymbolUri, u"http://example.com/a.png");
  ASSERT_EQ(f.Geometries.size(), 3u);
  const CJDrawingGeometry& circle = *f.Geometries[0];
  EXPECT_DOUBLE_EQ(circle.Radius, 5);
  EXPECT_EQ(circle.CrsKind, CJDrawingGeometry::kCrsLatLonOrZone);  // B before L
  ASSERT_EQ(circle.Points.size(), 1u);
  EXPECT_EQ(circle.Points[0].x, 35.5);
  const CJDrawingGeometry& point = *f.Geometries[1];
  EXPECT_EQ(point.CrsZone, 9);
  EXPECT_EQ(point.Name, u"後");  // read after the nested point ended
  ASSERT_EQ(point.Points.size(), 1u);
  const CJDrawingGeometry& curve = *f.Geometries[2];
  EXPECT_EQ(curve.Points.size(), 1u);
  ASSERT_EQ(curve.Parts.size(), 2u);
  EXPECT_EQ(curve.Parts[0].size(), 2u);
  EXPECT_EQ(curve.Parts[1][0].x, 4);
  EXPECT_EQ(CJShape::GsiCJImport().ReadFile(dir.Wide("missing.xml")), 0);

  // With a progress object: the byte position over the size at the end
  // tags, rising to the end; a cancel answer is remembered, the read goes on.
  struct Recorder : QyProgress {
    int OnProgress(double fraction) override {
      fractions.push_back(fraction);
      return fractions.size() == 3 ? 1 : 0;
    }
    std::vector<double> fractions;
  } progress;
  CJShape::GsiCJImport watched;
  watched.SetProgress(&progress);
  ASSERT_EQ(watched.ReadFile(dir.Wide("draw.xml")), 1);
  EXPECT_EQ(watched.Features.size(), 2u);
  EXPECT_EQ(watched.Cancelled, 1);
  ASSERT_GT(progress.fractions.size(), 10u);
  EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
  EXPECT_GT(progress.fractions.front(), 0.0);
  EXPECT_LE(progress.fractions.back(), 1.0);
  EXPECT_EQ(reader.Cancelled, 0);
}
