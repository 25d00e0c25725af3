/*
 * Measures, places and paints a text box over its parent view. ShowAt sizes the text, lets
 * QyLayoutBalloonTip fit the box to the view's current client area and keeps the text origin for
 * paintEvent. Measuring and painting share font_, set once in the constructor, so the box fits
 * what is drawn.
 */
#include "mapview/gui/map_measure_balloon.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <vector>

#include "ui/qy_balloon_layout.h"

namespace {

// The interface font at 1.5 times its size.
constexpr double kFontScale = 1.5;
const QColor kBackground(0xFF, 0xFF, 0xC0);
const QColor kFrame(0xA0, 0xA0, 0xA0);

}  // namespace

MapMeasureBalloon::MapMeasureBalloon(QWidget* view) : QWidget(view) {
  setObjectName("MapMeasureBalloon");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  font_ = QApplication::font();
  // A font set in points reports a pixel size of -1, so whichever unit is in use is scaled; 13
  // pixels become 20 (19.5 rounded up).
  if (font_.pixelSize() > 0) {
    font_.setPixelSize(static_cast<int>(font_.pixelSize() * kFontScale + 0.5));
  } else {
    font_.setPointSizeF(font_.pointSizeF() * kFontScale);
  }
  hide();
}

void MapMeasureBalloon::ShowAt(int x, int y, const std::u16string& text, unsigned colour) {
  text_ = QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text_.isEmpty()) {
    hide();
    return;
  }
  textColour_ = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  const QSize size = QFontMetrics(font_).boundingRect(QRect(), 0, text_).size();
  const QWidget* view = parentWidget();
  // The view's client area stands for the monitor that keeps the box in sight.
  const std::vector<RECT> area = {RECT{0, 0, view->width(), view->height()}};
  const QyBalloonLayout layout =
      QyLayoutBalloonTip(area, x, y, size.width(), size.height(), static_cast<int>(text_.size()));
  setGeometry(layout.x, layout.y, layout.width, layout.height);
  textOrigin_ = QPoint(layout.textLeft, layout.textTop);
  show();
  raise();
  update();
}

void MapMeasureBalloon::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  painter.setPen(kFrame);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
  // adjustment its right and bottom edges would be cut off.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(font_);
  painter.setPen(textColour_);
  painter.drawText(QRect(textOrigin_, size()), Qt::AlignLeft | Qt::AlignTop, text_);
}
