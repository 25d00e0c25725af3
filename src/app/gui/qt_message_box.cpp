#include "app/gui/qt_message_box.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QShowEvent>
#include <QStyle>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <cstdlib>

#include "app/app_message_box.h"
#include "app/gui/msg_box_dlg.h"
#include "app/gui/velunor_dlg.h"
#include "survey/gui/db_list_wnd_widget.h"

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

constexpr int kNoticeCopyCommand = 3199;

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & mb::kIconMask) {
    case mb::kIconHand: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconExclamation: return QMessageBox::Warning;
    case 0: return QMessageBox::NoIcon;
    default: return QMessageBox::Information;
  }
}

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet ButtonsOf(unsigned flags) {
  using B = QMessageBox;
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: return {{{B::Ok, mb::kIdOk}, {B::Cancel, mb::kIdCancel}}};
    case mb::kAbortRetryIgnore: return {{{B::Abort, mb::kIdAbort}, {B::Retry, mb::kIdRetry}, {B::Ignore, mb::kIdIgnore}}};
    case mb::kYesNoCancel: return {{{B::Yes, mb::kIdYes}, {B::No, mb::kIdNo}, {B::Cancel, mb::kIdCancel}}};
    case mb::kYesNo: return {{{B::Yes, mb::kIdYes}, {B::No, mb::kIdNo}}};
    case mb::kRetryCancel: return {{{B::Retry, mb::kIdRetry}, {B::Cancel, mb::kIdCancel}}};
    default: return {{{B::Ok, mb::kIdOk}}};
  }
}

// A box that takes its place once it has its size, before it is mapped.
class PlacedMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  std::function<void(QMessageBox&)> place;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (place) place(*this);
  }
};

MessageBoxArea AreaOf(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// Over the main dialog, clear of the record pane while the pane is shown.
void PlaceOverMainDialog(QMessageBox& box, CVelunorDlg& dialog) {
  MessageBoxArea pane;
  if (QWidget* records = dialog.GetDbListWnd(); records && records->isVisible())
    pane = AreaOf(QRect(records->mapToGlobal(QPoint(0, 0)), records->size()));
  const QRect frame = box.frameGeometry();
  const MessageBoxArea placed = PlaceMessageBox(AreaOf(dialog.frameGeometry()), pane, frame.width(), frame.height());
  box.move(placed.x, placed.y);
}

int ShowLongText(const MessageBoxRequest& request) {
  ShowMsgBoxDlg(request.text, 0, request.title);
  return 1;
}

int ShowBox(const MessageBoxRequest& request) {
  if (request.route == MessageBoxRoute::kLongText) return ShowLongText(request);
  CVelunorDlg* owner = request.route == MessageBoxRoute::kKit ? GetVelunorDlg() : nullptr;
  PlacedMessageBox box(IconOf(request.flags), Q(request.title), Q(request.text), QMessageBox::NoButton, owner);
  if (owner) box.place = [owner](QMessageBox& shown) { PlaceOverMainDialog(shown, *owner); };
  const ButtonSet set = ButtonsOf(request.flags);
  for (const auto& [button, id] : set.buttons) box.addButton(button);
  const int defaultIndex = (request.flags & mb::kDefButton3) && set.buttons.size() > 2   ? 2
                           : (request.flags & mb::kDefButton2) && set.buttons.size() > 1 ? 1
                                                                                         : 0;
  box.setDefaultButton(set.buttons[defaultIndex].first);
  if (request.route == MessageBoxRoute::kKit) {
    // The text column is as wide as the character cell times the factor asks.
    const QFontMetrics metrics(box.font());
    const int cell = MessageBoxCell(metrics.averageCharWidth(), request.sizeFactor);
    // Only the text column: the icon keeps its own width. The box takes the
    // column's minimum as its width, so the minimum is never below what the
    // longest line needs, or the text would be cut off at the right.
    int column = cell * 20;
    if (const auto* label = box.findChild<QLabel*>("qt_msgbox_label"))
      column = std::max(column, label->sizeHint().width());
    box.setStyleSheet(QString("QLabel#qt_msgbox_label { min-width: %1px; }").arg(column));
  }
  if (request.autoCloseSeconds > 0)
    QTimer::singleShot(request.autoCloseSeconds * 1000, &box, [&box, &set, defaultIndex] {
      box.done(set.buttons[defaultIndex].first);
    });
  const int chosen = box.exec();
  for (const auto& [button, id] : set.buttons)
    if (button == chosen) return id;
  return DefaultMessageBoxAnswer(request.flags);
}

// The system icon of a notice's icon bits (PopupNoticeIcon), or none.
QIcon NoticeIcon(unsigned icon) {
  switch (icon) {
    case mb::kIconHand: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case mb::kIconQuestion: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case mb::kIconExclamation: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case mb::kIconInformation: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    default: return {};
  }
}

// The notice's small caption and the time it takes to slide into place.
constexpr int kNoticeCaption = 14;
constexpr int kNoticeSlideMs = 100;

void ShowNotice(const PopupNoticeRequest& request) {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (!dialog) return;
  auto* notice = new QLabel(dialog, Qt::ToolTip | Qt::FramelessWindowHint);
  notice->setObjectName("PopupNotice");
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->setText(Q(request.text));
  // A long text breaks into lines inside the box rather than running past
  // its edge (a window is sized to at most two thirds of the screen).
  notice->setWordWrap(true);
  notice->setMargin(12);
  notice->setWindowOpacity(222.0 / 255.0);
  notice->setStyleSheet("background-color: #ffffe1; border: 1px solid #808080;");
  // The icon the flags select stands left of the text, and is the window's
  // small icon too.
  const QIcon icon = NoticeIcon(PopupNoticeIcon(request.flags));
  QLabel* iconLabel = nullptr;
  if (!icon.isNull()) {
    constexpr int kIconSize = 32;
    iconLabel = new QLabel(notice);
    iconLabel->setObjectName("PopupNoticeIcon");
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    notice->setContentsMargins(kIconSize + 8, 0, 0, 0);
    notice->setMinimumHeight(kIconSize + 2 * 12);
    notice->setWindowIcon(icon);
  }
  notice->setContextMenuPolicy(Qt::CustomContextMenu);
  // Its one menu entry sends the main dialog's copy command, which copies
  // the last notice's text.
  QObject::connect(notice, &QWidget::customContextMenuRequested, notice, [notice](const QPoint& at) {
    QMenu menu;
    QAction* copy = menu.addAction(QString::fromUtf16(u"クリップボードへコピー"));
    if (menu.exec(notice->mapToGlobal(at)) != copy) return;
    if (CVelunorDlg* main = GetVelunorDlg()) main->SendMessage(plat::WM_COMMAND, kNoticeCopyCommand, 0);
  });
  // A small caption along the top edge with its close button.
  auto* close = new QToolButton(notice);
  close->setObjectName("PopupNoticeClose");
  close->setText(QString::fromUtf16(u"×"));
  close->setAutoRaise(true);
  close->setFixedSize(kNoticeCaption, kNoticeCaption);
  QObject::connect(close, &QToolButton::clicked, notice, &QWidget::close);
  const QMargins margins = notice->contentsMargins();
  notice->setContentsMargins(margins.left(), margins.top() + kNoticeCaption, margins.right(), margins.bottom());
  notice->adjustSize();
  if (iconLabel) iconLabel->move(12, kNoticeCaption + (notice->height() - kNoticeCaption - iconLabel->height()) / 2);
  close->move(notice->width() - kNoticeCaption - 1, 1);
  // Centred on the main dialog, its lower edge one caption height above the
  // dialog's lower edge.
  const QRect frame = dialog->frameGeometry();
  const int caption = dialog->frameGeometry().height() - dialog->geometry().height();
  const QPoint at(frame.center().x() - notice->width() / 2, frame.bottom() - caption - notice->height());
  notice->move(at);
  notice->show();
  // It slides up into its place from as far below as the screen allows.
  const QScreen* screen = dialog->screen();
  const int room = screen ? std::max(0, screen->geometry().bottom() - (at.y() + notice->height() - 1)) : 0;
  auto* slide = new QPropertyAnimation(notice, "pos", notice);
  slide->setObjectName("PopupNoticeSlide");
  slide->setDuration(kNoticeSlideMs);
  slide->setStartValue(at + QPoint(0, std::min(room, notice->height())));
  slide->setEndValue(at);
  slide->start();
  QTimer::singleShot(request.seconds * 1000, notice, &QWidget::close);
}

// The file the boxes' texts go to instead of the screen, or empty.
QString MessageLogPath() {
  const char* log = std::getenv("VELUNOR_MESSAGE_LOG");
  return log && *log ? QString::fromUtf8(log) : QString();
}

}  // namespace

MessageBoxPresenter QtMessageBoxPresenter() {
  const QString path = MessageLogPath();
  if (path.isEmpty()) return ShowBox;
  return [path](const MessageBoxRequest& request) {
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write((Q(request.text) + "\n").toUtf8());
    return request.route == MessageBoxRoute::kLongText ? 1 : DefaultMessageBoxAnswer(request.flags);
  };
}

PopupNoticePresenter QtPopupNoticePresenter() {
  if (!MessageLogPath().isEmpty()) return nullptr;
  return ShowNotice;
}
