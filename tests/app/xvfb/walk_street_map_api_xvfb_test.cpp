// The walk: the project's web-tile background asks for the street-map
// service's house-map design ("@ZenrinMapAPI" 2), and the site's settings
// name the service's two hosts on a loopback HTTPS server of a test
// authority with an account. While the client's switch ("Enable" of section
// "ZMapAPI") is off, the service hears nothing; switched on, the program
// logs in, draws the served tiles of the view beneath the survey data at the
// map-service stage and logs out again.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>

#include <filesystem>
#include <memory>
#include <mutex>

#include "../../net/form_test_server.h"
#include "acceptance_walk.h"
#include "map_service_pictures.h"
#include "platform/plat_tls_trust.h"
#include "walk_survey_map.h"
#include "webmap/orv_cjbk.h"
#include "webmap/zenrin_map_api.h"

namespace acceptance_walk {
namespace walk_street_map_api {

namespace fs = std::filesystem;

const QColor kRose(230, 120, 160), kTeal(60, 170, 170);

// A tile of one colour by the parity of its column and row, so that the
// tiles show as a checkerboard.
std::string Tile(int column, int row) {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill((column + row) % 2 == 0 ? kRose : kTeal);
  return map_service_pictures::Png(tile);
}

// Plane zone IX (the sample's system, EPSG:6677 northing first) to
// longitude and latitude (JGD2011) and back, by cs2cs.
_FPOINT Cs2cs(const _FPOINT& in, bool toDegrees) {
  char text[128];
  std::snprintf(text, sizeof text, "%.10f %.10f", toDegrees ? in.y : in.x, toDegrees ? in.x : in.y);
  const std::string command = std::string("echo '") + text + "' | cs2cs -f %.10f " +
                              (toDegrees ? "EPSG:6677 +to +proj=longlat +ellps=GRS80 +no_defs"
                                         : "+proj=longlat +ellps=GRS80 +no_defs +to EPSG:6677");
  double a = 0, b = 0;
  std::sscanf(Output(command).c_str(), "%lf %lf", &a, &b);
  return toDegrees ? _FPOINT(a, b) : _FPOINT(b, a);
}

// Whether a pixel leans to the rose tiles (red above green) rather than the
// teal ones; the data's pale fills over them keep the lean.
bool Rosy(QRgb c) { return qRed(c) > qGreen(c); }

int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() + c.green() + c.blue() < 200;
    }
  return n;
}

TEST_F(AcceptanceWalk, TheStreetMapServiceDrawsItsTilesOnceItsClientIsSwitchedOn) {
  std::string ca, cert, key;
  fs::create_directories(scratch.Path("ca"));
  ASSERT_TRUE(MakeCaSignedCertificate(scratch.Path("ca"), &ca, &cert, &key));
  const std::string previousCa = plat::SetTrustedCaFile(ca);
  std::mutex mutex;
  std::vector<std::string> tilePaths;
  FormTestServer service(
      [&](const FormRequest& r) {
        if (r.path.rfind("/api/auth/login?", 0) == 0)
          return FormReply{200, R"({"status":{"code":"10100000","text":"OK"},"result":{"aid":"walk-aid",)"
                                R"("kid":"walk-kid","items":{"func":[{"id":"0007","subid":"0008",)"
                                R"("areaCode":"13","funcInfo":"walk"}]}}})"};
        if (r.path.rfind("/api/auth/logout?", 0) == 0) return FormReply{200, "{}"};
        if (r.path.rfind("/api/zips/general/wmts?", 0) == 0) {
          const auto q = map_service_pictures::Query(r.path);
          std::lock_guard<std::mutex> hold(mutex);
          tilePaths.push_back(r.path);
          return FormReply{200, Tile(std::stoi(q.at("TILECOL")), std::stoi(q.at("TILEROW")))};
        }
        return FormReply{404, ""};
      },
      cert, key);
  const std::u16string host = service.Url("/").substr(8);  // "127.0.0.1:port/"
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  UseScratchTileCaches(scratch);
  QyWriteProfileString(kZenrinSection, u"Domain", host.c_str());
  QyWriteProfileString(kZenrinSection, u"Domain2", host.c_str());
  QyWriteProfileString(kZenrinSection, u"User", u"walk");
  QyWriteProfileText(kZenrinSection, u"Passwd", u"walk password", 1);
  QyWriteProfileString(kZenrinSection, u"ServiceID", u"velunor");
  QyResetProfileStore();

  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr* project) {
    auto* background = dynamic_cast<OrvCJBK*>(project->GetWebTileBackground());
    ASSERT_NE(background, nullptr) << "the project has no web-tile background";
    const QImage before = map->grab().toImage();
    const int data = DarkPixels(before);
    ASSERT_GT(data, 0) << "the sample project's data are not drawn";
    background->SetParam(u"@ZenrinMapAPI", u"2");

    // Switched off (the default): the layer draws nothing and asks nothing.
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage off = map->grab().toImage();
    EXPECT_EQ(map_service_pictures::Pixels(off, kRose) + map_service_pictures::Pixels(off, kTeal), 0);
    EXPECT_EQ(service.Count(), 0) << "a request reached the service while its client was off";

    QyWriteProfileInt(kZenrinSection, u"Enable", 1);
    map->View()->Redraw(kRedrawNow);
    auto share = [&](const QImage& image) {
      return static_cast<double>(map_service_pictures::Pixels(image, kRose) +
                                 map_service_pictures::Pixels(image, kTeal)) /
             (image.width() * image.height());
    };
    const bool shown = WaitFor([&] { return share(map->grab().toImage()) > 0.3; }, 20000);
    const QImage on = map->grab().toImage();
    Shot("street-map-api-1-tiles-beneath-the-data");
    ASSERT_TRUE(shown) << "the served tiles cover " << share(on) * 100 << " % of the map";
    const std::vector<FormRequest> asked = service.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().path.rfind("/api/auth/login?user_id=walk&password=walk%20password&service_id=velunor", 0),
              0u);
    EXPECT_EQ(asked.back().path, "/api/auth/logout?aid=walk-aid");
    std::vector<std::string> tiles;
    {
      std::lock_guard<std::mutex> hold(mutex);
      tiles = tilePaths;
    }
    ASSERT_FALSE(tiles.empty());
    const auto q = map_service_pictures::Query(tiles.front());
    EXPECT_EQ(q.at("LAYER"), "ZpcFaeMB");
    EXPECT_NE(tiles.front().find("&zis_aid=walk-aid&"), std::string::npos) << tiles.front();
    const int dataAfter = DarkPixels(on);
    std::printf("%zu tiles of zoom %s asked; they cover %.0f %% of the map; %d dark data pixels before, %d after\n",
                tiles.size(), q.at("TILEMATRIX").c_str(), share(on) * 100, data, dataAfter);
    EXPECT_GT(dataAfter, data * 0.8) << "the data are hidden under the tiles";
    // Both colours show: more than one tile, each in its own place.
    EXPECT_GT(map_service_pictures::Pixels(on, kRose), 1000);
    EXPECT_GT(map_service_pictures::Pixels(on, kTeal), 1000);
    // The tile edges lie where the Web Mercator grid puts them: the east
    // edge of the tile under the middle of the map, converted by cs2cs into
    // the map's system, is where the colours change on the rows around it.
    const int zoom = std::stoi(q.at("TILEMATRIX"));
    _FPOINT middle;
    ASSERT_TRUE(map->View()->ClientToData(map->width() / 2, map->height() / 2, &middle));
    const _FPOINT degrees = Cs2cs(middle, true);
    const double across = std::ldexp(1.0, zoom);
    const double east = (std::floor((degrees.x + 180) / 360 * across) + 1) / across * 360 - 180;
    const QPoint edge = ClientPixel(map->View(), Cs2cs(_FPOINT(east, degrees.y), false));
    int rows = 0, atEdge = 0;
    for (int y = map->height() / 2 - 60; y <= map->height() / 2 + 60; y += 6) {
      if (edge.x() < 8 || edge.x() + 8 >= on.width() || y < 0 || y >= on.height()) continue;
      ++rows;
      int flip = -1;
      for (int x = edge.x() - 8; x < edge.x() + 8; ++x)
        if (Rosy(on.pixel(x, y)) != Rosy(on.pixel(x + 1, y))) flip = x + 1;
      atEdge += flip >= 0 && std::abs(flip - edge.x()) <= 2;
    }
    std::printf("the east edge of the middle tile: longitude %.8f, pixel column %d; the colours change there on %d "
                "of %d rows\n", east, edge.x(), atEdge, rows);
    EXPECT_GT(rows, 10);
    EXPECT_GE(atEdge, rows * 2 / 3);
    background->SetParam(u"@ZenrinMapAPI", u"0");
    QyWriteProfileInt(kZenrinSection, u"Enable", 0);
  });
  ZenrinMapAPI::DeleteInstance();
  plat::SetTrustedCaFile(previousCa);
}

}  // namespace walk_street_map_api
}  // namespace acceptance_walk
