// How the status bar offers the staff and the survey layers.
#include <gtest/gtest.h>

#include "app/status_choices.h"

namespace {

// The popup menu serves up to 10 entries and the list dialog starts at 11. A single survey layer
// leaves nothing to choose, unlike a single staff entry, but the true flag brings the list even
// then.
TEST(StatusChoices, MenuOrListByCount) {
  EXPECT_EQ(StaffChoiceWay(0), ChoiceWay::kNothing);
  EXPECT_EQ(StaffChoiceWay(1), ChoiceWay::kPopupMenu);
  EXPECT_EQ(StaffChoiceWay(10), ChoiceWay::kPopupMenu);
  EXPECT_EQ(StaffChoiceWay(11), ChoiceWay::kListDialog);
  EXPECT_EQ(SurveyLayerChoiceWay(1, false), ChoiceWay::kNothing);
  EXPECT_EQ(SurveyLayerChoiceWay(2, false), ChoiceWay::kPopupMenu);
  EXPECT_EQ(SurveyLayerChoiceWay(10, false), ChoiceWay::kPopupMenu);
  EXPECT_EQ(SurveyLayerChoiceWay(11, false), ChoiceWay::kListDialog);
  EXPECT_EQ(SurveyLayerChoiceWay(1, true), ChoiceWay::kListDialog);
}

}  // namespace
