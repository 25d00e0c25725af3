// The surveyor's road through the whole program under the offscreen
// platform: the main dialog opens the survey project, the survey point tool
// places a new point on the map, its fields are filled, the pane's
// registration button is refused for a missing required field and for a
// failing check script and then accepted, a photo dropped into the camera
// folder moves into the record folder under the UID-date-counter name, and
// the delayed save writes the layer file, which reads back with the record,
// its fields and its photo path.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include <chrono>
#include <filesystem>

#include "../support/built_script_runner.h"
#include "../support/test_scratch.h"
#include "app/app_message_box.h"
#include "app/gui/app_panes.h"
#include "app/gui/velunor_dlg.h"
#include "app/gui/zq_status_bar.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_consent.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/survey_point_tool.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/field_check_script.h"
#include "survey/photo_intake.h"
#include "survey_project_fixture.h"

namespace fs = std::filesystem;

namespace {

class SurveyRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QySetHomeFolder(scratch.Wide("velunor").c_str());
    QyWriteProfileInt(u"VelunorDlg", u"XPos", 0);
    QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
    scratch.Write("Command.prm", "\xEF\xBB\xBF"
                                 "101,Zoom,ZoomFit\n"
                                 "302,登録,AttachAttr -Validate\n");
    // The camera program stores its pictures in a folder of its own; the pane
    // takes in what arrived there in the last minute.
    fs::create_directories(scratch.Path("camera"));
    QyWriteProfileInt(u"App", u"CameraMode", 1);
    QyWriteProfileInt(u"App", u"CameraAppN", 1);
    QyWriteProfileString(u"App", u"CameraFolder", scratch.Wide("camera").c_str());

    OrvMgr project;
    project.SetTitle(u"Field 7");
    BuildRoadProject(project);
    OrvLayer* survey = survey_fixture::AddSurveyLayer(project);
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"note", 0, 32);
    table->AddFieldNamed(kOrvFieldString, u"photo", 0, 255);
    // A required choice: the group "区分" with its one option "A".
    table->AddFieldNamed(kOrvFieldBool, u"@@@区分", 0, 0);
    table->AddFieldNamed(kOrvFieldBool, u"@A", 0, 0);
    table->GetField(table->FindField(u"@@@区分"))->MarkWhite = 1;
    table->SetScriptText(
        u"function Validate(c, names, raw, shown, jpeg) { return raw.indexOf('bad') >= 0 ? 'note is bad' : ''; }", 0);
    survey_fixture::AddSurveyParams(project);
    project.RebuildLayerList();
    project.SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0);
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("road.orv"), &code, nullptr), 1) << code;
    // The user has allowed this project's scripts.
    ASSERT_NE(u"", TableScriptTrustKey(table));
    OrvKeepConsentAnswer(kScriptTrustSection, TableScriptTrustKey(table), kScriptTrustAllowed);
    QyWriteProfileString(u"App", u"Project", scratch.Wide("road.orv").c_str());
    previous_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      messages.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(previous_);
    QySetHomeFolder(nullptr);
    QyResetProfileStore();
  }

  TestScratch scratch;
  std::vector<std::u16string> messages;
  int answer = mb::kIdNo;
  MessageBoxPresenter previous_;
};

}  // namespace

TEST_F(SurveyRoad, FromANewPointToTheSavedLayerFile) {
  auto dialog = std::make_unique<CVelunorDlg>();
  ASSERT_TRUE(dialog->OnInitDialog());
  dialog->setGeometry(0, 0, 1200, 800);
  dialog->show();
  QApplication::processEvents();
  QApplication::processEvents();
  dialog->ArrangePanes();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  OrvLayer* layer = pane.GetSurveyLayer();
  ASSERT_NE(layer, nullptr);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  const int note = table->FindField(u"note"), photo = table->FindField(u"photo"), endFlg = table->FindField(u"EndFlg");
  const int before = layer->GetCount(kOrvKindPoint, 1);

  // The survey point tool adds a point where the map is clicked; the pane
  // makes it its current record.
  // The map's NewPnt command starts the survey point tool.
  ASSERT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"NewPnt", 101), command_result::kStarted);
  // A click in the middle of the map, as the view hands it to its tool.
  MapCtrlView* view = dialog->GetMapCtrlWnd()->GetView();
  auto* tool = dynamic_cast<OrvTrackDrawPt*>(OrvTrackGetCurrent());
  ASSERT_NE(tool, nullptr);
  MapCtrlViewWidget* mapWidget = nullptr;  // by C++ type: the class has no meta-object of its own
  for (QWidget* child : dialog->GetMapCtrlWnd()->findChildren<QWidget*>())
    if (mapWidget == nullptr) mapWidget = dynamic_cast<MapCtrlViewWidget*>(child);
  ASSERT_NE(mapWidget, nullptr);
  _FPOINT where;
  view->ClientToData(mapWidget->width() / 2, mapWidget->height() / 2, &where);
  tool->OnLButtonDown(view, kMapKeyLeft, where);
  tool->OnLButtonUp(view, 0, where);
  ASSERT_EQ(layer->GetCount(kOrvKindPoint, 1), before + 1);
  const int record = before + 1;
  EXPECT_EQ(pane.GetCurrentRecord(), record);
  const std::u16string uid = pane.GetCurrentUid();
  ASSERT_FALSE(uid.empty());

  // Registration through the pane's button and the record executor.
  auto* registerButton = qobject_cast<QAbstractButton*>(dialog->GetDbListWnd()->Child(302));
  ASSERT_NE(registerButton, nullptr);
  pane.SetEditFlag(1);
  answer = mb::kIdNo;
  // -Validate: the check script's objection refuses first.
  table->SetCellParsed(note, -3, u"bad", 0);
  registerButton->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"note is bad");
  EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 0);

  // The required choice missing: the question is answered No.
  table->SetCellParsed(note, -3, u"good", 0);
  registerButton->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].find(u"区分\r\n の未入力項目があります"), 0u);
  EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 0);

  table->SetCellParsed(table->FindField(u"@A"), -3, u"1", 0);
  registerButton->click();
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 1);
  EXPECT_EQ(table->CellText(note, record), u"good");
  EXPECT_EQ(pane.GetEditedQueue().count(record), 1u);
  // The main dialog's status bar says so in its first pane.
  ZqStatusBar* statusBar = dialog->GetStatusBar();
  ASSERT_NE(statusBar, nullptr);
  EXPECT_EQ(statusBar->PaneText(0).toStdU16String(),
            u"現在のポイント(UID=" + uid + u") を登録しました　必須項目で未入力はありません");

  // A photo arrives in the camera folder; the photo input of the field list
  // takes it into the record folder and writes its path into the field.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch.Path("camera/DSC0001.JPG")), "JPEG"));
  pane.TakePhoto(photo, record);
  EXPECT_FALSE(fs::exists(scratch.Path("camera/DSC0001.JPG")));
  const std::u16string photoPath = table->CellText(photo, record);
  ASSERT_FALSE(photoPath.empty());
  EXPECT_TRUE(fs::exists(plat::ToUtf8(photoPath)));
  const std::string name = fs::path(plat::ToUtf8(photoPath)).filename().string();
  // UID-yyyymmdd-hhmmss-counter.
  EXPECT_EQ(name.rfind(plat::ToUtf8(uid) + "-", 0), 0u) << name;
  EXPECT_EQ(name.size(), plat::ToUtf8(uid).size() + 1 + 15 + 2 + 4) << name;
  EXPECT_EQ(name.substr(name.size() - 6), "-1.JPG") << name;
  const fs::path recordFolder = fs::path(scratch.Path("Field 7")) / "Survey" / plat::ToUtf8(uid);
  EXPECT_EQ(fs::weakly_canonical(fs::path(plat::ToUtf8(photoPath)).parent_path().parent_path()),
            fs::weakly_canonical(recordFolder));

  // The delayed save: the window's timer writes the layer about a second
  // after the last change, to the file beside the project.
  QElapsedTimer waited;
  waited.start();
  while (!pane.GetEditedQueue().empty() && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  ASSERT_TRUE(pane.GetEditedQueue().empty());
  // The save's text has gone from the status bar with the save.
  EXPECT_EQ(statusBar->PaneText(0), QString());
  const std::string layerFile = scratch.Path("road_Survey.nav");
  ASSERT_TRUE(fs::exists(layerFile));

  OrvLayer back;
  int code = 0;
  ASSERT_EQ(back.OpenFile(plat::FromUtf8(layerFile), &code, nullptr), 1) << code;
  OrvDb* backTable = back.GetKindDb(kOrvKindPoint);
  ASSERT_NE(backTable, nullptr);
  ASSERT_EQ(back.GetCount(kOrvKindPoint, 1), record);
  EXPECT_EQ(back.GetPoint(record, 0)->P[0], layer->GetPoint(record, 0)->P[0]);
  EXPECT_EQ(backTable->CellText(backTable->FindField(u"note"), record), u"good");
  EXPECT_EQ(backTable->GetCellInt(backTable->FindField(u"EndFlg"), record, 0), 1);
  EXPECT_EQ(backTable->CellText(backTable->FindField(u"photo"), record), photoPath);
  EXPECT_EQ(backTable->CellText(backTable->FindField(u"UID"), record), uid);

  answer = mb::kIdYes;
  dialog->OnCancel();
}

// With the automatic board on but no information sheet to make the record's
// board from, a photo gets no board: the answer is 0 and no copy is named.
TEST_F(SurveyRoad, AnAutomaticBoardWithoutASheetComposesNothing) {
  auto dialog = std::make_unique<CVelunorDlg>();
  ASSERT_TRUE(dialog->OnInitDialog());
  dialog->show();
  QApplication::processEvents();
  QApplication::processEvents();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  OrvLayer* layer = pane.GetSurveyLayer();
  ASSERT_NE(layer, nullptr);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const std::string photo = scratch.Path("DSC0002.JPG");
  ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPEG"));
  QyWriteProfileString(u"BoardPhotoDlg", u"Xls", scratch.Wide("no-such-sheet.xlsx").c_str());
  for (int automatic : {0, 1}) {
    QyWriteProfileInt(u"BoardPhotoDlg", u"Auto", automatic);
    std::u16string copy = u"stale";
    EXPECT_EQ(pane.Shell().AutoBoardOnPhoto(pane, table, plat::FromUtf8(photo), &copy), 0) << automatic;
    EXPECT_EQ(copy, u"") << automatic;
  }
  for (const auto& entry : fs::directory_iterator(scratch.Path("")))
    EXPECT_EQ(entry.path().filename().string().find("-BM"), std::string::npos) << entry.path();
  answer = mb::kIdYes;
  dialog->OnCancel();
}
