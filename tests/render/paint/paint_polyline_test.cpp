// View mapping and the polyline builder through the recording device context.
#include <gtest/gtest.h>

#include "paint_fixture.h"

using PaintViewTest = PaintFixture;
using PaintPolylineTest = PaintFixture;

// The two spaces meet one to one in x while y flips over the height of 200, so map (10, 20) lands
// on device (10, 180), and DeviceToMap has to undo exactly that.
TEST_F(PaintViewTest, MapsYUpToDeviceYDownAndRoundsHalfAwayFromZero) {
  POINT d{};
  ASSERT_EQ(1, paint.MapToDevicePoint(P(10, 20), d));
  EXPECT_EQ(10, d.x);
  EXPECT_EQ(180, d.y);
  _FPOINT back;
  paint.DeviceToMap(_FPOINT(10, 180), back);
  EXPECT_NEAR(10, back.x, 1e-9);
  EXPECT_NEAR(20, back.y, 1e-9);
  // 2.5 -> 3, -2.5 -> -3, -2.4 -> -2 (map x equals device x here).
  struct Case {
    double x;
    int expected;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {-2.4, -2}, {2.4, 2}};
  for (const Case& c : cases) {
    paint.MapToDevicePoint(P(c.x, 100), d);
    EXPECT_EQ(c.expected, d.x) << c.x;
  }
}

TEST_F(PaintViewTest, LengthsAcrossTheTwoSpacesAndTheViewWindow) {
  // One pixel is one map unit in this fixture, so both conversions give their input back whatever
  // the direction.
  EXPECT_NEAR(5, paint.PixelsToMapLength(5, 1), 1e-9);
  EXPECT_NEAR(7, paint.MapLengthToPixels(7, 0), 1e-9);
  EXPECT_NEAR(0, paint.viewWindow.x1, 1e-9);
  EXPECT_NEAR(200, paint.viewWindow.y2, 1e-9);
  // z of the first corner works as a mark: 0 for this upright view, 1 once the view is rotated.
  EXPECT_EQ(0.0, paint.viewCorners[0].z);
  // Five corners describe four sides; the last repeats the first so that the outline closes.
  EXPECT_EQ(paint.viewCorners[0].x, paint.viewCorners[4].x);
  EXPECT_NEAR(1, paint.thinX, 1e-9);
  // The centre is (5, 2) and the half sizes 5 and 2. Doubling them to 10 and 4 gives -5..15 and
  // -2..6, so the centre stays where it was.
  QyDRect r(0, 0, 10, 4);
  ScaleRectAboutCenter(r, 2);
  EXPECT_DOUBLE_EQ(-5, r.x1);
  EXPECT_DOUBLE_EQ(15, r.x2);
  EXPECT_DOUBLE_EQ(-2, r.y1);
  EXPECT_DOUBLE_EQ(6, r.y2);
}

TEST_F(PaintViewTest, RotatedViewMarksItsFirstCorner) {
  // The same area and client rectangle are mapped again with a rotation; only then can the corner
  // mark change from 0 to 1.
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0.3, 1);
  QyDRect box;
  _FPOINT corners[5];
  paint.ComputeViewCorners(paint.drawRect, box, corners);
  EXPECT_EQ(1.0, corners[0].z);
  EXPECT_EQ(corners[0].x, corners[4].x);
  EXPECT_EQ(corners[0].y, corners[4].y);
}

TEST_F(PaintViewTest, MmToDeviceOnPaperNeverBelowOnePixel) {
  paint.settings.symFixWidth = 1;
  // 0.1 mm is about 0.38 pixel at 96 dpi and would round to 0, so the lower limit of one pixel
  // shows here. 10 mm is 37.8 pixels and rounds to 38.
  EXPECT_EQ(1, paint.MmToDevice(0.1));
  EXPECT_EQ(38, paint.MmToDevice(10));
}

TEST_F(PaintViewTest, ScaleRangesRoundTheViewScale) {
  paint.scaleControl = 1;
  ScaleDispControl range;
  range.Ctrl = 1;
  // The limits are denominators, so the minimum scale carries the larger number: 1:25000 up to
  // 1:500, with both ends still inside the range.
  range.MinDenomi = 25000;
  range.MaxDenomi = 500;
  for (double s : {500.0, 10000.0, 25000.0, 2500.4}) {
    paint.SetScaleBounds(s);
    EXPECT_EQ(1, paint.IsInScaleRange(range)) << s;
  }
  for (double s : {400.0, 30000.0}) {
    paint.SetScaleBounds(s);
    EXPECT_EQ(0, paint.IsInScaleRange(range)) << s;
  }
  // The bounds are still those of 1:30000, which the range has just refused. Switching off either
  // the range's own control or the renderer's lets it pass.
  range.Ctrl = 0;
  EXPECT_EQ(1, paint.IsInScaleRange(range));
  range.Ctrl = 1;
  paint.scaleControl = 0;
  EXPECT_EQ(1, paint.IsInScaleRange(range));
}

TEST_F(PaintPolylineTest, ZeroLengthLineToDrawsOnePixelThinnedDrawsNothing) {
  PlatDcStartRecording(dc);
  paint.MoveTo(P(50, 50));
  EXPECT_EQ(1, paint.LineTo(P(50, 50)));
  EXPECT_EQ(0, paint.FlushPolyline());
  paint.MoveTo(P(60, 60));
  EXPECT_EQ(0, paint.LineToThinned(P(60, 60)));
  paint.FlushPolyline();
  // Device y is 200 - 50 = 150, and the second end is moved by one pixel because a line between
  // equal points would leave no mark. The single record also proves that the thinned variant added
  // nothing at (60, 60).
  EXPECT_EQ(std::vector<std::string>{"Polyline 2 50 150 51 151"}, Calls("Polyline"));
}

TEST_F(PaintPolylineTest, ClipsAtTheViewEdgeAndBreaksInvisibleStretches) {
  PlatDcStartRecording(dc);
  paint.MoveTo(P(100, 100));
  paint.LineTo(P(300, 100));  // leaves on the right at x = 200
  // With both ends beyond x = 200 nothing is added, and the run ends here; otherwise the exit and
  // entry points would be joined along the view edge.
  paint.LineTo(P(300, 50));   // outside
  paint.LineTo(P(100, 50));   // comes back at x = 200
  paint.FlushPolyline();
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 100 100 200 100", "Polyline 2 200 150 100 150"}), Calls("Polyline"));
  // Both ends beyond the left edge.
  paint.MoveTo(P(-10, 10));
  // Although y changes from 10 to 90, both x values lie left of 0, so no part can be visible and
  // the call answers 0.
  EXPECT_EQ(0, paint.LineTo(P(-5, 90)));
}

TEST_F(PaintPolylineTest, ResetCurrentPointStartsANewPolyline) {
  PlatDcStartRecording(dc);
  paint.MoveTo(P(10, 10));
  paint.LineTo(P(20, 10));
  // The position survives the reset: the next line still starts at map (20, 10), but in a polyline
  // of its own.
  paint.ResetCurrentPoint();
  paint.LineTo(P(30, 10));
  paint.FlushPolyline();
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 190 20 190", "Polyline 2 20 190 30 190"}), Calls("Polyline"));
}

TEST_F(PaintPolylineTest, AFullBufferIsDrawnAndContinuedFromItsLastPoint) {
  PlatDcStartRecording(dc);
  // A huge window keeps clipping from splitting the run, so the full buffer is the one reason left
  // for a second call.
  paint.viewWindow = QyDRect(-1e9, -1e9, 1e9, 1e9);
  paint.MoveTo(P(0, 0));
  // One MoveTo and 9999 LineTo calls make 10000 points. The zigzag between 0 and 3 keeps
  // neighbouring segments from lying on one straight line.
  for (int i = 1; i < 10000; ++i) paint.LineTo(P(i, (i % 2) * 3));
  paint.FlushPolyline();
  const auto records = PlatDcRecords(dc);
  // The pointers refer into the local records, which must therefore stay alive and unchanged until
  // the last check.
  std::vector<const PlatDcRecord*> lines;
  for (const auto& r : records)
    if (r.name == "Polyline") lines.push_back(&r);
  ASSERT_EQ(2u, lines.size());
  // Recorded as count, first point, last point.
  EXPECT_EQ(8192, lines[0]->args[0]);
  // Points 0 to 8191 fill the first call. The second starts again at 8191 and runs to 9999, which
  // makes 1809 points; without the shared point there would be a gap between them.
  EXPECT_EQ(8191, lines[0]->args[3]);
  EXPECT_EQ(10000 - 8191, lines[1]->args[0]);
  EXPECT_EQ(8191, lines[1]->args[1]);
  EXPECT_EQ(lines[0]->args[4], lines[1]->args[2]);
}

TEST_F(PaintPolylineTest, DeviceSegmentsAreDrawnAThousandAtATime) {
  PlatDcStartRecording(dc);
  // One segment more than a batch holds: the first 1000 go out together and the flush draws the
  // last. End y is at least 5, so no segment has zero length.
  for (int i = 0; i < 1001; ++i) paint.AddDeviceSegment(i % 200, 0, i % 200, 5 + i % 7);
  paint.FlushPolyline();
  EXPECT_EQ((std::vector<std::string>{"PolyPolyline 1000", "PolyPolyline 1"}), Calls("PolyPolyline"));
}

TEST_F(PaintPolylineTest, DeviceSegmentClipAtTheDrawRectangle) {
  PlatDcStartRecording(dc);
  _LPOINT out[2];
  EXPECT_EQ(1, paint.ClipSegmentToView(_FPOINT(-50, 100), _FPOINT(50, 100), out));
  EXPECT_EQ(0, out[0].x);
  EXPECT_EQ(50, out[1].x);
  // A refused segment, whether outside or of zero length, answers 0 and joins no batch, which the
  // single PolyPolyline at the end confirms.
  EXPECT_EQ(0, paint.ClipSegmentToView(_FPOINT(-50, 10), _FPOINT(-10, 20), out));
  EXPECT_EQ(0, paint.ClipSegmentToView(_FPOINT(5, 5), _FPOINT(5, 5), out));
  paint.FlushPolyline();
  // Read after the two refused calls: the value from the accepted segment is still there, and y is
  // not flipped because the input is in device space already.
  EXPECT_EQ(100, out[0].y);
  EXPECT_EQ(std::vector<std::string>{"PolyPolyline 1"}, Calls("PolyPolyline"));
}

TEST_F(PaintPolylineTest, RingClipAcrossACornerGivesAClosedRingWithFlatCrossings) {
  // The ring is passed without repeating its first point. Just the quarter from (0, 0) to (5, 5)
  // lies within the rectangle.
  const _FPOINT ring[] = {_FPOINT(-5, -5, 7), _FPOINT(5, -5, 7), _FPOINT(5, 5, 7), _FPOINT(-5, 5, 7)};
  QyArray<_FPOINT, const _FPOINT&> out;
  const int n = QyClipPolygonToRect(ring, 4, QyDRect(0, 0, 10, 10), out);
  ASSERT_GE(n, 4);
  EXPECT_EQ(out[0].x, out[n - 1].x);
  EXPECT_EQ(out[0].y, out[n - 1].y);
  bool sawCrossing = false;
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(out[i].x, 0);
    EXPECT_GE(out[i].y, 0);
    // Points on x = 0 or y = 0 come from the clipping and carry z = 0 instead of the 7 of the
    // input. The kept vertex (5, 5) touches neither edge, so it is not tested here.
    if (out[i].x == 0 || out[i].y == 0) {
      EXPECT_EQ(0, out[i].z);
      sawCrossing = true;
    }
  }
  EXPECT_TRUE(sawCrossing);
  const _FPOINT far[] = {P(20, 20), P(30, 20), P(30, 30)};
  EXPECT_EQ(0, QyClipPolygonToRect(far, 3, QyDRect(0, 0, 10, 10), out));
}
