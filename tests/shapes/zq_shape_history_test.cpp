// The sketch undo and redo histories: steps replayed newest record first,
// their inverses recorded in the partner, records of destroyed sketches
// dropped; and sketch circles on the ellipsoid checked against PROJ's geod.
#include "shapes/zq_shape_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "shapes/zq_shape_circle.h"
#include "sketch_fixture.h"

namespace {

class SketchHistory : public SketchHistoryFixture {
 protected:
  static ZQShape::ZQPoint PointAt(double x, double y, const char16_t* name) {
    ZQShape::ZQPoint p;
    p.Position = {x, y};
    p.Name = name;
    return p;
  }
};

TEST_F(SketchHistory, AnAddedPointIsUndoneAndRedoneInPlace) {
  ZQShape sketch;
  ZQBeginUndoStep(u"ポイント追加");
  // The number returned is the element's position, counted from 1, and is what the record refers
  // to.
  const int n = sketch.AddPointCopy(PointAt(139.7, 35.6, u"杭"));
  ZQRecordAdded(sketch, n);
  std::u16string caption;
  ASSERT_EQ(ZQUndoCaption(&caption), 1);
  EXPECT_EQ(caption, u"ポイント追加");
  EXPECT_EQ(ZQUndo(), 1);
  EXPECT_EQ(sketch.GetCount(), 0);
  ASSERT_EQ(ZQRedoCaption(&caption), 1);
  EXPECT_EQ(caption, u"ポイント追加");
  ASSERT_EQ(ZQRedoHistory().RecordCount(), 1);
  // Undoing an addition takes the point out, so the partner history holds a removal, and replaying
  // that puts the point back with its name and position.
  EXPECT_EQ(ZQRedoHistory().RecordKind(0), ZQShapeHistory::kRemoved);
  EXPECT_EQ(ZQRedo(), 1);
  ASSERT_EQ(sketch.GetCount(), 1);
  auto* back = static_cast<ZQShape::ZQPoint*>(sketch.GetElement(1));
  EXPECT_EQ(back->Name, u"杭");
  EXPECT_EQ(back->Position.x, 139.7);
  EXPECT_EQ(back->Live, 1);
}

TEST_F(SketchHistory, AStepOfThreeRecordsIsReplayedBackwards) {
  ZQShape sketch;
  for (const char16_t* name : {u"一", u"二", u"三"}) sketch.AddPointCopy(PointAt(0, 0, name));
  // Change the first, remove the second, add a fourth: one step.
  ZQBeginUndoStep(u"編集");
  // The names go from 一 二 三 to 壱 三 四, the fourth point landing at position 3 because the second
  // has left. Undo must run backwards: it takes out position 3, puts 二 back at 2, then restores 一.
  // Oldest first, 二 would return before position 3 is taken out, and 三 would be lost instead of 四.
  ZQRecordBeforeChange(sketch, 1);
  sketch.GetElement(1)->Name = u"壱";
  ZQRecordRemoved(sketch, 2);
  sketch.RemoveElement(2, 1);
  // The inner call runs first, so the point is already in the sketch when its number is recorded.
  ZQRecordAdded(sketch, sketch.AddPointCopy(PointAt(1, 1, u"四")));
  EXPECT_EQ(ZQUndo(), 3);
  ASSERT_EQ(sketch.GetCount(), 3);
  EXPECT_EQ(sketch.GetElement(1)->Name, u"一");
  EXPECT_EQ(sketch.GetElement(2)->Name, u"二");
  EXPECT_EQ(sketch.GetElement(3)->Name, u"三");
  // Redo replays the inverses, again newest first, which gives the order of the original edits.
  EXPECT_EQ(ZQRedo(), 3);
  ASSERT_EQ(sketch.GetCount(), 3);
  EXPECT_EQ(sketch.GetElement(1)->Name, u"壱");
  EXPECT_EQ(sketch.GetElement(2)->Name, u"三");
  EXPECT_EQ(sketch.GetElement(3)->Name, u"四");
}

TEST_F(SketchHistory, NothingToUndoAndADestroyedSketch) {
  // The caption starts with a text of its own to show that it is left untouched when there is no
  // step.
  std::u16string caption = u"前";
  EXPECT_EQ(ZQUndoCaption(&caption), 0);
  EXPECT_EQ(caption, u"前");
  EXPECT_EQ(ZQUndo(), 0);
  ZQShape other;  // keeps the histories alive
  auto sketch = std::make_unique<ZQShape>();
  ZQBeginUndoStep(u"ライン追加");
  ZQRecordAdded(*sketch, sketch->AddPointCopy(PointAt(0, 0, u"")));
  // The record now refers to a sketch that is gone. The undo still uses up the step and answers 1,
  // and must leave the other sketch as it is.
  sketch.reset();
  EXPECT_EQ(ZQUndo(), 1);
  EXPECT_EQ(ZQUndoCaption(nullptr), 0);
  EXPECT_EQ(other.GetCount(), 0);
}

TEST_F(SketchHistory, TheLastSketchGoneTakesTheHistoriesWithIt) {
  {
    ZQShape sketch;
    EXPECT_TRUE(ZQHistoriesExist());
    ZQBeginUndoStep(u"ポイント追加");
    ZQRecordAdded(sketch, sketch.AddPointCopy(PointAt(0, 0, u"")));
    EXPECT_EQ(ZQUndoCaption(nullptr), 1);
  }
  EXPECT_FALSE(ZQHistoriesExist());
  // The histories can still be asked after they are gone, and answer zero.
  EXPECT_EQ(ZQUndoHistory().StepCount(), 0);
  EXPECT_EQ(ZQUndoHistory().RecordCount(), 0);
  // Without a sketch nothing is recorded.
  EXPECT_EQ(ZQBeginUndoStep(u"削除"), 0);
  EXPECT_EQ(ZQUndoHistory().StepCount(), 0);
}

TEST_F(SketchHistory, ANewEditKeepsTheRedoStepsAndClearingASketchEmptiesBoth) {
  ZQShape sketch;
  ZQBeginUndoStep(u"ポイント追加");
  ZQRecordAdded(sketch, sketch.AddPointCopy(PointAt(0, 0, u"")));
  // Moves the only step over to the redo side. The new edit that follows does not discard it, so
  // undo and redo hold one step each until DeleteAll empties both.
  ZQUndo();
  ZQBeginUndoStep(u"ポイント追加");
  ZQRecordAdded(sketch, sketch.AddPointCopy(PointAt(1, 1, u"")));
  EXPECT_EQ(ZQRedoCaption(nullptr), 1);
  sketch.DeleteAll();
  EXPECT_EQ(ZQUndoCaption(nullptr), 0);
  EXPECT_EQ(ZQRedoCaption(nullptr), 0);
}

// PROJ's geod: the point at a distance and azimuth from a latitude/longitude.
bool GeodDirect(double lat, double lon, double azimuth, double metres, double* lat2, double* lon2) {
  char command[256];
  // The doubled percent sign leaves a plain one for geod's own output format. Input goes in as
  // latitude, longitude, azimuth and distance.
  std::snprintf(command, sizeof command, "echo '%.10f %.10f %.10f %.6f' | geod +ellps=GRS80 -f '%%.10f'", lat, lon,
                azimuth, metres);
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return false;
  double back = 0;
  // geod answers with latitude, longitude and back azimuth. If the tool is not installed popen
  // still succeeds, because the shell starts, and it is the count of numbers read that reports the
  // failure.
  const int read = std::fscanf(pipe, "%lf %lf %lf", lat2, lon2, &back);
  pclose(pipe);
  return read == 3;
}

TEST(SketchCircle, GeodesicVerticesMatchGeod) {
  // Points hold longitude in x and latitude in y, while geod wants latitude first, hence the
  // swapped order in the calls below.
  const _FPOINT centre(139.7671, 35.6812);
  for (const auto& c : {std::pair{0.0, 50.0}, {45.0, 1234.5}, {200.0, 30000.0}}) {
    const _FPOINT p = ZQGeodesicDestination(centre, c.first, c.second);
    double lat = 0, lon = 0;
    ASSERT_TRUE(GeodDirect(centre.y, centre.x, c.first, c.second, &lat, &lon));
    // 1e-9 degrees of latitude is about a tenth of a millimetre on the ground.
    EXPECT_NEAR(p.y, lat, 1e-9) << c.first;
    EXPECT_NEAR(p.x, lon, 1e-9) << c.first;
  }
  std::vector<_FPOINT> ring;
  // 180 divisions give 181 vertices, 2 degrees apart. Vertex 45 therefore lies at azimuth 90,
  // which is the direction of the rim point itself.
  ASSERT_EQ(ZQShapeCirclePointsFromRim(centre, ZQGeodesicDestination(centre, 90, 500), &ring, 180, 0), 181);
  double lat = 0, lon = 0;
  ASSERT_TRUE(GeodDirect(centre.y, centre.x, 2.0 * 45, 500, &lat, &lon));
  EXPECT_NEAR(ring[45].y, lat, 1e-8);
  EXPECT_NEAR(ring[45].x, lon, 1e-8);
  // In the plane the radius is the plain distance.
  ASSERT_EQ(ZQShapeCirclePointsFromRim({0, 0}, {3, 4}, &ring, 180, kZQCirclePlane), 181);
  // The rim point (3, 4) is 5 away from the centre. Vertex 0 lies straight up the y axis and
  // vertex 45, a quarter turn clockwise, on the x axis.
  EXPECT_NEAR(ring[0].y, 5, 1e-12);
  EXPECT_NEAR(ring[45].x, 5, 1e-12);
}

}  // namespace
