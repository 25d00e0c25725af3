/*
 * Dresses a push button from a definition entry in three independent steps: picture, placement of
 * the picture, and colours. Placement beside the text uses the button's own layout direction,
 * while placement above or under it installs an event filter that paints the whole button in place
 * of the button's own painting. The filter is a child of the button, found again by its object
 * name, so repeated calls change or remove the one filter instead of stacking more. The colours go
 * in as a style sheet.
 */
#include "ui/gui/command_button.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/command_defs.h"
#include "ui/gui/color_ref.h"

namespace {
// A check button's text under the pointer: blue (a COLORREF is 0x00BBGGRR).
constexpr uint32_t kCheckHoverTextColor = 0xFF0000;

enum CommandButtonAlign { kImageLeft = 0, kImageAbove = 1, kImageRight = 2, kImageUnderText = 3 };
constexpr int kImageTextGap = 2;
constexpr const char* kAlignPainterName = "CommandButtonAlignPainter";

// Paints a push button whose picture stands above its text or under it:
// the button's own frame, then the picture and the text each as a label of
// the style in a part of the button.
class AlignPainter : public QObject {
 public:
  // The button as parent owns the filter and deletes it. The name is what SetCommandButtonAlign
  // searches for before its static_cast, so no other child of the button may carry it.
  AlignPainter(QPushButton* button, int align) : QObject(button), button_(button), align_(align) {
    setObjectName(kAlignPainterName);
  }
  void SetAlign(int align) { align_ = align; }

  // Returning true keeps the paint event from the button, so Paint has to draw everything; other
  // events pass through untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != button_ || event->type() != QEvent::Paint) return false;
    Paint();
    return true;
  }

 private:
  void Paint() {
    QStyleOptionButton option;
    option.initFrom(button_);
    option.features = button_->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    if (button_->isDown()) option.state |= QStyle::State_Sunken;
    else if (!button_->isFlat()) option.state |= QStyle::State_Raised;
    if (button_->isChecked()) option.state |= QStyle::State_On;
    option.text = button_->text();
    option.icon = button_->icon();
    option.iconSize = button_->iconSize();
    QStylePainter painter(button_);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect contents = button_->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button_);
    // Two copies of the option, one without text and one without icon, let the style draw the two
    // labels separately. Both start with the full contents area, which is already right for a
    // picture under the text.
    QStyleOptionButton picture = option;
    picture.text.clear();
    QStyleOptionButton text = option;
    text.icon = QIcon();
    picture.rect = text.rect = contents;
    if (align_ == kImageAbove) {
      // Picture, gap and text are centred as one block. With contents 40 high, a picture of 20 and
      // text of 14, the top is (40 - 20 - 2 - 14) / 2 = 2 and the text starts at 24.
      const int textHeight = option.text.isEmpty() ? 0 : button_->fontMetrics().height();
      const int pictureHeight = option.iconSize.height();
      const int top = contents.top() + (contents.height() - pictureHeight - kImageTextGap - textHeight) / 2;
      picture.rect = QRect(contents.left(), top, contents.width(), pictureHeight);
      text.rect = QRect(contents.left(), top + pictureHeight + kImageTextGap, contents.width(), textHeight);
    }
    // The picture goes first so that the text stays on top where the two overlap.
    painter.drawControl(QStyle::CE_PushButtonLabel, picture);
    painter.drawControl(QStyle::CE_PushButtonLabel, text);
    if (button_->hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(button_);
      focus.rect = button_->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, button_);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

  QPushButton* button_;
  int align_;
};
}  // namespace

bool SetCommandButtonImage(QAbstractButton* button, const std::u16string& name, const CommandImageFinder& find,
                           QSize bound) {
  // Calling an empty std::function throws, so the finder is tested along with the name. The
  // failing returns all come before the first change to the button.
  if (name.empty() || !find) return false;
  const std::u16string file = find(name);
  if (file.empty()) return false;
  QImage image(QString::fromStdU16String(file));
  if (image.isNull()) return false;
  QPixmap pixmap = QPixmap::fromImage(image);
  // The mask takes exact magenta only, so blended pixels at the edge of a shape stay visible.
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  button->setIcon(QIcon(pixmap));
  // Width and height are limited separately: a 64 x 20 picture with a bound of 52 x 32 gives an
  // icon size of 52 x 20. Small pictures are not enlarged.
  button->setIconSize(image.size().boundedTo(bound));
  return true;
}

void SetCommandButtonAlign(QPushButton* button, int align) {
  if (button == nullptr || align < kImageLeft || align > kImageUnderText) return;
  // Picture and text side by side are the button's own layout, mirrored for
  // a picture on the right.
  button->setLayoutDirection(align == kImageRight ? Qt::RightToLeft : Qt::LeftToRight);
  // The painter is the button's only child of that name.
  auto* painter =
      static_cast<AlignPainter*>(button->findChild<QObject*>(kAlignPainterName, Qt::FindDirectChildrenOnly));
  if (align == kImageAbove || align == kImageUnderText) {
    if (painter == nullptr) button->installEventFilter(new AlignPainter(button, align));
    else painter->SetAlign(align);
  } else {
    // Deleting the filter also takes it off the button, which then paints itself again; deleting
    // null does nothing.
    delete painter;
  }
  // SetAlign merely stores the value, so the repaint has to be requested here.
  button->update();
}

void SetCommandButtonColors(QAbstractButton* button, const CommandButtonEntry& entry) {
  const uint32_t hoverText = entry.check ? kCheckHoverTextColor : entry.color3;
  // Rules of equal weight are settled by order, the later one winning: hover stands after focus,
  // so a focused check button under the pointer shows the hover text colour. The checked rule
  // touches the border alone.
  button->setStyleSheet(QString("QPushButton { background-color: %1; color: %2; border: 1px solid #a0a0a0; }"
                                "QPushButton:focus { background-color: %3; color: %4; }"
                                "QPushButton:hover { background-color: %3; color: %5; }"
                                "QPushButton:checked { border: 2px solid #3060c0; }"
                                "QPushButton:disabled { color: #a0a0a0; }")
                            .arg(CssColor(entry.color2), CssColor(entry.color4), CssColor(entry.color1),
                                 CssColor(entry.color3), CssColor(hoverText)));
}
