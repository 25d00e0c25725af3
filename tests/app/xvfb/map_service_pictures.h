// The pictures of the map services the Xvfb tests serve on 127.0.0.1, and
// the project items that name them. Each service paints its own colour in
// its own part of its pictures and leaves the rest white, which the layers
// draw transparent, so that every layer shows: WMS diagonal blue bands, WMTS
// an orange band at the top of each tile (layer "orange") or a purple one at
// the bottom (layer "purple"), template tiles a green band at the left.
#pragma once
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "project/orv_carried_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

namespace map_service_pictures {

inline const QColor kWmsBlue(40, 90, 230), kWmtsOrange(250, 150, 20), kIndexedPurple(150, 60, 200),
    kTemplateGreen(20, 170, 90);

inline std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

inline std::map<std::string, std::string> Query(const std::string& path) {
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
inline std::string Serve(const std::string& path) {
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

inline int Pixels(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      count += std::abs(p.red() - colour.red()) < 12 && std::abs(p.green() - colour.green()) < 12 &&
               std::abs(p.blue() - colour.blue()) < 12;
    }
  return count;
}

inline std::string WmtsXml(const std::u16string& base, const char* layer, int display) {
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

inline void AddItems(OrvMgr& project, int section, const std::vector<std::string>& items) {
  for (const std::string& text : items)
    project.AddCarriedMember(new OrvCarriedMember(section, static_cast<int32_t>(items.size()), true, 1,
                                                  std::vector<uint8_t>(text.begin(), text.end())));
}

// The WMS item of the services at the base address.
inline std::string WmsXml(const std::string& base) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMSclient><Title>基盤地図</Title><BaseUrl>" + base +
         "wms</BaseUrl><Version>1.3.0</Version><SRS>EPSG:4326</SRS><Format>image/png</Format>"
         "<Options display=\"1\" Tp=\"1\" TpCol=\"255,255,255\"/><LayerName>道路</LayerName></OrvWMSclient>";
}

}  // namespace map_service_pictures
