/*
 * Builds the map pane's bars of command buttons, its two map views and the record list, and routes
 * what they report to the objects that act on it. A button press becomes a command string for the
 * executor, a drop-down menu or a quick menu, and the state query feeds enabled and checked states
 * back to the buttons. Redraws of either view come back here to move the other, and GPS notices
 * change button pictures and a status pane. The views are made before the command objects that
 * refer to them, and the destructor takes things down in a set order.
 */
#include "mapview/gui/map_ctrl_wnd.h"

#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_gps_window.h"
#include "mapview/gui/quick_menu_frame.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "mapview/map_command_codes.h"
#include "mapview/map_gps_log_menu.h"
#include "mapview/map_gps_notice.h"
#include "mapview/map_layer_stack.h"
#include "mapview/map_view_input.h"
#include "platform/gui/plat_window.h"
#include "mapview/map_status_panes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_pane_layout.h"
#include "mapview/map_state_query.h"
#include "mapview/map_view_commands.h"
#include "mapview/map_zoom_commands.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "ui/command_defs.h"
#include "ui/gui/color_ref.h"
#include "ui/gui/qy_balloon_tip.h"
#include "ui/qy_track.h"
#include "layers/orv_layer.h"

namespace {

// First and last id of the top bar, both included; CreateBar tries each id between them.
constexpr int kFirstBarIds[] = {101, 150};
constexpr int kSecondBarIds[] = {201, 250};
// The entry with this id lies outside both bars and makes no button; it carries the font that the
// buttons start from.
constexpr int kBarFontEntryId = 999;
constexpr uint32_t kBalloonTextColor = 0x201010;
constexpr uint32_t kBalloonBackColor = 0xFAFAFA;
constexpr int kBalloonRightInset = 8;
constexpr char16_t kQuickMenu[] = u"QuickMenu";
constexpr char16_t kGpsMenu[] = u"GpsMenu";
constexpr int kMessagePane = 0;
constexpr int kQuickMenuWidth = 96;  // the frame's buttons at 96 DPI
constexpr int kQuickMenuHeight = 48;

// The entry's font face (when not empty) and size in points (when above 0)
// applied to a font.
QFont WithEntryFont(QFont font, const CommandButtonEntry& entry) {
  if (!entry.fontFace.empty()) font.setFamily(QString::fromStdU16String(entry.fontFace));
  // Points become pixels at 96 per inch, rounded to the nearest: 9 points give 12 pixels, 10
  // points give 13.
  if (entry.fontSize > 0) font.setPixelSize(static_cast<int>(std::lround(entry.fontSize * 96.0 / 72.0)));
  return font;
}

// A frame around a view: it carries the border when two views are shown.
QFrame* MakeViewFrame(QWidget* view, QWidget* parent) {
  // The view is first made as a child of the window and ends up as a child of the frame, so
  // deleting the frame deletes the view widget too. The destructor relies on this.
  auto* frame = new QFrame(parent);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view);
  view->setParent(frame);
  return frame;
}

// An empty white area: the record list view until it has contents.
QWidget* MakeEmptyArea(QWidget* parent) {
  auto* area = new QWidget(parent);
  // Without this flag the palette's window colour set below would not be painted.
  area->setAutoFillBackground(true);
  QPalette palette = area->palette();
  palette.setColor(QPalette::Window, Qt::white);
  area->setPalette(palette);
  area->setMinimumSize(1, 1);
  return area;
}

}  // namespace

MapCtrlWnd::MapCtrlWnd(const CommandDefs& defs, int screenDpi, CommandImageFinder findImage, MapCommandShell& shell,
                       QWidget* parent)
    : QWidget(parent), defs_(defs), screenDpi_(screenDpi), findImage_(std::move(findImage)), shell_(shell) {
  setObjectName("MapCtrlWnd");
  // The command objects below keep working on main_, so the view has to exist before them.
  main_ = std::make_unique<MapCtrlView>();
  second_ = std::make_unique<MapCtrlView>();
  // This flag reaches SyncSlaveView as its argument and tells which view is the source of a
  // change.
  second_->isSlave = 1;
  viewCommands_ = std::make_unique<MapViewCommands>(*main_, [this] { return mapShown_; });
  viewCommands_->SetLayerStack(&layerStack_);
  // The executor comes before the state query, which uses its zoom commands. Both start with a
  // null last argument here; SetRecordPane hands them the record pane later.
  executor_ = std::make_unique<MapCommandExecutor>(*viewCommands_, *this, shell_, nullptr);
  stateQuery_ = std::make_unique<MapStateQuery>(*viewCommands_, shell_, executor_->ZoomCommands(), nullptr);
  balloon_ = std::make_unique<QyBalloonTip>();
  balloon_->SetTextColor(kBalloonTextColor);
  balloon_->SetBkColor(kBalloonBackColor);

  CreateBar(kFirstBarIds[0], kFirstBarIds[1]);
  CreateBar(kSecondBarIds[0], kSecondBarIds[1]);

  mainWidget_ = new MapCtrlViewWidget(main_.get(), this);
  mainFrame_ = MakeViewFrame(mainWidget_, this);
  mainFrame_->setObjectName("MapView");
  // The view posts its messages to its frame; the window takes them there.
  mainFrame_->installEventFilter(this);
  // The second view gets the slave sync and no other link. Its widget's host methods for button
  // refresh, area selection and survey layers therefore do nothing or answer an empty list, and
  // its record pane stays null.
  auto* secondWidget = new MapCtrlViewWidget(second_.get(), this);
  // A redraw of either view brings the other one to its area.
  mainWidget_->SetSlaveSync([this](int isSlave) { SyncSlaveView(isSlave); });
  mainWidget_->SetToolLinks([this] { UpdateButtonStates(); }, findImage_);
  // The view tool's area selections select the survey points inside.
  mainWidget_->SetAreaSelector([this](int kind, const std::vector<_FPOINT>& figure, int flags) {
    // The executor is looked up when a figure arrives, not when the link is made.
    executor_->SelectionCommands().SelectPointsInArea(kind, figure, flags);
  });
  // In the jop mode a click on a point of another survey layer switches to
  // that layer.
  mainWidget_->SetSurveyLayerLinks(
      [this] { return shell_.IsJopMode() ? shell_.CollectSurveyLayers() : std::vector<OrvLayer*>{}; },
      [this](int index, OrvLayer* layer) {
        // The project counts as modified when the shell answers that the index was set. The
        // reload, the redraw and the change of the current layer run either way. The survey layer
        // is reloaded before the record list and the map, which are refreshed from it.
        if (shell_.SetSurveyLayerIndex(index)) shell_.SetProjectModified();
        shell_.ReloadSurveyLayer();
        ReloadRecordList();
        main_->Redraw(kRedrawNow);
        ::MakeLayerCurrent(*main_, layer->GetObjectId(), 0);
      });
  secondWidget->SetSlaveSync([this](int isSlave) { SyncSlaveView(isSlave); });
  secondFrame_ = MakeViewFrame(secondWidget, this);
  secondFrame_->setObjectName("SecondMapView");
  // Stays hidden until LayoutChildren finds that the project's parameter asks for two views.
  secondFrame_->hide();
  // The GPS part exists only from here on, so the executor and the state query receive its follow
  // object through setters instead of their constructors.
  gps_ = std::make_unique<MapCtrlWndGps>(*this);
  executor_->SetGpsFollow(&gps_->Follow());
  stateQuery_->SetGpsFollow(&gps_->Follow());
  // The record list view shows nothing until the application gives one.
  recordList_ = MakeEmptyArea(this);
  recordList_->setObjectName("RecordListView");
  recordList_->hide();
}

MapCtrlWnd::~MapCtrlWnd() {
  // The buttons' states are not brought up to date any more: the command
  // definitions they are read from may already be gone with the main window.
  buttons_.clear();
  // The map tools end while the views they work on still exist: a tool
  // left running (the measuring tool, a sketch) would otherwise be ended
  // later over a view that is gone.
  QyTrackKillAll();
  // Ending a tool and deleting it are two steps; both have to be done while the view widgets and
  // views are alive.
  QyTrackDeleteFinished();
  // The GPS window closes its sources, timers and log first.
  gps_.reset();
  // The view windows go before the views they show.
  delete mainFrame_;
  // The record list and the buttons are still children of the window and go with the QWidget base.
  delete secondFrame_;
  // The projects belong to the caller, not to the views.
  main_->project = nullptr;
  second_->project = nullptr;
}

// The pane has three users: the view tools through the main widget, the commands and the state
// query. All are told together, so none keeps an earlier pane.
void MapCtrlWnd::SetRecordPane(MapRecordPane* records) {
  records_ = records;
  if (mainWidget_ != nullptr) mainWidget_->SetRecordPane(records);
  executor_->SetRecordPane(records);
  stateQuery_->SetRecordPane(records);
}

// Makes the buttons of one bar from the definitions. Ids without an entry, or with the caption for
// "none", get no button, so Button() answers null for them. Positions are left to LayoutChildren.
void MapCtrlWnd::CreateBar(int firstId, int lastId) {
  QFont base = font();
  // The common font is laid down first, and each button's own entry then overrides the face or
  // size it names.
  if (const CommandButtonEntry* common = defs_.FindFirst(kBarFontEntryId)) base = WithEntryFont(base, *common);
  const QSize imageBound(ScaleButtonSize(defs_.ButtonWidth(), screenDpi_), ScaleButtonSize(defs_.ButtonHeight(), screenDpi_));
  for (int id = firstId; id <= lastId; ++id) {
    const CommandButtonEntry* entry = defs_.FindFirst(id);
    if (!entry || entry->caption == kCaptionNone) continue;
    const bool separator = entry->caption == kCaptionSeparator;
    auto* button = new QPushButton(this);
    button->setObjectName(QString("Button%1").arg(id));
    button->setGeometry(0, 0, 16, 16);
    button->setFont(WithEntryFont(base, *entry));
    // A separator is a disabled flat button that takes part in the layout but has no text, click
    // handler, help or event filter.
    if (separator) {
      button->setEnabled(false);
      button->setFlat(true);
    } else {
      button->setText(QString::fromStdU16String(entry->caption));
      // SetButtonState sets a check mark on checkable buttons alone, so this flag decides whether
      // a button can show one.
      button->setCheckable(entry->check != 0);
      SetCommandButtonImage(button, entry->image, findImage_, imageBound);
      SetCommandButtonColors(button, *entry);
      help_.Set(id, entry->help);
      // Remembered for OnGpsNotice, which changes the picture of these buttons.
      if (plat::EqualIgnoreCase(entry->command, kGpsMenu)) gpsMenuButtons_.push_back(id);
      button->installEventFilter(this);
      connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    }
    // The property marks the kind of button: -1 is a separator, which UpdateButtonStates skips and
    // LayoutChildren passes on as such; otherwise it is the id, which the tooltip code reads back.
    button->setProperty("mapButtonId", separator ? -1 : id);
    buttons_[id] = button;
  }
}

QPushButton* MapCtrlWnd::Button(int id) const {
  const auto found = buttons_.find(id);
  return found == buttons_.end() ? nullptr : found->second;
}

OrvMgr* MapCtrlWnd::GetProject() const { return main_->GetProject(); }

// Replaces the project of the main view, then brings everything that depends on it up to date.
void MapCtrlWnd::AttachProject(OrvMgr* project) {
  ReloadRecordList();
  if (main_->project != project) main_->project = nullptr;  // the caller keeps the old one
  main_->SetProject(project);
  // The project's parameter decides whether one or two views are shown, so the layout is redone
  // after the project is set.
  LayoutChildren();
  UpdateButtonStates();
  gps_->StartSoon();
}

MapGpsFollow& MapCtrlWnd::GpsFollow() { return gps_->Follow(); }

int MapCtrlWnd::GpsStart() { return gps_->GpsStart(); }

MapGpsSource* MapCtrlWnd::GetGpsCtrl() const { return gps_->GpsSource(); }

// Answers false and leaves the fix unwritten when there is no GPS source.
bool MapCtrlWnd::GetGpsFix(MapGpsFix* fix) const {
  MapGpsSource* source = gps_->GpsSource();
  return source != nullptr && source->GetPosition(fix);
}

// The layout is not redone here, because whether the second view shows is read from the main
// view's project.
void MapCtrlWnd::AttachSlaveProject(OrvMgr* project) {
  if (second_->project != project) second_->project = nullptr;
  second_->SetProject(project);
}

void MapCtrlWnd::MakeLayerCurrent(uint32_t key, int byIndex) { ::MakeLayerCurrent(*main_, key, byIndex); }

bool MapCtrlWnd::SwitchSurveyLayer(int index) { return executor_->LayerMenus().SwitchSurveyLayer(index); }

void MapCtrlWnd::PushCurrentLayer(uint32_t layerId) { layerStack_.Push(*main_, layerId); }

void MapCtrlWnd::PopCurrentLayer() { layerStack_.Pop(*main_); }

int MapCtrlWnd::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  return executor_->ExecuteCommand(id, tokens);
}

int MapCtrlWnd::QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  return stateQuery_->QueryCommandState(id, tokens);
}

// The executor takes the button id first and the text second, the reverse of this method.
int MapCtrlWnd::RunCommandString(const std::u16string& text, int buttonId) {
  return executor_->RunCommandString(buttonId, text);
}

int MapCtrlWnd::QueryCommandStringState(int id, const std::u16string& command) {
  std::vector<std::u16string> tokens;
  shell_.TokenizeCommand(command, tokens);
  return QueryCommandState(id, tokens);
}

namespace {
void FillMenu(QMenu& menu, const std::vector<MapMenuItem>& items) {
  for (const MapMenuItem& item : items) {
    // Id 0 stands for a separator. ChosenId also answers 0 for a menu closed without a choice, so
    // the two meanings do not collide.
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdU16String(item.text));
    action->setData(item.id);
    // Qt ignores setChecked on an action that is not checkable, so this comes first. Unchecked
    // items stay uncheckable.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(!item.greyed);
  }
}
int ChosenId(const QAction* chosen) { return chosen != nullptr ? chosen->data().toInt() : 0; }
}  // namespace

// Shows the menu and waits for the choice; answers the chosen item's id, or 0 when the menu is
// dismissed.
int MapCtrlWnd::PopupMenu(const std::vector<MapMenuItem>& items, int32_t commandId) {
  QMenu menu(this);
  FillMenu(menu, items);
  // Under the button with the command's id, else at the mouse; upwards in
  // the lower half of the window.
  QPoint at = QCursor::pos();
  bool upwards = false;
  if (QPushButton* button = Button(commandId)) {
    at = button->mapToGlobal(QPoint(0, button->height()));
    const QPoint centre = mapToGlobal(rect().center());
    if (at.y() > centre.y()) {
      at = button->mapToGlobal(QPoint(0, 0));
      upwards = true;
    }
  }
  // Puts the menu's lower edge at the button's top: with the button's top at y 560 and a menu 120
  // high, the menu starts at 440.
  if (upwards) at.ry() -= menu.sizeHint().height();
  return ChosenId(menu.exec(at));
}

int MapCtrlWnd::PopupMenuAtCursor(const std::vector<MapMenuItem>& items) {
  QMenu menu(this);
  FillMenu(menu, items);
  const QSize size = menu.sizeHint();
  // The menu's lower right corner lands on the pointer: a pointer at (500, 400) and a menu of 120
  // by 80 give the position (380, 320).
  return ChosenId(menu.exec(QCursor::pos() - QPoint(size.width(), size.height())));
}

int MapCtrlWnd::SetButtonState(int id, std::vector<std::u16string> tokens) {
  QPushButton* button = Button(id);
  // Without tokens there is no command to ask about, and the button keeps the state it has.
  if (tokens.empty() || button == nullptr) return command_result::kEmptyOrOutOfRange;
  // Hidden by itself, whether or not the window is shown yet.
  if (!button->isVisibleTo(this)) return command_result::kNotAvailableNow;
  const int state = QueryCommandState(id, tokens);
  button->setEnabled(state != command_state::kDisabled);
  // A negative state says nothing about the check mark, so the mark is left as it was.
  if (button->isCheckable() && state >= 0) button->setChecked(state != command_state::kUnchecked);
  return command_result::kDone;
}

void MapCtrlWnd::UpdateButtonStates() {
  for (const auto& [id, button] : buttons_) {
    const auto entries = defs_.EntriesOf(id);
    // A button with several entries opens a menu, whose items get their states when BuildDropDown
    // makes it, so such buttons are skipped here along with separators.
    if (entries.size() != 1 || button->property("mapButtonId").toInt() < 0) continue;
    std::vector<std::u16string> tokens;
    shell_.TokenizeCommand(entries[0]->command, tokens);
    SetButtonState(id, std::move(tokens));
  }
  UpdateAllQuickMenus();
}

// One entry runs at once. With several, the first entry describes the button itself and the rest
// are the items, shown in a quick menu if the first command's first token says so, otherwise in a
// drop-down.
void MapCtrlWnd::OnButton(int id) {
  const auto entries = defs_.EntriesOf(id);
  if (entries.empty()) return;
  if (entries.size() == 1) {
    RunCommandString(entries[0]->command, id);
    return;
  }
  std::vector<std::u16string> first;
  shell_.TokenizeCommand(entries[0]->command, first);
  if (!first.empty() && plat::EqualIgnoreCase(first[0], kQuickMenu)) {
    OpenQuickMenu(id, first);
    return;
  }
  QPushButton* button = Button(id);
  std::unique_ptr<QMenu> menu(BuildDropDown(id));
  if (!menu || !button) return;
  // Opens below the button, or upwards from its top when the button lies in
  // the lower half of the main dialog.
  const QWidget* dialog = window();
  const QPoint bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
  const int dialogCentre = dialog->mapToGlobal(QPoint(0, dialog->height() / 2)).y();
  QPoint at = bottomLeft;
  if (bottomLeft.y() > dialogCentre) at = button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
  menu->exec(at);
  // The menu's help balloon must not outlast the menu.
  balloon_->Hide();
}

void MapCtrlWnd::OpenQuickMenu(int id, const std::vector<std::u16string>& firstTokens) {
  // A second press closes the button's frame.
  if (CloseQuickMenu(id)) return;
  const QuickMenuButtonSize defaults{ScaleButtonSize(kQuickMenuWidth, screenDpi_),
                                     ScaleButtonSize(kQuickMenuHeight, screenDpi_)};
  std::vector<CQuickMenuFrame::Item> items;
  const auto entries = defs_.EntriesOf(id);
  // Starts at 1 because entry 0 is the button's own; its tokens give the size of the frame's
  // buttons instead.
  for (size_t n = 1; n < entries.size(); ++n) items.push_back({entries[n]->caption, entries[n]->command, entries[n]->image});
  auto* frame = new CQuickMenuFrame(id, QuickMenuSizeFromTokens(firstTokens, defaults), std::move(items), this, findImage_);
  frame->Open();
}

QMenu* MapCtrlWnd::BuildDropDown(int id) {
  const auto entries = defs_.EntriesOf(id);
  // A single entry leaves no items for a menu, so the answer is null and OnButton opens nothing.
  if (entries.size() < 2) return nullptr;
  // Item ids repeat from one button's menu to the next.
  menuCommands_.clear();
  auto* menu = new QMenu(this);
  for (size_t n = 1; n < entries.size(); ++n) {
    const CommandButtonEntry& entry = *entries[n];
    // Counting starts at 1, so the first item gets id 10001, well above the button ids that share
    // help_ with it.
    const int itemId = kFirstMenuItemId + static_cast<int>(n);
    QAction* action = menu->addAction(QString::fromStdU16String(entry.caption));
    action->setData(itemId);
    if (!entry.image.empty()) {
      // Without an image finder, or when it finds no file, the item is shown without an icon.
      const std::u16string file = findImage_ ? findImage_(entry.image) : std::u16string();
      if (!file.empty()) action->setIcon(QIcon(QString::fromStdU16String(file)));
    }
    const int state = QueryCommandStringState(id, entry.command);
    if (state == command_state::kDisabled) action->setEnabled(false);
    if (state == command_state::kChecked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    menuCommands_[itemId] = entry.command;
    // Queued: the chosen item's command runs after the menu has closed.
    connect(action, &QAction::triggered, this, [this, itemId] { RunMenuItem(itemId); }, Qt::QueuedConnection);
    // An earlier menu may have left help under the same id; it is dropped before this item's text
    // is set.
    help_.Remove(itemId);
    help_.Set(itemId, entry.help);
  }
  connect(menu, &QMenu::hovered, this, [this, menu](QAction* action) { ShowItemHelp(menu, action); });
  // A closing menu takes its item's help with it.
  connect(menu, &QMenu::aboutToHide, this, [this] { ShowItemHelp(nullptr, nullptr); });
  return menu;
}

// Finds the command by item id, because the menu and its actions may be gone by the time the
// queued call arrives.
void MapCtrlWnd::RunMenuItem(int itemId) {
  const auto found = menuCommands_.find(itemId);
  if (found == menuCommands_.end()) return;
  // A copy, so that the text stays valid even if running the command leads to menuCommands_ being
  // cleared and refilled.
  const std::u16string command = found->second;
  RunCommandString(command, itemId);
}

void MapCtrlWnd::ShowItemHelp(QMenu* menu, QAction* action) {
  // A null action is how a closing menu asks for the balloon to be hidden; the menu pointer is
  // then null as well and is not used.
  const std::u16string text = action ? help_.Find(action->data().toInt()) : std::u16string();
  const QRect item = action ? menu->actionGeometry(action) : QRect();
  if (text.empty() || item.isEmpty()) {
    QToolTip::hideText();
    balloon_->Hide();
    return;
  }
  // The balloon points at the item's lower right corner, a little inside its right edge.
  const QPoint at = menu->mapToGlobal(QPoint(item.right() - kBalloonRightInset, item.bottom()));
  balloon_->Show(at.x(), at.y(), text.c_str(), menu);
}

void MapCtrlWnd::OnGpsLogMenu(QPoint viewPoint) {
  QMenu menu(this);
  FillMenu(menu, GpsLogMenuItems());
  // The point is in the view's client coordinates and is turned into screen coordinates for the
  // menu.
  const std::u16string command = GpsLogMenuCommand(ChosenId(menu.exec(mainWidget_->mapToGlobal(viewPoint))));
  // Button id 0 is passed because no button started this command; an empty command runs nothing.
  if (!command.empty()) RunCommandString(command, 0);
}

bool MapCtrlWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainFrame_ && event->type() == plat::MessageEvent::EventType()) {
    const auto* message = static_cast<plat::MessageEvent*>(event);
    // Other messages are left to the frame itself.
    if (message->message != kMapMsgGpsLogMenu) return false;
    OnGpsLogMenu(QPoint(static_cast<int>(message->wParam), static_cast<int>(message->lParam)));
    return true;
  }
  // The help text depends on whether a map tool is running, so it is fetched at each request
  // instead of being stored in the button.
  if (event->type() == QEvent::ToolTip) {
    const int id = watched->property("mapButtonId").toInt();
    const std::u16string text = help_.ToolTipText(id, QyTrackGetCurrent() != nullptr);
    auto* help = static_cast<QHelpEvent*>(event);
    if (text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdU16String(text), static_cast<QWidget*>(watched));
    // The event ends here even without a text, so Qt shows no tooltip of its own.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MapCtrlWnd::LayoutChildren() {
  const int width = this->width();
  const int height = this->height();
  // Before the window has a size there is nothing to divide; resizeEvent calls again once it has
  // one.
  if (width <= 0 || height <= 0) return;
  std::vector<MapBarButton> top, bottom;
  for (const auto& [id, button] : buttons_) {
    // Ids below 201 go to the top bar and the rest to the bottom one. The map is sorted by id, so
    // each list is in ascending order.
    const MapBarButton bar{id, button->property("mapButtonId").toInt() < 0};
    (id < kSecondBarIds[0] ? top : bottom).push_back(bar);
  }
  OrvMgr* project = main_->GetProject();
  const int secondMode = project ? project->GetParamInt(kSlaveViewParam, 0) : 0;
  const MapPaneLayout layout = LayoutMapPane(width, height, ScaleButtonSize(defs_.ButtonWidth(), screenDpi_),
                                             ScaleButtonSize(defs_.ButtonHeight(), screenDpi_), top, bottom, secondMode);
  // The layout's order and buttons lists run in parallel: entry i of one is the rectangle for the
  // id in entry i of the other.
  for (size_t i = 0; i < layout.order.size(); ++i) {
    const MapPaneRect& r = layout.buttons[i];
    buttons_[layout.order[i].id]->setGeometry(r.x, r.y, r.width, r.height);
  }
  auto place = [](QWidget* widget, const MapPaneRect& r) { widget->setGeometry(r.x, r.y, r.width, r.height); };
  place(mainFrame_, layout.mainView);
  place(recordList_, layout.mapArea);
  mainFrame_->setFrameShape(layout.bordered ? QFrame::Box : QFrame::NoFrame);
  secondFrame_->setFrameShape(layout.bordered ? QFrame::Box : QFrame::NoFrame);
  if (layout.secondShown) place(secondFrame_, layout.secondView);
  // The second view is hidden together with the map, even when the project asks for two views.
  secondFrame_->setVisible(layout.secondShown && mapShown_);
  update();
}

// Copies the area and rotation of the view that was redrawn to the other one. It does nothing
// while syncing is switched off, or when the target has no project or the source has no area to
// give.
void MapCtrlWnd::SyncSlaveView(int fromSecond) {
  if (!viewSync_ || syncing_) return;
  MapCtrlView& source = fromSecond ? *second_ : *main_;
  MapCtrlView& target = fromSecond ? *main_ : *second_;
  QyRotRect area;
  if (!target.GetProject() || !source.GetViewRect(&area)) return;
  // Changing the target may report back here; the flag stops such a nested call from setting the
  // source in turn.
  syncing_ = true;
  if (OrvLayer* layer = source.GetCurrentLayer())
    target.SetViewRectFrom(*layer, area, 0);
  else
    target.SetViewRect(area, 0);
  // Area and rotation are both set before the one redraw is asked for.
  target.SetRotation(source.rotation);
  target.Redraw(kRedrawLater);
  syncing_ = false;
}

void MapCtrlWnd::SetRecordListView(QWidget* view, std::function<void()> reload) {
  if (view == nullptr) return;
  view->setParent(this);
  view->setObjectName("RecordListView");
  // The new view takes over the visibility of the old one, so this has to be read before the old
  // one is deleted. Pointers from earlier RecordListView() calls end with it.
  view->setVisible(recordList_->isVisible());
  delete recordList_;
  recordList_ = view;
  reloadRecordList_ = std::move(reload);
  LayoutChildren();
}

void MapCtrlWnd::ShowMapView(bool show) {
  // Set before LayoutChildren runs, which reads it to decide whether the second view shows.
  mapShown_ = show;
  mainFrame_->setVisible(show);
  recordList_->setVisible(!show);
  LayoutChildren();
}

void MapCtrlWnd::OnGpsNotice(int kind, int source) {
  const MapGpsNotice notice = InterpretGpsNotice(kind, source);
  // A kind or source the interpreter does not handle changes neither buttons, status pane nor
  // marker.
  if (!notice.handled) return;
  const QSize bound(ScaleButtonSize(defs_.ButtonWidth(), screenDpi_), ScaleButtonSize(defs_.ButtonHeight(), screenDpi_));
  for (auto it = gpsMenuButtons_.rbegin(); it != gpsMenuButtons_.rend(); ++it)
    if (QPushButton* button = Button(*it)) SetCommandButtonImage(button, notice.image, findImage_, bound);
  if (notice.hasText)
    if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(kMessagePane, notice.text, notice.colorRef);
  // A null position hides the marker in the main view.
  if (notice.removeMarker) mainWidget_->ShowPositionMarker(nullptr, 0);
}

void MapCtrlWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromColorRef(defs_.BackgroundColor()));
}

void MapCtrlWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Child positions are computed from the window's size, so each resize lays them out again.
  LayoutChildren();
}
