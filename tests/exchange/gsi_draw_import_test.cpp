// The two readers of the GSI drawing XML over one file with every style
// child and feature kind: sizes in millimetres, colours, brushes, line
// styles, reference systems, curves and parts, and the header that only
// the tree reader reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/test_scratch.h"
#include "exchange/fgd/gsi_draw_import.h"
#include "fgd_gml_writer.h"
#include "gsi_draw_target.h"
#include "../support/replay_cases.h"
#include <filesystem>
#include "platform/plat_utf8.h"

namespace gsi_draw_test {

const char* kDrawing = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
<Affixture><description>作図データ</description><DateTime>2020-01-01T10:00:00</DateTime><MapTime>2019</MapTime>
<rect>139.7,35.6,139.8,35.7</rect>
<layer><name>付属</name><style><type>text</type></style></layer>
</Affixture>
<layer><name>線</name><description>道路</description>
<style><name>太線</name><type>string</type><rgb>#FF0000</rgb><brgb>0,255,0</brgb><hrgb>#0000FF</hrgb>
<transparent>on</transparent><width>1</width><size>12 dynamic</size><brush>rightdown</brush>
<font><size>12</size></font><symbol><uri>http://x/sym.png</uri><size>24</size></symbol><mode>add</mode>
<style>dash</style><uri>rect-open-green</uri></style>
<curve><name>曲線</name><description>説明</description><attribute>属性</attribute>
<CRS uuidref="L/B">JGD2011 / 6668</CRS><CRS>B L</CRS>
<GM_Curve><coordinate>139.71 35.61 139.72 35.62</coordinate><coordinate>139.73 35.63</coordinate></GM_Curve>
<GM_Curve><coordinate>139.74 35.64</coordinate></GM_Curve></curve>
<point><point><coordinate>139.75 35.65</coordinate></point><radius>3</radius><radius>2</radius></point>
<surface><CRS>EPSG/6668</CRS><coordinate>1 2</coordinate></surface>
<annotation><name>注記</name></annotation>
<circle><radius>10</radius></circle>
<image src="photo.png"><coordinate>5 6</coordinate></image>
</layer>
<layer><name>記号</name><style><type>symbol</type><style>dash</style><brush>null</brush><transparent>off</transparent>
<size></size></style></layer>
</root>
)";

}  // namespace gsi_draw_test

TEST(GsiDrawImport, SizesInMillimetres) {
  struct Case {
    const char16_t* text;
    double mm;
    int dynamic;
  };
  const Case cases[] = {{u"12", 12.0 / 96 * 25.4, 0}, {u"12 dynamic", 0.48, 1}, {u"", 3.0, 0}, {u"1", 0.264583, 0},
                        {u"24,dynamic", 0.96, 1}};
  for (const Case& c : cases) {
    int32_t dynamic = -1;
    EXPECT_NEAR(GsiParseSize(c.text, &dynamic), c.mm, 1e-6) << plat::ToUtf8(c.text);
    EXPECT_EQ(dynamic, c.dynamic);
  }
  EXPECT_NEAR(GsiParseSize(u"12"), 3.175, 1e-12);
}

TEST(GsiDrawImport, BothReadersReadTheLayers) {
  TestScratch scratch;
  const std::string path = scratch.Path("drawing.xml");
  fgd_test::WriteFile(path, gsi_draw_test::kDrawing);

  GsiCJImport stream;
  stream.Init(0, nullptr);
  ASSERT_EQ(stream.Open(plat::FromUtf8(path), -1), 1);
  stream.Parse();
  GsiAffixImport tree;
  ASSERT_EQ(tree.ParseFile(plat::FromUtf8(path)), 1);

  // The streaming reader also reads the layer inside the header.
  ASSERT_EQ(stream.layers.size(), 3u);
  ASSERT_EQ(tree.layers.size(), 3u);
  EXPECT_EQ(stream.layers[0]->name, u"付属");
  EXPECT_EQ(tree.layers[0]->name, u"付属");  // taken out as it completed, before its header
  EXPECT_EQ(tree.affixture.description, u"作図データ");
  EXPECT_EQ(tree.affixture.mapTime, u"2019");
  EXPECT_DOUBLE_EQ(tree.affixture.rect[3], 35.7);

  for (GsiDrawLayer* line : {stream.layers[1].get(), tree.layers[1].get()}) {
    const bool streamed = line == stream.layers[1].get();
    SCOPED_TRACE(streamed ? "stream" : "tree");
    const GsiDrawStyle& s = line->style;
    EXPECT_EQ(line->description, u"道路");
    EXPECT_EQ(s.name, u"太線");
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.rgb, streamed ? 0x0000FFu : 0x00FF00u);  // the tree reader's "uri" says green
    EXPECT_EQ(s.brgb, 0x00FF00u);
    EXPECT_EQ(s.hrgb, 0xFF0000u);
    EXPECT_EQ(s.hasHrgb, 1);
    EXPECT_EQ(s.transparent, 1);
    EXPECT_NEAR(s.width, 0.264583, 1e-6);
    EXPECT_EQ(s.lineStyle, 1);
    EXPECT_EQ(s.symbolUri, u"http://x/sym.png");
    EXPECT_NEAR(s.symbolSize, 6.35, 1e-9);
    if (streamed) {
      EXPECT_NEAR(s.size, 3.175, 1e-9);  // the font's size came last
      EXPECT_EQ(s.dynamicSize, 0);
      EXPECT_EQ(s.brush, 5);
      EXPECT_EQ(s.mode, u"add");
      EXPECT_EQ(s.symbolShape, 12);
    } else {
      EXPECT_NEAR(s.size, 0.48, 1e-9);
      EXPECT_EQ(s.brush, 8);  // "open" in the uri
      EXPECT_EQ(s.mode, u"");
      EXPECT_EQ(s.symbolShape, 11);
    }
    ASSERT_EQ(line->features.size(), 6u);
    const GsiDrawFeature& curve = *line->features[0];
    EXPECT_EQ(curve.name, u"曲線");
    EXPECT_EQ(curve.attribute, u"属性");
    // The first "CRS": its uuidref "L/B" (stream) or its text (tree); the
    // second is ignored.
    if (streamed) {
      EXPECT_EQ(curve.axisOrder, 2);  // the text after the attribute: "/ 6668"
      EXPECT_EQ(curve.crsCode, 6668);
    } else {
      EXPECT_EQ(curve.axisOrder, 2);
      EXPECT_EQ(curve.crsCode, 6668);
    }
    // Four numbers in a coordinate: one point streamed, two from the tree.
    ASSERT_EQ(curve.points.size(), streamed ? 2u : 3u);
    EXPECT_DOUBLE_EQ(curve.points[0].x, 139.71);
    EXPECT_DOUBLE_EQ(curve.points[0].y, 35.61);
    ASSERT_EQ(curve.parts.size(), 1u);
    EXPECT_DOUBLE_EQ(curve.parts[0][0].x, 139.74);
    EXPECT_DOUBLE_EQ(line->features[1]->radius, 3);
    ASSERT_EQ(line->features[1]->points.size(), 1u);
    EXPECT_EQ(line->features[2]->crsCode, 6668);
    EXPECT_EQ(line->features[3]->name, u"注記");
    EXPECT_DOUBLE_EQ(line->features[4]->radius, 10);
    EXPECT_EQ(line->features[5]->src, u"photo.png");
  }
  for (GsiDrawLayer* symbol : {stream.layers[2].get(), tree.layers[2].get()}) {
    EXPECT_EQ(symbol->style.type, 4);
    EXPECT_EQ(symbol->style.lineStyle, 0);  // not a line style for a symbol
    EXPECT_EQ(symbol->style.brush, 8);
    EXPECT_EQ(symbol->style.transparent, 0);
  }
}

// A "CRS" whose text names "L" before "B" gives longitude first.
TEST(GsiDrawImport, ReferenceTextsGiveTheAxisOrder) {
  TestScratch scratch;
  const std::string path = scratch.Path("crs.xml");
  fgd_test::WriteFile(path,
                      "<root><layer><point><CRS>経度L緯度B</CRS><coordinate>1 2</coordinate></point>"
                      "<point><CRS>緯度B経度L</CRS></point><point><CRS>なし</CRS><CRS>x/4326</CRS></point></layer></root>");
  GsiAffixImport tree;
  ASSERT_EQ(tree.ParseFile(plat::FromUtf8(path)), 1);
  ASSERT_EQ(tree.layers.size(), 1u);
  ASSERT_EQ(tree.layers[0]->features.size(), 3u);
  EXPECT_EQ(tree.layers[0]->features[0]->axisOrder, 1);
  EXPECT_EQ(tree.layers[0]->features[1]->axisOrder, 2);
  EXPECT_EQ(tree.layers[0]->features[2]->crsCode, 4326);
}

// The fuzzer's cases replay, and the drawing cut at every 64 bytes ends with
// a result (the sanitizer build shows any fault).
TEST(GsiDrawImport, CutAndFuzzedDrawingsEndWithoutFault) {
  EXPECT_GE(ReplayCases(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "gsi_draw_cases", exchange_test::RunGsiDrawRead), 1);
  const std::string drawing = gsi_draw_test::kDrawing;
  for (size_t cut = 0; cut < drawing.size(); cut += 64)
    exchange_test::RunGsiDrawRead(reinterpret_cast<const uint8_t*>(drawing.data()), cut);
}
