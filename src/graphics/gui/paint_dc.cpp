#include "graphics/gui/paint_dc.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstring>
#include <vector>

struct CPaintDC::Region {
  QRegion region;
};

CPaintDC::CPaintDC(QWidget* widget, const QPaintEvent* event) : widget_(widget), region_(new Region) {
  if (widget_ == nullptr) return;
  const QRect all = widget_->rect();
  region_->region = event != nullptr ? event->region().intersected(all) : QRegion(all);
  m_hDC = PlatCreateSurfaceDC(all.width(), all.height(), widget_->logicalDpiX());
  if (m_hDC == nullptr) return;
  // Erase to the background as a window's background brush does.
  const QColor back = widget_->palette().color(widget_->backgroundRole());
  HBRUSH brush = CreateSolidBrush(RGB(back.red(), back.green(), back.blue()));
  const RECT page{0, 0, all.width(), all.height()};
  FillRect(m_hDC, &page, brush);
  DeleteObject(brush);
  // Drawing reaches only the region being painted.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : region_->region) {
    HRGN part = CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    CombineRgn(clip, clip, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(m_hDC, clip);
  DeleteObject(clip);
  const QRect bounds = region_->region.boundingRect();
  m_ps.hdc = m_hDC;
  m_ps.fErase = 1;
  m_ps.rcPaint = RECT{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
}

CPaintDC::~CPaintDC() {
  if (m_hDC != nullptr) {
    std::vector<std::uint32_t> argb;
    int w = 0, h = 0;
    if (PlatDcReadPixels(m_hDC, &argb, &w, &h) && w > 0 && h > 0) {
      QImage page(w, h, QImage::Format_RGB32);
      for (int y = 0; y < h; ++y)
        std::memcpy(page.scanLine(y), argb.data() + std::size_t(y) * w, std::size_t(w) * 4);
      QPainter painter(widget_);
      painter.setClipRegion(region_->region);
      painter.drawImage(0, 0, page);
    }
    DeleteDC(m_hDC);
    m_hDC = nullptr;
  }
  delete region_;
}
