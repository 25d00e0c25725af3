// The stamps of the tour: point elements with a class code above 9999 as
// their symbol, of the shown sketches only, in sketch and element order.
#include "shapes/zq_stamps.h"

#include <gtest/gtest.h>

#include <memory>

#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

ZQShape* Sketch(const std::vector<std::pair<const char16_t*, double>>& points, int status) {
  auto* shape = new ZQShape();
  shape->SetStatus(status);
  for (const auto& [symbol, lon] : points) {
    auto point = std::make_unique<ZQShape::ZQPoint>();
    point->Url = symbol;
    point->Position = _FPOINT(lon, 35.0, 0);
    shape->AddElement(std::move(point));
  }
  return shape;
}

TEST(ZQStamps, OnlyClassCodesAboveNineThousandNineHundredNinetyNineOfShownSketches) {
  OrvMgr project;
  project.AddZQShape(Sketch({{u"10005", 139.1}, {u"9999", 139.2}, {u"pin.png", 139.3}, {u"10010", 139.4}}, 1));
  project.AddZQShape(Sketch({{u"10001", 140.0}}, 0));
  project.AddZQShape(Sketch({{u"12000", 141.0}}, 1));
  ZQShape* last = Sketch({{u"10002", 142.0}}, 1);
  last->GetElement(1)->SetLive(0);
  project.AddZQShape(last);
  const std::vector<_FPOINT> stamps = ZQCollectStamps(project);
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_DOUBLE_EQ(stamps[0].x, 139.1);
  EXPECT_DOUBLE_EQ(stamps[1].x, 139.4);
  EXPECT_DOUBLE_EQ(stamps[2].x, 141.0);
}

}  // namespace
