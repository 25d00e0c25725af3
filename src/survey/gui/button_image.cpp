#include "survey/gui/button_image.h"

#include <QBitmap>
#include <QPixmap>

#include "survey/db_list_shell.h"

QIcon ButtonImage(DbListShell& shell, const char16_t* name) {
  const std::u16string path = shell.FindImageFile(name);
  if (path.empty()) return {};
  QPixmap pixmap(QString::fromStdU16String(path));
  if (pixmap.isNull()) return {};
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  return QIcon(pixmap);
}
