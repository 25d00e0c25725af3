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

// Pixels neither of the service's colours nor white.
int OtherPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const auto near = [&](const QColor& k) {
        return std::abs(c.red() - k.red()) < 12 && std::abs(c.green() - k.green()) < 12 &&
               std::abs(c.blue() - k.blue()) < 12;
      };
      if (!near(kServiceSand) && !near(kServiceStreet) && !near(Qt::white)) ++n;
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
    const int data = OtherPixels(before);
    ASSERT_GT(data, 0) << "the sample project's data are not drawn";

    layer->SetParam(u"@MappleK1", u"site key/1");
    layer->SetParam(u"@MappleK2", u"K2");
    layer->GetLayerBkImage().Disp = 1;
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage after = map->grab().toImage();
    Shot("map-image-service-1-beneath-the-data");

    const std::vector<std::string> asked = service.Paths();
    ASSERT_FALSE(asked.empty()) << "the service was not asked";
    const std::string& query = asked.back();
    EXPECT_EQ(query.rfind("/MK1=site%20key%2F1&K2=K2&D=PC&X=", 0), 0u) << query;
    const auto values = map_service_pictures::Query(query);
    const int w = std::stoi(values.at("W")), h = std::stoi(values.at("H"));
    EXPECT_EQ(std::max(w, h), std::min(1024, std::max(map->width(), map->height()))) << query;
    EXPECT_GT(std::stod(values.at("SCL")), 0) << query;
    // The service's map fills the view, and the data stay drawn above it.
    const double share = static_cast<double>(map_service_pictures::Pixels(after, kServiceSand) +
                                             map_service_pictures::Pixels(after, kServiceStreet)) /
                         (after.width() * after.height());
    std::printf("the service's map covers %.0f %% of the map, %d data pixels before, %d after\n", share * 100, data,
                OtherPixels(after));
    EXPECT_GT(share, 0.5);
    EXPECT_GT(OtherPixels(after), data / 2) << "the data are hidden under the service's map";
    layer->GetLayerBkImage().Disp = 0;
  });
}

}  // namespace
}  // namespace acceptance_walk
