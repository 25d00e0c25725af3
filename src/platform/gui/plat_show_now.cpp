#include "platform/gui/plat_show_now.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace plat {

void ShowPictureNow(QWidget* widget, const QImage& picture) {
  if (widget == nullptr || !widget->isVisible()) return;
  if (!widget->testAttribute(Qt::WA_WState_InPaintEvent)) {
    widget->repaint();
    return;
  }
  {
    QPainter painter(widget);
    painter.drawImage(0, 0, picture);
  }
  QBackingStore* store = widget->backingStore();
  if (store == nullptr) return;
  const QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0));
  store->flush(QRegion(QRect(offset, widget->size())), widget->window()->windowHandle());
}

}  // namespace plat
