#include "platform/plat_html_drawer.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

#include "platform/plat_gdi_impl.h"

struct PlatHtmlDrawer::Impl {
  int dpi = 96;
  plat::LOGFONTW font{};
  double pixels = 16;
  QString css;
  double lineFactor = 1.0;
  int backgroundMode = TRANSPARENT;
  COLORREF background = RGB(255, 255, 255);
  QImage device{1, 1, QImage::Format_ARGB32_Premultiplied};

  // The document of the text, laid out at the resolution.
  void Build(QTextDocument& doc, const std::u16string& html) {
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    bool vertical = false;
    QFont qfont = plat_gdi::QtFontOf(font, &vertical);
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * dpi / 96.0))));
    doc.setDefaultFont(qfont);
    doc.setDefaultStyleSheet(css);
    doc.setHtml(QString::fromStdU16String(html));
    if (lineFactor != 1.0) {
      QTextCursor cursor(&doc);
      cursor.select(QTextCursor::Document);
      QTextBlockFormat format;
      format.setLineHeight(lineFactor * 100, QTextBlockFormat::ProportionalHeight);
      cursor.mergeBlockFormat(format);
    }
    doc.setTextWidth(doc.idealWidth());
  }
};

PlatHtmlDrawer::PlatHtmlDrawer() : impl_(std::make_unique<Impl>()) {}
PlatHtmlDrawer::~PlatHtmlDrawer() = default;

void PlatHtmlDrawer::SetResolution(int dpi) { impl_->dpi = dpi > 0 ? dpi : 96; }
void PlatHtmlDrawer::SetDefaultFont(const plat::LOGFONTW& font) { impl_->font = font; }
void PlatHtmlDrawer::SetDefaultFontSize(double pixels) { impl_->pixels = pixels > 0 ? pixels : 16; }
void PlatHtmlDrawer::SetStyleSheet(const std::u16string& css) { impl_->css = QString::fromStdU16String(css); }
void PlatHtmlDrawer::SetLineHeightFactor(double factor) { impl_->lineFactor = factor > 0 ? factor : 1.0; }
void PlatHtmlDrawer::SetDefaultBackground(int mode, COLORREF colour) {
  impl_->backgroundMode = mode;
  impl_->background = colour;
}

SIZE PlatHtmlDrawer::Measure(const std::u16string& html) {
  QTextDocument doc;
  impl_->Build(doc, html);
  const QSizeF size = doc.size();
  return SIZE{static_cast<int32_t>(std::ceil(size.width())), static_cast<int32_t>(std::ceil(size.height()))};
}

void PlatHtmlDrawer::Draw(HDC dc, const std::u16string& html, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (dc == nullptr || width <= 0 || height <= 0) return;
  QTextDocument doc;
  impl_->Build(doc, html);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(impl_->device.dotsPerMeterX());
  image.setDotsPerMeterY(impl_->device.dotsPerMeterY());
  image.fill(impl_->backgroundMode == OPAQUE ? QColor(plat_gdi::ToQRgb(impl_->background)) : QColor(Qt::transparent));
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    doc.drawContents(&painter, QRectF(0, 0, width, height));
  }
  plat_gdi::PaintImageOnDc(dc, image, rect.left, rect.top, "HtmlDraw");
}
