#include "ui/web/gui/web_engine_setup.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The frame's own commands: "app:" addresses are a scheme of the browser
// (so that going there asks the page whether to, instead of handing the
// address to an outside program); the pages cancel every one of them, and
// what would still reach the scheme is refused.
constexpr char kAppScheme[] = "app";

class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

void PrepareWebEngine() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  std::string flags;
  if (const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) flags = given;
  if (flags.find("--disable-background-networking") == std::string::npos) {
    if (!flags.empty()) flags += ' ';
    flags += "--disable-background-networking";
  }
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  // Chromium refuses to start its sandbox for root; a user's process keeps it.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void ConfigureWebPage(QWebEnginePage* page) {
  QWebEngineProfile* profile = page->profile();
  if (!profile->urlSchemeHandler(kAppScheme)) profile->installUrlSchemeHandler(kAppScheme, new RefusingSchemeHandler(profile));
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

const char* WebEngineVersionText() { return qWebEngineChromiumVersion(); }

QUrl WebPageUrl(const std::u16string& address) {
  const QString text = QString::fromStdU16String(address);
  const QUrl url(text);
  if (url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(text);
}
