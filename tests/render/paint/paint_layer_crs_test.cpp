// Re-fitting the view mapping for a layer in another coordinate system.
#include <gtest/gtest.h>

#include "crs/coord_info.h"
#include "paint_fixture.h"

namespace {

// Only the system fields are replaced; the rest of the block keeps what GetBlock returned. A UTM
// system is given as zone 0 with utmZone set, as the first test does with 54.
void MakePlane(CoordInfo* ci, int datum, int zone, int utmZone = 0) {
  CoordBlock b = ci->GetBlock();
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.UtmZone = utmZone;
  ci->SetBlock(b);
}

void MakeDegrees(CoordInfo* ci, int datum) {
  CoordBlock b = ci->GetBlock();
  b.Type = kCoordDegrees;
  b.JGD = static_cast<uint8_t>(datum);
  ci->SetBlock(b);
}

}  // namespace

class PaintLayerCrsTest : public PaintFixture {
 protected:
  POINT Mapped(double x, double y) {
    POINT d{};
    paint.MapToDevicePoint(P(x, y), d);
    return d;
  }
};

TEST_F(PaintLayerCrsTest, NothingToConvertLeavesTheViewsOwnMapping) {
  CoordInfo view, layerCrs;
  MakePlane(&view, 1, 0, 54);
  MakePlane(&layerCrs, 1, 0, 54);
  paint.viewCrs = &view;
  const POINT before = Mapped(30, 40);
  _FPOINT corners[4];
  // The result is 0 even with force on, because both systems are equal, yet the corners are still
  // filled in.
  EXPECT_EQ(0, paint.ViewCornersToLayerCrs(&layerCrs, 1, corners, 0));
  EXPECT_EQ(before.x, Mapped(30, 40).x);
  EXPECT_EQ(before.y, Mapped(30, 40).y);
  EXPECT_DOUBLE_EQ(0, corners[0].x);  // the unconverted corners of the view
  EXPECT_EQ(0, paint.ViewCornersToLayerCrs(nullptr, 1, nullptr, 0));
  // Without force the display mode's switch decides.
  CoordInfo degrees;
  MakeDegrees(&degrees, 1);
  EXPECT_EQ(0, paint.ViewCornersToLayerCrs(&degrees, 0, nullptr, 0));
}

TEST_F(PaintLayerCrsTest, CornersOutsideTheGeographicRangeRefuseTheLayerAndKeepTheDatum) {
  CoordInfo view, degrees;
  MakePlane(&view, 0, 9);
  MakeDegrees(&degrees, 1);
  paint.viewCrs = &view;
  // The rectangle is centred on the origin, so its corners lie 2e9 units out on each axis.
  paint.viewArea = QyRotRect{0, 0, 4e9, 4e9, 0};  // far beyond the earth
  EXPECT_EQ(-1, paint.ViewCornersToLayerCrs(&degrees, 1, nullptr, 1));
  // The view starts on datum 0 and the layer on 1, so a 1 here would mean the refused call had
  // left the view changed.
  EXPECT_EQ(0, view.GetBlock().JGD);
}

TEST_F(PaintLayerCrsTest, AGeographicLayerIsFittedIntoThePlaneView) {
  CoordInfo view, degrees;
  MakePlane(&view, 1, 9);
  MakeDegrees(&degrees, 1);
  paint.viewCrs = &view;
  // The centre is 5 km west and 30 km south of the zone's origin: about 0.06 degrees off 139.83
  // and 0.27 off 36, hence the expected 139.8 and 35.7.
  paint.viewArea = QyRotRect{-5000, -30000, 2000, 2000, 0};
  _FPOINT corners[4];
  ASSERT_EQ(1, paint.ViewCornersToLayerCrs(&degrees, 1, corners, 0));
  EXPECT_NEAR(139.8, corners[0].x, 0.2);  // zone 9 lies around 139.83 E, 36 N
  EXPECT_NEAR(35.7, corners[0].y, 0.3);
  // Puts the plane mapping back so the second fit does not start from the first one's result.
  paint.RestoreViewTransform();
  // Point by point with "SemiCoordCnvFull".
  paint.settings.semiCoordCnvFull = 1;
  ASSERT_EQ(1, paint.ViewCornersToLayerCrs(&degrees, 1, nullptr, 0));
  // Both fits return 1, so this value is what shows that points are now converted singly.
  EXPECT_NE(0, paint.viewTransform->SystemConversion());
}
