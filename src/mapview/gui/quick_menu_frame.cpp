/*
 * Shows a column of push buttons in a floating tool window and passes the pressed button's command
 * string to the map window. A static registry maps each key to its frame: Open enters the frame,
 * the destructor takes it out, and the free functions at the end reach frames through it. Frames
 * delete themselves on close. Button states are pulled from the map window by UpdateButtons, so a
 * change there shows only after that call.
 */
#include "mapview/gui/quick_menu_frame.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <map>

#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"

namespace {

constexpr int kButtonSpacing = 2;
constexpr int kFrameMargin = 1;
constexpr char16_t kHideCommand[] = u"hide";
constexpr char16_t kQuickMenuSection[] = u"QuickMenuFrame";

// The QPointer turns null by itself when its frame is destroyed, so an entry can outlive the frame
// and readers must test it.
std::map<int, QPointer<CQuickMenuFrame>>& Registry() {
  static std::map<int, QPointer<CQuickMenuFrame>> frames;
  return frames;
}

bool IsHide(const std::u16string& command) { return plat::EqualIgnoreCase(command, kHideCommand); }

}  // namespace

CQuickMenuFrame::CQuickMenuFrame(int key, QuickMenuButtonSize size, std::vector<Item> items, MapCtrlWnd* map,
                                 const CommandImageFinder& findImage)
    : QWidget(map, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      key_(key), size_(size), items_(std::move(items)), map_(map) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QString("QuickMenu%1").arg(key));
  for (size_t i = 0; i < items_.size(); ++i) {
    auto* button = new QPushButton(QString::fromStdU16String(items_[i].caption), this);
    SetCommandButtonImage(button, items_[i].image, findImage, QSize(size_.width, size_.height));
    // The captured index stays valid because items_ and buttons_ keep the same length and order
    // after construction.
    connect(button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
    buttons_.push_back(button);
  }
  const int count = static_cast<int>(buttons_.size());
  // Three buttons 24 high give 3 * (24 + 2) = 78. The buttons get their places later, in
  // resizeEvent.
  resize(size_.width + 2 * kFrameMargin, count * (size_.height + kButtonSpacing));
  UpdateButtons();
}

CQuickMenuFrame::~CQuickMenuFrame() {
  auto& frames = Registry();
  const auto found = frames.find(key_);
  // A newer frame may have taken this key in Open while this one waited for its deletion, so the
  // entry goes only when it is this frame's or dead.
  if (found != frames.end() && (found->second == this || found->second.isNull())) frames.erase(found);
}

void CQuickMenuFrame::Open() {
  auto& frames = Registry();
  if (CQuickMenuFrame* old = FindQuickMenu(key_); old && old != this) old->close();
  frames[key_] = this;
  move(InitialPosition());
  show();
}

QPoint CQuickMenuFrame::InitialPosition() const {
  // The stored top left on the monitor nearest to it, or on the main
  // window's monitor when that is another one.
  const QPoint stored(QyGetProfileInt(kQuickMenuSection, u"XPos", -1), QyGetProfileInt(kQuickMenuSection, u"YPos", -1));
  QScreen* screen = QGuiApplication::screenAt(stored);
  // No screen contains the point, as with the default -1, -1 on a single monitor at the origin.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (map_ != nullptr && map_->window()->screen() != nullptr && map_->window()->screen() != screen)
    screen = map_->window()->screen();
  const QRect monitor = screen != nullptr ? screen->geometry() : QRect(0, 0, 1280, 800);
  // Right and bottom are passed as left plus width and top plus height; QRect::right() and
  // bottom() would be one less.
  const QuickMenuPoint at = QuickMenuPlacement(stored.x(), stored.y(), monitor.left(), monitor.top(),
                                               monitor.left() + monitor.width(), monitor.top() + monitor.height());
  return {at.x, at.y};
}

void CQuickMenuFrame::closeEvent(QCloseEvent* event) {
  // The last placement, unless minimised or maximised.
  if (isVisible() && !isMinimized() && !isMaximized()) {
    // The frame geometry includes the title bar, and move() places that same outer corner, so the
    // next frame opens where this one stood.
    const QRect frame = frameGeometry();
    QyWriteProfileInt(kQuickMenuSection, u"XPos", frame.left());
    QyWriteProfileInt(kQuickMenuSection, u"YPos", frame.top());
    QyWriteProfileInt(kQuickMenuSection, u"XSize", frame.width());
    QyWriteProfileInt(kQuickMenuSection, u"YSize", frame.height());
  }
  QWidget::closeEvent(event);
}

void CQuickMenuFrame::UpdateButtons() {
  if (!map_) return;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A hide button has no state in the map window; it stays enabled and unchecked.
    if (IsHide(items_[i].command)) continue;
    const int state = map_->QueryCommandStringState(0, items_[i].command);
    buttons_[i]->setEnabled(state != command_state::kDisabled);
    // Must come before setChecked, which does nothing on a button that isn't checkable. Neither
    // call emits clicked, so no command runs.
    buttons_[i]->setCheckable(true);
    buttons_[i]->setChecked(state == command_state::kChecked);
  }
}

void CQuickMenuFrame::OnButton(size_t index) {
  if (IsHide(items_[index].command)) {
    // Queued, so the button's click handling ends before the frame closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  if (map_) map_->RunCommandString(items_[index].command, 0);
}

void CQuickMenuFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const std::vector<int> tops = QuickMenuButtonTops(static_cast<int>(buttons_.size()), size_.height, height());
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setGeometry(0, tops[i], width(), size_.height);
}

CQuickMenuFrame* FindQuickMenu(int key) {
  auto& frames = Registry();
  const auto found = frames.find(key);
  return found == frames.end() ? nullptr : found->second.data();
}

int CloseQuickMenu(int key) {
  CQuickMenuFrame* frame = FindQuickMenu(key);
  if (!frame) return 0;
  // The close is only queued here: the frame is still open when 1 is returned.
  QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  return 1;
}

void UpdateAllQuickMenus() {
  for (auto& [key, frame] : Registry())
    if (frame) frame->UpdateButtons();
}
