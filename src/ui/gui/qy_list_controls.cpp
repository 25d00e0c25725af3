#include "ui/gui/qy_list_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_path_elide.h"

namespace {

constexpr int kLongTextRole = Qt::UserRole + 0x51;

// Draws a path list's items: the path shortened in its middle, the
// selection in the highlight colours.
class PathItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    const QString text = QyElidePathMiddle(index.data().toString(), option.fontMetrics, option.rect.width());
    painter->drawText(option.rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (option.state & QStyle::State_HasFocus) {
      QPen pen(palette.text().color(), 1, Qt::DotLine);
      painter->setPen(pen);
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), option.fontMetrics.height() + option.fontMetrics.leading() + 8);
  }
};

}  // namespace

QyListBox::QyListBox(QWidget* parent) : QListWidget(parent) { setObjectName("QyListBox"); }

QListWidgetItem* QyListBox::MakeItem(const QString& text) { return new QListWidgetItem(text); }

int QyListBox::AddString(const QString& text) {
  QListWidgetItem* item = MakeItem(text);
  addItem(item);  // a sorting list puts it in its place
  const int index = row(item);
  // The item just added is measured (not the list's last one).
  // A list not shown yet has not laid out its viewport: its width is the
  // room inside the frame.
  const int width = isVisible() ? viewport()->width() : maximumViewportSize().width();
  if (fontMetrics().horizontalAdvance(text + QStringLiteral("VVV")) > width)
    item->setData(kLongTextRole, text);
  return index;
}

QString QyListBox::GetItemToolTip(int index) const {
  const QListWidgetItem* it = item(index);
  if (!it) return QString();
  if (!it->toolTip().isEmpty()) return it->toolTip();
  return it->data(kLongTextRole).toString();
}

bool QyListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* it = itemAt(help->pos());
    const QString tip = it ? GetItemToolTip(row(it)) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(it));
    }
    return true;
  }
  return QListWidget::viewportEvent(event);
}

QyCheckListBox::QyCheckListBox(QWidget* parent) : QyListBox(parent) { setObjectName("QyCheckListBox"); }

QListWidgetItem* QyCheckListBox::MakeItem(const QString& text) {
  auto* item = new QListWidgetItem(text);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return item;
}

void QyCheckListBox::SetCheck(int index, int check) {
  if (QListWidgetItem* it = item(index)) it->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

int QyCheckListBox::GetCheck(int index) const {
  const QListWidgetItem* it = item(index);
  return it && it->checkState() == Qt::Checked ? 1 : 0;
}

QyPathListBox::QyPathListBox(QWidget* parent) : QyListBox(parent) {
  setObjectName("QyPathListBox");
  setSortingEnabled(false);
  setUniformItemSizes(false);
  setItemDelegate(new PathItemDelegate(this));
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
}

QString QyPathListBox::ShownText(int index, int width) const {
  const QListWidgetItem* it = item(index);
  return it ? QyElidePathMiddle(it->text(), fontMetrics(), width) : QString();
}

void QyPathListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  else event->ignore();
}

void QyPathListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  else event->ignore();
}

void QyPathListBox::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  event->acceptProposedAction();
  if (files.isEmpty()) return;
  if (onDropFiles && onDropFiles(plat::ControlId(this), files) != 0) return;
  for (const QString& file : files) AddString(file);
}

QyComboBox::QyComboBox(QWidget* parent) : QComboBox(parent) {
  setObjectName("QyComboBox");
  connect(this, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChange(); });
}

void QyComboBox::FitDropDown(int maxItems) {
  const int n = count();
  if (n > 0) {
    const QFontMetrics metrics(font());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int widest = 0;
    for (int i = 0; i < std::min(n, maxItems); ++i)
      widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + scrollBar);
    widest += metrics.horizontalAdvance(QStringLiteral("0"));
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) widest = std::min(widest, screen->availableGeometry().width());
    droppedWidth_ = widest;
    view()->setMinimumWidth(widest);
  }
  int rows = std::min(n + 1, 20);
  if (rows <= 2) rows = 3;
  droppedRows_ = rows;
  setMaxVisibleItems(rows);
}

void QyComboBox::showPopup() {
  FitDropDown(10000);
  QComboBox::showPopup();
}

void QyComboBox::OnSelectionChange() {
  const QString text = currentText();
  const bool longText = fontMetrics().horizontalAdvance(text + QStringLiteral("VVV")) > contentsRect().width();
  SetLongTextTip(longText ? text : QString());
}

void QyComboBox::SetLongTextTip(const QString& text) { setToolTip(text); }
