// The map following a recorded GPS log under a real X server: the main
// dialog opens a survey project, the GPS monitor and the log playback dialog
// are opened by their map commands, the log walks towards survey point 1002,
// and the point search names the point and its distance in the status bar
// while the GPS marker and the search-target marker stand on the map. The
// walk runs twice: on the survey layer's JGD2011 zone IX and on the same
// layer put on the Tokyo datum, where the log's WGS 84 positions (cs2cs of
// the same places from Tokyo zone IX) must be shifted to meet the same
// point. A screenshot of the whole screen is written for a person to look at.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "../../support/nmea_sentence.h"
#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "app/app_message_box.h"
#include "app/app_services.h"
#include "app/gui/velunor_dlg.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "platform/plat_utf8.h"
#include "app/gui/zq_status_bar.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "gps/gui/gps_log_play_dlg.h"
#include "gps/gui/gps_monitor_dlg.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "cs2cs_degrees.h"
#include "xvfb_program.h"
#include "xvfb_shots.h"

namespace {

using xvfb_shots::Screenshot;
using xvfb_shots::Settle;
using xvfb_program::WaitFor;

std::string NmeaAngle(double degrees, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%08.5f", width, static_cast<int>(degrees),
                (degrees - std::floor(degrees)) * 60);
  return text;
}

void WalkTowardsPoint1002(bool tokyoDatum) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  QyWriteProfileInt(u"VelunorDlg", u"XPos", 0);
  QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
  QyWriteProfileDouble(u"VelunorDlg", u"DbPanePer", 35.0);
  // No receiver: only the playback feeds the GPS window.
  QyWriteProfileInt(u"GpsCtrl", u"Serial", 0);
  QyWriteProfileInt(u"GpsCtrl", u"Garmin", 0);
  QyWriteProfileInt(u"GpsCtrl", u"LocAPI", 0);
  QyWriteProfileInt(u"GpsCtrl", u"Interval", 0);
  QyWriteProfileInt(u"GPS", u"SearchPoint", 2);
  QyWriteProfileInt(u"GpsLogPlayDlg", u"FromLogSpeed", 10);
  // The map's GPS buttons; the speech button shows whether the search speaks.
  scratch.Write("Command.prm", "\xEF\xBB\xBF"
                               "101,全体,ZoomFit,,0,全体表示\n"
                               "102,GPS,GpsMenu,,0,GPS\n"
                               "103,モニタ,GpsMonitor,,1,GPSモニター\n"
                               "104,再生,GpsLogPlay,,0,GPSログ再生\n"
                               "105,音声,Speech,,1,音声案内\n"
                               "301,登録,AttachAttr -Validate,,0,入力を登録します\n");
  {
    OrvMgr project;
    project.SetTitle(u"Field 7");
    BuildRoadProject(project);
    OrvLayer* survey = survey_fixture::AddSurveyLayer(project);
    if (tokyoDatum) {
      survey->Block().JGD = 0;
      survey->Recompute();
    }
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    for (int n = 1; n <= 3; ++n) table->SetCellInt(table->FindField(u"UID"), n, 1000 + n);
    survey_fixture::AddSurveyParams(project);
    project.RebuildLayerList();
    project.SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0);
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("road.orv"), &code, nullptr), 1) << code;
  }
  QyWriteProfileString(u"App", u"Project", scratch.Wide("road.orv").c_str());

  // The walk: from 250 m south-east of point 1002 (kCx, kCy + 120) to 60 m
  // south of it, one epoch a second; each epoch as the daily log holds it.
  const _FPOINT point(survey_fixture::kCx, survey_fixture::kCy + 120);
  std::vector<_FPOINT> walk;
  for (int i = 0; i <= 4; ++i) walk.push_back(_FPOINT(point.x + 150 - 37.5 * i, point.y - 200 + 35 * i));
  std::vector<std::pair<double, double>> eastNorth;
  for (const _FPOINT& p : walk) eastNorth.emplace_back(p.x, p.y);
  // The receiver's WGS 84 positions of those places of the layer's system.
  const auto degrees = tokyoDatum ? Cs2csToDegrees(scratch.Path(""), eastNorth, "EPSG:30169", "EPSG:4326")
                                  : Cs2csToDegrees(scratch.Path(""), eastNorth);
  ASSERT_EQ(walk.size(), degrees.size());
  std::string log;
  for (size_t i = 0; i < walk.size(); ++i) {
    const auto [lon, lat] = degrees[i];
    char time[32];
    std::snprintf(time, sizeof time, "0130%02zu.00", i);
    log += NmeaSentence("GPGGA," + std::string(time) + "," + NmeaAngle(lat, 2) + ",N," + NmeaAngle(lon, 3) +
                            ",E,1,08,0.9,20.0,M,36.0,M,,",
                        false, "\r\n");
    char line[160];
    std::snprintf(line, sizeof line, "@1,%.9f,%.9f,20.0,4.0,315.0,1030%02zu,20261216,5\r\n", lon, lat, i);
    log += line;
  }
  TestScratch::WriteBytes(scratch.Path("walk.log"), log);

  VelunorInstallServices();
  MessageBoxPresenter previous = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdYes; });
  auto dialog = std::make_unique<CVelunorDlg>();
  ASSERT_TRUE(dialog->OnInitDialog());
  dialog->setGeometry(0, 0, 1260, 780);
  dialog->show();
  Settle();
  dialog->ArrangePanes();
  MapCtrlWnd* map = dialog->GetMapCtrlWnd();
  MapCtrlView* view = map->GetView();
  ASSERT_TRUE(WaitFor([&] { return view->viewSet; }, 5000));
  view->SetScaleDenominator(2500, 0, 0);
  view->PanTo(_FPOINT(point.x, point.y - 60), 0);
  view->Redraw(1);

  // The monitor, then the playback, each by its command.
  EXPECT_EQ(1, map->RunCommandString(u"GpsMonitor", 101));
  ASSERT_EQ(1, GpsMonitorVisible());
  EXPECT_EQ(1, map->RunCommandString(u"GpsLogPlay", 101));
  CGpsLogPlayDlg* player = GpsLogPlayDlg();
  ASSERT_NE(nullptr, player);
  ASSERT_NE(nullptr, map->GetGpsCtrl());
  EXPECT_EQ(1, map->RunCommandString(u"GpsUpdate 1", 101));
  player->SetDlgItemText(CGpsLogPlayDlg::kFileId, scratch.Wide("walk.log"));
  player->Start();
  ASSERT_TRUE(player->IsPlaying());

  // The last fix lies 60 m from point 1002: "about 50 m".
  ZqStatusBar* status = dialog->GetStatusBar();
  const QString expected = QString::fromUtf8("1002 まで約 50 M");
  EXPECT_TRUE(WaitFor([&] { return !player->IsPlaying() && status->PaneText(0) == expected; }, 60000))
      << status->PaneText(0).toStdString();
  MapCtrlViewWidget* widget = nullptr;
  for (MapCtrlViewWidget* each : xvfb_program::ChildrenOfType<MapCtrlViewWidget>(map))
    if (each->View() == view) widget = each;
  ASSERT_NE(nullptr, widget);
  EXPECT_TRUE(widget->PositionMarker()->IsShown());
  EXPECT_TRUE(widget->TargetMarker()->IsShown());
  // Every sentence of the walk went through the monitor.
  const QString monitor = GpsMonitorDlg()->findChild<QPlainTextEdit*>()->toPlainText();
  EXPECT_EQ(static_cast<int>(walk.size()), monitor.count(QStringLiteral("$GPGGA")));
  // Both dialogs beside each other on the right, the map's middle free.
  GpsMonitorDlg()->setGeometry(880, 470, 370, 280);
  player->move(820, 60);
  Screenshot(tokyoDatum ? "gps-playback-point-search-tokyo-datum" : "gps-playback-point-search");

  // The record pane's map-picture button saves the map as shown into the
  // current record's folder.
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  const std::u16string uid = pane.GetCurrentUid();
  ASSERT_FALSE(uid.empty());
  pane.OnAttachmentButton(1032);
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("")))
    if (entry.path().extension() == ".png" && entry.path().filename().string().rfind(plat::ToUtf8(uid) + "-", 0) == 0)
      pictures.push_back(entry.path());
  ASSERT_EQ(1u, pictures.size());
  const QImage saved(QString::fromStdString(pictures[0].string()));
  EXPECT_EQ(widget->Picture().size(), saved.size());
  EXPECT_EQ(widget->Picture().convertToFormat(QImage::Format_RGB888).pixel(widget->width() / 2, 10),
            saved.convertToFormat(QImage::Format_RGB888).pixel(widget->width() / 2, 10));

  EXPECT_EQ(1, map->RunCommandString(u"GpsUpdate 0", 101));
  GpsToggleLogPlay();
  GpsShowMonitor(-1);
  dialog.reset();
  SetMessageBoxPresenter(previous);
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

}  // namespace

TEST(GpsPlaybackUnderX, TheMapFollowsARecordedWalkAndNamesTheNearestPoint) { WalkTowardsPoint1002(false); }

TEST(GpsPlaybackUnderX, OnATokyoDatumLayerTheWalksWorldPositionsMeetTheSamePoint) { WalkTowardsPoint1002(true); }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
