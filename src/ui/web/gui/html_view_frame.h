// HtmlViewFrame: a top-level frame showing one HTML page in a browser that
// fills it. Ctrl+F and the page menu's find entry open a find bar; the frame
// deletes itself when it closes, writes its place under "HtmlViewFrame" and,
// when asked, deletes the temporary file its page came from.
#pragma once
#include <QWidget>

#include <string>

#include "platform/gui/plat_window.h"

class QLineEdit;
class QWebEngineView;

class HtmlViewFrame : public QWidget, public plat::Window {
 public:
  static constexpr plat::UINT kFindMessage = plat::WM_USER + 256;
  static constexpr int kFindCommand = 32;      // the browser's find command
  static constexpr int kPromptUser = 1;        // the command asks the user
  static constexpr int kFindSystemCommand = 16;
  static constexpr int kBrowserId = 1;

  // The page address (a file path or an address); with autoDelete the
  // address names a temporary file that goes with the frame.
  explicit HtmlViewFrame(const std::u16string& address, bool autoDelete = false);
  ~HtmlViewFrame() override;

  // After each complete document; nothing here.
  virtual void OnLoaded() {}
  // The frame's caption.
  virtual void SetTitle(const std::u16string& title);

  bool IsPageLoaded() const { return pageLoaded_; }
  QWebEngineView* Browser() const { return browser_; }
  QLineEdit* FindBar() const { return findBar_; }
  // A command of the frame's menu: 16 to 31 open the find bar; false for
  // others.
  bool OnSysCommand(int id);

 protected:
  int OnCreate() override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnDestroy() override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnFind(int command, int option);
  void OnDocumentComplete();
  void ShowPageMenu(const QPoint& position);

  std::u16string address_;
  bool autoDelete_ = false;
  bool pageLoaded_ = false;
  QWebEngineView* browser_ = nullptr;
  QLineEdit* findBar_ = nullptr;
};
