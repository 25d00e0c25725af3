#include "ui/gui/qy_static_controls.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

QyStaticText::QyStaticText(QWidget* parent) : QLabel(parent) { SetFormat(format_); }

void QyStaticText::SetText(const QString& text) {
  if (text == this->text()) return;
  setText(text);
}

void QyStaticText::ScaleFont(double factor) {
  if (factor <= 0) return;
  QFont scaled = font();
  if (scaled.pixelSize() > 0) {
    scaled.setPixelSize(static_cast<int>(scaled.pixelSize() * factor));
  } else {
    scaled.setPointSizeF(scaled.pointSizeF() * factor);
  }
  setFont(scaled);
}

void QyStaticText::SetFormat(int format) {
  if (format == -1) return;
  format_ = format;
  Qt::Alignment alignment = (format & kDtCenter)  ? Qt::AlignHCenter
                            : (format & kDtRight) ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  alignment |= (format & kDtVCenter) ? Qt::AlignVCenter : (format & kDtBottom) ? Qt::AlignBottom : Qt::AlignTop;
  setAlignment(alignment);
  setWordWrap((format & kDtWordBreak) && !(format & kDtSingleLine));
}

QyImageStatic::QyImageStatic(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void QyImageStatic::SetBitmap(const QImage& bitmap, int imageWidth, int imageIndex, int maskColour) {
  if (bitmap.isNull()) return;
  const int width = imageWidth > 0 ? imageWidth : bitmap.width();
  QImage image = bitmap.copy(width * imageIndex, 0, width, bitmap.height()).convertToFormat(QImage::Format_ARGB32);
  if (maskColour != -1) {
    const QRgb key = qRgb(maskColour & 0xFF, (maskColour >> 8) & 0xFF, (maskColour >> 16) & 0xFF);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
      }
    }
  }
  setPixmap(QPixmap::fromImage(image));
}

void QyImageStatic::SetIcon(const QIcon& icon) { setPixmap(icon.pixmap(16, 16)); }
