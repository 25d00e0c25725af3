// The record pane beside the map under a real X server: the main dialog
// opens a survey project with surveyed, incomplete and open records, and
// screenshots of the whole screen are written for a person to look at: the
// pane with its buttons, record list and field list beside the map; the
// survey point tool waiting for the new point's position; the new point
// placed and current in the pane.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "app/app_message_box.h"
#include "app/gui/app_panes.h"
#include "app/gui/velunor_dlg.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track.h"
#include "mapview/survey_point_tool.h"
#include "survey/db_list_wnd.h"
#include "xvfb_shots.h"

namespace {

using xvfb_shots::Screenshot;
using xvfb_shots::Settle;

}  // namespace

TEST(SurveyRoadUnderX, ThePaneBesideTheMapWhileAPointIsPlaced) {
  TestScratch scratch;
  xvfb_shots::UseScratchSettings(scratch);
  scratch.Write("Command.prm", "\xEF\xBB\xBF"
                               "101,全体,ZoomFit,,0,全体表示\n"
                               "301,登録,AttachAttr -Validate,,0,入力を登録します\n"
                               "302,保存,DoUpdate,,0,今すぐ保存します\n"
                               "303,@Separator,\"\"\n"
                               "304,一覧,DbView2,,1,一覧表示\n"
                               "305,写真,DoCamera,,0,写真を撮ります\n"
                               "@ID背景色,#F0F0F0\n");
  {
    OrvMgr project;
    project.SetTitle(u"Field 7");
    BuildRoadProject(project);
    OrvLayer* survey = survey_fixture::AddSurveyLayer(project);
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"調査者", 0, 32);
    table->AddFieldNamed(kOrvFieldString, u"備考", 0, 64);
    table->AddFieldNamed(kOrvFieldInteger, u"本数", 0, 0);
    table->GetField(table->FindField(u"調査者"))->MarkWhite = 1;
    const int statuses[] = {1, 2, 0};
    for (int n = 1; n <= 3; ++n) {
      table->SetCellInt(table->FindField(u"UID"), n, 1000 + n);
      table->SetCellInt(table->FindField(u"EndFlg"), n, statuses[n - 1]);
    }
    table->SetCellParsed(table->FindField(u"調査者"), 1, u"佐藤", 0);
    survey_fixture::AddSurveyParams(project);
    project.RebuildLayerList();
    project.SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0);
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("road.orv"), &code, nullptr), 1) << code;
  }
  QyWriteProfileString(u"App", u"Project", scratch.Wide("road.orv").c_str());
  MessageBoxPresenter previous = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdYes; });

  auto dialog = std::make_unique<CVelunorDlg>();
  ASSERT_TRUE(dialog->OnInitDialog());
  dialog->setGeometry(0, 0, 1260, 780);
  dialog->show();
  Settle();
  dialog->ArrangePanes();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  ASSERT_NE(pane.GetSurveyLayer(), nullptr);
  EXPECT_GT(dialog->GetDbListWnd()->width(), 300);
  Screenshot("1-pane-beside-map");

  // The map's NewPnt command starts the survey point tool.
  ASSERT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"NewPnt", 101), command_result::kStarted);
  Screenshot("2-point-tool-waiting");

  // A click right of the middle of the map, as the view hands it to its tool.
  MapCtrlView* view = dialog->GetMapCtrlWnd()->GetView();
  auto* tool = dynamic_cast<OrvTrackDrawPt*>(OrvTrackGetCurrent());
  ASSERT_NE(tool, nullptr);
  MapCtrlViewWidget* mapWidget = nullptr;  // by C++ type: the class has no meta-object of its own
  for (QWidget* child : dialog->GetMapCtrlWnd()->findChildren<QWidget*>())
    if (mapWidget == nullptr) mapWidget = dynamic_cast<MapCtrlViewWidget*>(child);
  ASSERT_NE(mapWidget, nullptr);
  _FPOINT where;
  view->ClientToData(mapWidget->width() / 2 + 60, mapWidget->height() / 2 - 40, &where);
  tool->OnLButtonDown(view, kMapKeyLeft, where);
  tool->OnLButtonUp(view, 0, where);
  EXPECT_EQ(pane.GetCurrentRecord(), 4);
  Screenshot("3-new-point-current");

  pane.SaveChangedData();
  dialog.reset();
  SetMessageBoxPresenter(previous);
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
