// The program under a real X server over map services of the test on
// 127.0.0.1: the start project (roads near Tokyo Station in plane zone IX)
// holds a WMS layer, a WMTS layer, a second WMTS layer named by an "@WMTS"
// entry of its web-tile background and a template tile layer; opening it
// draws all four beneath the roads from the loopback servers. Each service
// paints its own colour in its own part of its pictures and leaves the rest
// white, which the layers draw transparent, so that every layer shows.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "../../support/test_scratch.h"
#include "../../webmap/tile_test_server.h"
#include "../survey_project_fixture.h"
#include "map_service_pictures.h"
#include "xvfb_program.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "project/orv_carried_member.h"
#include "project/project_file_layout.h"
#include "webmap/orv_cjbk.h"

namespace {

constexpr int kWidth = 1100, kHeight = 760;

using namespace map_service_pictures;
using xvfb_program::MainViewWidget;
using xvfb_program::ScriptedShell;
using xvfb_program::WaitFor;

std::string ShotFolder() { return xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT); }

class MapServicesUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    std::filesystem::create_directories(scratch.Path("settings"));
    std::filesystem::create_directories(scratch.Path("site"));
    server.SetFallback(&Serve);
    {
      const OrvWebTileMaker previousMaker = OrvSetWebTileMaker([]() -> OrvWebTileMember* { return new OrvCJBK; });
      OrvMgr project;
      OrvSetWebTileMaker(previousMaker);
      survey_fixture::BuildSurveyProject(project, u"Tokyo services");
      AddItems(project, kOrvSectionWms, {WmsXml(server.BaseUtf8())});
      AddItems(project, kOrvSectionWmts, {WmtsXml(server.Base(), "orange", 1), WmtsXml(server.Base(), "purple", 0)});
      auto* background = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
      ASSERT_NE(background, nullptr);
      WebTileLayer xyz;
      xyz.title = u"試験タイル";
      xyz.source = server.Base() + u"xyz/{z}/{x}/{y}.png";
      xyz.parameter = u".png";
      xyz.pairOne[0] = 2;
      xyz.pairOne[1] = 18;
      xyz.word = static_cast<int32_t>(0x80FFFFFFu);
      WebTileLayer indexed;
      indexed.title = u"@WMTS";
      indexed.source = u"@WMTS";
      indexed.parameter = u"1";
      background->WebTileLayers = {xyz, indexed};
      int code = 0;
      ASSERT_EQ(1, project.SaveFile(scratch.Wide("site/services.orv"), &code, nullptr));
    }
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide("site/services.orv").c_str());
    xvfb_program::WriteMainWindowPlacement(20, 20, kWidth, kHeight);
    QyWriteProfileString(u"CJBK", u"CacheFolder", scratch.Wide("cache").c_str());
    QyWriteProfileString(u"WMTS", u"CacheFoler", scratch.Wide("").c_str());
    QyWriteProfileInt(u"SystemEnvMgr", u"WMTSMulti", 8);
    QyResetProfileStore();
  }
  void TearDown() override { QyResetProfileStore(); }

  TestScratch scratch;
  TileTestServer server;
  xvfb_program::YesToEveryBox yes;
};

}  // namespace

TEST_F(MapServicesUnderX, AProjectWithWmsWmtsAndTemplateTilesDrawsThemAllFromTheServers) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the project did not open";
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    auto all = [&] {
      const QImage shown = widget->grab().toImage();
      return Pixels(shown, kWmsBlue) > 500 && Pixels(shown, kWmtsOrange) > 500 &&
             Pixels(shown, kIndexedPurple) > 500 && Pixels(shown, kTemplateGreen) > 500;
    };
    ASSERT_TRUE(WaitFor([&] { return widget->isVisible() && view->viewSet && all(); }, 30000))
        << "not every service was drawn";
    const QImage shown = widget->grab().toImage();
    std::printf("WMS %d, WMTS %d, @WMTS %d, template %d pixels of %d\n", Pixels(shown, kWmsBlue),
                Pixels(shown, kWmtsOrange), Pixels(shown, kIndexedPurple), Pixels(shown, kTemplateGreen),
                shown.width() * shown.height());
    xvfb_program::Screenshot(ShotFolder(), "map-services-1-drawn");
    int wmsRequests = 0, wmtsRequests = 0;
    for (const std::string& r : server.Requests()) {
      wmsRequests += r.rfind("/wms?", 0) == 0;
      wmtsRequests += r.rfind("/wmts?", 0) == 0;
    }
    EXPECT_GT(wmsRequests, 0);
    EXPECT_GT(wmtsRequests, 0);
    // With the servers gone the tiles come from the caches; the WMS image from
    // its request cache.
    server.Stop();
    view->Redraw(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(all());
    xvfb_program::Screenshot(ShotFolder(), "map-services-2-server-stopped");
  };
  CVelunorApp app;
  app.InitInstance(JoinCommandLine({u"-prmdir", scratch.Wide("settings")}), shell,
                   QString::fromUtf8(VELUNOR_PROGRAM).toStdU16String());
  app.ExitInstance();
  EXPECT_TRUE(ran);
}

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
