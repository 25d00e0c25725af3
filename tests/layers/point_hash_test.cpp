// Duplicate points: the later of two points at one place goes, within the
// tolerance of the layer's kind of system, whatever their heights, also when
// the two fall on either side of a bucket boundary.
#include <gtest/gtest.h>

#include <vector>

#include "layer_test_coords.h"
#include "layers/orv_layer.h"
#include "layers/point_hash.h"

namespace {

std::vector<int> Live(OrvLayer& layer) {
  std::vector<int> live;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (layer.GetPoint(n, 1)->Valid == 1) live.push_back(n);
  return live;
}

TEST(PointHash, DuplicatesGoByTheToleranceOfTheSystem) {
  struct Case {
    bool degrees;
    double dx;
    bool same;
  };
  for (const Case& c : {Case{false, 0, true}, Case{false, 0.00005, true}, Case{false, 0.0002, false},
                        Case{true, 1e-11, true}, Case{true, 1e-9, false}}) {
    OrvLayer layer;
    if (c.degrees) SetDegrees(layer, 2, 139, 35, 140, 36);
    const double x = c.degrees ? 139.5 : 1000.00494;  // just below a key boundary
    const _FPOINT first(x, 35.25, 1), second(x + c.dx, 35.25, 7);
    layer.AddPoint(1, &first, 0);
    layer.AddPoint(1, &second, 0);
    EXPECT_EQ(layer.RemoveDuplicatePoints(0, nullptr, nullptr), 0);
    EXPECT_EQ(Live(layer), (c.same ? std::vector<int>{1} : std::vector<int>{1, 2})) << c.dx;
  }
  OrvLayer three;
  const _FPOINT at(5, 5);
  for (int i = 0; i < 3; ++i) three.AddPoint(1, &at, 0);
  three.RemoveDuplicatePoints(0, nullptr, nullptr);
  EXPECT_EQ(Live(three), (std::vector<int>{1}));
}

TEST(PointHash, NeighbouringKeysAreSearched) {
  PointHash hash;
  ASSERT_EQ(hash.Init(0, 16, nullptr, 0), 0);
  // Just either side of a key step of 0.01.
  EXPECT_EQ(hash.FindOrAdd2D(_FPOINT(0.00494, 0.00494)), 0);
  EXPECT_EQ(hash.FindOrAdd2D(_FPOINT(0.00496, 0.00496)), 1);
  EXPECT_EQ(hash.FindOrAdd2D(_FPOINT(3, 3)), 0);
}

}  // namespace
