// The thinning of curves read in batches on several threads: a drawing of
// many curves gives each arc the vertices, curve definition and time stamp
// it has when read alone, and a hatch made of curves between them is built
// from its thinned arcs; batches thinned while the next ones fill, or on one
// processor with no helper at all, come out the same.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dxf_drawing_text.h"
#include "dxf_test_support.h"

namespace {

struct Curve {
  double x, y, radius, bulge;  // a circle, or with a bulge a polyline piece
};

void Put(DxfText& d, const Curve& c) {
  if (c.bulge == 0) {
    d.G(0, "CIRCLE").G(8, "C").G(10, c.x).G(20, c.y).G(30, 0.0).G(40, c.radius);
  } else {
    d.G(0, "LWPOLYLINE").G(8, "B").G(90, "2").G(70, "0");
    d.G(10, c.x).G(20, c.y).G(42, c.bulge).G(10, c.x + c.radius).G(20, c.y + 1.0);
  }
}

// A hatch bounded by one full circle edge.
void PutHatch(DxfText& d, double x, double y, double radius) {
  d.G(0, "HATCH").G(8, "H").G(10, 0.0).G(20, 0.0).G(2, "SOLID").G(70, "1").G(71, "0").G(91, "1");
  d.G(92, "1").G(93, "1").G(72, "2").G(10, x).G(20, y).G(40, radius).G(50, 0.0).G(51, 360.0).G(73, "1");
  d.G(97, "0").G(75, "0").G(76, "1").G(98, "0");
}

struct Reading {
  TestScratch scratch;
  std::unique_ptr<OrvMgr> project;
  explicit Reading(const std::function<void(DxfText&)>& body) {
    DxfText d;
    d.Section("ENTITIES");
    body(d);
    d.EndSection().Eof();
    const std::string path = scratch.Path("d.dxf");
    d.Write(path);
    project = DxfReadPlain(path);
  }
  OrvLayer* Layer(const char16_t* title) const {
    for (int i = 0; project && i < project->GetLayerCount(); ++i)
      if (project->GetLayer(i, 1)->GetTitle() == title) return project->GetLayer(i, 1);
    return nullptr;
  }
};

// Circles, and every `bulgeEvery`-th curve a bulge piece (one too near
// straight takes `smallBulge` instead). Circles of these radii lose vertices
// at the reader's tolerance (a 25 mm strip at 1:1000).
std::vector<Curve> RandomCurves(std::mt19937& random, int count, int bulgeEvery, double smallBulge) {
  std::uniform_real_distribution<double> place(-5000, 5000), size(0.5, 10), bulge(-2.5, 2.5);
  std::vector<Curve> curves;
  for (int i = 0; i < count; ++i) {
    double b = i % bulgeEvery == 0 ? bulge(random) : 0;
    if (i % bulgeEvery == 0 && std::fabs(b) < 0.05) b = smallBulge;
    curves.push_back({place(random), place(random), size(random), b});
  }
  return curves;
}

std::vector<double> Vertices(OrvLayer* layer, int arc) {
  const OrvArcRecord* record = layer ? layer->GetArc(arc, 0) : nullptr;
  if (!record) return {};
  return std::vector<double>(record->AP, record->AP + 3 * record->PointCount);
}

TEST(DxfThinBatch, EachCurveOfManyIsThinnedAsWhenReadAlone) {
  // Over two batches of circles and bulge pieces (a fixed seed), with a
  // hatch made of a circle between them.
  std::mt19937 random(110);
  const std::vector<Curve> curves = RandomCurves(random, 9000, 3, 0.5);
  const size_t hatchAfter = 5000;
  Reading all([&](DxfText& d) {
    for (size_t i = 0; i < curves.size(); ++i) {
      Put(d, curves[i]);
      if (i + 1 == hatchAfter) PutHatch(d, 10, 20, 7.5);
    }
  });
  OrvLayer* circles = all.Layer(u"C");
  OrvLayer* pieces = all.Layer(u"B");
  ASSERT_TRUE(circles && pieces);
  ASSERT_EQ(6000, circles->GetCount(kOrvKindArc, 1));
  ASSERT_EQ(3000, pieces->GetCount(kOrvKindArc, 1));

  // The first and last curves, those about the batch edges and a sample.
  std::vector<size_t> sample = {0, 1, 2, 3, 4095, 4096, 4097, 6143, 6144, 6145, 8997, 8998, 8999};
  for (int k = 0; k < 12; ++k) sample.push_back(random() % curves.size());
  int circleNumber = 0, pieceNumber = 0;
  std::vector<int> numbers(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) numbers[i] = curves[i].bulge == 0 ? ++circleNumber : ++pieceNumber;
  for (const size_t i : sample) {
    SCOPED_TRACE("curve " + std::to_string(i));
    const Curve& c = curves[i];
    Reading alone([&](DxfText& d) { Put(d, c); });
    OrvLayer* layer = c.bulge == 0 ? circles : pieces;
    OrvLayer* own = alone.Layer(c.bulge == 0 ? u"C" : u"B");
    ASSERT_TRUE(own);
    const std::vector<double> read = Vertices(layer, numbers[i]), expected = Vertices(own, 1);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, read);
    if (c.bulge == 0) {
      // Thinned: the circle is made of 90 steps.
      EXPECT_LT(read.size() / 3, 91u);
    } else {
      // A bulge keeps its circle, as current as the arc thinned from it.
      const OrvArcCurve* kept = layer->GetArcColorMap(numbers[i], 0);
      ASSERT_NE(nullptr, kept);
      EXPECT_EQ(static_cast<uint32_t>(layer->GetArc(numbers[i], 0)->TM), kept->time);
      const OrvArcCurve* keptAlone = own->GetArcColorMap(1, 0);
      ASSERT_NE(nullptr, keptAlone);
      ASSERT_EQ(keptAlone->points.size(), kept->points.size());
      for (size_t p = 0; p < kept->points.size(); ++p) {
        EXPECT_EQ(keptAlone->points[p].x, kept->points[p].x);
        EXPECT_EQ(keptAlone->points[p].y, kept->points[p].y);
      }
    }
  }

  // The hatch: its polygon over the thinned circle, as read alone.
  Reading hatchAlone([&](DxfText& d) { PutHatch(d, 10, 20, 7.5); });
  OrvLayer* hatch = all.Layer(u"H");
  OrvLayer* hatchOwn = hatchAlone.Layer(u"H");
  ASSERT_TRUE(hatch && hatchOwn);
  ASSERT_EQ(hatchOwn->GetCount(kOrvKindPolygon, 0), hatch->GetCount(kOrvKindPolygon, 0));
  ASSERT_EQ(hatchOwn->GetCount(kOrvKindArc, 1), hatch->GetCount(kOrvKindArc, 1));
  for (int a = 1; a <= hatch->GetCount(kOrvKindArc, 1); ++a) EXPECT_EQ(Vertices(hatchOwn, a), Vertices(hatch, a));
  for (int p = 1; p <= hatch->GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* mine = hatch->GetPolygon(p, 0);
    const OrvPolygonRecord* theirs = hatchOwn->GetPolygon(p, 0);
    ASSERT_TRUE(mine && theirs);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(theirs->CP[k], mine->CP[k]) << "polygon " << p;
  }
}

// Every arc's vertices, and the points of its curve, in order.
std::vector<double> Everything(OrvMgr& project) {
  std::vector<double> all;
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    OrvLayer* layer = project.GetLayer(i, 1);
    for (int a = 1; layer && a <= layer->GetCount(kOrvKindArc, 1); ++a) {
      const std::vector<double> v = Vertices(layer, a);
      all.push_back(static_cast<double>(v.size()));
      all.insert(all.end(), v.begin(), v.end());
      if (const OrvArcCurve* curve = layer->GetArcColorMap(a, 0))
        for (const _FPOINT& p : curve->points) all.insert(all.end(), {p.x, p.y, p.z});
    }
  }
  return all;
}

TEST(DxfThinBatch, BatchesThinnedWhileTheNextFillOrOnOneProcessorComeOutAlike) {
  // Four full batches and a part, so that each batch is thinned while the
  // next one fills.
  std::mt19937 random(4096);
  const std::vector<Curve> curves = RandomCurves(random, 18000, 4, -0.5);
  auto body = [&](DxfText& d) {
    for (const Curve& c : curves) Put(d, c);
  };
  Reading shared(body);
  ASSERT_TRUE(shared.project);
  // The same drawing read on a thread that may run on one processor only.
  std::unique_ptr<Reading> alone;
  bool pinned = false;
  std::thread one([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t single;
    CPU_ZERO(&single);
    CPU_SET(first, &single);
    pinned = ::pthread_setaffinity_np(::pthread_self(), sizeof single, &single) == 0;
    alone = std::make_unique<Reading>(body);
  });
  one.join();
  ASSERT_TRUE(pinned);
  ASSERT_TRUE(alone && alone->project);
  EXPECT_EQ(Everything(*alone->project), Everything(*shared.project));
  // Curves about the batch edges as each is when read by itself.
  OrvLayer* circles = shared.Layer(u"C");
  OrvLayer* pieces = shared.Layer(u"B");
  ASSERT_TRUE(circles && pieces);
  int circleNumber = 0, pieceNumber = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    const int number = curves[i].bulge == 0 ? ++circleNumber : ++pieceNumber;
    const int arcs = circleNumber + pieceNumber;
    if (arcs % 4096 > 1 && arcs % 4096 < 4095 && i + 1 != curves.size()) continue;
    SCOPED_TRACE("curve " + std::to_string(i));
    Reading own([&](DxfText& d) { Put(d, curves[i]); });
    OrvLayer* layer = curves[i].bulge == 0 ? own.Layer(u"C") : own.Layer(u"B");
    ASSERT_TRUE(layer);
    EXPECT_EQ(Vertices(layer, 1), Vertices(curves[i].bulge == 0 ? circles : pieces, number));
  }
}

}  // namespace
