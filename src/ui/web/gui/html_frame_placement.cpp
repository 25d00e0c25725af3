#include "ui/web/gui/html_frame_placement.h"

#include <QWidget>

#include "foundation/qy_profile_values.h"

void SaveHtmlFramePlacement(const QWidget& frame, const char16_t* section) {
  if (frame.isMinimized()) return;
  const bool maximized = frame.isMaximized();
  if (!maximized) {
    const QRect rect = frame.frameGeometry();
    QyWriteProfileInt(section, u"XPos", rect.left());
    QyWriteProfileInt(section, u"YPos", rect.top());
    QyWriteProfileInt(section, u"XSize", rect.width());
    QyWriteProfileInt(section, u"YSize", rect.height());
  }
  QyWriteProfileInt(section, u"Zoom", maximized ? 1 : 0);
}
