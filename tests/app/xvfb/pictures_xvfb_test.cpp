// Pictures in the program under a real X server: the start project (roads
// near Tokyo Station in plane zone IX) carries an aerial-photo picture
// beneath the roads, a turned plan picture and a half-transparent sticky
// note; the map shows them where they lie. It also carries a logo pinned 10
// pixels inside the map's lower-left corner and a colour-keyed credit strip
// in its upper-right corner, screen overlays that stand where their anchors
// say; a picture may show another project; a turned metafile picture and
// the project's drawing elements show where they lie. Screenshots of the screen are written for a person to look at.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../../support/plane_blocks.h"
#include "../eshape_test_drawing.h"
#include "../../support/test_dib.h"
#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "xvfb_program.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "core/orv_screen_overlay.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "app/app_services.h"
#include "foundation/qy_mem_file.h"
#include "project/project_file_layout.h"
#include "render/symbology/render_params.h"
#include "shapes/eshape_elements.h"
#include "shapes/orv_eshape.h"

namespace {

constexpr int kWidth = 1100, kHeight = 760;
constexpr double kCx = survey_fixture::kCx, kCy = survey_fixture::kCy;
// The screen overlays' colours (0xRRGGBB): none is a picture's.
constexpr uint32_t kLogo = 0xF08020, kStrip = 0x2060F0, kKey = 0x00FF00;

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

// A w by h picture of one colour whose right half is the second.
PackedDib* Picture(int w, int h, uint32_t left, uint32_t right) {
  return test_support::MakeDib24(w, h, [=](int x, int) { return x < w / 2 ? left : right; });
}

// A logo in the lower-left corner and a strip whose right half is keyed out
// in the upper-right corner.
void AddScreenOverlays(OrvMgr& project) {
  auto* logo = new OrvScreenOverlay();
  logo->SetShown(1);
  logo->SetName(u"ロゴ");
  logo->SetImage(Picture(60, 30, kLogo, kLogo), 0, 0);
  logo->SetScreenAnchor(10, 10);
  logo->SetScreenAnchorUnits(1, 1);
  logo->SetImageAnchorUnits(1, 1);
  auto* strip = new OrvScreenOverlay();
  strip->SetShown(1);
  strip->SetName(u"credit");
  strip->SetImage(Picture(120, 20, kStrip, kKey), 0x80000000u | kKey, 0);
  strip->SetScreenAnchor(10, 10);
  strip->SetScreenAnchorUnits(2, 2);
  strip->SetImageAnchorUnits(2, 2);
  project.SetScreenOverlays({logo, strip});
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
  AddScreenOverlays(project);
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

int CountColour(const QImage& image, int x1, int y1, int x2, int y2, uint32_t rgb) {
  int count = 0;
  for (int y = std::max(0, y1); y < std::min(image.height(), y2); ++y)
    for (int x = std::max(0, x1); x < std::min(image.width(), x2); ++x)
      count += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  return count;
}

// The bounding box of the pixels of one colour.
QRect Box(const QImage& image, uint32_t rgb) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == rgb) box |= QRect(x, y, 1, 1);
  return box;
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
    // The overlays' corners stay clear: the overview map waits collapsed in
    // the lower right corner.
    QyWriteProfileInt(u"IndexMap", u"POS", 1);
    QyWriteProfileInt(u"IndexMap", u"Show", 0);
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

TEST_F(PicturesUnderX, TheProjectsOverlaysStandInTheMapsCorners) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    std::vector<OrvScreenOverlay*> overlays;
    ASSERT_EQ(dialog.GetProject()->GetScreenOverlays(&overlays), 2);
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    QImage image;
    ASSERT_TRUE(WaitFor([&] {
      if (!widget->isVisible() || !view->viewSet) return false;
      image = widget->grab().toImage();
      return CountColour(image, 0, 0, image.width(), image.height(), kLogo) > 0;
    })) << "the logo was not drawn";
    const int w = image.width(), h = image.height();
    // The map's client area may sit inside a frame of a pixel or two.
    // The logo: 60 x 30 pixels, its lower-left corner 10 pixels in from the
    // map's lower-left corner.
    const QRect logo = Box(image, kLogo);
    EXPECT_EQ(logo.width(), 60);
    EXPECT_EQ(logo.height(), 30);
    EXPECT_EQ(CountColour(image, 0, 0, w, h, kLogo), 60 * 30) << "whole and nowhere else";
    EXPECT_NEAR(logo.left(), 10, 2);
    EXPECT_NEAR(h - 1 - logo.bottom(), 10, 2);
    // The strip: its upper-right corner 10 pixels inside the upper-right
    // corner; its left half drawn, its keyed green half not.
    const QRect strip = Box(image, kStrip);
    EXPECT_EQ(strip.width(), 60);
    EXPECT_EQ(strip.height(), 20);
    EXPECT_EQ(CountColour(image, 0, 0, w, h, kStrip), 60 * 20);
    EXPECT_NEAR(w - 1 - (strip.right() + 60), 10, 2);
    EXPECT_NEAR(strip.top(), 10, 2);
    EXPECT_EQ(CountColour(image, 0, 0, w, h, kKey), 0);
    xvfb_program::Screenshot(xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT), "screen-overlays-1-map");
  };
  Run(shell);
  EXPECT_TRUE(ran);
}

// Pixels of the nested project's cyan checker.
int CyanPixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) {
      const QRgb p = image.pixel(col, row);
      count += qRed(p) < 40 && qGreen(p) > 100 && std::abs(qGreen(p) - qBlue(p)) < 10;
    }
  return count;
}

TEST_F(PicturesUnderX, AProjectPictureShowsAnotherProjectInTheMap) {
  // Another project beside the start project, with a cyan checker over its
  // centre, shown through a picture in the start project's upper left that
  // names it by a path relative to the start project.
  {
    OrvMgr nested;
    survey_fixture::BuildSurveyProject(nested, u"隣接地区");
    OrvPicture* mark = Checker(kCx - 100, kCy - 60, kCx + 100, kCy + 60, 16, 8, 0x00E0E0, 0x008080);
    mark->Level = 3;
    nested.AddPicture(mark);
    int code = 0;
    ASSERT_EQ(nested.SaveFile(scratch.Wide("site/nested.orv"), &code, nullptr), 1) << code;
    OrvMgr project(1);
    ASSERT_EQ(project.OpenFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
    auto* shown = new OrvPicture();
    shown->SetType(kOrvPictureProject, kOrvPictureReleaseOld);
    shown->SetTitle(u"隣接地区");
    shown->SetPathName(u"nested.orv");
    shown->SetBlock(TestPlaneBlock(kCx - 380, kCy + 20, kCx - 180, kCy + 140));
    shown->Recompute();
    shown->ProjectViewRect = QyRotRect{kCx, kCy, 400, 240, 0};
    shown->ClearBackground = 1;
    shown->Level = 3;
    project.AddPicture(shown);
    ASSERT_EQ(project.SaveFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
  }
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    ASSERT_EQ(dialog.GetProject()->GetPictureCount(), 4);
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    ASSERT_TRUE(WaitFor([&] {
      return widget->isVisible() && view->viewSet && CyanPixels(widget->grab().toImage()) > 100;
    })) << "the nested project was not drawn";
    EXPECT_GT(MagentaPixels(widget->grab().toImage()), 100) << "the other pictures are still drawn";
    xvfb_program::Screenshot(xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT), "pictures-2-project-picture");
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

TEST_F(PicturesUnderX, AMetafilePictureAndDrawingElementsAreDrawnInTheMap) {
  // The start project gains a turned metafile picture (LibreOffice's EMF of
  // a red rectangle, a blue ellipse and a green line on white) and a drawing
  // object with an orange arrow line and a teal area in its "EShape" styles.
  {
    VelunorInstallServices();
    int code = 0;
    OrvMgr project(1);
    ASSERT_EQ(project.OpenFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
    OrvMetafile metafile;
    ASSERT_EQ(metafile.LoadFromPath(
                  QString::fromUtf8(VELUNOR_SOURCE_DIR "/tests/data/raster/metafile_shapes.emf").toStdU16String()),
              1);
    QyMemFile memory;
    ASSERT_EQ(metafile.SaveBinary(&memory, nullptr, nullptr), 1);
    auto* drawn = new OrvPicture();
    drawn->SetType(kOrvPictureMetafile, kOrvPictureReleaseOld);
    drawn->SetTitle(u"案内図");
    drawn->carriedContent.resize(static_cast<size_t>(memory.GetLength()));
    memory.SeekToBegin();
    memory.Read(drawn->carriedContent.data(), static_cast<unsigned>(drawn->carriedContent.size()));
    drawn->SetBlock(TestPlaneBlock(kCx - 220, kCy + 10, kCx - 40, kCy + 118));
    drawn->Recompute();
    drawn->SetRotation(M_PI / 12);
    drawn->Level = 3;
    project.AddPicture(drawn);

    OrvEShape* drawing = NewTestDrawing(project);
    auto arrow = std::make_unique<OrvEShapeElmLine>();
    arrow->Type = OrvEShapeElm::kArrowLine;
    arrow->Layer = 1;
    arrow->Points = {_FPOINT(kCx + 20, kCy - 60), _FPOINT(kCx + 200, kCy - 60)};
    arrow->LinePack = {kTestEShapeStyle, 3, 1, 1.0f, 5.0f, 6.0f, 0xFF0080FFu, 1};
    drawing->AddElement(std::move(arrow));
    auto area = std::make_unique<OrvEShapeElmArea>();
    area->Layer = 1;
    area->Points = {_FPOINT(kCx + 40, kCy - 140), _FPOINT(kCx + 40, kCy - 80), _FPOINT(kCx + 160, kCy - 80),
                    _FPOINT(kCx + 160, kCy - 140)};
    area->LinePack.type = kTestEShapeStyle;
    area->FillPack.type = kTestEShapeStyle;
    area->FillPack.col = 0xFFA0A000u;  // teal
    area->SetKey(u"名称", u"作業範囲", 2);
    drawing->AddElement(std::move(area));
    project.SetDrawingMember(kOrvSectionEShape, drawing, {});
    ASSERT_EQ(project.SaveFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
  }
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    QImage image;
    ASSERT_TRUE(WaitFor([&] {
      if (!widget->isVisible() || !view->viewSet) return false;
      image = widget->grab().toImage();
      return CountColour(image, 0, 0, image.width(), image.height(), 0x00A0A0) > 200;
    })) << "the drawing elements' area was not drawn";
    const int w = image.width(), h = image.height();
    EXPECT_GT(CountColour(image, 0, 0, w, h, 0xFF8000), 40) << "the arrow line";
    EXPECT_GT(CountColour(image, 0, 0, w, h, 0xFF0000), 200) << "the metafile's red rectangle";
    EXPECT_GT(CountColour(image, 0, 0, w, h, 0x0000FF), 200) << "the metafile's blue ellipse";
    xvfb_program::Screenshot(xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT), "pictures-4-metafile-elements");
  };
  Run(shell);
  EXPECT_TRUE(ran);
}

// Pixels of the large sheet's two colours.
constexpr uint32_t kSheetLeft = 0xC86428, kSheetRight = 0x2896A0;

TEST_F(PicturesUnderX, ALargeSheetDrawnSmallComesFromItsReducedCopy) {
  // A scanned sheet of 2400 x 1600 pixels, its left half brown and its right
  // half teal, beside the start project and named by its path, over 800 m by
  // 533 m: the start view shows it well below 0.4 screen pixels a pixel.
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"OrvPicture", u"CacheFolder", scratch.Wide("cache").c_str());
  QyResetProfileStore();
  OrvPictureReadSubImageSettings();
  {
    OrvImage sheet;
    sheet.SetDib(Picture(2400, 1600, kSheetLeft, kSheetRight));
    ASSERT_EQ(1, sheet.SaveFile(scratch.Wide("site/sheet.bmp"), nullptr, nullptr));
    OrvMgr project(1);
    int code = 0;
    ASSERT_EQ(project.OpenFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
    auto* picture = new OrvPicture();
    picture->SetType(kOrvPictureImage, kOrvPictureReleaseOld);
    picture->SetTitle(u"大判図面");
    picture->SetPathName(scratch.Wide("site/sheet.bmp").c_str());
    picture->SetBlock(TestPlaneBlock(kCx - 400, kCy - 266, kCx + 400, kCy + 267));
    picture->Recompute();
    picture->Level = 1;
    project.AddPicture(picture);
    ASSERT_EQ(project.SaveFile(scratch.Wide("site/pictures.orv"), &code, nullptr), 1) << code;
  }
  auto cacheFiles = [&] {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(scratch.Path("cache/piccache"), ignored))
      if (item.path().extension() == ".bmp") names.push_back(item.path().filename().string());
    return names;
  };
  // Each start: the sheet drawn in both colours, from a reduced copy; the
  // second start draws it from the copy on disk without reading the sheet.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    ScriptedShell shell;
    bool ran = false;
    shell.script = [&](CVelunorDlg& dialog) {
      ran = true;
      ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
      OrvMgr* project = dialog.GetProject();
      OrvPicture* sheet = nullptr;
      for (int i = 0; i < project->GetPictureCount(); ++i)
        if (project->GetPicture(i)->GetTitle() == u"大判図面") sheet = project->GetPicture(i);
      ASSERT_NE(sheet, nullptr);
      MapCtrlViewWidget* widget = MainViewWidget(dialog);
      ASSERT_NE(widget, nullptr);
      MapCtrlView* view = widget->View();
      ASSERT_TRUE(WaitFor([&] {
        if (!widget->isVisible() || !view->viewSet) return false;
        const QImage image = widget->grab().toImage();
        return CountColour(image, 0, 0, image.width(), image.height(), kSheetLeft) > 1000 &&
               CountColour(image, 0, 0, image.width(), image.height(), kSheetRight) > 1000;
      })) << "the sheet was not drawn";
      EXPECT_GE(sheet->GetSubImageCount(), 1u);
      if (start == 2) EXPECT_EQ(nullptr, sheet->GetContent()) << "the sheet itself was read";
      xvfb_program::Screenshot(xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT),
                               "pictures-5-reduced-sheet-start-" + std::to_string(start));
    };
    Run(shell);
    EXPECT_TRUE(ran);
    const std::vector<std::string> names = cacheFiles();
    ASSERT_FALSE(names.empty()) << "no reduced copy on disk";
    for (const std::string& name : names) EXPECT_NE(std::string::npos, name.find("_sheet_")) << name;
  }
}
