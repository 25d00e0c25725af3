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
const QColor kWmsBlue(40, 90, 230), kWmtsOrange(250, 150, 20), kIndexedPurple(150, 60, 200),
    kTemplateGreen(20, 170, 90);

using xvfb_program::MainViewWidget;
using xvfb_program::ScriptedShell;
using xvfb_program::WaitFor;

std::string ShotFolder() { return xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT); }

std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::map<std::string, std::string> Query(const std::string& path) {
  std::map<std::string, std::string> q;
  static const std::regex pair(R"(([A-Za-z]+)=([^&]*))");
  for (std::sregex_iterator it(path.begin(), path.end(), pair), end; it != end; ++it) {
    std::string key = (*it)[1];
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    q[key] = (*it)[2];
  }
  return q;
}

// WMS: diagonal blue bands on white; WMTS: an orange band at the top of each
// tile (layer "orange") or a purple one at the bottom (layer "purple");
// template tiles: a green band at the left.
std::string Serve(const std::string& path) {
  if (path.rfind("/wms?", 0) == 0) {
    auto q = Query(path);
    const int w = std::max(1, std::atoi(q["WIDTH"].c_str())), h = std::max(1, std::atoi(q["HEIGHT"].c_str()));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(kWmsBlue, 14));
    for (int x = -h; x < w; x += 90) painter.drawLine(x, h, x + h, 0);
    painter.end();
    return Png(image);
  }
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(Qt::white);
  if (path.rfind("/wmts?", 0) == 0) {
    const bool purple = path.find("Layer=purple") != std::string::npos;
    QPainter(&tile).fillRect(0, purple ? 200 : 0, 256, 56, purple ? kIndexedPurple : kWmtsOrange);
    return Png(tile);
  }
  if (path.rfind("/xyz/", 0) == 0) {
    QPainter(&tile).fillRect(0, 0, 56, 256, kTemplateGreen);
    return Png(tile);
  }
  return {};
}

int Pixels(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      count += std::abs(p.red() - colour.red()) < 12 && std::abs(p.green() - colour.green()) < 12 &&
               std::abs(p.blue() - colour.blue()) < 12;
    }
  return count;
}

std::string WmtsXml(const std::u16string& base, const char* layer, int display) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMTSclient><Title>" + std::string(layer) +
                    "</Title><BaseUrl>" + plat::ToUtf8(base) + "wmts</BaseUrl><Options display=\"" +
                    std::to_string(display) + "\" transparent=\"1\" tpcolor=\"255,255,255\"/><Layer><id>" + layer +
                    "</id><style>default</style><Image>image/png</Image></Layer><TileSet><sid>gm</sid>";
  for (int z = 0; z <= 20; ++z)
    xml += "<Tile><sid>" + std::to_string(z) + "</sid><nx>" + std::to_string(1 << z) + "</nx><ny>" +
           std::to_string(1 << z) +
           "</ny><topLeftCorner.x>-20037508.34278925</topLeftCorner.x><topLeftCorner.y>20037508.34278925"
           "</topLeftCorner.y><ScaleDenominator>" + std::to_string(559082264.0287178 / (1 << z)) +
           "</ScaleDenominator></Tile>";
  return xml + "<crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";
}

void AddItems(OrvMgr& project, int section, const std::vector<std::string>& items) {
  for (const std::string& text : items)
    project.AddCarriedMember(new OrvCarriedMember(section, static_cast<int32_t>(items.size()), true, 1,
                                                  std::vector<uint8_t>(text.begin(), text.end())));
}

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
      const std::string wms =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMSclient><Title>基盤地図</Title><BaseUrl>" +
          server.BaseUtf8() + "wms</BaseUrl><Version>1.3.0</Version><SRS>EPSG:4326</SRS><Format>image/png</Format>"
          "<Options display=\"1\" Tp=\"1\" TpCol=\"255,255,255\"/><LayerName>道路</LayerName></OrvWMSclient>";
      AddItems(project, kOrvSectionWms, {wms});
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
    QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
    QyWriteProfileInt(u"VelunorDlg", u"XPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"YPos", 20);
    QyWriteProfileInt(u"VelunorDlg", u"XSize", kWidth);
    QyWriteProfileInt(u"VelunorDlg", u"YSize", kHeight);
    QyWriteProfileString(u"CJBK", u"CacheFolder", scratch.Wide("cache").c_str());
    QyWriteProfileString(u"WMTS", u"CacheFoler", scratch.Wide("").c_str());
    QyWriteProfileInt(u"SystemEnvMgr", u"WMTSMulti", 8);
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
  Run(shell);
  EXPECT_TRUE(ran);
}

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
