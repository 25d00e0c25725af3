// Pictures in the program under a real X server: the start project (roads
// near Tokyo Station in plane zone IX) carries an aerial-photo picture
// beneath the roads, a turned plan picture and a half-transparent sticky
// note; the map shows them where they lie. A screenshot of the screen is
// written for a person to look at.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "xvfb_program.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

constexpr int kWidth = 1100, kHeight = 760;
constexpr double kCx = survey_fixture::kCx, kCy = survey_fixture::kCy;

using xvfb_program::MainViewWidget;
using xvfb_program::ScriptedShell;
using xvfb_program::WaitFor;

// A picture of w x h pixels in a checker of two colours (0xRRGGBB) over the
// rectangle of zone IX.
OrvPicture* Checker(double x1, double y1, double x2, double y2, int w, int h, uint32_t a, uint32_t b) {
  auto* image = new OrvImage();
  image->CreateDib(w, h, 24, 0, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t rgb = ((x / 8 + y / 8) % 2) ? a : b;
      uint8_t* p = image->GetBits() + y * image->GetRowBytes() + 3 * x;
      p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
    }
  CoordBlock& block = image->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectRotMode = 0;
  block.RectQP[0] = _FPOINT(x1, y1, 0);
  block.RectQP[2] = _FPOINT(x2, y2, 0);
  image->Recompute();
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  return picture;
}

int SaveProject(const std::u16string& path) {
  OrvMgr project;
  survey_fixture::BuildSurveyProject(project, u"Tokyo pictures");
  OrvPicture* photo = Checker(kCx - 400, kCy - 150, kCx + 400, kCy + 150, 64, 24, 0xB0D0B0, 0x90B090);
  photo->SetTitle(u"航空写真");
  project.AddPicture(photo);
  OrvPicture* plan = Checker(kCx + 250, kCy + 40, kCx + 370, kCy + 120, 24, 16, 0xE000E0, 0x600060);
  plan->SetTitle(u"平面図");
  plan->SetRotation(M_PI / 6);
  plan->Level = 2;
  project.AddPicture(plan);
  OrvPicture* note = Checker(kCx - 380, kCy - 130, kCx - 260, kCy - 40, 24, 16, 0xF0E040, 0xF0E040);
  note->SetTitle(u"付箋紙Y1");
  note->Level = 3;
  note->AlphaFlag = 1;
  note->Alpha = 160;
  project.AddPicture(note);
  int code = 0;
  return project.SaveFile(path, &code, nullptr);
}

// Pixels of the plan's magenta checker.
int MagentaPixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) {
      const QRgb p = image.pixel(col, row);
      count += qRed(p) > 80 && qBlue(p) > 80 && qGreen(p) < 40 && std::abs(qRed(p) - qBlue(p)) < 10;
    }
  return count;
}

// Pixels of the photo's pale green checker.
int PhotoPixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) {
      const QRgb p = image.pixel(col, row);
      count += (qRed(p) == 0xB0 && qGreen(p) == 0xD0) || (qRed(p) == 0x90 && qGreen(p) == 0xB0);
    }
  return count;
}

class PicturesUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    std::filesystem::create_directories(scratch.Path("settings"));
    std::filesystem::create_directories(scratch.Path("site"));
    ASSERT_EQ(SaveProject(scratch.Wide("site/pictures.orv")), 1);
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide("site/pictures.orv").c_str());
    QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
    QyWriteProfileInt(u"VelunorDlg", u"XPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"YPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"XSize", kWidth);
    QyWriteProfileInt(u"VelunorDlg", u"YSize", kHeight);
    QyResetProfileStore();
    previous = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdYes; });
  }
  void TearDown() override {
    SetMessageBoxPresenter(previous);
    QyResetProfileStore();
  }
  int Run(ScriptedShell& shell) {
    CVelunorApp app;
    const std::u16string commandLine = JoinCommandLine({u"-prmdir", scratch.Wide("settings")});
    app.InitInstance(commandLine, shell, QString::fromUtf8(VELUNOR_PROGRAM).toStdU16String());
    return app.ExitInstance();
  }

  TestScratch scratch;
  MessageBoxPresenter previous;
};

}  // namespace

TEST_F(PicturesUnderX, TheProjectsPicturesAreDrawnInTheMap) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    ASSERT_EQ(dialog.GetProject()->GetPictureCount(), 3);
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    ASSERT_TRUE(WaitFor([&] {
      return widget->isVisible() && view->viewSet && MagentaPixels(widget->grab().toImage()) > 100;
    })) << "the plan picture was not drawn";
    EXPECT_GT(PhotoPixels(widget->grab().toImage()), 1000) << "the photo picture was not drawn";
    xvfb_program::Screenshot(xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT), "pictures-1-map");
  };
  Run(shell);
  EXPECT_TRUE(ran);
}

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
