#include "mapview/gui/tool_overlay_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <memory>
#include <vector>

#include "mapview/gui/sketch_symbol_image.h"
#include "mapview/map_view_host.h"

namespace {

// The balloon's padding around its text.
constexpr int kBalloonPadding = 3;
// The square a symbol is drawn on, its hot spot at the centre.
constexpr int kSymbolSide = 128;

// The images of the symbols painted last: a ring of symbols is painted again
// at every frame of its opening and every repaint of the map under it.
const QImage& SymbolImage(const std::shared_ptr<const PntPat>& pattern) {
  struct Cached {
    std::weak_ptr<const PntPat> pattern;
    QImage image;
  };
  static std::vector<Cached> cache;
  cache.erase(std::remove_if(cache.begin(), cache.end(), [](const Cached& c) { return c.pattern.expired(); }),
              cache.end());
  for (const Cached& c : cache)
    if (c.pattern.lock() == pattern) return c.image;
  cache.push_back({pattern, PointPatternOverlayImage(pattern.get(), kSymbolSide, 1.0)});
  return cache.back().image;
}

QPen OverlayPen(uint32_t argb, int width, bool dotted) {
  QPen pen(QColor::fromRgba(argb));
  pen.setWidth(width);
  pen.setCapStyle(Qt::FlatCap);
  if (dotted) pen.setStyle(Qt::DotLine);
  return pen;
}

}  // namespace

void PaintToolOverlay(QPainter& painter, const MapToolOverlay& overlay) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const MapOverlayCircle& circle : overlay.circles) {
    painter.setPen(qAlpha(circle.penArgb) != 0 ? OverlayPen(circle.penArgb, circle.width, circle.dotted) : QPen(Qt::NoPen));
    painter.setBrush(qAlpha(circle.fillArgb) != 0 ? QBrush(QColor::fromRgba(circle.fillArgb)) : QBrush(Qt::NoBrush));
    painter.drawEllipse(QPoint(circle.cx, circle.cy), circle.radius, circle.radius);
  }
  for (const MapOverlaySymbol& symbol : overlay.symbols) {
    if (symbol.pattern == nullptr) continue;
    painter.drawImage(QPoint(symbol.x - kSymbolSide / 2, symbol.y - kSymbolSide / 2), SymbolImage(symbol.pattern));
  }
  painter.setBrush(Qt::NoBrush);
  for (const MapOverlayLine& line : overlay.lines) {
    QPolygon polygon;
    for (const POINT& p : line.points) polygon << QPoint(p.x, p.y);
    painter.setPen(OverlayPen(line.argb, line.width, line.dotted));
    if (line.closed)
      painter.drawPolygon(polygon);
    else
      painter.drawPolyline(polygon);
  }
  const QFontMetrics metrics(painter.font());
  for (const MapOverlayText& text : overlay.texts) {
    const QString label = QString::fromStdU16String(text.text);
    QRect box = metrics.boundingRect(label);
    if (text.centred)
      box.moveTo(text.x - box.width() / 2, text.y);
    else
      box.moveBottomLeft(QPoint(text.x, text.y));
    if (text.boxed) {
      const QRect frame = box.adjusted(-kBalloonPadding, -kBalloonPadding, kBalloonPadding, kBalloonPadding);
      painter.setPen(QPen(QColor(0x40, 0x40, 0x40)));
      painter.setBrush(QColor(0xFF, 0xFF, 0xE1));
      painter.drawRect(frame);
    } else {
      // Black text on white, as the default colours of a device context.
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawRect(box);
    }
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, label);
  }
  painter.restore();
}
