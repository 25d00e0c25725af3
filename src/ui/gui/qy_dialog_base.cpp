/*
 * Builds a dialog's controls from a template, runs it modally or modeless, and keeps its fonts,
 * minimum size, anchored layout and saved placement. DoModal and Create both go through
 * BuildFromTemplate and then OnInitDialog; showing the window restores the placement, and
 * OnDestroy saves it. Button clicks travel as WM_COMMAND through WindowProc to OnCommand, which
 * leads to OnOK or OnCancel and ends in EndDialog. The resizable layout has to be enabled before
 * the window is built, because only the build starts it, and anchors are refused until then.
 */
#include "ui/gui/qy_dialog_base.h"

#include <QKeyEvent>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "ui/gui/qy_list_controls.h"
#include "ui/gui/qy_scroll_helper.h"
#include "ui/gui/qy_window_icon.h"
#include "ui/qy_dialog_template.h"

namespace {

// Section of the settings shared by the dialogs: the font policy, and the DlgPosMode used when a
// dialog's own section has none.
constexpr const char16_t* kEnvSection = u"SystemEnvMgr";

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Creates the control for one template item and gives it the id and window class name by which
// GetDlgItem and the font policy find it later. The dialog is the Qt parent and so owns the
// control.
QWidget* MakeItem(QWidget* dialog, const QyDialogItem& item) {
  QWidget* widget = nullptr;
  const QString text = ToQ(item.text);
  switch (item.kind) {
    case QyDialogItemKind::kPushButton:
    case QyDialogItemKind::kDefPushButton: {
      auto* button = new QPushButton(text, dialog);
      // Qt makes push buttons in a dialog auto-default, so Enter would press whichever one has the
      // focus. With that off, only the template's default button takes this role.
      button->setAutoDefault(false);
      button->setDefault(item.kind == QyDialogItemKind::kDefPushButton);
      widget = button;
      break;
    }
    case QyDialogItemKind::kCheckBox:
      widget = new QCheckBox(text, dialog);
      break;
    case QyDialogItemKind::kRadioButton:
      widget = new QRadioButton(text, dialog);
      break;
    case QyDialogItemKind::kGroupBox:
      widget = new QGroupBox(text, dialog);
      break;
    case QyDialogItemKind::kEdit:
      widget = new QLineEdit(text, dialog);
      break;
    case QyDialogItemKind::kMultiLineEdit:
      widget = new QPlainTextEdit(text, dialog);
      break;
    case QyDialogItemKind::kStatic: {
      auto* label = new QLabel(text, dialog);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case QyDialogItemKind::kComboBox:
    case QyDialogItemKind::kComboEdit: {
      auto* combo = new QyComboBox(dialog);
      combo->setEditable(item.kind == QyDialogItemKind::kComboEdit);
      for (const auto& entry : item.entries) combo->addItem(ToQ(entry));
      widget = combo;
      break;
    }
    case QyDialogItemKind::kListBox:
    case QyDialogItemKind::kCheckListBox: {
      // Sized before its entries go in, so that each is measured against the
      // list's width for its tooltip.
      QyListBox* list = item.kind == QyDialogItemKind::kCheckListBox ? new QyCheckListBox(dialog) : new QyListBox(dialog);
      list->setGeometry(item.x, item.y, item.width, item.height);
      for (const auto& entry : item.entries) list->AddString(ToQ(entry));
      widget = list;
      break;
    }
  }
  widget->setGeometry(item.x, item.y, item.width, item.height);
  plat::SetControlId(widget, item.id);
  plat::SetWindowClassName(widget, QString::fromLatin1(QyDialogItemClassName(item.kind)));
  return widget;
}

// Falls back to the primary screen and then to 96. Adding 0.5 before the cast rounds to the
// nearest whole number, so 119.6 gives 120 rather than 119.
int ScreenDpi(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96;
}

// Takes a LOGFONT-style height, where the sign only tells how the height is measured: -12 becomes
// 12 pixels. Zero keeps the font's default size.
QFont FontFrom(const QString& face, int height) {
  QFont font(face);
  if (height != 0) font.setPixelSize(std::abs(height));
  return font;
}

}  // namespace

// The fonts are replaced only when the settings name a face or the application font is Yu Gothic
// UI; a negative DlgFonts switches the policy off. On these early returns mainFont and labelFont
// stay untouched, so the caller must have filled them beforehand.
void QyApplyDialogFonts(QWidget* window, QFont* mainFont, QFont* labelFont, int flags) {
  const int dlgFonts = QyGetProfileInt(kEnvSection, u"DlgFonts", 0);
  if (dlgFonts < 0) return;
  const QString fontFace = ToQ(QyGetProfileString(kEnvSection, u"FontFace", u""));
  const int dpi = ScreenDpi(window);
  // Without a FontPoint setting, screens above 150 dpi get 9 points and others get 0, which is
  // passed on to the height calculation as it is.
  const int fontPoint = QyGetProfileInt(kEnvSection, u"FontPoint", dpi > 150 ? 9 : 0);
  QString mainFace = QApplication::font().family();
  LOGFONTW guiFont{};
  plat::GetDefaultGuiFont(&guiFont);
  const QString labelFace = QString::fromUtf16(guiFont.lfFaceName);
  if (fontFace.isEmpty() && mainFace.compare(QStringLiteral("Yu Gothic UI"), Qt::CaseInsensitive) != 0) return;
  // A LOGFONT face name holds 32 characters with its terminator, so 31 remain for the name.
  if (!fontFace.isEmpty()) mainFace = fontFace.left(31);
  // Negative, as LOGFONT writes a character height: a 12-pixel font gives -12.
  const int currentHeight = -QFontInfo(window->font()).pixelSize();
  const QyDialogFontHeights heights = QyComputeDialogFontHeights(fontPoint, currentHeight, dpi, flags & 1);
  *mainFont = FontFrom(mainFace, heights.main);
  *labelFont = FontFrom(labelFace, heights.label);
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Child windows with a frame of their own, such as owned dialogs, keep their fonts.
    if (!widget || widget->isWindow()) continue;
    bool label = false;
    // With DlgFonts 0, static controls and items with id -1 get the label font and the rest the
    // main font. With a positive value everything gets the main font.
    if (dlgFonts <= 0) {
      label = plat::WindowClassName(widget).contains(QStringLiteral("Static"), Qt::CaseInsensitive) ||
              plat::ControlId(widget) == -1;
    }
    widget->setFont(label ? *labelFont : *mainFont);
  }
}

// Only the low 16 bits of the id count, so 0x10065 finds template 0x65. An unknown id is not
// reported here: template_ stays null, and DoModal then answers -1 and Create false.
QyDialogBase::QyDialogBase(unsigned templateId, QWidget* parent)
    : QDialog(parent), plat::Window(this), templateId_(templateId & 0xFFFF) {
  template_ = QyFindDialogTemplate(templateId_);
  if (template_) {
    minWidth_ = template_->width;
    minHeight_ = template_->height;
  }
  // Starting values for the case where the font policy returns without choosing fonts.
  mainFont_ = font();
  labelFont_ = font();
}

// Covers a dialog deleted while its window still exists. The derived part is already gone at this
// point, so virtual calls made from here reach this class's versions and not a subclass's
// overrides.
QyDialogBase::~QyDialogBase() {
  if (built_ && !IsDestroyed()) DestroyWindow();
}

void QyDialogBase::SetPlacementMode(int mode, const char16_t* section) {
  placementMode_ = mode;
  section_ = section ? section : u"";
}

// A missing EnableResize counts as 1. Call this before the window is built: BuildFromTemplate
// starts the layout only if the flag is already set.
bool QyDialogBase::EnableResizeFromProfile(const char16_t* section) {
  if (QyGetProfileInt(section ? section : u"", u"EnableResize", 1) == 0) return false;
  layoutEnabled_ = true;
  setSizeGripEnabled(true);
  return true;
}

// Before the build this only stores the values, and BuildFromTemplate calls it again to apply
// them. An axis that is not enforced gets minimum 0: (300, 200, true, false) sets 300 by 0.
// Fixed-size dialogs are left alone.
void QyDialogBase::SetMinimumTrackSize(int width, int height, bool enforceWidth, bool enforceHeight) {
  minWidth_ = width;
  minHeight_ = height;
  enforceWidth_ = enforceWidth;
  enforceHeight_ = enforceHeight;
  if (built_ && template_ && template_->sizingBorder) {
    setMinimumSize(enforceWidth_ ? std::max(0, minWidth_) : 0, enforceHeight_ ? std::max(0, minHeight_) : 0);
  }
}

bool QyDialogBase::AddLayoutAnchor(int controlId, int moveType, int sizeType, std::pair<int, int> moveRatio,
                                   std::pair<int, int> sizeRatio) {
  QWidget* item = GetDlgItem(controlId);
  if (!item || !layoutEnabled_ || !layout_.IsStarted()) return false;
  // The geometry at this moment becomes the anchor's starting point, while the layout was started
  // with the template's size. Register anchors while the window still has that size, as it does in
  // OnInitDialog of a resizable dialog.
  const QRect geometry = item->geometry();
  QyLayoutAnchor anchor;
  anchor.controlId = controlId;
  // RECT edges are exclusive but QRect::right() is left + width - 1, so the edges are computed
  // from the width and height. Left 10 and width 80 give right 90, not 89.
  anchor.initial = RECT{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                        geometry.top() + geometry.height()};
  anchor.moveType = moveType;
  anchor.sizeType = sizeType;
  anchor.moveRatioX = moveRatio.first;
  anchor.moveRatioY = moveRatio.second;
  anchor.sizeRatioX = sizeRatio.first;
  anchor.sizeRatioY = sizeRatio.second;
  layout_.Add(anchor);
  return true;
}

// Answers 0 when the focus was moved, the reverse of a success flag. An empty section, or an id
// that matches no control, answers 1 and leaves the focus alone.
int QyDialogBase::SetFirstFocus(const char16_t* section) {
  if (!section || !*section) return 1;
  QWidget* item = GetDlgItem(QyGetProfileInt(section, u"FirstFocus", 0));
  if (!item) return 1;
  item->setFocus(Qt::OtherFocusReason);
  return 0;
}

void QyDialogBase::AllowFileDrop() { impl_.AllowFileDrop(this); }

void QyDialogBase::SetDialogIcon(unsigned iconId) { QySetWindowIcon(this, iconId); }

// The Attach functions work on items already in the dialog, so they belong after the build,
// normally in OnInitDialog after the base call.
CShadeButtonST* QyDialogBase::AttachButton(int controlId, uint32_t imageId) {
  return impl_.AttachButton(this, controlId, imageId);
}
CShadeButtonST* QyDialogBase::AttachMenuButton(int controlId, uint32_t imageId,
                                               const std::vector<QyMenuItem>& items) {
  return impl_.AttachMenuButton(this, controlId, imageId, items);
}
CBCGPButtonEx* QyDialogBase::AttachPlainButton(int controlId) { return impl_.AttachPlainButton(this, controlId); }
QyStaticText* QyDialogBase::AttachStaticText(int controlId, double fontScale, int format) {
  return impl_.AttachStaticText(this, controlId, fontScale, format);
}
QyImageStatic* QyDialogBase::AttachImageStatic(int controlId, uint32_t imageId, int maskColour) {
  return impl_.AttachImageStatic(this, controlId, imageId, maskColour);
}
QyCalcEdit* QyDialogBase::AttachCalcEdit(int controlId, int integerMode) {
  return impl_.AttachCalcEdit(this, controlId, integerMode);
}
QyBrowseDirEdit* QyDialogBase::AttachBrowseDirEdit(int controlId, const char16_t* title, int option,
                                                   const char16_t* section, const char16_t* key) {
  return impl_.AttachBrowseDirEdit(this, controlId, title, option, section, key);
}
QyBrowseFileEdit* QyDialogBase::AttachBrowseFileEdit(int controlId, const char16_t* filter, const char16_t* title,
                                                     int openFlag, const char16_t* defaultExtension,
                                                     const char16_t* section) {
  return impl_.AttachBrowseFileEdit(this, controlId, filter, title, openFlag, defaultExtension, section);
}

QWidget* QyDialogBase::GetDlgItem(int controlId) const { return plat::FindDlgItem(this, controlId); }

std::u16string QyDialogBase::GetDlgItemText(int controlId) const {
  return plat::GetWindowText(GetDlgItem(controlId)).toStdU16String();
}

void QyDialogBase::SetDlgItemText(int controlId, const std::u16string& text) {
  plat::SetWindowText(GetDlgItem(controlId), ToQ(text));
}

// One exchange object goes through the whole DoDataExchange, so a failure in any field makes the
// result false.
bool QyDialogBase::UpdateData(bool saveAndValidate) {
  QyDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return !exchange.Failed();
}

// Runs once: later calls find built_ set and answer true, so a second DoModal reuses the same
// controls.
bool QyDialogBase::BuildFromTemplate() {
  if (built_) return true;
  if (!template_) return false;
  // Set before the controls are made because SetMinimumTrackSize, called below, applies the
  // minimum only to a built dialog.
  built_ = true;
  setWindowTitle(ToQ(template_->caption));
  if (!template_->fontFace.empty()) {
    QFont dialogFont(ToQ(template_->fontFace));
    dialogFont.setPointSize(template_->fontPoint);
    // Set before the items are created, so that they inherit the template's font and sizes
    // measured from it fit.
    setFont(dialogFont);
  }
  QLabel* waitingLabel = nullptr;
  for (const QyDialogItem& item : template_->items) {
    QWidget* widget = MakeItem(this, item);
    // A label's "&" mnemonic moves the focus to the next item that takes it.
    if (waitingLabel && widget->focusPolicy() != Qt::NoFocus) {
      // Items that take no focus, such as a plain group box, are passed over. If another label
      // with "&" comes first, it replaces the waiting one, which then gets no buddy.
      waitingLabel->setBuddy(widget);
      waitingLabel = nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && item.text.find(u'&') != std::u16string::npos) {
      waitingLabel = label;
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const int id = item.id;
      // Only push buttons send WM_COMMAND here; check boxes and radio buttons do not. The id is
      // captured by value, since the lambda outlives the loop.
      connect(button, &QPushButton::clicked, this, [this, id] { SendMessage(plat::WM_COMMAND, id, 0); });
    }
  }
  if (template_->sizingBorder) {
    resize(template_->width, template_->height);
    SetMinimumTrackSize(minWidth_, minHeight_, enforceWidth_, enforceHeight_);
  } else {
    setFixedSize(template_->width, template_->height);
  }
  // The template's size is the reference for the anchors.
  if (layoutEnabled_) layout_.Start(template_->width, template_->height);
  return true;
}

// Subclasses call this first. Members are written to the controls, then the fonts are applied, and
// last the window is shrunk if it needs a scroll bar.
bool QyDialogBase::OnInitDialog() {
  UpdateData(false);
  QyApplyDialogFonts(this, &mainFont_, &labelFont_, fontFlags_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  if (QyDialogNeedsScrollBar(template_->sizingBorder, frameGeometry().height(), screenHeight)) {
    // The full size has to be read before setFixedSize changes it, as it becomes the scrolled
    // area. Content of 500 by 1200 on a screen 1080 high with a 17-pixel bar gives a window of 523
    // by 952.
    const int contentWidth = width();
    const int contentHeight = height();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setFixedSize(contentWidth + barWidth + 6, screenHeight - 128);
    scroller_ = std::make_unique<QyScrollHelper>();
    scroller_->SetDisplaySize(contentWidth, contentHeight);
    scroller_->AttachWnd(this);
  }
  return true;
}

int QyDialogBase::DoModal() {
  if (!BuildFromTemplate()) return -1;
  Revive();
  // Lets EndDialog notice that it was called from OnInitDialog, before exec() has started.
  initialising_ = true;
  OnInitDialog();
  initialising_ = false;
  // A dialog that ended during its initialisation is never shown.
  if (endedInInit_) {
    // exec() would clear the result and show the dialog, so an early end has to be dealt with
    // before it. The flag is cleared for the next run.
    endedInInit_ = false;
    DestroyWindow();
    return result();
  }
  // Centres the dialog over the parent's window, else on the primary screen. A 300 by 200 dialog
  // on the 1024 by 768 fallback goes to 361, 283. A stored placement may still move it when it is
  // shown.
  if (placementMode_ >= 0) {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                : QRect(0, 0, 1024, 768));
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  } else {
    move(template_->x, template_->y);
  }
  // Blocks until the dialog ends. DestroyWindow comes after it, since the placement is read from
  // the window, and the result is kept in a local across that call.
  const int result = exec();
  DestroyWindow();
  return result;
}

bool QyDialogBase::Create(unsigned templateId, QWidget* parent) {
  if ((templateId & 0xFFFF) != templateId_) {
    templateId_ = templateId & 0xFFFF;
    template_ = QyFindDialogTemplate(templateId_);
  }
  // The flags are passed along because setParent with the parent alone drops the window type,
  // which would embed the dialog in its parent instead of leaving it a window.
  if (parent && parent != parentWidget()) setParent(parent, windowFlags());
  if (!BuildFromTemplate()) return false;
  OnInitDialog();
  if (placementMode_ < 0) move(template_->x, template_->y);
  show();
  return true;
}

// Hides the dialog and sets its result without destroying it; DoModal does that afterwards.
void QyDialogBase::EndDialog(int result) {
  if (initialising_) endedInInit_ = true;
  QDialog::done(result);
}

void QyDialogBase::OnOK() {
  // A failed exchange leaves the dialog open with its contents, so the user can correct the entry.
  if (!UpdateData(true)) return;
  EndDialog(plat::IDOK);
}

void QyDialogBase::OnCancel() { EndDialog(plat::IDCANCEL); }

// Overrides should pass on the ids they don't handle, or OK and Cancel stop working.
bool QyDialogBase::OnCommand(int commandId) {
  if (commandId == plat::IDOK) {
    OnOK();
    return true;
  }
  if (commandId == plat::IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

namespace {
QyDialogHelp g_dialogHelp = nullptr;
}  // namespace

// Answering the previous function lets a caller put it back later. Null removes the help.
QyDialogHelp QySetDialogHelp(QyDialogHelp help) {
  const QyDialogHelp previous = g_dialogHelp;
  g_dialogHelp = help;
  return previous;
}

int QyShowDialogHelp(unsigned helpId) { return g_dialogHelp ? g_dialogHelp(helpId) : 0; }

plat::LRESULT QyDialogBase::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM /*lParam*/) {
  if (message == plat::WM_HELP) {
    QyShowDialogHelp(templateId_);
    return 1;
  }
  if (message == plat::WM_COMMAND) {
    // The command id is in the low 16 bits of wParam.
    const int command = static_cast<int>(wParam & 0xFFFF);
    // Help commands are answered before OnCommand, so a subclass's OnCommand does not receive them
    // from here.
    if (command == kQyHelpCommand || command == kQyHelpIndexCommand) {
      QyShowDialogHelp(templateId_);
      return 1;
    }
    return OnCommand(command) ? 1 : 0;
  }
  return 0;
}

void QyDialogBase::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is left out so that holding F1 asks for help once. Other keys go on to QDialog,
  // which handles Enter and Escape.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    SendMessage(plat::WM_HELP, 0, 0);
    return;
  }
  QDialog::keyPressEvent(event);
}

// QDialog calls this for Escape. OnCancel ends through QDialog::done and not through reject, so
// there is no recursion.
void QyDialogBase::reject() { OnCancel(); }

void QyDialogBase::closeEvent(QCloseEvent* event) {
  // Keeps Qt from closing the window by itself. An OnCancel override that does not end the dialog
  // therefore keeps it open.
  event->ignore();
  OnCancel();
}

RECT QyDialogBase::WindowRect() const {
  const QRect frame = frameGeometry();
  return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

// The rectangle includes the window frame but Qt sizes the client area, so the frame's share is
// taken off. With a 316 by 239 frame around a 300 by 200 client, a 416 by 339 rectangle gives a
// client of 400 by 300.
void QyDialogBase::MoveWindowRect(const RECT& rect) {
  const QRect frame = frameGeometry();
  const int extraWidth = frame.width() - width();
  const int extraHeight = frame.height() - height();
  move(rect.left, rect.top);
  int clientWidth = rect.right - rect.left - extraWidth;
  int clientHeight = rect.bottom - rect.top - extraHeight;
  if (template_ && template_->sizingBorder) {
    QyEnforceMinimumSize(minWidth_, minHeight_, enforceWidth_, enforceHeight_, &clientWidth, &clientHeight);
    resize(clientWidth, clientHeight);
  } else if (clientWidth != width() || clientHeight != height()) {
    // A fixed dialog has equal minimum and maximum sizes, so a plain resize would be held at the
    // old size.
    setFixedSize(clientWidth, clientHeight);
  }
}

void QyDialogBase::OnShowWindow(bool show) {
  if (!show) return;
  RestorePlacement();
  // From here on SavePlacement may write. A dialog that was built but never shown leaves the
  // stored placement as it was.
  shown_ = true;
}

void QyDialogBase::RestorePlacement() {
  if (section_.empty() || (placementMode_ != kQyPlacePosition && placementMode_ != kQyPlacePositionSize)) return;
  const char16_t* section = section_.c_str();
  QyStoredPlacement stored;
  // The dialog's own DlgPosMode wins, then the shared one, then 0.
  stored.dlgPosMode = QyGetProfileInt(section, u"DlgPosMode", QyGetProfileInt(kEnvSection, u"DlgPosMode", 0));
  stored.xPos = QyGetProfileInt(section, u"XPos", -1);
  stored.yPos = QyGetProfileInt(section, u"YPos", -1);
  stored.xSize = QyGetProfileInt(section, u"XSize", -1);
  stored.ySize = QyGetProfileInt(section, u"YSize", -1);
  stored.zoom = QyGetProfileInt(section, u"Zoom", 0);
  std::vector<RECT> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    monitors.push_back(RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  }
  // Stays -1 when there is no main window or this dialog is the main window itself.
  int mainMonitor = -1;
  const QWidget* main = plat::MainWindow();
  if (main && main != this) {
    const QPoint centre = main->frameGeometry().center();
    mainMonitor = QyMonitorNearest(monitors, centre.x(), centre.y());
  }
  const QyPlacementRestore restore = QyRestorePlacement(placementMode_, stored, WindowRect(), monitors, mainMonitor);
  if (restore.restored) {
    MoveWindowRect(restore.rect);
    // The rectangle is read back after the move, so the settings record where the dialog really
    // ended up, for example after the minimum size enlarged it.
    const RECT now = WindowRect();
    QyWriteProfileInt(section, u"XPos", now.left);
    QyWriteProfileInt(section, u"YPos", now.top);
    if (placementMode_ == kQyPlacePositionSize) {
      QyWriteProfileInt(section, u"XSize", now.right - now.left);
      QyWriteProfileInt(section, u"YSize", now.bottom - now.top);
    }
  }
  // Done after the normal rectangle is set, so that leaving the maximised state returns to it.
  if (restore.maximize) setWindowState(windowState() | Qt::WindowMaximized);
}

void QyDialogBase::SavePlacement() {
  if (!shown_ || section_.empty() || (placementMode_ != kQyPlacePosition && placementMode_ != kQyPlacePositionSize) ||
      isMinimized()) {
    return;
  }
  const char16_t* section = section_.c_str();
  if (isMaximized()) {
    // Only the flag is written. Storing the maximised rectangle would overwrite the normal
    // position and size.
    QyWriteProfileInt(section, u"Zoom", 1);
    return;
  }
  const RECT rect = WindowRect();
  QyWriteProfileInt(section, u"XPos", rect.left);
  QyWriteProfileInt(section, u"YPos", rect.top);
  if (placementMode_ == kQyPlacePositionSize) {
    QyWriteProfileInt(section, u"XSize", rect.right - rect.left);
    QyWriteProfileInt(section, u"YSize", rect.bottom - rect.top);
    QyWriteProfileInt(section, u"Zoom", 0);
  }
}

void QyDialogBase::OnDestroy() {
  // Detaches the scroll helper while the window still exists, then saves the placement, which also
  // needs the window's geometry.
  if (scroller_) scroller_->DetachWnd();
  SavePlacement();
}

// The message's arguments are not used; ApplyLayout reads the current size from the widget itself.
void QyDialogBase::OnSize(plat::UINT /*type*/, int /*cx*/, int /*cy*/) {
  ApplyLayout();
  if (scroller_) scroller_->OnSize();
}

void QyDialogBase::ApplyLayout() {
  if (!layoutEnabled_ || !layout_.IsStarted()) return;
  for (const QyLayoutAnchor& anchor : layout_.Anchors()) {
    QWidget* item = GetDlgItem(anchor.controlId);
    if (!item) continue;
    // Each position is worked out from the anchor recorded at registration and not from the
    // control's present place, so rounding does not add up over many resizes.
    const RECT rect = layout_.Place(anchor, width(), height());
    item->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
}
