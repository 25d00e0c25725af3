#include "app/status_choices.h"

namespace {
constexpr int kMaxMenuItems = 10;
}  // namespace

ChoiceWay StaffChoiceWay(int count) {
  if (count <= 0) return ChoiceWay::kNothing;
  return count <= kMaxMenuItems ? ChoiceWay::kPopupMenu : ChoiceWay::kListDialog;
}

ChoiceWay SurveyLayerChoiceWay(int count, bool jopMode) {
  if (jopMode) return ChoiceWay::kListDialog;
  if (count < 2) return ChoiceWay::kNothing;
  return count <= kMaxMenuItems ? ChoiceWay::kPopupMenu : ChoiceWay::kListDialog;
}
