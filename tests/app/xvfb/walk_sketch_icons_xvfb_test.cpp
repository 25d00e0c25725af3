// The walk: the office hands the surveyor a sketch as KML beside the
// project, its points marked with icon files of their own. At the next start
// the sketch's point shows its icon from the project's folder on the map; a
// point whose icon lies outside the project's folder, and one whose icon is
// an ftp address, show none.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

#include "acceptance_walk.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace acceptance_walk {
namespace {

// A placemark with its own icon at (lon, lat).
std::string IconPlacemark(const std::string& name, const std::string& href, double lon, double lat) {
  char coordinates[96];
  std::snprintf(coordinates, sizeof coordinates, "%.9f,%.9f,0", lon, lat);
  return "<Placemark><name>" + name + "</name><Style><IconStyle><scale>1.5</scale><Icon><href>" + href +
         "</href></Icon></IconStyle></Style><Point><coordinates>" + coordinates + "</coordinates></Point></Placemark>\n";
}

// Pixels of the image near the colour (0xRRGGBB).
int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                           std::abs(qBlue(p) - qBlue(colour)) <
                       24
                   ? 1
                   : 0;
    }
  return count;
}

TEST_F(AcceptanceWalk, ASketchPointShowsItsIconFileFromTheProjectFolder) {
  // The first start tells where the map looks.
  double lon = 0, lat = 0;
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    QyRotRect area;
    ASSERT_NE(map->View()->GetViewRect(&area), 0);
    _FPOINT lonLat;
    // A quarter of the view left and down from its centre, away from the
    // point the sample keeps selected there.
    ASSERT_TRUE(dialog.GetProject()->GetCurrentLayer()->ToLonLat(
        _FPOINT(area.cx - area.width / 4, area.cy - area.height / 4), lonLat));
    lon = lonLat.x, lat = lonLat.y;
    dialog.close();
  });
  // The icons: cyan in the project's folder, violet beside it (outside).
  fs::create_directories(site / "icons");
  ASSERT_EQ(std::system(("convert -size 24x24 xc:'#00e5ff' '" + (site / "icons/pin.png").string() + "'").c_str()), 0);
  const fs::path outside = site.parent_path() / "outside.png";
  ASSERT_EQ(std::system(("convert -size 24x24 xc:'#7f00ff' '" + outside.string() + "'").c_str()), 0);
  const fs::path kml = site / (project.stem().string() + "_shp.kml");
  std::ofstream(kml) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>現地</name>\n"
                     << IconPlacemark("杭", "icons/pin.png", lon, lat)
                     << IconPlacemark("外", "../outside.png", lon + 0.0004, lat)
                     << IconPlacemark("転送", "ftp://127.0.0.1:9/pin.png", lon - 0.0004, lat)
                     << "</Document></kml>\n";
  ASSERT_EQ(std::system(("xmllint --noout '" + kml.string() + "'").c_str()), 0);

  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    ZQShape* sketch = ZQGetProjectShape(*dialog.GetProject(), 0);
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->CountLiveElements(), 3);
    auto* pin = static_cast<ZQShape::ZQPoint*>(sketch->GetElement(1));
    ASSERT_EQ(pin->Url, u"icons/pin.png");
    PackedDib* image = sketch->GetIconImage(pin->Url);
    ASSERT_NE(image, nullptr) << "the icon in the project's folder did not load";
    EXPECT_EQ(image->biWidth, 24);
    EXPECT_EQ(sketch->GetIconImage(u"../outside.png"), nullptr);
    EXPECT_EQ(sketch->GetIconImage(u"ftp://127.0.0.1:9/pin.png"), nullptr);
    map->View()->Redraw(1);
    QImage picture;
    ASSERT_TRUE(WaitFor([&] {
      picture = map->grab().toImage();
      return CountColour(picture, qRgb(0x00, 0xe5, 0xff)) > 200;
    })) << "the icon is not on the map";
    // Drawn at the point: the map pixel of the point is the icon's.
    const double scale = picture.width() / static_cast<double>(map->width());
    POINT at{};
    ASSERT_TRUE(map->View()->DataToClient(
        [&] {
          _FPOINT data;
          dialog.GetProject()->GetCurrentLayer()->LonLatToSystem(pin->Position, data);
          return data;
        }(),
        &at));
    const QRgb centre = picture.pixel(static_cast<int>(at.x * scale), static_cast<int>(at.y * scale));
    EXPECT_EQ(qRed(centre), 0x00);
    EXPECT_NEAR(qGreen(centre), 0xe5, 8);
    EXPECT_EQ(qBlue(centre), 0xff);
    EXPECT_EQ(CountColour(picture, qRgb(0x7f, 0x00, 0xff)), 0) << "the icon outside the project's folder was drawn";
    // The map as it was drawn, and the screen.
    picture.save(QString::fromStdString(Shots() + "/sketch-icons-map.png"));
    map->repaint();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    Shot("sketch-icons-from-the-project-folder");
    dialog.close();
  });
}

}  // namespace
}  // namespace acceptance_walk
