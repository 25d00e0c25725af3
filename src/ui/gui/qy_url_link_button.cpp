#include "ui/gui/qy_url_link_button.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"
#include "platform/plat_shell_open.h"

namespace {

constexpr int kLinkModeWithoutText = 273;
const QColor kNormalColour(0, 0, 192);
const QColor kHoverColour(220, 0, 0);
const QColor kDisabledColour(128, 128, 128);

}  // namespace

QyURLLinkButton::QyURLLinkButton(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [this] {
    if (!isEnabled()) return;
    if (linkMode_ != 0) {
      // The command goes to the nearest window of the program above the button.
      for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* window = dynamic_cast<plat::Window*>(up)) {
          window->PostMessage(static_cast<plat::UINT>(linkMode_), static_cast<plat::WPARAM>(plat::ControlId(this)), 0);
          return;
        }
      }
      return;
    }
    if (address_.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    plat::ShellOpen(address_);
    QApplication::restoreOverrideCursor();
  });
}

QSize QyURLLinkButton::SizeToContent(bool centreVertically, bool centreHorizontally) {
  if (!icon().isNull()) {
    adjustSize();
    return size();
  }
  const QRect old = geometry();
  const QRect measured = fontMetrics().boundingRect(QRect(0, 0, width(), height()), Qt::TextSingleLine, text());
  const QSize grown(measured.width() + 6, measured.height() + 6);
  QRect placed(old.topLeft(), grown);
  if (centreHorizontally) placed.moveLeft(old.left() + (old.width() - grown.width()) / 2);
  if (centreVertically) placed.moveTop(old.top() + (old.height() - grown.height()) / 2);
  setGeometry(placed);
  return grown;
}

void QyURLLinkButton::SetLinkText(const char16_t* text) {
  setToolTip(text ? QString::fromStdU16String(text) : QString());
  if (text) {
    linkMode_ = 0;
    address_ = text;
  } else if (linkMode_ == 0) {
    linkMode_ = kLinkModeWithoutText;
  }
}

bool QyURLLinkButton::event(QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    hovered_ = event->type() == QEvent::Enter;
    update();
  }
  return QPushButton::event(event);
}

void QyURLLinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!icon().isNull()) {
    const QSize size = iconSize();
    icon().paint(&painter, QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                 Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }
  const bool hover = hovered_ && isEnabled();
  QFont face = font();
  face.setUnderline(hover);
  painter.setFont(face);
  painter.setPen(!isEnabled() ? kDisabledColour : hover ? kHoverColour : kNormalColour);
  const int horizontal = (format_ & 0x3) == 1 ? Qt::AlignHCenter : (format_ & 0x3) == 2 ? Qt::AlignRight : Qt::AlignLeft;
  painter.drawText(rect(), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
