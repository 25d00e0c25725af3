#include "ui/gui/qy_url_link_button.h"

#include "platform/plat_shell_open.h"

namespace {

constexpr int kLinkModeWithoutText = 273;

}  // namespace

QyURLLinkButton::QyURLLinkButton(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; text-align: left; }"));
  connect(this, &QPushButton::clicked, this, [this] {
    if (!address_.empty()) plat::ShellOpen(address_);
  });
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
