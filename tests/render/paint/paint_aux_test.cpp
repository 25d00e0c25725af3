// The auxiliary-device drawing companion through a device that records the
// calls it receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_aux_dev.h"
#include "geometry/qy_matrix3.h"
#include "render/paint/orv_paint_aux.h"
#include "render/symbology/symbol_records.h"

namespace {

struct RecordedCall {
  std::string what;  // "line", "polygon", "symbol", "font"
  std::vector<_FPOINT> points;
  std::vector<uint8_t> flags;
  const void* record = nullptr;
  int value = 0;
};

class RecordingDevice : public OrvAuxDev {
 public:
  int GetKind() const override { return kind; }
  void DrawPolyline(const _FPOINT* p, int count) override {
    calls.push_back({"line", std::vector<_FPOINT>(p, p + count), {}, nullptr, 0});
  }
  void DrawPolygon(const _FPOINT* p, int count, const uint8_t* f) override {
    calls.push_back({"polygon", std::vector<_FPOINT>(p, p + count), std::vector<uint8_t>(f, f + count), nullptr, 0});
  }
  void SetFont(const PolBrush* record, int value) override {
    OrvAuxDev::SetFont(record, value);
    calls.push_back({"font", {}, {}, record, value});
  }
  int FitSymbol(const void* record, const _FPOINT* p, int count) override {
    calls.push_back({"symbol", std::vector<_FPOINT>(p, p + count), {}, record, 0});
    return 1;
  }
  int kind = 0;
  std::vector<RecordedCall> calls;
};

// Map (0..1000, 0..1000) onto device (0..100, 0..100) with y downwards.
_FPOINT D(double x, double y, double z = 0) { return _FPOINT(x / 10, 100 - y / 10, z); }

class PaintAuxTest : public ::testing::Test {
 protected:
  PaintAuxTest() : aux(&device) {
    aux.transform->SetMapping(QyRotRect{500, 500, 1000, 1000, 0}, QyDRect{0, 0, 100, 100}, 1);
    aux.clipWindow = QyDRect{0, 0, 1000, 1000};
    aux.deviceClipRect = QyDRect{0, 0, 100, 100};
    std::memset(&brush, 0, sizeof brush);
    aux.state->fontRecord = &brush;
    aux.state->fontValue = 7;
    aux.state->drawOn = 1;
  }
  void Polyline(const std::vector<_FPOINT>& map) {
    aux.MoveTo(map[0]);
    for (size_t i = 1; i < map.size(); ++i) aux.SetLastPoint(map[i]);
  }
  void Polygon(const std::vector<_FPOINT>& map) {
    aux.BeginPolygon();
    for (const _FPOINT& p : map) aux.AddPolygonPoint(p, 0);
    aux.FlushPolygon();
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const RecordedCall& c : device.calls) n += c.what == what;
    return n;
  }

  RecordingDevice device;
  OrvPaintAux aux;
  PolBrush brush;
};

void ExpectPoints(const std::vector<_FPOINT>& expected, const std::vector<_FPOINT>& got) {
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(expected[i].x, got[i].x, 1e-9) << i;
    EXPECT_NEAR(expected[i].y, got[i].y, 1e-9) << i;
    EXPECT_NEAR(expected[i].z, got[i].z, 1e-9) << i;
  }
}

TEST_F(PaintAuxTest, MapsToDeviceDoublesWithTheirZAndBack) {
  _FPOINT d, back;
  ASSERT_EQ(1, aux.MapPoint(_FPOINT(123.4, 567.8, 9.5), d));
  EXPECT_NEAR(12.34, d.x, 1e-9);
  EXPECT_NEAR(43.22, d.y, 1e-9);
  EXPECT_EQ(9.5, d.z);
  ASSERT_EQ(1, aux.DeviceToMap(d, back));
  EXPECT_NEAR(123.4, back.x, 1e-9);
  EXPECT_NEAR(567.8, back.y, 1e-9);
}

TEST_F(PaintAuxTest, ClassColourOverrides) {
  struct Case {
    const char* name;
    int32_t override0, override1, override2, override3;
    int classCode, color, expected;
  } cases[] = {
      {"ordinary colour, override marked 0x80", static_cast<int32_t>(0x80123456), -1, -1, -1, 5, 0x00ABCDEF, 0x123456},
      {"ordinary colour, override unmarked", 0x00123456, -1, -1, -1, 5, 0x00ABCDEF, 0x00ABCDEF},
      {"colour -1 takes the override", 0x00123456, -1, -1, -1, 5, -1, 0x123456},
      {"colour -1 without override", -1, -1, -1, -1, 5, -1, -1},
      {"colour 0 and -2 apply too", 0x00222222, -1, -1, -1, 5, -2, 0x222222},
      {"class group 1 selects the first word", 0x00222222, 0x111, 0x222, 0x333, 1 << 20, 0, 0x111},
      {"class group 2", -1, 0x111, 0x222, 0x333, (2 << 20) | 77, -1, 0x222},
      {"class group 3", -1, 0x111, 0x222, 0x333, 3 << 20, 0, 0x333},
      {"class group 3 unset keeps the override", 0x00444444, 0x111, 0x222, -1, 3 << 20, 0, 0x444444},
      {"class group 4 has no word", 0x00444444, 0x111, 0x222, 0x333, 4 << 20, 0, 0x444444},
      {"ordinary colour ignores the groups", 0x00444444, 0x111, 0x222, 0x333, 1 << 20, 0x0055, 0x0055},
  };
  for (const Case& c : cases) {
    aux.overrideColor = c.override0;
    aux.overrideColor1 = c.override1;
    aux.overrideColor2 = c.override2;
    aux.overrideColor3 = c.override3;
    EXPECT_EQ(c.expected, aux.GetClassColor(c.classCode, c.color)) << c.name;
  }
}

TEST_F(PaintAuxTest, ASegmentRunIsHandedOverAsOnePolylineWithItsZ) {
  Polyline({_FPOINT(100, 100, 1), _FPOINT(200, 100, 2), _FPOINT(200, 300, 3)});
  EXPECT_TRUE(device.calls.empty());
  aux.FlushPolylines();
  ASSERT_EQ(1u, device.calls.size());
  EXPECT_EQ("line", device.calls[0].what);
  ExpectPoints({D(100, 100, 1), D(200, 100, 2), D(200, 300, 3)}, device.calls[0].points);
  EXPECT_EQ(0, aux.pointCount);
  EXPECT_EQ(200, aux.runEndX);  // the run end stays
  EXPECT_EQ(300, aux.runEndY);
}

TEST_F(PaintAuxTest, ClippedEndsKeepTheZOfTheirSegmentEnds) {
  // From outside on the left into the window and out on the right.
  Polyline({_FPOINT(-100, 500, 4), _FPOINT(1100, 500, 8)});
  aux.FlushPolylines();
  ASSERT_EQ(1u, device.calls.size());
  ExpectPoints({D(0, 500, 4), D(1000, 500, 8)}, device.calls[0].points);

  // Zero-length and fully outside segments add nothing.
  device.calls.clear();
  aux.MoveTo(_FPOINT(10, 10));
  EXPECT_EQ(0, aux.SetLastPoint(_FPOINT(10, 10)));
  aux.MoveTo(_FPOINT(-10, -10));
  EXPECT_EQ(0, aux.SetLastPoint(_FPOINT(-20, 2000)));
  aux.FlushPolylines();
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(PaintAuxTest, ABreakInTheLineStartsANewPolyline) {
  Polyline({_FPOINT(100, 100), _FPOINT(200, 100)});
  Polyline({_FPOINT(500, 500), _FPOINT(600, 500)});
  ASSERT_EQ(1u, device.calls.size());  // the first run went out when the second began
  aux.FlushPolylines();
  ASSERT_EQ(2u, device.calls.size());
  ExpectPoints({D(100, 100), D(200, 100)}, device.calls[0].points);
  ExpectPoints({D(500, 500), D(600, 500)}, device.calls[1].points);

  // A line that goes on from the run end after a flush starts no run: with a
  // single buffered point nothing is output until a further point comes.
  device.calls.clear();
  aux.SetLastPoint(_FPOINT(700, 500));
  EXPECT_EQ(1, aux.pointCount);
  aux.FlushPolylines();
  EXPECT_TRUE(device.calls.empty());
  aux.ResetRun();
  aux.MoveTo(_FPOINT(600, 500));
  aux.SetLastPoint(_FPOINT(700, 500));
  aux.FlushPolylines();
  ASSERT_EQ(1u, device.calls.size());
  ExpectPoints({D(600, 500), D(700, 500)}, device.calls[0].points);
}

TEST_F(PaintAuxTest, ThinningSkipsNearPointsUnlessTheDeviceIsExact) {
  aux.thinX = 5;
  aux.thinY = 5;
  struct Case {
    int32_t exact;
    _FPOINT next;
    int added;
  } cases[] = {{0, _FPOINT(105, 103), 0}, {0, _FPOINT(105.5, 100), 1}, {0, _FPOINT(100, 94), 1}, {1, _FPOINT(101, 101), 1}};
  for (const Case& c : cases) {
    device.exactFlag = c.exact;
    aux.ClearPolylines();
    aux.ResetRun();
    aux.MoveTo(_FPOINT(100, 100));
    EXPECT_EQ(c.added, aux.LineToThinned(c.next)) << c.next.x << "," << c.next.y << " exact " << c.exact;
    // A skipped point leaves the pen where it was.
    EXPECT_EQ(c.added ? c.next.x : 100, aux.penPoint.x);
  }
}

TEST_F(PaintAuxTest, RunListsSymbolFittingAndTheFullBuffer) {
  // A run list hands the runs over one by one.
  for (const _FPOINT& p : {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(20, 0), _FPOINT(30, 0), _FPOINT(40, 0)}) {
    aux.points[aux.pointCount++] = p;
  }
  aux.runCounts[0] = 2;
  aux.runCounts[1] = 3;
  aux.runCount = 2;
  aux.FlushPolylines();
  ASSERT_EQ(2u, device.calls.size());
  EXPECT_EQ(2u, device.calls[0].points.size());
  EXPECT_EQ(3u, device.calls[1].points.size());
  EXPECT_EQ(20, device.calls[1].points[0].x);
  EXPECT_EQ(0, aux.runCount);

  // With symbol fitting the fitter receives the record instead.
  device.calls.clear();
  const int symbol = 42;
  aux.symbolFitMode = 1;
  aux.symbolRecord = &symbol;
  Polyline({_FPOINT(100, 100), _FPOINT(200, 200)});
  aux.FlushPolylines();
  ASSERT_EQ(1u, device.calls.size());
  EXPECT_EQ("symbol", device.calls[0].what);
  EXPECT_EQ(&symbol, device.calls[0].record);
  aux.symbolFitMode = 0;

  // A full buffer goes out and the line goes on from its last point.
  device.calls.clear();
  aux.ResetRun();
  aux.MoveTo(_FPOINT(0, 0));
  for (int i = 1; i <= OrvPaintAux::kPointCapacity + 9; ++i) aux.SetLastPoint(_FPOINT(i * 0.1, (i % 2) * 0.1));
  ASSERT_EQ(1u, device.calls.size());
  EXPECT_EQ(static_cast<size_t>(OrvPaintAux::kPointCapacity), device.calls[0].points.size());
  aux.FlushPolylines();
  ASSERT_EQ(2u, device.calls.size());
  EXPECT_EQ(11u, device.calls[1].points.size());
  EXPECT_EQ(device.calls[0].points.back().x, device.calls[1].points.front().x);
}

TEST_F(PaintAuxTest, PolygonArraysGrowByTwiceAndTwoThousand) {
  aux.BeginPolygon();
  std::vector<int32_t> capacities;
  for (int i = 0; i < 3000; ++i) {
    aux.AddPolygonPoint(_FPOINT(i % 1000, i / 1000 * 10.0), 1);
    if (capacities.empty() || capacities.back() != aux.polygonCapacity) capacities.push_back(aux.polygonCapacity);
  }
  EXPECT_EQ((std::vector<int32_t>{2000, 6000}), capacities);
  EXPECT_EQ(3000, aux.polygonCount);
  EXPECT_NEAR(D(999, 20).x, aux.polygonPoints[2999].x, 1e-9);
}

TEST_F(PaintAuxTest, PolygonPointFlagsAndThinning) {
  aux.thinX = 5;
  aux.thinY = 5;
  aux.BeginPolygon();
  aux.AddPolygonPoint(_FPOINT(100, 100), 0);  // ring start after BeginPolygon: flag 0
  aux.AddPolygonPoint(_FPOINT(103, 104), 0);  // within both thresholds: skipped
  aux.AddPolygonPoint(_FPOINT(103, 104), 1);  // kept on request
  aux.AddPolygonPoint(_FPOINT(300, 100), 2);  // bit 1 copied
  aux.MarkRingStart();
  aux.AddPolygonPoint(_FPOINT(301, 101), 2);  // a ring start is never thinned and gets bit 0
  aux.AddPolygonPoint(_FPOINT(305, 300), 0);  // x within, y not: kept
  ASSERT_EQ(5, aux.polygonCount);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 2, 3, 0}), std::vector<uint8_t>(aux.polygonFlags, aux.polygonFlags + 5));
  device.exactFlag = 1;
  aux.AddPolygonPoint(_FPOINT(305, 301), 0);
  EXPECT_EQ(6, aux.polygonCount);
}

TEST_F(PaintAuxTest, APolygonReachesTheDeviceOnlyWhenItsStyleDraws) {
  const std::vector<_FPOINT> square{_FPOINT(100, 100), _FPOINT(400, 100), _FPOINT(400, 400), _FPOINT(100, 400)};
  struct Case {
    const char* name;
    int32_t drawOn;
    bool withStyle;
    uint8_t kind;
    int32_t rangeCtrl;
    float maxDenominator;  // read as by the renderer's scale-range test
    bool drawn;
  } cases[] = {
      {"drawing", 1, true, 0, 0, 0, true},
      {"draw switch off", 0, true, 0, 0, 0, false},
      {"no style record", 1, false, 0, 0, 0, false},
      {"hollow kind 8", 1, true, 8, 0, 0, false},
      {"hatch kind 3", 1, true, 3, 0, 0, true},
      {"range refusing the scale", 1, true, 0, 1, 5000, false},
      {"range admitting the scale", 1, true, 0, 1, 1000, true},
  };
  aux.scaleControl = 1;
  aux.scaleDenominator = 2500;
  aux.scaleLower = 2500 - 1e-6;
  aux.scaleUpper = 2500 + 1e-6;
  for (const Case& c : cases) {
    device.calls.clear();
    aux.state->drawOn = c.drawOn;
    aux.state->fontRecord = c.withStyle ? &brush : nullptr;
    brush.Pattern = c.kind;
    brush.ScaleDispControl.Ctrl = c.rangeCtrl;
    brush.ScaleDispControl.MaxDenomi = c.maxDenominator;
    Polygon(square);
    if (!c.drawn) {
      EXPECT_TRUE(device.calls.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(2u, device.calls.size()) << c.name;
    EXPECT_EQ("font", device.calls[0].what);
    EXPECT_EQ(&brush, device.calls[0].record);
    EXPECT_EQ(7, device.calls[0].value);
    EXPECT_EQ("polygon", device.calls[1].what);
    ExpectPoints({D(100, 100), D(400, 100), D(400, 400), D(100, 400)}, device.calls[1].points);
  }
}

TEST_F(PaintAuxTest, ClippingFollowsTheModeAndTheDeviceKind) {
  // Half the square lies right of the device clip rectangle (x > 100).
  const std::vector<_FPOINT> square{_FPOINT(500, 100), _FPOINT(1500, 100), _FPOINT(1500, 600), _FPOINT(500, 600)};
  struct Case {
    int32_t mode;
    int kind;
    double maxX;
  } cases[] = {{0, 0, 150}, {1, 0, 100}, {1, 202, 100}, {1, 32000, 150}, {1, 32001, 150}, {2, 32000, 100}};
  for (const Case& c : cases) {
    device.calls.clear();
    aux.clipMode = c.mode;
    device.kind = c.kind;
    Polygon(square);
    ASSERT_EQ(2u, device.calls.size()) << c.mode << " " << c.kind;
    double maxX = 0;
    for (const _FPOINT& p : device.calls[1].points) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(c.maxX, maxX, 1e-9) << c.mode << " " << c.kind;
    for (uint8_t f : device.calls[1].flags) EXPECT_EQ(0, f);
  }
}

// Even-odd point-in-ring test of device points.
bool Inside(const std::vector<_FPOINT>& ring, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if ((ring[i].y > y) != (ring[j].y > y) &&
        x < (ring[j].x - ring[i].x) * (y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x) {
      in = !in;
    }
  }
  return in;
}

TEST_F(PaintAuxTest, TheLabelPointLiesInsideOrIsMarkedNone) {
  aux.state->labelPointOn = 1;
  aux.clipMode = 2;
  struct Case {
    const char* name;
    std::vector<_FPOINT> map;
    bool found;
  } cases[] = {
      {"concave U", {_FPOINT(100, 100), _FPOINT(900, 100), _FPOINT(900, 900), _FPOINT(700, 900), _FPOINT(700, 300),
                     _FPOINT(300, 300), _FPOINT(300, 900), _FPOINT(100, 900)}, true},
      {"thin sliver under one device unit", {_FPOINT(200, 500), _FPOINT(800, 500), _FPOINT(800, 503), _FPOINT(200, 503)},
       true},
      {"partly outside the clip rectangle", {_FPOINT(800, 800), _FPOINT(1800, 800), _FPOINT(1800, 1800)}, true},
      {"entirely outside", {_FPOINT(1200, 1200), _FPOINT(1500, 1200), _FPOINT(1500, 1500)}, false},
  };
  for (const Case& c : cases) {
    device.calls.clear();
    aux.state->labelPoint = _FPOINT(0, 0, 0);
    Polygon(c.map);
    const _FPOINT& label = aux.state->labelPoint;
    if (!c.found) {
      EXPECT_EQ(-1.0, label.z) << c.name;
      EXPECT_TRUE(device.calls.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(1.0, label.z) << c.name;
    std::vector<_FPOINT> ring;
    for (const _FPOINT& p : c.map) ring.push_back(D(p.x, p.y));
    EXPECT_TRUE(Inside(ring, label.x, label.y)) << c.name << " " << label.x << "," << label.y;
    EXPECT_TRUE(label.x >= 0 && label.x <= 100 && label.y >= 0 && label.y <= 100) << c.name;
  }
}

}  // namespace
