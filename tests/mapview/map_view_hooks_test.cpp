// The hook slots of the view: setting one answers the previous one.
#include <gtest/gtest.h>

#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"

namespace {

class NullPanes : public MapStatusPanes {
 public:
  void SetPaneText(int, const std::u16string&, uint32_t) override {}
  int GetCurrentStaffId() override { return 0; }
  std::u16string GetCurrentSurveyLayerTitle() override { return {}; }
};

TEST(MapViewHooks, SettingAPaneSlotAnswersThePreviousOne) {
  NullPanes a, b;
  MapStatusPanes* before = SetMapStatusPanes(&a);
  EXPECT_EQ(SetMapStatusPanes(&b), &a);
  EXPECT_EQ(GetMapStatusPanes(), &b);
  EXPECT_EQ(SetMapStatusPanes(before), &b);
}

}  // namespace
