#include "ui/web/gui/html_view_frame2.h"

#include <QCloseEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ui/html_page_message.h"
#include "foundation/qy_system_info.h"
#include "ui/web/gui/html_frame_placement.h"
#include "ui/web/gui/web_engine_setup.h"
#include "ui/web/gui/web_message_bridge.h"

namespace {

// The schemes the browser shows itself; any other would be handed to an
// outside program, which a page must not start.
bool ShownByBrowser(const QUrl& url) {
  static const QStringList schemes = {"http", "https", "file", "data", "about", "blob", "qrc"};
  return schemes.contains(url.scheme().toLower());
}

class FramePage : public QWebEnginePage {
 public:
  FramePage(HtmlViewFrame2* frame, QObject* parent) : QWebEnginePage(parent), frame_(frame) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (!isMainFrame) return ShownByBrowser(url);
    bool cancel = false;
    frame_->OnNavigationStarting(url.toString(QUrl::FullyEncoded).toStdU16String(), cancel);
    return !cancel && ShownByBrowser(url);
  }

 private:
  HtmlViewFrame2* frame_;
};

}  // namespace

HtmlViewFrame2::HtmlViewFrame2() : QWidget(nullptr), plat::Window(this) {
  setAttribute(Qt::WA_DeleteOnClose);
  PrepareWebEngine();
  // The program's browsers run in the newest emulation mode.
  QySetBrowserEmulation(kHtmlViewEmulation);
}

HtmlViewFrame2::~HtmlViewFrame2() { DestroyWindow(); }

int HtmlViewFrame2::OnCreate() {
  browser_ = new QWebEngineView(this);
  browser_->setObjectName("HtmlViewFrame2Browser");
  auto* page = new FramePage(this, browser_);
  ConfigureWebPage(page);
  bridge_ = new WebMessageBridge([this](const QString& text) { OnWebMessage(text.toStdU16String()); }, page);
  bridge_->Attach(page);
  browser_->setPage(page);
  browser_->setGeometry(0, 0, width(), height());
  QObject::connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { OnNavigationCompleted(); });
  QObject::connect(browser_, &QWebEngineView::titleChanged, this, [this](const QString&) { OnTitleChanged(); });
  return 0;
}

void HtmlViewFrame2::Navigate(const std::u16string& address) {
  ensurePolished();
  // The browser runs a "javascript:" address without asking the page: the
  // frame's rule is applied before it goes there.
  bool cancel = false;
  OnNavigationStarting(address, cancel);
  if (!cancel && browser_) browser_->load(WebPageUrl(address));
}

void HtmlViewFrame2::OnSize(plat::UINT, int cx, int cy) {
  if (cx > 0 && cy > 0 && browser_) browser_->setGeometry(0, 0, cx, cy);
}

void HtmlViewFrame2::OnNavigationStarting(const std::u16string& address, bool& cancel) {
  lastNavigation_ = address;
  switch (HtmlAddressActionOf(address)) {
    case HtmlAddressAction::kCancelAndClose:
      PostMessage(plat::WM_CLOSE);
      cancel = true;
      break;
    case HtmlAddressAction::kCancel:
      cancel = true;
      break;
    case HtmlAddressAction::kGoOn:
      break;
  }
}

void HtmlViewFrame2::OnNavigationCompleted() {
  pageLoaded_ = true;
  OnTitleChanged();
}

void HtmlViewFrame2::OnTitleChanged() {
  if (browser_) setWindowTitle(browser_->title());
}

void HtmlViewFrame2::OnWebMessage(const std::u16string& text) {
  const HtmlPageMessage message = ParseHtmlPageMessage(text);
  switch (message.kind) {
    case HtmlPageMessage::kPageCommand: {
      std::u16string result;
      RunHtmlPageCommand(message.prefix, message.rest, 1, result);
      if (result.size() > static_cast<size_t>(kResultSize - 1)) result.resize(kResultSize - 1);
      PostToPage(result);
      break;
    }
    case HtmlPageMessage::kSetTitle:
      setWindowTitle(QString::fromStdU16String(message.rest));
      break;
    case HtmlPageMessage::kClose:
      PostMessage(plat::WM_CLOSE);
      break;
    case HtmlPageMessage::kReload:
      if (browser_) browser_->reload();
      break;
    case HtmlPageMessage::kNavigate:
      Navigate(message.rest);
      break;
    case HtmlPageMessage::kNavigateToString:
      if (browser_) browser_->setHtml(QString::fromStdU16String(message.rest));
      break;
    case HtmlPageMessage::kGoBack:
      if (browser_) browser_->back();
      break;
    case HtmlPageMessage::kGoForward:
      if (browser_) browser_->forward();
      break;
    case HtmlPageMessage::kZoom:
      if (browser_) browser_->setZoomFactor(HtmlZoomFactorOf(message.rest));
      break;
    case HtmlPageMessage::kMyId:
      break;
    case HtmlPageMessage::kAutoDelete:
      autoDelete_ = HtmlIntegerAtStart(message.rest);
      break;
    case HtmlPageMessage::kIgnored:
      break;
  }
}

void HtmlViewFrame2::PostToPage(const std::u16string& text) {
  if (bridge_) bridge_->Post(QString::fromStdU16String(text));
}

plat::LRESULT HtmlViewFrame2::WindowProc(plat::UINT message, plat::WPARAM, plat::LPARAM) {
  if (message == plat::WM_CLOSE) close();
  return 0;
}

void HtmlViewFrame2::closeEvent(QCloseEvent* event) {
  event->accept();
  DestroyWindow();
}

void HtmlViewFrame2::OnDestroy() {
  delete browser_;
  browser_ = nullptr;
  bridge_ = nullptr;
  SaveHtmlFramePlacement(*this, u"HtmlViewFrame2");
}
