#include "ui/gui/qy_balloon_tip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/plat_monitors.h"
#include "ui/gui/qy_log_font.h"

namespace {

QColor FromColorRef(unsigned colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

}  // namespace

class QyBalloonPopup : public QWidget {
 public:
  QyBalloonPopup()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("tooltips_class32"));
  }
  QString text;
  QFont font;
  QColor textColour, backColour;
  QyBalloonLayout layout;
  QSize textSize;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), backColour);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRect(layout.textLeft, layout.textTop, textSize.width(), textSize.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(QColor(0xDE, 0xDE, 0xDE));
    painter.drawLine(0, 0, 0, h);
    painter.drawLine(0, 0, w, 0);
    painter.drawLine(0, h - 2, w, h - 2);
    painter.drawLine(w - 2, 0, w - 2, h);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawLine(0, h - 1, w, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h);
  }
};

QyBalloonTip::QyBalloonTip() : font_(QApplication::font()) {}

QyBalloonTip::~QyBalloonTip() = default;

QWidget* QyBalloonTip::Popup() const { return popup_.get(); }

void QyBalloonTip::SetFont(const LOGFONTW& font) {
  font_ = QyFontFromLogFont(font);
}

int QyBalloonTip::Show(int x, int y, const char16_t* text, QWidget* /*owner*/) {
  if (!text) return 0;
  Hide();
  if (!popup_) popup_ = std::make_unique<QyBalloonPopup>();
  const QString shown = QString::fromStdU16String(text);
  const QFontMetrics metrics(font_);
  QSize size;
  if (shown.contains(QLatin1Char('\n'))) {
    size = metrics.boundingRect(QRect(), 0, shown).size();
  } else {
    size = QSize(metrics.horizontalAdvance(shown), metrics.height());
  }
  layout_ = QyLayoutBalloonTip(plat::GetMonitorRects(), x, y, size.width(), size.height(),
                               static_cast<int>(shown.size()));
  popup_->text = shown;
  popup_->font = font_;
  popup_->textColour = FromColorRef(textColour_);
  popup_->backColour = FromColorRef(backColour_);
  popup_->layout = layout_;
  popup_->textSize = size;
  popup_->setGeometry(layout_.x, layout_.y, layout_.width, layout_.height);
  popup_->setWindowOpacity(1.0);
  popup_->show();
  popup_->raise();
  popup_->update();
  text_ = shown;
  return 1;
}

void QyBalloonTip::Hide() {
  // Fully transparent, and taken off the screen too: without a compositing
  // window manager an X server draws a window whatever its opacity.
  if (popup_) {
    popup_->setWindowOpacity(0.0);
    popup_->hide();
  }
  text_.clear();
}
