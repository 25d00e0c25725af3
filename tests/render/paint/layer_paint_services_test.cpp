// The layer's own answers to the feature drawers, end to end through a fill.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "render/paint/layer_paint_services.h"

using LayerPaintServicesTest = PaintFixture;

TEST_F(LayerPaintServicesTest, OutlinesFromBoundaryArcsFillThroughTheRenderer) {
  const int arc = AddArc(Square(20, 20, 80, 80));
  const int polygon = AddPolygon(Square(0, 0, 1, 1));  // the fixture's own outline is not used here
  // Both squares are closed rings of five points, so the size check below cannot tell them apart;
  // the start point in the recorded draw call at the end can.
  layer.GetPolygon(polygon, 1)->PBA[0] = arc;
  LayerPaintServices layerServices(&layer);
  std::vector<_FPOINT> outline;
  ASSERT_EQ(1, layerServices.GetPolygonOutline(polygon, &outline));
  ASSERT_EQ(5u, outline.size());
  EXPECT_EQ(outline.front().x, outline.back().x);
  EXPECT_EQ(outline.front().y, outline.back().y);
  // No polygon was added under this index, so the answer is 0 instead of an outline.
  EXPECT_EQ(0, layerServices.GetPolygonOutline(polygon + 5, &outline));
  EXPECT_EQ(-1, layerServices.GetUnionPilot(3, 1));
  EXPECT_EQ(nullptr, layerServices.GetKindRenderParams(9));

  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  layer.SetKindDb(kOrvKindPolygon, table, 1);
  table->SetRecordCount(2);
  // The polygon's record holds 1, which the brush range 1 to 1 below includes.
  table->SetCellInt(0, polygon, 1);
  RenderParams params;
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 1;
  brush.Color = RGB(0, 0, 255);
  params.AppendPolBrushes(&brush, 1, 0);
  // Only the address is stored, so params must stay alive until DrawPolygons returns.
  layerServices.renderParams[3] = &params;
  layerServices.renderFlags[3] = {1};
  layer.GetDispFields(kOrvKindPolygon, 0)->LDShape[0] = 1;
  paint.currentLayer = &layer;
  paint.layerServices = &layerServices;
  const uint8_t fill[4] = {1, 0, 0, 0};
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  // One ring of five points, starting at device (20, 180), where the arc's map corner (20, 20)
  // lands.
  EXPECT_EQ((std::vector<std::string>{"PolyPolygon 1 5 20 180"}), Calls());
}

TEST_F(LayerPaintServicesTest, CoordinateAndHeightTextsComeFromTheLayer) {
  LayerPaintServices layerServices(&layer);
  const _FPOINT point{100, 200, 12.3456};
  EXPECT_EQ(layer.FormatCoordinate(point, 0, 2, 0, 0), layerServices.FormatCoordinate(point, 0, 2, 0, 0));
  // Without this check, two empty texts would pass the comparison above.
  EXPECT_FALSE(layerServices.FormatCoordinate(point, 0, 2, 0, 0).empty());
  EXPECT_EQ(layer.FormatHeight(point.z, 1, 0), layerServices.FormatHeight(point.z, 1, 0));
  // With a null layer the height text is empty.
  EXPECT_EQ(std::u16string(), LayerPaintServices(nullptr).FormatHeight(1.0, 1, 0));
}
