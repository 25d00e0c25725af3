// The plane zone of a position from the zone layer among the resources: the
// layer's polygon that holds the point names the zone, ahead of the nearest
// zone origin.
#include "app/plane_zone_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crs/plane_converter.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_zlib_stream.h"
#include "../layers/layer_topology_fixture.h"
#include "../support/test_scratch.h"

namespace {

// A zone layer of two polygons in degrees: 1 = 139-141 E, 35-37 N (holding
// Tokyo), 2 = 130-132 E, 33-34 N. Answers its deflated file bytes.
std::string DeflatedZoneLayer() {
  OrvLayer layer;
  LayerTopologyFixture fx{layer};
  fx.Square(139, 35, 141, 37);
  fx.Square(130, 33, 132, 34);
  fx.Children(0, {1, 2});
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(1, layer.SaveBinary(&file, &code, nullptr));
  std::vector<std::uint8_t> plain(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(plain.data(), static_cast<unsigned>(plain.size()));
  std::string out(plain.size() + 256, '\0');
  const auto n = QyDeflateBytes(out.data(), plain.data(), static_cast<std::int64_t>(plain.size()), nullptr);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

class PlaneZoneLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = QyResources::SetMainFolder(resources_.Wide());
    previousSelector_ = SetPlaneZoneSelector(nullptr);
    FreePlaneZoneLayer();
  }
  void TearDown() override {
    FreePlaneZoneLayer();
    SetPlaneZoneSelector(previousSelector_);
    QyResources::SetMainFolder(previousFolder_);
  }
  TestScratch resources_;
  std::u16string previousFolder_;
  PlaneZoneSelector previousSelector_ = nullptr;
};

}  // namespace

TEST_F(PlaneZoneLayerTest, TheLayersPolygonNamesTheZoneElseTheNearestOriginDecides) {
  resources_.Write("NAV-CPZ/KEI19.nav", DeflatedZoneLayer());
  // The start-up makes the layer the lookup's first question.
  ASSERT_EQ(previousSelector_, &PlaneZoneFromLayer);
  SetPlaneZoneSelector(previousSelector_);
  const struct {
    double lon, lat;
    int zone;
  } cases[] = {
      {139.7, 35.7, 1},   // inside polygon 1 (the nearest origin would say 9)
      {131.0, 33.5, 2},   // inside polygon 2
      {135.0, 34.5, 5},   // in no polygon: the nearest origin, zone 5 (134°20′ E, 36° N)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.zone, PlaneZoneForPoint(_FPOINT{c.lon, c.lat, 0}, nullptr, 0)) << c.lon << " " << c.lat;
  }
  EXPECT_EQ(0, PlaneZoneFromLayer(135.0, 34.5));
  EXPECT_NE(nullptr, GetPlaneZoneLayer());
}

TEST_F(PlaneZoneLayerTest, WithoutALoadableLayerTheLookupAnswersNothingAndTriesAgain) {
  SetPlaneZoneSelector(&PlaneZoneFromLayer);
  EXPECT_EQ(nullptr, GetPlaneZoneLayer());
  EXPECT_EQ(9, PlaneZoneForPoint(_FPOINT{139.7, 35.7, 0}, nullptr, 0));
  resources_.Write("NAV-CPZ/KEI19.nav", "not a layer");
  QyResources::Reset();
  EXPECT_EQ(nullptr, GetPlaneZoneLayer());
  // The resource that arrives later is read on the next call.
  resources_.Write("NAV-CPZ/KEI19.nav", DeflatedZoneLayer());
  QyResources::Reset();
  EXPECT_NE(nullptr, GetPlaneZoneLayer());
  EXPECT_EQ(1, PlaneZoneFromLayer(139.7, 35.7));
}
