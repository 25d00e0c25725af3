// The walk: the program started in the jop mode over a project with two
// survey layers. A tap on a point of the second survey layer, where the
// first has none, makes the second the record pane's survey layer and the
// current layer, and its record the pane's; with an unsaved record whose
// discard the surveyor refuses, nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acceptance_walk.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "tools/project_def.h"
#include "walk_survey_map.h"

namespace acceptance_walk {
namespace {

constexpr const char16_t* kSecondTitle = u"街区現況調査2";
constexpr double kShiftEast = 250;  // metres

// The sample with a copy of its survey layer, shifted east, as the second
// survey layer; 1 when it was saved.
int SaveWithSecondSurveyLayer(const fs::path& path) {
  OrvMgr office(1);
  int code = 0;
  if (office.OpenFile(plat::FromUtf8(path.string()), &code, nullptr) != 1) return 0;
  OrvLayer* first = nullptr;
  for (int i = 0; i < office.GetLayerCount() && first == nullptr; ++i)
    if (OrvLayer* layer = office.GetLayerAt(i); layer && layer->GetParamInt(u"@SurveyLayer", 0) > 0) first = layer;
  if (first == nullptr) return 0;
  auto* second = static_cast<OrvLayer*>(project_def::CopyThroughBinary(*first, new OrvLayer));
  if (second == nullptr) return 0;
  second->SetTitle(kSecondTitle);
  second->SetParamInt(u"@SurveyLayer", first->GetParamInt(u"@SurveyLayer", 0) + 1);
  for (int n = 1; n <= second->GetCount(kOrvKindPoint, 1); ++n) second->GetPoint(n, 1)->P[0] += kShiftEast;
  second->Recompute();
  office.AddLayer(second);
  office.RebuildLayerList();
  return office.SaveFile(plat::FromUtf8(path.string()), &code, nullptr);
}

double NearestDistance(const OrvLayer& layer, const _FPOINT& at) {
  double best = std::numeric_limits<double>::max();
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* p = layer.GetPoint(n, 1);
    if (p != nullptr && p->Valid == 1) best = std::min(best, std::hypot(p->P[0] - at.x, p->P[1] - at.y));
  }
  return best;
}

}  // namespace

TEST_F(AcceptanceWalk, InTheJopModeATapOnAnotherSurveyLayersPointSwitchesToIt) {
  ASSERT_EQ(SaveWithSecondSurveyLayer(project), 1) << "the sample did not take the second survey layer";
  extraOptions = {u"-jop"};
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* first = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &first, &map);
    OrvMgr* opened = map->View()->GetProject();
    OrvLayer* second = opened->FindLayer(kSecondTitle);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();

    // The tap goes to the second layer's point in view that lies farthest
    // from every point of the first.
    QAbstractButton* full = ButtonNamed(&dialog, QStringLiteral("全体表示"));
    ASSERT_NE(full, nullptr);
    Click(full);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    int target = 0;
    double clearance = 0;
    for (int n = 1; n <= second->GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* p = second->GetPoint(n, 1);
      if (!map->rect().adjusted(20, 20, -20, -20).contains(ClientPixel(map->View(), _FPOINT(p->P[0], p->P[1]))))
        continue;
      const double d = NearestDistance(*first, _FPOINT(p->P[0], p->P[1]));
      if (d > clearance) clearance = d, target = n;
    }
    ASSERT_GT(target, 0) << "no point of the second layer in view";
    double halfX = 0, halfY = 0;
    map->View()->PixelsToDataSize(map->View()->GetDpi() * 5 / 25.4, &halfX, &halfY);
    ASSERT_GT(clearance, std::max(halfX, halfY)) << "the first layer has a point under the tap";
    const OrvPointRecord* point = second->GetPoint(target, 1);
    const QPoint at = ClientPixel(map->View(), _FPOINT(point->P[0], point->P[1]));

    // An unsaved record, whose discard is refused: nothing changes.
    pane.SetEditFlag(1);
    int questions = 0;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
      ++questions;
      return request.text.find(u"編集中") != std::u16string::npos ? mb::kIdNo : mb::kIdYes;
    });
    const int recordBefore = pane.GetCurrentRecord();
    Click(map, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(pane.GetSurveyLayer(), first);
    EXPECT_EQ(opened->GetCurrentLayer(), first);
    EXPECT_EQ(pane.GetCurrentRecord(), recordBefore);
    SetMessageBoxPresenter(previous);
    pane.SetEditFlag(0);

    // Without one: the second layer becomes the pane's and the current one.
    Click(map, at);
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() == second; })) << "the survey layer did not change";
    EXPECT_EQ(opened->GetCurrentLayer(), second);
    EXPECT_EQ(pane.GetCurrentRecord(), target);
    EXPECT_EQ(GetVelunorApp().GetSurveyLayerIndex(), 1);
    Shot("jop-1-second-survey-layer");
  });
}

}  // namespace acceptance_walk
