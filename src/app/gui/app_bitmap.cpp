/*
 * Loads a named picture as a pixmap and, for buttons, turns its alpha channel into a one-colour
 * key that becomes the mask.
 */
#include "app/gui/app_bitmap.h"

#include <QBitmap>
#include <QColor>
#include <QImage>

#include "app/app_images.h"

namespace {

// The same rule as the DIB flattening of the image loaders.
QImage FlattenOnMagenta(const QImage& source) {
  // Gives 32-bit pixels with straight alpha, which the QRgb reads and the blend below rely on.
  QImage in = source.convertToFormat(QImage::Format_ARGB32);
  QImage out(in.size(), QImage::Format_RGB32);
  for (int y = 0; y < in.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < in.width(); ++x) {
      const int a = qAlpha(s[x]);
      if (a < 64) {
        d[x] = qRgb(255, 0, 255);
        continue;
      }
      // Weighted mean of the channel and white: c = 100 with a = 128 gives (12800 + 32385) / 255 =
      // 177.
      const auto blend = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
      d[x] = qRgb(blend(qRed(s[x])), blend(qGreen(s[x])), blend(qBlue(s[x])));
    }
  }
  return out;
}

}  // namespace

QPixmap LoadAppBitmap(const std::u16string& name, int flags) {
  const std::u16string path = FindAppImageFile(name);
  QImage image;
  if (path.empty() || !image.load(QString::fromStdU16String(path))) return QPixmap();
  if ((flags & kFlattenOnMagenta) && image.hasAlphaChannel()) image = FlattenOnMagenta(image);
  return QPixmap::fromImage(image);
}

QPixmap LoadAppButtonImage(const std::u16string& name) {
  QPixmap image = LoadAppBitmap(name, kFlattenOnMagenta);
  // Pure magenta already in the picture turns transparent too, even without an alpha channel.
  if (!image.isNull()) image.setMask(image.createMaskFromColor(QColor(255, 0, 255)));
  return image;
}
