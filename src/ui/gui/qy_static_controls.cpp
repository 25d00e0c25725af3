/*
 * Draws a text static and an image static in their own paint events, using QLabel mainly to hold
 * the text, font and alignment. The text control's setters record the font, colours and format and
 * ask for a repaint, and painting then fills, shortens and draws from that state. The image
 * control holds one source at a time: taking a new one clears the others first, and painting looks
 * for a strip, then an image, then an icon.
 */
#include "ui/gui/qy_static_controls.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <cstring>

#include "ui/gui/color_ref.h"
#include "ui/gui/qy_log_font.h"
#include "ui/gui/qy_path_elide.h"

namespace {

// The logical font of a Qt font: face, pixel height (negative: the
// character height), weight and italic.
LOGFONTW LogFontOf(const QFont& font, const QWidget* widget) {
  // The structure starts zeroed and the face is cut to one character less than the field holds, so
  // the copied name keeps a terminator after it.
  LOGFONTW out{};
  // pixelSize() is -1 for a font set in points; the height from the widget's metrics then stands
  // in for it.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font, widget).height();
  out.lfHeight = -pixels;
  out.lfWeight = font.bold() ? 700 : 400;
  out.lfItalic = font.italic() ? 1 : 0;
  const QString face = font.family().left(plat::kLfFaceSize - 1);
  std::memcpy(out.lfFaceName, face.utf16(), static_cast<size_t>(face.size()) * sizeof(char16_t));
  return out;
}

}  // namespace

QyStaticText::QyStaticText(QWidget* parent) : QLabel(parent) {
  logFont_ = LogFontOf(font(), this);
  fillColour_ = static_cast<uint32_t>(palette().button().color().red()) |
                (static_cast<uint32_t>(palette().button().color().green()) << 8) |
                (static_cast<uint32_t>(palette().button().color().blue()) << 16);
  // Hands the default format on to the label, whose own alignment would otherwise differ from
  // format_ until the first SetFormat.
  SetFormat(format_);
}

void QyStaticText::SetText(const QString& text) {
  if (text == this->text()) return;
  setText(text);
}

// The size counts the terminator: with size 4, "Hello" gives "Hel" and the answer 3. A null buffer
// or a size below 1 writes nothing and answers 0.
int QyStaticText::GetText(char16_t* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  const QString t = text();
  const int n = std::min<int>(static_cast<int>(t.size()), size - 1);
  std::memcpy(buffer, t.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
  buffer[n] = 0;
  return n;
}

void QyStaticText::SetFontEx(const LOGFONTW& font, int64_t textColour) {
  logFont_ = font;
  if (textColour != -1) textColour_ = static_cast<uint32_t>(textColour);
  QFont made = QyFontFromLogFont(font);
  // An empty face name keeps the family in use, while logFont_ holds the font exactly as it was
  // passed.
  if (font.lfFaceName[0] == 0) made.setFamily(this->font().family());
  setFont(made);
  update();
}

void QyStaticText::ScaleFont(double factor) {
  if (factor <= 0) return;
  LOGFONTW scaled = LogFontOf(font(), this);
  // A height of -15 scaled by 1.5 is -22.5, which lround takes away from zero to -23.
  scaled.lfHeight = static_cast<int32_t>(std::lround(scaled.lfHeight * factor));
  // LogFontOf leaves the width at 0, so the width to scale comes from the stored font.
  scaled.lfWidth = static_cast<int32_t>(std::lround(logFont_.lfWidth * factor));
  SetFontEx(scaled, -1);
}

void QyStaticText::SetFill(int fill, uint32_t colour) {
  fill_ = fill;
  fillColour_ = colour;
  update();
}

void QyStaticText::SetTextColor(int64_t colour) {
  if (colour == -1) return;
  textColour_ = static_cast<uint32_t>(colour);
  update();
}

// Centre wins over right and vertical centre over bottom; with none of these bits the text stands
// left and top. The single-line bit switches word break off.
void QyStaticText::SetFormat(int format) {
  if (format == -1) return;
  format_ = format;
  Qt::Alignment alignment = (format & kDtCenter)  ? Qt::AlignHCenter
                            : (format & kDtRight) ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  alignment |= (format & kDtVCenter) ? Qt::AlignVCenter : (format & kDtBottom) ? Qt::AlignBottom : Qt::AlignTop;
  setAlignment(alignment);
  setWordWrap((format & kDtWordBreak) && !(format & kDtSingleLine));
  update();
}

void QyStaticText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = contentsRect();
  // The fill covers the whole control, while the text below stays inside the contents rectangle.
  if (fill_) p.fillRect(rect(), FromColorRef(fillColour_));
  p.setPen(FromColorRef(textColour_));
  p.setFont(font());
  QString shown = text();
  const bool single = format_ & kDtSingleLine;
  // Only single-line text is shortened, and the path form wins when both bits are set. The change
  // is made to a local copy, so GetText still answers the full text.
  if (single && (format_ & kDtPathEllipsis)) shown = QyElidePathMiddle(shown, p.fontMetrics(), area.width());
  else if (single && (format_ & kDtEndEllipsis)) shown = p.fontMetrics().elidedText(shown, Qt::ElideRight, area.width());
  int flags = static_cast<int>(alignment());
  if (!single && (format_ & kDtWordBreak)) flags |= Qt::TextWordWrap;
  if (single) shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  p.drawText(area, flags, shown);
}

QyImageStatic::QyImageStatic(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void QyImageStatic::Clear() {
  list_ = QImage();
  listWidth_ = listIndex_ = 0;
  image_ = QImage();
  icon_ = QIcon();
  update();
}

void QyImageStatic::SetImageList(const QImage& bitmap, int imageWidth, int imageIndex, int maskColour) {
  if (bitmap.isNull()) return;
  Clear();
  QImage strip = bitmap.convertToFormat(QImage::Format_ARGB32);
  if (maskColour != -1) {
    // The colour has red in its low byte and QRgb has blue there, so the bytes are swapped:
    // 0x000080FF becomes red 255, green 128, blue 0. The comparison below leaves alpha out.
    const QRgb key = qRgb(maskColour & 0xFF, (maskColour >> 8) & 0xFF, (maskColour >> 16) & 0xFF);
    for (int y = 0; y < strip.height(); ++y) {
      // scanLine detaches the strip from pixels it may still share with the caller's bitmap, so
      // the masking does not reach that bitmap.
      auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
      for (int x = 0; x < strip.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
    }
  }
  list_ = strip;
  listWidth_ = imageWidth > 0 ? imageWidth : bitmap.width();
  listIndex_ = imageIndex;
  update();
}

void QyImageStatic::SetImage(const QImage& image, int mode) {
  Clear();
  image_ = image;
  mode_ = mode;
  if (isVisible()) repaint();
}

void QyImageStatic::SetIcon(const QIcon& icon) {
  Clear();
  icon_ = icon;
  update();
}

QRect QyImageStatic::ImageRect(QSize image, QSize client, int mode) {
  // Mode 3 is settled first: one side too small for the image is enough to choose the fitted mode.
  if (mode == 3) mode = client.width() < image.width() || client.height() < image.height() ? 2 : 0;
  if (mode == 1) return QRect(QPoint(0, 0), client);
  if (mode == 2 && image.width() > 0 && image.height() > 0) {
    const double r = static_cast<double>(image.width()) / image.height();
    int w, h;
    // A client area wider in proportion than the image is limited by its height, else by its
    // width. A 200 x 100 image in a 104 x 104 area has ratio 2, so w is 100, h is 50 and the
    // corner lands at (2, 27).
    if (static_cast<double>(client.width()) / client.height() > r) {
      h = client.height() - 4;
      w = static_cast<int>((client.height() - 4) * r);
    } else {
      w = client.width() - 4;
      h = static_cast<int>((client.width() - 4) / r);
    }
    return QRect((client.width() - w) / 2, (client.height() - h) / 2, w, h);
  }
  return QRect((client.width() - image.width()) / 2, (client.height() - image.height()) / 2, image.width(),
               image.height());
}

void QyImageStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(240, 240, 240));
  // Only whole pictures count: a strip 100 pixels wide cut at 16 has 6, and the last 4 pixels are
  // not shown. An index outside the count leaves just the background.
  const int count = listWidth_ > 0 ? list_.width() / listWidth_ : 0;
  if (!list_.isNull() && listIndex_ >= 0 && listIndex_ < count) {
    const QImage one = list_.copy(listWidth_ * listIndex_, 0, listWidth_, list_.height());
    p.drawImage((width() - one.width()) / 2, (height() - one.height()) / 2, one);
    return;
  }
  if (!image_.isNull()) {
    // The clip keeps the last column and row in the background colour, even for a stretched image.
    p.setClipRect(QRect(0, 0, width() - 1, height() - 1));
    const QRect target = ImageRect(image_.size(), size(), mode_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, useGdiPlus != 0);
    p.drawImage(target, image_);
    return;
  }
  if (!icon_.isNull()) p.drawPixmap(0, 0, icon_.pixmap(16, 16));
}
