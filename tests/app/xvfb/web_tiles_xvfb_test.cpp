// The program under a real X server over a tile server of the test on
// 127.0.0.1: the start project (roads near Tokyo Station in plane zone IX)
// opens without a tile background; the map command "DispCJ" turns the GSI
// background on, the view fills with the tiles the server draws beneath the
// roads, keeps them when the server has stopped (cache), and "DispCJ -off"
// takes them away again. Screenshots of the screen are written for a person
// to look at.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "../../support/test_scratch.h"
#include "../../webmap/tile_test_server.h"
#include "../survey_project_fixture.h"
#include "xvfb_program.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"

namespace {

constexpr int kWidth = 1100, kHeight = 760;
// Every tile the server draws is a flat colour with this green value and a
// dark frame, so that tile pixels are told from the roads and the paper.
constexpr int kTileGreen = 205;
// The tile cache's limit, which the program keeps to at exit.
constexpr int kCacheLimitKb = 4;

// The size of the files below a folder in whole kilobytes per file.
long long CacheKb(const std::string& folder) {
  long long kb = 0;
  if (!std::filesystem::exists(folder)) return 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) kb += static_cast<long long>((entry.file_size() + 1023) / 1024);
  return kb;
}

using xvfb_program::MainViewWidget;
using xvfb_program::ScriptedShell;
using xvfb_program::WaitFor;

std::string ShotFolder() { return xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT); }
void Screenshot(const std::string& name) { xvfb_program::Screenshot(ShotFolder(), name); }

// The PNG of tile z/x/y of the standard map, or nothing for other paths.
std::string DrawTile(const std::string& path) {
  static const std::regex tile(R"(/xyz/std/(\d+)/(\d+)/(\d+)\.png)");
  std::smatch m;
  if (!std::regex_match(path, m, tile)) return {};
  const int x = std::stoi(m[2]), y = std::stoi(m[3]);
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(QColor(60 + (x * 37) % 120, kTileGreen, 60 + (y * 53) % 120));
  QPainter painter(&image);
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  painter.drawRect(1, 1, 253, 253);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

int TilePixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) {
      const QRgb p = image.pixel(col, row);
      count += qGreen(p) == kTileGreen && qRed(p) < 185 && qBlue(p) < 185;
    }
  return count;
}

int RedPixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) {
      const QRgb p = image.pixel(col, row);
      count += qRed(p) > 180 && qGreen(p) < 60 && qBlue(p) < 60;
    }
  return count;
}



// Navy-like pixels (blue well above red and green) in the bottom 24 rows of
// the left half of the map: the tile attribution's text.
int AttributionPixels(const QImage& image) {
  int count = 0;
  for (int y = std::max(0, image.height() - 24); y < image.height(); ++y)
    for (int x = 0; x < image.width() / 2; ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) > qRed(p) + 40 && qBlue(p) > qGreen(p) + 40) ++count;
    }
  return count;
}

int Command(CVelunorDlg& dialog, std::vector<std::u16string> tokens) {
  return dialog.GetMapCtrlWnd()->ExecuteCommand(1, tokens);
}

int State(CVelunorDlg& dialog) {
  std::vector<std::u16string> tokens = {u"DispCJ"};
  return dialog.GetMapCtrlWnd()->QueryCommandState(1, tokens);
}

class WebTilesUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    std::filesystem::create_directories(scratch.Path("settings"));
    std::filesystem::create_directories(scratch.Path("site"));
    ASSERT_EQ(survey_fixture::SaveSurveyProject(scratch.Wide("site/tokyo.orv"), u"Tokyo roads"), 1);
    server.SetFallback(&DrawTile);
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide("site/tokyo.orv").c_str());
    QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
    QyWriteProfileInt(u"VelunorDlg", u"XPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"YPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"XSize", kWidth);
    QyWriteProfileInt(u"VelunorDlg", u"YSize", kHeight);
    // The tile server and the tile cache of this test only.
    QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
    QyWriteProfileString(u"CJBK", u"CacheFolder", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 8);
    QyWriteProfileInt(u"CJBK", u"MaxCacheKB", kCacheLimitKb);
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
  TileTestServer server;
  MessageBoxPresenter previous;
};

}  // namespace

TEST_F(WebTilesUnderX, DispCJShowsTheServersTilesBeneathTheRoadsAndDrawsThemFromTheCacheLater) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    ASSERT_TRUE(WaitFor([&] { return widget->isVisible() && view->viewSet && RedPixels(widget->grab().toImage()) > 50; }))
        << "the roads were not drawn";
    EXPECT_EQ(0, TilePixels(widget->grab().toImage()));
    EXPECT_EQ(0, server.TotalHits());
    EXPECT_EQ(0, State(dialog));

    ASSERT_EQ(1, Command(dialog, {u"DispCJ"}));
    EXPECT_EQ(1, State(dialog));
    const int area = widget->width() * widget->height();
    ASSERT_TRUE(WaitFor([&] { return TilePixels(widget->grab().toImage()) > area / 2; }, 20000))
        << "the tiles did not fill the view: " << TilePixels(widget->grab().toImage()) << " of " << area;
    const QImage shown = widget->grab().toImage();
    EXPECT_GT(RedPixels(shown), 50) << "the roads are drawn over the tiles";
    EXPECT_GT(server.TotalHits(), 0);
    // The GSI attribution stands at the lower left of the map, navy on a white halo.
    EXPECT_GT(AttributionPixels(shown), 40) << "no tile attribution at the lower left";
    Screenshot("webtiles-1-shown");
    EXPECT_GT(CacheKb(scratch.Path("cache/CJ4")), kCacheLimitKb);

    // With the server gone the background comes from the caches.
    server.Stop();
    view->Redraw(1);
    QCoreApplication::processEvents();
    EXPECT_GT(TilePixels(widget->grab().toImage()), area / 2);
    Screenshot("webtiles-2-server-stopped");

    ASSERT_EQ(1, Command(dialog, {u"DispCJ", u"-off"}));
    EXPECT_EQ(0, State(dialog));
    ASSERT_TRUE(WaitFor([&] { return TilePixels(widget->grab().toImage()) == 0; })) << "the tiles stayed";
    EXPECT_GT(RedPixels(widget->grab().toImage()), 50);
  };
  Run(shell);
  EXPECT_TRUE(ran);
  // At exit the program trimmed the tile cache to its limit.
  EXPECT_LE(CacheKb(scratch.Path("cache/CJ4")), kCacheLimitKb);
}

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
