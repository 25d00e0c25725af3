// The walk: the office gives the survey layer of the sample project the two
// account keys of the map-image service, and the site's setting "Host" of
// section "MappleImage" points at a service on 127.0.0.1. The program asks
// the service for the view (its centre, size and width in the query, the
// keys percent-encoded) and draws the served picture beneath the layer's
// data, which stays drawn above it.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <QImage>
#include <QPainter>

#include "../../support/loopback_http_server.h"
#include "acceptance_walk.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "map_service_pictures.h"

namespace acceptance_walk {
namespace {

const QColor kServiceSand(235, 205, 150), kServiceStreet(120, 160, 210);

// The service's map: sand with a grid of blue streets.
QImage ServiceMap(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kServiceSand);
  QPainter painter(&image);
  painter.setPen(QPen(kServiceStreet, 6));
  for (int x = 40; x < width; x += 120) painter.drawLine(x, 0, x, height);
  for (int y = 40; y < height; y += 120) painter.drawLine(0, y, width, y);
  return image;
}

// Dark pixels: the data's lines, marks and texts (the service's map has none).
int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() + c.green() + c.blue() < 200;
    }
  return n;
}

TEST_F(AcceptanceWalk, TheMapImageServiceDrawsItsMapBeneathTheLayersData) {
  LoopbackHttpServer service;
  service.Fallback({200, "Content-Type: image/png\r\n", map_service_pictures::Png(ServiceMap(1024, 1024))});
  service.Start();
  const std::string url = service.Url("/");
  const std::string host = url.substr(7, url.size() - 8);  // "127.0.0.1:port"
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"MappleImage", u"Host", plat::FromUtf8(host).c_str());
  QyResetProfileStore();

  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr* project) {
    OrvLayer* layer = project->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const QImage before = map->grab().toImage();
    EXPECT_EQ(map_service_pictures::Pixels(before, kServiceSand), 0);
    EXPECT_TRUE(service.Paths().empty()) << "no keys, no request";
    const int data = DarkPixels(before);
    ASSERT_GT(data, 0) << "the sample project's data are not drawn";

    layer->SetParam(u"@MappleK1", u"site key/1");
    layer->SetParam(u"@MappleK2", u"K2");
    layer->GetLayerBkImage().Disp = 1;
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage after = map->grab().toImage();
    Shot("map-image-service-1-beneath-the-data");

    // The main pane's request (the overview map asks for its own small view).
    const std::vector<std::string> asked = service.Paths();
    ASSERT_FALSE(asked.empty()) << "the service was not asked";
    const int side = std::min(1024, std::max(map->width(), map->height()));
    std::string query;
    for (const std::string& path : asked) {
      EXPECT_EQ(path.rfind("/MK1=site%20key%2F1&K2=K2&D=PC&X=", 0), 0u) << path;
      const auto values = map_service_pictures::Query(path);
      if (std::abs(std::max(std::stoi(values.at("W")), std::stoi(values.at("H"))) - side) <= 2) query = path;
    }
    ASSERT_FALSE(query.empty()) << "no request of the map pane's size " << side << ": " << asked.back();
    std::printf("%zu requests, the map pane's %s\n", asked.size(), query.c_str());
    const auto values = map_service_pictures::Query(query);
    EXPECT_EQ(values.at("CS"), "1");
    EXPECT_EQ(values.at("ROT"), "0.000");
    // The view's width in metres: the plane zone's width of the pane's view.
    const double width = map->View()->viewArea.width;
    EXPECT_NEAR(std::stod(values.at("SCL")), width, width * 0.005) << query;
    // The service's map fills the view, and the data stay drawn above it.
    const double share = static_cast<double>(map_service_pictures::Pixels(after, kServiceSand) +
                                             map_service_pictures::Pixels(after, kServiceStreet)) /
                         (after.width() * after.height());
    const int dataAfter = DarkPixels(after);
    std::printf("the service's map covers %.0f %% of the map, %d dark data pixels before, %d after\n", share * 100,
                data, dataAfter);
    EXPECT_GT(share, 0.5);
    EXPECT_GT(dataAfter, data * 0.8) << "the data are hidden under the service's map";
    layer->GetLayerBkImage().Disp = 0;
  });
}

}  // namespace
}  // namespace acceptance_walk
