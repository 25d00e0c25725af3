#include "app/app_message_box.h"

#include <cstdarg>

#include "app/velunor_app.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_wformat.h"

namespace {

constexpr int kLongTextLineFeeds = 12;

MessageBoxPresenter& Presenter() {
  static MessageBoxPresenter presenter;
  return presenter;
}

PopupNoticePresenter& NoticePresenter() {
  static PopupNoticePresenter presenter;
  return presenter;
}

MessageBoxMainWindowQuery g_mainWindow = nullptr;
std::u16string g_lastNotice;

unsigned WithDefaultIcon(unsigned flags) {
  if (flags & mb::kIconMask) return flags;
  switch (flags & mb::kButtonMask) {
    case mb::kOk:
    case mb::kOkCancel: return flags | mb::kIconInformation;
    case mb::kYesNoCancel:
    case mb::kYesNo: return flags | mb::kIconQuestion;
    default: return flags;
  }
}

}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  MessageBoxPresenter previous = std::move(Presenter());
  Presenter() = std::move(presenter);
  return previous;
}

MessageBoxMainWindowQuery SetMessageBoxMainWindow(MessageBoxMainWindowQuery query) {
  const MessageBoxMainWindowQuery previous = g_mainWindow;
  g_mainWindow = query;
  return previous;
}

bool HasMessageBoxMainWindow() { return g_mainWindow != nullptr && g_mainWindow(); }

int DefaultMessageBoxAnswer(unsigned flags) {
  const bool second = (flags & mb::kDefButton2) != 0;
  const bool third = (flags & mb::kDefButton3) != 0;
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: return second ? mb::kIdCancel : mb::kIdOk;
    case mb::kAbortRetryIgnore: return third ? mb::kIdIgnore : second ? mb::kIdRetry : mb::kIdAbort;
    case mb::kYesNoCancel: return third ? mb::kIdCancel : second ? mb::kIdNo : mb::kIdYes;
    case mb::kYesNo: return second ? mb::kIdNo : mb::kIdYes;
    case mb::kRetryCancel: return second ? mb::kIdCancel : mb::kIdRetry;
    default: return mb::kIdOk;
  }
}

int CountLineFeeds(const std::u16string& text) {
  int count = 0;
  for (char16_t c : text) count += c == u'\n';
  return count;
}

int MessageBoxCell(int baseUnit, double factor) {
  const int cell = static_cast<int>(baseUnit * factor);
  return cell < 1 ? 1 : cell;
}

MessageBoxArea PlaceMessageBox(const MessageBoxArea& window, const MessageBoxArea& pane, int width, int height) {
  MessageBoxArea box{window.x + (window.width - width) / 2, window.y + (window.height - height) / 2, width, height};
  const bool paneShown = pane.width > 0 && pane.height > 0;
  if (!paneShown || box.x >= pane.x + pane.width || box.x + width <= pane.x) return box;
  const int rightRoom = window.x + window.width - (pane.x + pane.width);
  const int leftRoom = pane.x - window.x;
  if (rightRoom >= leftRoom) {
    box.x = pane.x + pane.width + (rightRoom > width ? (rightRoom - width) / 2 : 0);
  } else {
    box.x = pane.x - width - (leftRoom > width ? (leftRoom - width) / 2 : 0);
  }
  return box;
}

int VelunorMessageBox(const std::u16string& text, unsigned flags, int autoCloseSeconds,
                      const std::u16string& caption) {
  MessageBoxRequest request;
  request.text = text;
  request.title = !caption.empty() ? caption
                                   : plat::Format(u"%s Version %s", CVelunorApp::kAppName,
                                                  GetVelunorApp().GetShortVersion().c_str());
  request.sizeFactor = QyGetProfileDouble(u"App", u"MessageBoxFactor", 2.0);
  request.autoCloseSeconds = autoCloseSeconds;
  if ((flags & mb::kButtonMask) == mb::kOk && CountLineFeeds(text) > kLongTextLineFeeds && HasMessageBoxMainWindow()) {
    request.route = MessageBoxRoute::kLongText;
    request.flags = flags;
    request.autoCloseSeconds = 0;
    if (Presenter()) Presenter()(request);
    return 1;
  }
  request.flags = WithDefaultIcon(flags);
  request.route = HasMessageBoxMainWindow() ? MessageBoxRoute::kKit : MessageBoxRoute::kSystem;
  return Presenter() ? Presenter()(request) : DefaultMessageBoxAnswer(request.flags);
}

int VelunorMessageBoxF(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::u16string text = plat::FormatV(format, args);
  va_end(args);
  return VelunorMessageBox(text, mb::kOk | mb::kIconInformation, 0, {});
}

PopupNoticePresenter SetPopupNoticePresenter(PopupNoticePresenter presenter) {
  PopupNoticePresenter previous = std::move(NoticePresenter());
  NoticePresenter() = std::move(presenter);
  return previous;
}

unsigned PopupNoticeIcon(unsigned flags) {
  const unsigned icon = flags & mb::kIconMask;
  if (icon == 0 || icon == mb::kIconHand || icon == mb::kIconQuestion || icon == mb::kIconExclamation)
    return icon;
  return mb::kIconInformation;
}

int ShowPopupNotice(const std::u16string& text, unsigned flags, int seconds) {
  if (!HasMessageBoxMainWindow()) return 0;
  g_lastNotice = text;
  if (NoticePresenter()) NoticePresenter()({text, flags, seconds});
  return 1;
}

int ShowPopupNoticeF(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::u16string text = plat::FormatV(format, args);
  va_end(args);
  return ShowPopupNotice(text, mb::kIconInformation, 7);
}

const std::u16string& LastPopupNoticeText() { return g_lastNotice; }
