// HtmlViewFrame2: a top-level frame whose page may send it commands. The
// page's messages (window.chrome.webview.postMessage) set the caption, close,
// reload, navigate, zoom and so on; script and command requests get an empty
// reply, since nothing runs them. "app:Exit" addresses close the frame, other
// "app:" and every "javascript:" address are only cancelled. The frame
// deletes itself when it closes and writes its place under "HtmlViewFrame2".
#pragma once
#include <QPointer>
#include <QWidget>

#include <string>

#include "platform/gui/plat_window.h"

class QWebEngineView;
class WebMessageBridge;

class HtmlViewFrame2 : public QWidget, public plat::Window {
 public:
  static constexpr int kBrowserId = 100;
  // The reply buffer of a page command, in characters.
  static constexpr int kResultSize = 4096;

  HtmlViewFrame2();
  ~HtmlViewFrame2() override;

  // The page to show (a file path or an address).
  void Navigate(const std::u16string& address);

  void OnNavigationStarting(const std::u16string& address, bool& cancel);
  void OnNavigationCompleted();
  void OnTitleChanged();
  void OnWebMessage(const std::u16string& text);

  bool IsPageLoaded() const { return pageLoaded_; }
  const std::u16string& LastNavigation() const { return lastNavigation_; }
  int AutoDeleteNumber() const { return autoDelete_; }
  QWebEngineView* Browser() const { return browser_; }

 protected:
  int OnCreate() override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnDestroy() override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PostToPage(const std::u16string& text);

  QWebEngineView* browser_ = nullptr;
  // Null once a page deleted it.
  QPointer<WebMessageBridge> bridge_;
  bool pageLoaded_ = false;
  std::u16string lastNavigation_;
  int autoDelete_ = 0;
};
