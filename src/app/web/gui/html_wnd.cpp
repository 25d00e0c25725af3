#include "app/web/gui/html_wnd.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/app_file_path.h"
#include "foundation/qy_profile_values.h"
#include "ui/qy_track.h"
#include "ui/web/gui/web_engine_setup.h"

HtmlWnd::HtmlWnd(QWidget* parent) : HtmlPane(parent), plat::Window(this) {
  PrepareWebEngine();
  const int interval = QyGetProfileInt(u"HtmlWnd", u"Interval", 0);
  if (interval > 0) SetTimer(kRefreshTimer, static_cast<plat::UINT>(interval) * 1000u);
}

HtmlWnd::~HtmlWnd() { DestroyWindow(); }

HtmlPane* CreateHtmlWnd(QWidget* parent) { return new HtmlWnd(parent); }

void HtmlWnd::OnShowWindow(bool show) {
  if (show && !browser_ && !IsDestroyed()) CreateBrowser();
}

void HtmlWnd::CreateBrowser() {
  browser_ = new QWebEngineView(this);
  browser_->setObjectName("HtmlWndBrowser");
  ConfigureWebPage(browser_->page());
  browser_->setGeometry(rect());
  browser_->show();
  QObject::connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { pageLoaded_ = true; });
}

void HtmlWnd::OnSize(plat::UINT, int cx, int cy) {
  if (cx > 0 && cy > 0 && browser_) browser_->setGeometry(0, 0, cx, cy);
}

plat::LRESULT HtmlWnd::WindowProc(plat::UINT message, plat::WPARAM, plat::LPARAM) {
  if (message == kShowUrlMessage) ShowUrl();
  return 0;
}

void HtmlWnd::ShowUrl() {
  if (IsDestroyed() || address_.empty()) return;
  std::u16string resolved;
  ResolveAppFilePath(address_, resolved);
  if (pageLoaded_ && resolved == current_) {
    Refresh();
    return;
  }
  current_ = resolved;
  if (browser_) {
    pageLoaded_ = false;
    ++navigations_;
    browser_->load(WebPageUrl(current_));
  } else {
    SetTimer(kRetryTimer, 1000);
  }
}

void HtmlWnd::OnTimer(plat::UINT id) {
  if (id == kRetryTimer) {
    KillTimer(kRetryTimer);
    PostMessage(kShowUrlMessage);
  } else if (id == kRefreshTimer) {
    if (isVisible() && !QyTrackGetCurrent() && pageLoaded_) Refresh();
  }
}

void HtmlWnd::Refresh() {
  if (!browser_) return;
  QPointer<QWidget> focus = QApplication::focusWidget();
  ++refreshes_;
  browser_->page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
  if (focus) focus->setFocus();
}

void HtmlWnd::OnDestroy() {
  delete browser_;
  browser_ = nullptr;
}
