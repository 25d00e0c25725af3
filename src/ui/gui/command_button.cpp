#include "ui/gui/command_button.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/command_defs.h"
#include "ui/gui/color_ref.h"

namespace {
// A check button's text under the pointer: blue (a COLORREF is 0x00BBGGRR).
constexpr uint32_t kCheckHoverTextColor = 0xFF0000;
}

bool SetCommandButtonImage(QAbstractButton* button, const std::u16string& name, const CommandImageFinder& find,
                           QSize bound) {
  if (name.empty() || !find) return false;
  const std::u16string file = find(name);
  if (file.empty()) return false;
  QImage image(QString::fromStdU16String(file));
  if (image.isNull()) return false;
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  button->setIcon(QIcon(pixmap));
  button->setIconSize(image.size().boundedTo(bound));
  return true;
}

void SetCommandButtonColors(QAbstractButton* button, const CommandButtonEntry& entry) {
  const uint32_t hoverText = entry.check ? kCheckHoverTextColor : entry.color3;
  button->setStyleSheet(QString("QPushButton { background-color: %1; color: %2; border: 1px solid #a0a0a0; }"
                                "QPushButton:focus { background-color: %3; color: %4; }"
                                "QPushButton:hover { background-color: %3; color: %5; }"
                                "QPushButton:checked { border: 2px solid #3060c0; }"
                                "QPushButton:disabled { color: #a0a0a0; }")
                            .arg(CssColor(entry.color2), CssColor(entry.color4), CssColor(entry.color1),
                                 CssColor(entry.color3), CssColor(hoverText)));
}
