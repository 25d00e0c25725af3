/*
 * Hosts the record pane's window: it creates the child controls from the definitions, places them
 * and passes their events to the pane logic in DbListWnd. That logic calls back through this
 * object for timers, repainting, field dialogs and button states. The map children_ links control
 * ids to widgets and is what layout, hiding and state updates go through. A command button runs
 * its single command at once or opens a popup menu, whose commands wait in popupCommands_ until an
 * item is chosen.
 */
#include "survey/gui/db_list_wnd_widget.h"

#include "survey/gui/db_view_wnd.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "platform/plat_logfont.h"
#include "survey/db_list_box.h"
#include "survey/db_list_controls.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/delayed_save.h"
#include "survey/gui/db_list_box_widget.h"
#include "survey/gui/field_dialog_kit.h"
#include "survey/gui/field_input_dialogs.h"
#include "survey/gui/list_font.h"
#include "survey/gui/uid_list_box_widget.h"
#include "survey/uid_list_box.h"
#include "ui/command_defs.h"
#include "ui/gui/color_ref.h"
#include "ui/gui/command_button.h"
#include "ui/gui/owner_draw_menu.h"
#include "ui/gui/qy_balloon_tip.h"

namespace {
// Each child carries its id in this property; eventFilter reads it to find a tooltip and
// UpdateButtonStates to skip negative ids.
constexpr const char* kControlIdProperty = "controlId";
constexpr uint32_t kBalloonBackground = 0xFAFAFA;
constexpr double kPopupFontFactor = 2.0;
// The slots of the definitions' list colours that fill the lists and the strip.
constexpr int kRecordListBackSlot = 0;
constexpr int kFieldListBackSlot = 6;
constexpr int kStripBackSlot = 7;
// The same limit serves QFont and LOGFONTW, whose weights share one scale in which 400 is normal
// and 700 bold.
constexpr int kListFontMinWeight = 600;

// The rules are equally specific, so a later one wins: a disabled button shows grey text even
// while it is checked.
QString ButtonStyle(const PaneButtonColors& c) {
  return QString("QPushButton { background-color: %1; color: %2; border: 1px solid #a0a0a0; }"
                 "QPushButton:focus, QPushButton:pressed, QPushButton:checked { background-color: %3; color: %4; }"
                 "QPushButton:checked { border: 2px solid #3060c0; }"
                 "QPushButton:disabled { color: #a0a0a0; }")
      .arg(CssColor(c.normalBack), CssColor(c.normalText), CssColor(c.pressedBack), CssColor(c.pressedText));
}

void FillBackground(QWidget* widget, const std::map<int, uint32_t>& colors, int slot) {
  auto found = colors.find(slot);
  // Without a colour for the slot the widget keeps its own background.
  if (found == colors.end() || !widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, FromColorRef(found->second));
  palette.setColor(QPalette::Base, FromColorRef(found->second));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void Place(QWidget* widget, const PaneRect& r) {
  // Child returns null for a control the definitions did not ask for, so a missing widget is
  // simply skipped.
  if (widget) widget->setGeometry(r.x, r.y, r.w, r.h);
}
}  // namespace

DbListWndWidget::DbListWndWidget(const CommandDefs& defs, DbListShell& shell, int screenDpi, QWidget* parent)
    : QWidget(parent), defs_(defs), shell_(shell), screenDpi_(screenDpi) {
  setObjectName("DbListWnd");
  // The pane comes before everything that uses it: the project callback below reads it on demand,
  // and CreateChildren takes the lists' models from it. It receives this object before any child
  // exists, which is why the strip methods test for null.
  pane_ = std::make_unique<DbListWnd>(defs, *this, shell);
  fieldInput_ = std::make_unique<FieldInputDialogs>(shell, this, [this] { return pane_->GetProject(); });
  balloon_ = std::make_unique<QyBalloonTip>();
  balloon_->SetBkColor(kBalloonBackground);
  LOGFONTW tipFont{};
  // A result of 0 means no interface font is available, and the balloon keeps its own.
  if (shell_.GetUiFont(&tipFont, 1.2) != 0) {
    tipFont.lfWeight = 100;
    balloon_->SetFont(tipFont);
  }
  CreateChildren();
}

DbListWndWidget::~DbListWndWidget() {
  // Saving comes first, while the pane, its timers and the child windows are all still there.
  pane_->SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
  // After this no timeout can reach the pane. The children are then deleted by hand, because Qt
  // would do it only in the base destructor, after the member pane_ is gone.
  for (auto& [id, timer] : timers_) timer->stop();
  // The lists' windows draw the pane's models: they go before the pane.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Builds all children once, in stacking order: those made later lie above earlier ones unless
// something is raised. The models of the lists get their colours and fonts before their widgets
// are created.
void DbListWndWidget::CreateChildren() {
  LOGFONTW baseLog{};
  QFont base = font();
  // Without an interface font baseLog stays zeroed, so haveListFont below is false and the lists
  // are given no font of their own.
  if (shell_.GetUiFont(&baseLog, 1.0) != 0) base = ListFontOf(baseLog, true, font());
  setFont(base);

  for (const PaneButtonSpec& spec : PlanCommandButtons(defs_)) {
    QFont buttonFont = base;
    if (!spec.fontFace.empty()) buttonFont.setFamily(QString::fromStdU16String(spec.fontFace));
    if (spec.fontPixelHeight > 0) buttonFont.setPixelSize(spec.fontPixelHeight);
    QAbstractButton* button = MakeButton(spec, buttonFont);
    // A separator has no caption and no click handler, but still takes its place in the row.
    if (!spec.separator) {
      button->setText(QString::fromStdU16String(spec.caption));
      // The alignment matters only when an image was found. The cast holds because MakeButton
      // creates QPushButton objects.
      if (!button->icon().isNull()) SetCommandButtonAlign(static_cast<QPushButton*>(button), defs_.ButtonAlign());
      const int slot = spec.slot;
      connect(button, &QAbstractButton::clicked, this, [this, slot] { OnCommandButton(slot); });
    }
    // These two vectors run in parallel: LayoutControls passes the separators to the layout and
    // assigns the resulting rectangles by the same index.
    commandSlots_.push_back(spec.slot);
    separators_.push_back(spec.separator);
  }

  // The lists draw with the base font made at least semi-bold.
  QFont listFont = base;
  if (listFont.weight() < kListFontMinWeight) listFont.setWeight(static_cast<QFont::Weight>(kListFontMinWeight));
  LOGFONTW listLog = baseLog;
  const bool haveListFont = listLog.lfFaceName[0] != 0 || listLog.lfHeight != 0;
  if (listLog.lfWeight < kListFontMinWeight) listLog.lfWeight = kListFontMinWeight;
  auto adopt = [&](QWidget* list, int id, const char* name) {
    list->setObjectName(name);
    list->setProperty(kControlIdProperty, id);
    list->setFont(listFont);
    // The filter brings the list's tooltips and key presses to this window's eventFilter.
    list->installEventFilter(this);
    children_[id] = list;
  };

  UIDListBox* records = pane_->GetRecordList();
  for (const auto& [slot, colour] : defs_.RecordColors()) records->SetColor(slot, colour);
  if (haveListFont) records->SetListFont(listLog);
  auto* recordList = new UIDListBoxWidget(records, this);
  recordList->SetSelChangeHandler([this] { pane_->OnRecordListSelChange(); });
  adopt(recordList, kRecordListId, "RecordList");
  FillBackground(recordList, defs_.RecordColors(), kRecordListBackSlot);

  // Both field lists get the same colours, font and row height, so a pinned row looks like its
  // original.
  for (DBListBox* fields : {pane_->GetFieldList(), pane_->GetPinnedFieldList()}) {
    for (const auto& [slot, colour] : defs_.FieldColors()) fields->SetColor(slot, colour);
    if (haveListFont) fields->SetListFont(listLog);
    fields->SetRowHeightSetting(defs_.ItemHeight());
  }
  pane_->GetPinnedFieldList()->SetStickyHeader(0);
  pane_->GetPinnedFieldList()->SetPinnedList(1);
  auto* fieldList = new DBListBoxWidget(pane_->GetFieldList(), this);
  fieldList->SetSelChangeHandler([this] { pane_->OnFieldListClick(); });
  // The list has to be able to take the focus, or the arrow keys handled in OnFieldListKey would
  // never arrive.
  fieldList->setFocusPolicy(Qt::ClickFocus);
  adopt(fieldList, kFieldListId, "FieldList");
  FillBackground(Child(kFieldListId), defs_.FieldColors(), kFieldListBackSlot);
  adopt(new DBListBoxWidget(pane_->GetPinnedFieldList(), this), kPinnedListId, "PinnedFieldList");
  // Stays hidden until a layout reports that there are pinned rows to show.
  Child(kPinnedListId)->hide();

  for (const PaneButtonSpec& spec : PlanNavigationButtons(defs_)) {
    QFont navFont = base;
    if (!spec.fontFace.empty()) navFont.setFamily(QString::fromStdU16String(spec.fontFace));
    QAbstractButton* button = MakeButton(spec, navFont);
    const int id = spec.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnNavigationClicked(id); });
    button->raise();
  }

  strip_ = new AttachmentStripWidget(*pane_, this);
  adopt(strip_, kAttachmentStripId, "AttachmentStrip");
  strip_->SetCaptionFont(listFont);
  FillBackground(strip_, defs_.FieldColors(), kStripBackSlot);

  // The plan asks this to learn whether an image file can be found for a button.
  auto imageExists = [this](const std::u16string& name) { return !shell_.FindImageFile(name).empty(); };
  for (const PaneButtonSpec& spec : PlanAttachmentButtons(defs_, shell_.IsEditable(), imageExists)) {
    QAbstractButton* button = MakeButton(spec, base);
    const int id = spec.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { pane_->OnAttachmentButton(id); });
    if (spec.visible) button->raise();
  }

  // Created last and therefore on top; hidden until ShowRecordListView turns it on.
  listView_ = new CDbViewWnd(*pane_, defs_, this);
  adopt(listView_, kRecordListViewId, "RecordListView");
  listView_->hide();
}

// Creates one button for all three plans, so it does only what they share; captions and click
// handlers are added by the caller.
QAbstractButton* DbListWndWidget::MakeButton(const PaneButtonSpec& spec, const QFont& buttonFont) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString("Button%1").arg(spec.slot));
  button->setProperty(kControlIdProperty, spec.id);
  button->setFont(buttonFont);
  button->setCheckable(spec.toggle);
  button->setEnabled(spec.enabled);
  if (spec.separator) button->setFlat(true);
  if (spec.hasColors) button->setStyleSheet(ButtonStyle(spec.colors));
  if (!spec.image.empty()) {
    // Heights in the definitions count at 96 dpi: 40 becomes 60 on a screen of 144 dpi, and the
    // image may then fill 120 by 60.
    const int bh = defs_.ButtonHeight() * screenDpi_ / 96;
    SetCommandButtonImage(
        button, spec.image, [this](const std::u16string& name) { return shell_.FindImageFile(name); },
        QSize(bh * 2, bh));
  }
  if (!spec.tooltip.empty() && spec.id > 0) tooltips_[spec.id] = spec.tooltip;
  button->setVisible(spec.visible);
  button->installEventFilter(this);
  // The key is the slot, while the property above holds the id of the specification; lookups
  // through Child need the slot.
  children_[spec.slot] = button;
  return button;
}

QWidget* DbListWndWidget::Child(int id) const {
  auto found = children_.find(id);
  return found == children_.end() ? nullptr : found->second;
}

void DbListWndWidget::InvalidateLists() {
  for (int id : {kRecordListId, kFieldListId, kPinnedListId}) {
    if (QWidget* list = Child(id)) list->update();
  }
  // The record list views move to the pane's current record.
  std::vector<CDbViewWnd*> views = followers_;
  // Works on a copy, so the pane's own view can be added without becoming a follower.
  views.push_back(listView_);
  for (CDbViewWnd* view : views) {
    // A hidden view is left behind on purpose of cost to nobody: ShowRecordListView reloads it
    // before it appears.
    if (view == nullptr || view->isHidden()) continue;
    view->Grid()->FollowRecord(pane_->GetCurrentRecord());
    view->Redraw();
  }
}

void DbListWndWidget::ShowRecordListView(bool on) {
  // Repeating the current state must do nothing, since a second switch on would empty the list of
  // children to restore.
  if (listView_ == nullptr || on == IsRecordListViewShown()) return;
  if (on) {
    hiddenForView_.clear();
    std::vector<int> ids = {kRecordListId, kFieldListId, kPinnedListId, kAttachmentStripId};
    for (int j = 0; j < 6; ++j) ids.push_back(kFirstNavigationButton + j);
    for (int i = 0; i < 5; ++i) ids.push_back(kFirstAttachmentButton + i);
    for (int id : ids) {
      QWidget* child = Child(id);
      // Only children that show are remembered, so a button or pinned list that was hidden before
      // does not appear when the view closes. isHidden also works while the pane itself is not on
      // screen yet.
      if (child == nullptr || child->isHidden()) continue;
      hiddenForView_.push_back(child);
      child->hide();
    }
    listView_->Reload();
    listView_->show();
    listView_->raise();
  } else {
    listView_->hide();
    for (QWidget* child : hiddenForView_) child->show();
    hiddenForView_.clear();
    // The layout runs after the children are back, because the pinned list may have to be hidden
    // or sized anew by now.
    LayoutControls();
  }
}

void DbListWndWidget::LayoutControls() {
  DbListLayoutInput in;
  in.width = width();
  in.height = height();
  in.dpi = screenDpi_;
  in.buttonWidth = defs_.ButtonWidth();
  in.buttonHeight = defs_.ButtonHeight();
  in.uidWidth = defs_.UidWidth();
  in.hideRecordList = pane_->GetHideRecordList() != 0;
  in.separators = separators_;
  in.pinnedHeight = pane_->GetPinnedListHeight();
  DbListLayout out = LayoutDbListPane(in);
  // Without a usable layout the children and layout_ keep their last positions.
  if (!out.placed) return;
  layout_ = out;
  for (size_t i = 0; i < commandSlots_.size(); ++i) Place(Child(commandSlots_[i]), out.commandButtons[i]);
  Place(Child(kRecordListId), out.recordList);
  // The row height follows from the layout, so the model learns it here and not from the
  // definitions.
  pane_->GetRecordList()->SetItemHeight(out.recordRowHeight);
  for (int j = 0; j < 6; ++j) {
    Place(Child(kFirstNavigationButton + j), out.navigationButtons[static_cast<size_t>(j)]);
  }
  if (QWidget* pinned = Child(kPinnedListId)) {
    Place(pinned, out.pinnedList);
    pinned->setVisible(out.pinnedShown);
  }
  Place(Child(kFieldListId), out.fieldList);
  Place(Child(kAttachmentStripId), out.attachmentStrip);
  for (int i = 0; i < 5; ++i) {
    Place(Child(kFirstAttachmentButton + i), out.attachmentButtons[static_cast<size_t>(i)]);
  }
  // Placed even while hidden, so that it has the right size as soon as it is shown.
  Place(Child(kRecordListViewId), out.listView);
  update();
}

void DbListWndWidget::SetTimer(unsigned id, unsigned periodMs) {
  // A reference into the map: a new id starts with a null entry, which the assignment below fills.
  // The timeout is connected only then, so setting a timer again restarts it with the new period
  // and does not double its calls.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { pane_->OnTimer(id); });
  }
  timer->start(static_cast<int>(periodMs));
}

void DbListWndWidget::KillTimer(unsigned id) {
  // Only stops the timer; the object stays in the map for the next SetTimer. An unknown id is
  // ignored.
  auto found = timers_.find(id);
  if (found != timers_.end()) found->second->stop();
}

void DbListWndWidget::UpdateButtonStates() {
  for (const CommandButtonEntry& entry : defs_.EntryList()) {
    auto* button = qobject_cast<QAbstractButton*>(Child(entry.id));
    // Entries outside the command range can belong to other controls and are left alone.
    if (!button || entry.id < kFirstCommandButton || entry.id > kLastCommandButton) continue;
    if (button->property(kControlIdProperty).toInt() < 0 || button->isHidden()) continue;
    std::vector<std::u16string> tokens = shell_.TokenizeCommand(entry.command);
    if (tokens.empty()) continue;
    // A state of -1 disables the button and leaves its check mark, 0 enables it unchecked, and a
    // positive state enables it checked.
    const int state = pane_->QueryCommandState(entry.id, tokens);
    if (state >= 0) button->setChecked(state != 0);
    button->setEnabled(state != -1);
  }
}

void DbListWndWidget::Beep() { QApplication::beep(); }

void DbListWndWidget::ClearAttachmentStrip() {
  if (strip_) strip_->Clear();
}

void DbListWndWidget::ShowRecordFolder(const std::u16string& folder) {
  if (strip_) strip_->Refresh(folder);
}

void DbListWndWidget::RepaintAttachmentStrip() {
  if (strip_) strip_->update();
}

FieldInputUi* DbListWndWidget::GetFieldInputUi() { return fieldInput_.get(); }

bool DbListWndWidget::OnFieldListKey(int key) {
  DBListBox* list = pane_->GetFieldList();
  // With no row selected this is -1: Down then starts at row 0, and Up finds nothing.
  const int row = list->GetCurSel();
  int next = row;
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The next row that shows (rows of closed groups have no height).
      const int step = key == Qt::Key_Up ? -1 : 1;
      for (int r = row + step; r >= 0 && r < list->GetCount(); r += step) {
        if (list->GetRowHeight(r) > 0) {
          next = r;
          break;
        }
      }
      if (next != row) {
        // The arrows only move the selection; the field opens with Space or Enter, which act like
        // a tap.
        list->SetCurSel(next);
        if (next < list->GetTopIndex()) list->SetTopIndex(next);
        list->Invalidate();
      }
      // The key counts as handled even at either end of the list, so it does not go on to another
      // control.
      return true;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0) pane_->OnFieldListClick();
      return true;
    default:
      return false;
  }
}

// Qt stacks override cursors, so each call needs its own EndWaitCursor.
void DbListWndWidget::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void DbListWndWidget::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

bool DbListWndWidget::IsRecordListViewShown() const {
  QWidget* view = Child(kRecordListViewId);
  return view && !view->isHidden();
}

COwnerDrawMenu* DbListWndWidget::BuildPopupMenu(int id) {
  // A button with a single entry needs no menu, as OnCommandButton runs that command directly.
  if (defs_.EntriesOf(id).size() < 2) return nullptr;
  // The commands belong to the menu built last; a new menu discards those of the one before.
  popupCommands_.clear();
  auto* menu = new COwnerDrawMenu(this);
  menu->setObjectName("PopupMenu");
  std::map<int, std::u16string> texts;
  std::map<int, QPixmap> images;
  for (const PanePopupItem& item : PlanPopupMenu(*pane_, id)) {
    if (item.separator) {
      menu->AppendItem(0);
      continue;
    }
    menu->AppendItem(item.itemId, item.checked);
    texts[item.itemId] = item.caption;
    if (!item.image.empty()) {
      const std::u16string file = shell_.FindImageFile(item.image);
      const QPixmap picture(QString::fromStdU16String(file));
      // An image that is missing or cannot be read leaves the item with its text alone.
      if (!file.empty() && !picture.isNull()) images[item.itemId] = picture;
    }
    popupCommands_[item.itemId] = item.command;
    // Removes a tip that an earlier menu may have left under the same item id.
    tooltips_.erase(item.itemId);
    if (!item.tooltip.empty()) tooltips_[item.itemId] = item.tooltip;
  }
  // Touch-sized items: measured in the interface font at twice its size.
  menu->MeasureItems(field_dialog_kit::UiFont(shell_, kPopupFontFactor, font()), texts);
  menu->SetItemImages(images);
  connect(menu, &QMenu::hovered, this, [this, menu](QAction* action) { OnMenuHovered(menu, action); });
  // Otherwise the help of the last item would stay on the screen after the menu has closed.
  connect(menu, &QMenu::aboutToHide, this, [this] { balloon_->Hide(); });
  return menu;
}

void DbListWndWidget::OnCommandButton(int id) {
  const auto entries = defs_.EntriesOf(id);
  if (entries.empty()) return;  // no entry: nothing in this window answers it
  if (entries.size() == 1) {
    pane_->RunCommandString(id, entries[0]->command);
    return;
  }
  // Not null here, since at least two entries exist.
  COwnerDrawMenu* menu = BuildPopupMenu(id);
  QWidget* button = Child(id);
  QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
  // A button in the lower half opens its menu upwards from its top.
  if (button && parentWidget() &&
      button->mapTo(window(), QPoint(0, button->height())).y() > window()->height() / 2) {
    // Moves up by the menu's full height, so its lower edge meets the top of the button: a menu of
    // 300 starts 300 pixels above it.
    at = button->mapToGlobal(QPoint(0, 0 - menu->sizeHint().height()));
  }
  // Blocks until the menu closes. The command is then found by item id in popupCommands_, so
  // nothing below depends on the menu object.
  const int itemId = COwnerDrawMenu::ItemId(menu->exec(at));
  menu->deleteLater();
  auto command = popupCommands_.find(itemId);
  if (itemId >= kPopupItemBase && command != popupCommands_.end()) pane_->RunCommandString(id, command->second);
}

void DbListWndWidget::OnMenuHovered(QMenu* menu, QAction* action) {
  const int itemId = action ? action->data().toInt() : 0;
  auto tip = tooltips_.find(itemId);
  // An item that opens a submenu shows no tip, and neither does one without a text; both also
  // clear the tip of the item before.
  if (!action || action->menu() || tip == tooltips_.end()) {
    balloon_->Hide();
    return;
  }
  const QRect item = menu->actionGeometry(action);
  const QPoint at = menu->mapToGlobal(QPoint(item.right() - 8, item.bottom()));
  balloon_->Show(at.x(), at.y(), tip->second.c_str(), this);
}

void DbListWndWidget::OnNavigationClicked(int id) {
  const int code = pane_->OnNavigationButton(id);
  QWidget* list = Child(kFieldListId);
  QScrollBar* bar = list ? list->findChild<QScrollBar*>() : nullptr;
  if (code < 0 || !bar) return;
  // The pane's code is an index into this table, so the order counts: 0 and 1 move a single step
  // up and down, 2 and 3 a page. A negative code means no scrolling.
  static const QAbstractSlider::SliderAction kActions[] = {
      QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
      QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderPageStepAdd};
  bar->triggerAction(kActions[code]);
}

void DbListWndWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void DbListWndWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromColorRef(defs_.BackgroundColor()));
}

std::u16string DbListWndWidget::ToolTipText(int id) const {
  return PaneToolTipText(tooltips_, id, shell_.IsMapToolActive());
}

bool DbListWndWidget::eventFilter(QObject* watched, QEvent* event) {
  // Serves the buttons and the adopted lists alike: the id stored on the watched widget selects
  // the text, and an empty text removes a tip still showing.
  if (event->type() == QEvent::ToolTip) {
    const int id = watched->property(kControlIdProperty).toInt();
    const std::u16string text = ToolTipText(id);
    if (text.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdU16String(text),
                         qobject_cast<QWidget*>(watched));
    }
    return true;
  }
  // Keys are taken from the field list alone, and only those OnFieldListKey handles; all others
  // reach the widget as usual.
  if (event->type() == QEvent::KeyPress && watched == Child(kFieldListId) &&
      OnFieldListKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QWidget::eventFilter(watched, event);
}
