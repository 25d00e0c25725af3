#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "core/orv_arc_curve_set.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "geometry/qy_arc_curves.h"

namespace {

TEST(OrvArcCurveSet, KeepsOneCurvePerArcWithEnoughPointsForItsKind) {
  struct Case {
    int kind;
    int count;
    bool stored;
  };
  const Case cases[] = {{kOrvCurveCircle, 1, false},      {kOrvCurveCircle, 2, true},      {kOrvCurveArc, 3, false},
                        {kOrvCurveArc, 4, true},          {kOrvCurveEllipse, 3, false},    {kOrvCurveEllipse, 4, true},
                        {kOrvCurveEllipticArc, 5, false}, {kOrvCurveEllipticArc, 6, true}, {kOrvCurveFitted, 3, false},
                        {kOrvCurveFitted, 4, true},       {kOrvCurveSpline, 7, true},      {kOrvCurveThreePoint, 3, true},
                        {11, 3, true},                    {3, 3, false},                   {5, 7, false},
                        {0, 7, false}};
  const std::vector<_FPOINT> points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.count);
    OrvArcCurveSet store;
    EXPECT_EQ(c.stored, store.Set(7, points.data(), c.count, c.kind, 42));
    const OrvArcCurve* curve = store.Find(7);
    ASSERT_EQ(c.stored, curve != nullptr);
    if (!curve) continue;
    EXPECT_TRUE(curve->IsValid());
    EXPECT_EQ(7, curve->arc);
    EXPECT_EQ(c.kind, curve->kind);
    EXPECT_EQ(42u, curve->time);
    ASSERT_EQ(static_cast<size_t>(c.count), curve->points.size());
    EXPECT_EQ(c.count - 1, curve->points.back().x);
  }
}

TEST(OrvArcCurveSet, ALaterCurveReplacesTheEarlierOneAndARefusedOneRemovesIt) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5}, {6, 5}};
  const std::vector<_FPOINT> arc = {{0, 0}, {1, 0}, {0, 1}, {0.7, 0.7}};
  ASSERT_TRUE(store.Set(3, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_TRUE(store.Set(4, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_TRUE(store.Set(3, arc.data(), 4, kOrvCurveArc, 2));
  EXPECT_EQ(2, store.GetCount());
  EXPECT_EQ(kOrvCurveArc, store.Find(3)->kind);
  EXPECT_EQ(4u, store.Find(3)->points.size());
  // One point for a circle is no curve: the arc's earlier curve goes too.
  EXPECT_FALSE(store.Set(4, circle.data(), 1, kOrvCurveCircle, 3));
  EXPECT_EQ(nullptr, store.Find(4));
  EXPECT_EQ(1, store.GetCount());
  EXPECT_EQ(nullptr, store.Find(5));
  EXPECT_TRUE(store.Remove(3));
  EXPECT_FALSE(store.Remove(3));
}

TEST(OrvArcCurveSet, OnlyACurveNotOlderThanItsArcIsCurrent) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5}, {6, 5}};
  ASSERT_TRUE(store.Set(1, circle.data(), 2, kOrvCurveCircle, 1000));
  EXPECT_NE(nullptr, store.FindCurrent(1, 999));
  EXPECT_NE(nullptr, store.FindCurrent(1, 1000));
  EXPECT_EQ(nullptr, store.FindCurrent(1, 1001));
  // Time 0 stamps the curve now.
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ASSERT_TRUE(store.Set(2, circle.data(), 2, kOrvCurveCircle, 0));
  EXPECT_GE(store.Find(2)->time, before);
  EXPECT_LE(store.Find(2)->time, static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace

namespace {

TEST(OrvArcCurveSet, AnOffsetMovesTheCurveAndStampsIt) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5, 2}, {6, 5, 2}};
  ASSERT_TRUE(store.Set(1, circle.data(), 2, kOrvCurveCircle, 1000));
  EXPECT_TRUE(store.Offset(1, 10, -20, 2000));
  const OrvArcCurve* curve = store.Find(1);
  EXPECT_EQ(15, curve->points[0].x);
  EXPECT_EQ(-15, curve->points[1].y);
  EXPECT_EQ(2, curve->points[1].z);
  EXPECT_EQ(2000u, curve->time);
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_TRUE(store.Offset(1, 0, 0, 0));
  EXPECT_GE(store.Find(1)->time, before);
  EXPECT_FALSE(store.Offset(2, 1, 1, 0));
}


OrvArcCurveSet ThreeCurves() {
  OrvArcCurveSet set;
  const std::vector<_FPOINT> circle = {{10, 20, 1}, {15, 20, 2}};
  const std::vector<_FPOINT> arc = {{0, 0}, {1, 0}, {0, 1}, {0.7, 0.7}};
  set.Set(9, circle.data(), 2, kOrvCurveCircle, 1700000000);
  set.Set(2, arc.data(), 4, kOrvCurveArc, 1700000100);
  set.Set(5, arc.data(), 4, kOrvCurveFitted, 1700000200);
  return set;
}

TEST(OrvArcCurveSetStored, AWrittenSetReadsBackWithEveryCurveAndTheHeadAsLaidOut) {
  OrvArcCurveSet set = ThreeCurves();
  OrvArcCurve flagged = *set.Find(5);
  flagged.flag = 3;
  ASSERT_TRUE(set.Add(flagged));
  QyMemFile file;
  ASSERT_TRUE(set.Write(&file));
  const size_t length = static_cast<size_t>(file.GetLength());
  EXPECT_EQ(length, 96u + (32 + 48) + (32 + 96) + (32 + 96));
  std::vector<uint8_t> bytes(length);
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(length));
  EXPECT_EQ(orv_le::GetI32(bytes.data()), 96);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 16), 3);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 20), 96);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 96), 0x024B19BF);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 100), 2);  // ascending arc numbers
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 112), 4);

  file.SeekToBegin();
  OrvArcCurveSet back;
  int code = 0;
  ASSERT_TRUE(back.Read(&file, &code));
  EXPECT_EQ(code, 0);
  ASSERT_EQ(back.GetCount(), 3);
  for (const auto& [arc, curve] : set.All()) {
    const OrvArcCurve* read = back.Find(arc);
    ASSERT_NE(read, nullptr) << arc;
    EXPECT_EQ(read->kind, curve.kind);
    EXPECT_EQ(read->time, curve.time);
    EXPECT_EQ(read->flag, curve.flag);
    ASSERT_EQ(read->points.size(), curve.points.size());
    for (size_t i = 0; i < curve.points.size(); ++i) {
      EXPECT_EQ(read->points[i].x, curve.points[i].x);
      EXPECT_EQ(read->points[i].z, curve.points[i].z);
    }
  }
  // The buffer form is the same bytes.
  const OrvArcCurve& circle = *set.Find(9);
  std::vector<uint8_t> buffer(circle.StoredSize());
  ASSERT_EQ(circle.ToBuffer(buffer.data()), 80u);
  OrvArcCurve copy;
  EXPECT_FALSE(copy.FromBuffer(buffer.data(), buffer.size() - 1));
  ASSERT_TRUE(copy.FromBuffer(buffer.data(), buffer.size()));
  EXPECT_EQ(copy.points[1].x, 15);
}

TEST(OrvArcCurveSetStored, DamagedSetsKeepWhatWasReadAndEndingEarlyReports102) {
  OrvArcCurveSet set = ThreeCurves();
  QyMemFile file;
  set.Write(&file);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    bool read;
    int code;
    std::vector<int> arcs;
  };
  // In ascending arc numbers: arc 2 (128 bytes), arc 5 (128), arc 9 (80).
  std::vector<uint8_t> foreignMagic = bytes;
  foreignMagic[96 + 128] = 0;  // the second curve (arc 5)
  std::vector<uint8_t> badHead = bytes;
  badHead[0] = 95;
  std::vector<uint8_t> hugeCount = bytes;
  orv_le::PutI32(hugeCount.data() + 96 + 128 + 16, 1 << 30);
  // Files of another kind, crafted so that a reader going on past the head
  // would find curves: a stranger's head followed by a whole stored set, and
  // heads whose first curve lies before or inside them.
  std::vector<uint8_t> otherKind = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  otherKind.resize(96, 0);
  otherKind.insert(otherKind.end(), bytes.begin(), bytes.end());
  std::vector<uint8_t> offsetBefore = bytes;
  orv_le::PutI32(offsetBefore.data() + 20, -4096);
  std::vector<uint8_t> offsetInside = bytes;
  orv_le::PutI32(offsetInside.data() + 20, 0);
  std::vector<uint8_t> offsetBeyond = bytes;
  orv_le::PutI32(offsetBeyond.data() + 20, 1 << 20);
  const Case cases[] = {
      {"cut inside the third curve", std::vector<uint8_t>(bytes.begin(), bytes.end() - 10), true, 102, {2, 5}},
      {"cut inside the head", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 50), false, 102, {}},
      {"a foreign head", badHead, false, 1003, {}},
      // Reading goes on after the foreign head, inside that curve's points,
      // for the stored count of curves.
      {"a curve with a foreign magic", foreignMagic, true, 0, {2}},
      {"a point count beyond the file", hugeCount, true, 102, {2}},
      {"a file of another kind", otherKind, false, 1003, {}},
      {"a first curve before the head", offsetBefore, false, 1003, {}},
      {"a first curve inside the head", offsetInside, false, 1003, {}},
      {"a first curve beyond the file", offsetBeyond, true, 102, {}},
  };
  for (const Case& c : cases) {
    QyMemFile damaged(const_cast<uint8_t*>(c.image.data()), c.image.size(), 0, false);
    OrvArcCurveSet back = ThreeCurves();
    int code = 0;
    EXPECT_EQ(back.Read(&damaged, &code), c.read) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    std::vector<int> arcs;
    for (const auto& [arc, curve] : back.All()) arcs.push_back(arc);
    EXPECT_EQ(arcs, c.arcs) << c.what;
  }
}

// The older layer files keep curves in view units: the converted read turns
// every point kept into coordinates, also when the set ends early.
TEST(OrvArcCurveSetStored, AConvertedReadConvertsWhatItKeeps) {
  struct HalfViewUnits {
    int ViewToCoordInt(const int32_t* view, _FPOINT& out) const {
      out = _FPOINT(view[0] * 0.5, view[1] * 0.5 + 100, view[2]);
      return 1;
    }
  };
  OrvArcCurveSet set;
  const std::vector<_FPOINT> circle = {{10.4, 20.6, 3}, {30, 20, 3}};
  set.Set(1, circle.data(), 2, kOrvCurveCircle, 5);
  set.Set(2, circle.data(), 2, kOrvCurveCircle, 5);
  QyMemFile file;
  set.Write(&file);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  bytes.resize(bytes.size() - 8);  // the second curve cut short
  QyMemFile cut(bytes.data(), bytes.size(), 0, false);
  OrvArcCurveSet back;
  int code = 0;
  ASSERT_TRUE(back.ReadConverted(&cut, HalfViewUnits{}, &code));
  EXPECT_EQ(code, 102);
  ASSERT_EQ(back.GetCount(), 1);
  const OrvArcCurve* kept = back.Find(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_DOUBLE_EQ(kept->points[0].x, 5.0);    // 10.4 -> 10 view units
  EXPECT_DOUBLE_EQ(kept->points[0].y, 110.5);  // 20.6 -> 21
  EXPECT_DOUBLE_EQ(kept->points[1].x, 15.0);
  EXPECT_DOUBLE_EQ(kept->points[1].z, 3.0);
}

// A curve's points interpolated: the chord-length spline through them with
// the given tolerance and steps per span; too few distinct points give 0
// and the points as they are.
TEST(OrvArcCurve, InterpolateRunsTheSplineThroughItsPoints) {
  OrvArcCurve curve;
  curve.kind = kOrvCurveFitted;
  curve.points = {{0, 0, 0}, {10, 5, 0}, {20, -5, 1}, {30, 0, 2}, {40, 8, 2}};
  struct Row {
    double step;
    int segments;
  };
  for (const Row row : {Row{0, 20}, Row{0, 4}, Row{0.5, 20}, Row{0, 0}}) {
    SCOPED_TRACE(row.segments * 10 + row.step);
    QyArray<_FPOINT, const _FPOINT&> out, direct;
    const int made = curve.Interpolate(out, row.step, row.segments);
    EXPECT_EQ(made, QySplineCurve(curve.points.data(), 5, direct, row.step, row.segments));
    ASSERT_GT(made, 0);
    ASSERT_EQ(out.GetSize(), direct.GetSize());
    for (int i = 0; i < out.GetSize(); ++i) {
      EXPECT_EQ(out[i].x, direct[i].x) << i;
      EXPECT_EQ(out[i].y, direct[i].y) << i;
    }
    if (row.step == 0) {
      // Unthinned, the curve runs through every defining point.
      for (const _FPOINT& point : curve.points) {
        bool met = false;
        for (int i = 0; i < out.GetSize(); ++i)
          met = met || (std::fabs(out[i].x - point.x) < 1e-9 && std::fabs(out[i].y - point.y) < 1e-9);
        EXPECT_TRUE(met) << point.x;
      }
    }
  }
  OrvArcCurve few;
  few.kind = kOrvCurveCircle;
  few.points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  QyArray<_FPOINT, const _FPOINT&> out;
  EXPECT_EQ(few.Interpolate(out, 0, 20), 0);
  ASSERT_EQ(out.GetSize(), 3);
  EXPECT_EQ(out[1].x, 1);
}

TEST(OrvArcCurveSetStored, RenumberingStaleCurvesAndTimes) {
  OrvArcCurveSet set;
  const std::vector<_FPOINT> circle = {{0, 0}, {1, 0}};
  for (int arc = 1; arc <= 4; ++arc) set.Set(arc, circle.data(), 2, kOrvCurveCircle, 100);
  set.Renumber({0, 3, 0, 1}, 3);  // arc 4 lies beyond the packed arcs
  ASSERT_EQ(set.GetCount(), 2);
  EXPECT_NE(set.Find(3), nullptr);
  EXPECT_NE(set.Find(1), nullptr);
  set.SetAllTimes(200);
  EXPECT_EQ(set.Find(1)->time, 200u);
  // Arc 3 was edited after its curve; arc 1 is gone.
  set.Set(2, circle.data(), 2, kOrvCurveCircle, 200);
  set.RemoveStale([](int arc, uint32_t* time) {
    *time = arc == 3 ? 201 : 200;
    return arc != 1;
  });
  ASSERT_EQ(set.GetCount(), 1);
  EXPECT_NE(set.Find(2), nullptr);
  OrvArcCurve invalid;
  invalid.arc = 8;
  invalid.kind = 5;
  invalid.points = circle;
  EXPECT_FALSE(set.Add(invalid));
  EXPECT_EQ(set.Find(8), nullptr);
}

}  // namespace

// A copy of a curve given to another arc keeps its kind, time and points and
// leaves the original alone, in its stored form too.
TEST(OrvArcCurve, ACopyTakesTheNumberOfItsNewArc) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> points = {{0, 0}, {1, 1}, {2, 0}};
  ASSERT_TRUE(store.Set(3, points.data(), 3, kOrvCurveThreePoint, 99));
  OrvArcCurve copy = *store.Find(3);
  EXPECT_EQ(&copy.SetArcNumber(12), &copy);
  EXPECT_EQ(12, copy.arc);
  EXPECT_EQ(3, store.Find(3)->arc);
  std::vector<uint8_t> stored(copy.StoredSize());
  copy.ToBuffer(stored.data());
  EXPECT_EQ(12, orv_le::GetI32(stored.data() + 4));
  OrvArcCurve back;
  ASSERT_TRUE(back.FromBuffer(stored.data(), stored.size()));
  EXPECT_EQ(12, back.arc);
  EXPECT_EQ(copy.kind, back.kind);
  EXPECT_EQ(99u, back.time);
  EXPECT_EQ(3u, back.points.size());
}
