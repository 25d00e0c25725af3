// A layer rewritten between a plane zone and degrees: every valid node,
// arc vertex, point and shown label point is converted, checked against
// PROJ's own transformation of the same coordinates; deleted records and
// hidden label points keep theirs; the layer adopts the target block, is
// marked modified and stamped; a layer in the wrong system is left alone.
#include <gtest/gtest.h>
#include <proj.h>

#include <cstring>
#include <vector>

#include "layer_test_coords.h"
#include "layers/orv_layer.h"

namespace {

// PROJ's answer for (easting, northing) of JGD2011 zone IX in degrees.
_FPOINT ProjZoneIXToDegrees(double easting, double northing) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:6677", "EPSG:6668", nullptr);
  PJ* transform = proj_normalize_for_visualization(context, raw);
  const PJ_COORD out = proj_trans(transform, PJ_FWD, proj_coord(easting, northing, 0, 0));
  proj_destroy(transform);
  proj_destroy(raw);
  proj_context_destroy(context);
  return _FPOINT(out.xy.x, out.xy.y);
}

struct Layer {
  OrvLayer layer;
  int arc = 0, deletedPoint = 0, point = 0;
  Layer() {
    SetPlane(layer, 9, 2, -7000, -36000, -5000, -34000);
    const _FPOINT vertices[] = {{-6000, -35000, 7}, {-5900, -35400, 8}, {-5500, -35100, 9}};
    arc = layer.AddArc(vertices, 3, 0, 0);
    const _FPOINT at(-5800, -35300);
    point = layer.AddPoint(1, &at, 0);
    const _FPOINT gone(-5700, -35200);
    deletedPoint = layer.AddPoint(1, &gone, 0);
    layer.GetPoint(deletedPoint, 1)->Valid = 0;
    OrvArcRecord* record = layer.GetArc(arc, 1);
    record->CP[0] = -5950;
    record->CP[1] = -35200;
    record->CP[2] = 0;  // no label anchor
    layer.ClearModified();
  }
};

TEST(OrvLayerCoordSystem, PlaneZoneToDegreesAgreesWithProj) {
  Layer l;
  OrvLayer degrees;
  SetDegrees(degrees, 2, 139.7, 35.6, 139.8, 35.7);
  ASSERT_EQ(l.layer.ConvertToDegrees(degrees.GetBlock()), 1);
  EXPECT_TRUE(l.layer.IsDegrees());
  EXPECT_TRUE(l.layer.IsModified());
  const OrvArcRecord* arc = l.layer.GetArc(l.arc, 1);
  const double plane[][2] = {{-6000, -35000}, {-5900, -35400}, {-5500, -35100}};
  for (int i = 0; i < 3; ++i) {
    const _FPOINT want = ProjZoneIXToDegrees(plane[i][0], plane[i][1]);
    EXPECT_NEAR(arc->AP[3 * i], want.x, 1e-8) << i;
    EXPECT_NEAR(arc->AP[3 * i + 1], want.y, 1e-8) << i;
    EXPECT_EQ(arc->AP[3 * i + 2], 7 + i);  // z stays
  }
  EXPECT_EQ(arc->CP[0], -5950);  // the anchor is not shown: unchanged
  const _FPOINT want = ProjZoneIXToDegrees(-5800, -35300);
  EXPECT_NEAR(l.layer.GetPoint(l.point, 1)->P[0], want.x, 1e-8);
  EXPECT_NEAR(l.layer.GetPoint(l.point, 1)->P[1], want.y, 1e-8);
  EXPECT_EQ(l.layer.GetPoint(l.deletedPoint, 1)->P[0], -5700);
  // The arc's end nodes moved with it.
  const OrvNodeRecord* start = l.layer.GetNode(arc->N1, 1);
  EXPECT_NEAR(start->P[0], arc->AP[0], 1e-12);
  EXPECT_NEAR(start->P[1], arc->AP[1], 1e-12);
  EXPECT_GT(arc->TM, 0);
  EXPECT_NEAR(arc->Bounds[0], std::min(arc->AP[0], std::min(arc->AP[3], arc->AP[6])), 1e-12);
}

TEST(OrvLayerCoordSystem, DegreesBackToThePlaneZoneAndWrongSystemsRefused) {
  Layer l;
  const CoordBlock plane = l.layer.GetBlock();
  OrvLayer degrees;
  SetDegrees(degrees, 2, 139.7, 35.6, 139.8, 35.7);
  // Wrong systems: nothing happens.
  EXPECT_EQ(l.layer.ConvertDegreesToPlane(plane), 0);
  EXPECT_FALSE(l.layer.IsModified());
  ASSERT_EQ(l.layer.ConvertToDegrees(degrees.GetBlock()), 1);
  EXPECT_EQ(l.layer.ConvertToDegrees(degrees.GetBlock()), 0);
  ASSERT_EQ(l.layer.ConvertDegreesToPlane(plane), 1);
  EXPECT_EQ(l.layer.GetBlock().RectKei, 9);
  const OrvArcRecord* arc = l.layer.GetArc(l.arc, 1);
  EXPECT_NEAR(arc->AP[3], -5900, 1e-4);
  EXPECT_NEAR(arc->AP[4], -35400, 1e-4);
  EXPECT_NEAR(l.layer.GetPoint(l.point, 1)->P[0], -5800, 1e-4);
}

TEST(OrvLayerCoordSystem, AnEmptyLayerAdoptsTheTarget) {
  OrvLayer layer;
  SetPlane(layer, 9, 2, -7000, -36000, -5000, -34000);
  OrvLayer degrees;
  SetDegrees(degrees, 2, 139.7, 35.6, 139.8, 35.7);
  EXPECT_EQ(layer.ConvertToDegrees(degrees.GetBlock()), 1);
  EXPECT_TRUE(layer.IsDegrees());
}

// The coordinate block comes out byte for byte; the layer keeps it.
TEST(OrvLayerCoordSystem, TheParamsAreTheBlockByteForByte) {
  OrvLayer layer;
  SetPlane(layer, 9, 2, -7000, -36000, -5000, -34000);
  const CoordBlock before = layer.GetBlock();
  std::vector<uint8_t> out(kCoordBlockSize + 8, 0xAB);
  layer.GetParams(out.data());
  EXPECT_EQ(0, std::memcmp(out.data(), &layer.GetBlock(), kCoordBlockSize));
  EXPECT_EQ(0xAB, out[kCoordBlockSize]);
  EXPECT_EQ(0, std::memcmp(&before, &layer.GetBlock(), kCoordBlockSize));
}

}  // namespace
