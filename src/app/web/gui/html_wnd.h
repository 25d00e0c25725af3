// HtmlWnd: the main dialog's HTML pane. It keeps one page shown in a browser
// that fills it and refreshes it on request or, with HtmlWnd/Interval above
// 0, every Interval seconds while it is visible. The browser starts when the
// pane is first shown, so a pane that stays hidden starts no browser engine;
// a page asked for before then waits, retried once a second.
#pragma once
#include <string>

#include "app/gui/html_pane.h"
#include "platform/gui/plat_window.h"

class QWebEngineView;

class HtmlWnd : public HtmlPane, public plat::Window {
 public:
  static constexpr plat::UINT kShowUrlMessage = plat::WM_USER + 258;
  static constexpr plat::UINT kRetryTimer = 10002;
  static constexpr plat::UINT kRefreshTimer = 10003;
  static constexpr int kBrowserId = 100;

  // Starts the refresh timer of HtmlWnd/Interval (seconds; 0 or less: none).
  explicit HtmlWnd(QWidget* parent = nullptr);
  ~HtmlWnd() override;

  // The address WM_USER+258 shows (resolved with ResolveAppFilePath then).
  void SetAddress(const std::u16string& address) { address_ = address; }
  std::u16string GetUrl() const override { return current_; }
  bool IsPageLoaded() const { return pageLoaded_; }
  QWebEngineView* Browser() const { return browser_; }
  // How often the pane navigated and refreshed its browser.
  int NavigationCount() const { return navigations_; }
  int RefreshCount() const { return refreshes_; }

  void OnTimer(plat::UINT id) override;

 protected:
  void OnShowWindow(bool show) override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnDestroy() override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  void ShowUrl();
  void Refresh();
  void CreateBrowser();

  QWebEngineView* browser_ = nullptr;
  bool pageLoaded_ = false;
  std::u16string address_;
  std::u16string current_;
  int navigations_ = 0;
  int refreshes_ = 0;
};

// The pane maker the program installs (SetHtmlPaneMaker).
HtmlPane* CreateHtmlWnd(QWidget* parent);
