// The program's message boxes and popup notices. Every message goes through
// VelunorMessageBox, which fixes the title, the default icon and the long-text
// route, and hands the box to the installed presenter: the Qt dialogs in the
// program, a recorder in tests and headless runs.
#pragma once
#include <functional>
#include <string>

// Message-box flags and answers (the values the Windows API uses).
namespace mb {
constexpr unsigned kOk = 0x0, kOkCancel = 0x1, kAbortRetryIgnore = 0x2, kYesNoCancel = 0x3, kYesNo = 0x4,
                   kRetryCancel = 0x5;
constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconInformation = 0x40;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefButton2 = 0x100, kDefButton3 = 0x200;
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7;
}  // namespace mb

// How a box is shown.
enum class MessageBoxRoute {
  kSystem,    // no main window: a plain box without owner
  kKit,       // over the main window, with the size factor
  kLongText,  // the scrolling long-text dialog with its copy button
};

struct MessageBoxRequest {
  std::u16string text;
  std::u16string title;
  unsigned flags = 0;  // with the default icon already applied
  int autoCloseSeconds = 0;
  MessageBoxRoute route = MessageBoxRoute::kSystem;
  double sizeFactor = 2.0;  // App/MessageBoxFactor
};

using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
// Installs the presenter; returns the previous one. Without one a box answers
// the default button (the first, or the second with kDefButton2).
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Whether a main window exists to own the boxes: the start-up installs the
// query that answers for the main dialog. Installs the query (null: there is
// never one) and answers the one installed before.
using MessageBoxMainWindowQuery = bool (*)();
MessageBoxMainWindowQuery SetMessageBoxMainWindow(MessageBoxMainWindowQuery query);
bool HasMessageBoxMainWindow();

// The button chosen (1 when the long-text dialog was used).
int VelunorMessageBox(const std::u16string& text, unsigned flags, int autoCloseSeconds = 0,
                      const std::u16string& caption = {});
// printf-style text, information icon, no auto-close, no caption.
int VelunorMessageBoxF(const char16_t* format, ...);

// The default answer of a box with these flags.
int DefaultMessageBoxAnswer(unsigned flags);
// The number of LF characters.
int CountLineFeeds(const std::u16string& text);
// A character cell from a dialog base unit and the factor: at least 1.
int MessageBoxCell(int baseUnit, double factor);

// A rectangle on the screen, for the placement of a box.
struct MessageBoxArea {
  int x = 0, y = 0, width = 0, height = 0;
};
// Where a box of this size goes over the main window (its top left): centred
// on the window; while the survey-record pane is shown (pane not empty) and
// the centred box would cover part of it, centred instead over the window's
// wider side beside the pane, against the pane's edge when it is wider than
// that side. A question about the record's fields never hides the fields.
MessageBoxArea PlaceMessageBox(const MessageBoxArea& window, const MessageBoxArea& pane, int width, int height);

// Popup notices: shown over the main dialog, closing after the seconds.
struct PopupNoticeRequest {
  std::u16string text;
  unsigned flags = 0;
  int seconds = 7;
};
using PopupNoticePresenter = std::function<void(const PopupNoticeRequest&)>;
PopupNoticePresenter SetPopupNoticePresenter(PopupNoticePresenter presenter);
// 0 without a main dialog; else 1.
int ShowPopupNotice(const std::u16string& text, unsigned flags, int seconds);
int ShowPopupNoticeF(const char16_t* format, ...);
// The icon of a notice: 0 none, else the icon bits the flags select
// (0x10, 0x20, 0x30, and 0x40 for any other non-zero value).
unsigned PopupNoticeIcon(unsigned flags);
// The last notice text (the main dialog's copy command reads it).
const std::u16string& LastPopupNoticeText();
