// The sketch layer: element defaults, list operations, bounds, style keys.
#include "shapes/zq_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "sketch_fixture.h"

namespace {

using Shape = ZQShape;

using SketchTest = SketchFixture;

std::unique_ptr<Shape::ZQElm> Named(const char16_t* name) {
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Name = name;
  return point;
}

std::u16string Order(const ZQShape& shape) {
  std::u16string names;
  for (int i = 1; i <= shape.GetCount(); ++i) names += shape.GetElement(i)->Name;
  return names;
}

TEST_F(SketchTest, BuiltInDefaultsAndTheSettings) {
  Shape::ZQCircleMarker marker;
  EXPECT_EQ(marker.Radial, 100.0);  // built in, until the first sketch loads the defaults
  ZQShape shape;
  const std::string id = std::to_string(shape.GetObjectId());
  EXPECT_EQ(shape.GetTitle(), u"ZQShape-" + std::u16string(id.begin(), id.end()));
  EXPECT_EQ(ZQFindShapeById(shape.GetObjectId()), &shape);
  EXPECT_EQ(Shape::ZQCircleMarker().Radial, 1000.0);
  Shape::ZQLine line;
  EXPECT_EQ(line.Color, 0x7f0000ffu);
  Shape::ZQPoint point;
  EXPECT_EQ(point.TextColor, 0xddaa0000u);
  EXPECT_EQ(point.Alpha, 255);

  // Settings: colours in hexadecimal but "LINE_Color" in decimal; the
  // marker's colour and radius keys spelt "CIRCLEARKER_", its radius 1000
  // pixels once the defaults are loaded.
  ZQShape::ResetStyleDefaults();
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"LINE_Color", u"7f00ff00"), 1);
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"CIRCLEARKER_LineColor", u"ff000001"), 1);
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"CIRCLEMARKER_LineColor", u"ff000002"), 1);
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"CIRCLEMARKER_Radial", u"250"), 1);
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"SYM_Alpha", u"128"), 1);
  {
    ZQShape configured;
    EXPECT_EQ(Shape::ZQLine().Color, 7u);
    EXPECT_EQ(Shape::ZQCircleMarker().Radial, 1000.0);
    EXPECT_EQ(Shape::ZQCircleMarker().LineColor, 0xff000001u);
    EXPECT_EQ(Shape::ZQPoint().Alpha, 128);
  }
  ZQShape::ResetStyleDefaults();
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"LINE_Color", u"4278190335"), 1);  // 0xff0000ff
  ASSERT_EQ(QyWriteProfileString(u"ZQShape", u"CIRCLEARKER_Radial", u"250"), 1);
  ZQShape configured;
  EXPECT_EQ(Shape::ZQLine().Color, 0xff0000ffu);
  EXPECT_EQ(Shape::ZQCircleMarker().Radial, 250.0);
  EXPECT_EQ(Shape::ZQCircle().Radial, 1000.0);
}

TEST_F(SketchTest, ListOperations) {
  ZQShape shape;
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) shape.AddElement(Named(name));
  shape.ClearModified();
  ASSERT_EQ(shape.MoveElement(1, 3), 1);
  EXPECT_EQ(Order(shape), u"BCAD");
  EXPECT_NE(shape.IsModified(), 0);
  ASSERT_EQ(shape.MoveElement(3, 1), 1);
  EXPECT_EQ(Order(shape), u"ABCD");
  EXPECT_EQ(shape.MoveElement(2, 2), 0);
  EXPECT_EQ(shape.SwapElements(1, 5), 0);
  ASSERT_EQ(shape.SwapElements(1, 4), 1);
  EXPECT_EQ(Order(shape), u"DBCA");

  std::unique_ptr<Shape::ZQElm> e = Named(u"E");
  EXPECT_EQ(shape.InsertElement(0, e), 0);
  ASSERT_NE(e, nullptr);  // still the caller's
  EXPECT_EQ(shape.InsertElement(2, e), 5);
  EXPECT_EQ(Order(shape), u"DEBCA");
  std::unique_ptr<Shape::ZQElm> f = Named(u"F");
  EXPECT_EQ(shape.ReplaceElement(6, f), 6);  // one past the end appends
  EXPECT_EQ(Order(shape), u"DEBCAF");
  std::unique_ptr<Shape::ZQElm> g = Named(u"G");
  EXPECT_EQ(shape.ReplaceElement(1, g), 1);
  EXPECT_EQ(Order(shape), u"GEBCAF");

  std::unique_ptr<Shape::ZQElm> kept;
  ASSERT_EQ(shape.RemoveElement(2, 0, &kept), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Live, 0);
  EXPECT_EQ(kept->Name, u"E");
  EXPECT_EQ(shape.RemoveElement(9, 1), 0);
  EXPECT_EQ(shape.CountLiveElements(), 5);

  // All elements not live: DeleteAll keeps them, but marks the sketch modified.
  for (int i = 1; i <= shape.GetCount(); ++i) shape.GetElement(i)->SetLive(0);
  shape.ClearModified();
  shape.DeleteAll();
  EXPECT_EQ(shape.GetCount(), 5);
  EXPECT_NE(shape.IsModified(), 0);
  EXPECT_EQ(shape.GetLiveElement(1), nullptr);
  shape.GetElement(1)->SetLive(1);
  shape.DeleteAll();
  EXPECT_EQ(shape.GetCount(), 0);
}

TEST_F(SketchTest, PolygonsAreClosedAndBoundsAndMovesCoverEveryPart) {
  ZQShape shape;
  auto open = std::make_unique<Shape::ZQPolygon>();
  open->Ring = {{0, 0}, {1, 0}, {1, 1}};
  shape.AddElement(std::move(open));
  EXPECT_EQ(static_cast<Shape::ZQPolygon*>(shape.GetElement(1))->Ring.size(), 4u);
  auto closed = std::make_unique<Shape::ZQPolygon>();
  closed->Ring = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  shape.AddElement(std::move(closed));
  EXPECT_EQ(static_cast<Shape::ZQPolygon*>(shape.GetElement(2))->Ring.size(), 4u);

  Shape::ZQMLine line;
  line.Parts = {{{1, 1}, {2, 3}}, {{0, 5}, {9, -1}}};
  QyDRect box;
  EXPECT_EQ(line.GetBounds(&box), 4);
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.y1, -1);
  EXPECT_EQ(box.x2, 9);
  EXPECT_EQ(box.y2, 5);
  line.Offset(1, 2);
  EXPECT_EQ(line.Parts[1][1].x, 10);
  EXPECT_EQ(line.Parts[0][0].y, 3);
  EXPECT_EQ(Shape::ZQLine().GetBounds(&box), 0);
  Shape::ZQCircleMarker marker;
  marker.Center = _FPOINT(139, 35);
  ASSERT_EQ(marker.GetBounds(&box), 1);
  EXPECT_EQ(box.x1, box.x2);
}

TEST_F(SketchTest, StyleKeys) {
  Shape::ZQPoint point;
  point.Url = u"pin";
  point.Factor = 1.5;
  EXPECT_EQ(ZQPointStyleKey(point), u"pin_1.5_ddaa0000_100");
  Shape::ZQLine line;
  line.DashType = 2;  // not part of the key
  EXPECT_EQ(ZQLineStyleKey(line), u"5.0_7f0000ff");
  EXPECT_EQ(ZQMLineStyleKey(Shape::ZQMLine()), u"5.0_7f0000ff_0.0_00ffffff");
  EXPECT_EQ(ZQPolygonStyleKey(Shape::ZQPolygon()), u"5.0_7f0000ff_7f00ff00");
}

TEST_F(SketchTest, HtmlTablesBecomeAttributes) {
  struct Case {
    std::u16string description;
    int answer;
    std::vector<ZQShape::Attribute> pairs;
    std::u16string left;
  };
  const std::u16string table = u"<table><tr><td>a</td><td>1</td></tr><tr><td>b</td><td>2</td></tr></table>";
  const std::vector<Case> cases = {
      {u"", 0, {}, u""},
      {u"plain", 1, {}, u"plain"},
      {table, 2, {{u"a", u"1"}, {u"b", u"2"}}, u""},
      {u"<b>x</b>" + table, 1, {}, u"<b>x</b>" + table},
      {u"text " + table, 2, {{u"a", u"1"}, {u"b", u"2"}}, u""},
      {u"<table><tr><td>only</td></tr></table>", 1, {}, u"<table><tr><td>only</td></tr></table>"},
  };
  for (const Case& c : cases) {
    Shape::ZQPoint point;
    point.Description = c.description;
    EXPECT_EQ(point.TableToAttributes(), c.answer);
    EXPECT_EQ(point.Attributes, c.pairs);
    EXPECT_EQ(point.Description, c.left);
  }
}

}  // namespace
