#include "platform/plat_svg_strip.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace plat {

SvgStrip::SvgStrip(std::unique_ptr<QSvgRenderer> renderer) : renderer_(std::move(renderer)) {
  const QRectF box = renderer_->viewBoxF();
  count_ = std::max(1, static_cast<int>(std::lround(box.width() / box.height())));
}

SvgStrip::~SvgStrip() = default;

std::unique_ptr<SvgStrip> SvgStrip::Load(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return nullptr;
  auto renderer = std::make_unique<QSvgRenderer>(
      QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
  if (!renderer->isValid()) return nullptr;
  const QRectF box = renderer->viewBoxF();
  if (!(box.width() > 0) || !(box.height() > 0)) return nullptr;
  return std::unique_ptr<SvgStrip>(new SvgStrip(std::move(renderer)));
}

QImage SvgStrip::Render(int index, int size) const {
  if (index < 0 || index >= count_ || size < 1) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The whole drawing scaled so that one picture fills the square, moved so
  // that the picture of the index lies on it.
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(QRect(0, 0, size, size));
  renderer_->render(&painter, QRectF(-double(index) * size, 0, double(count_) * size, size));
  return image;
}

}  // namespace plat
