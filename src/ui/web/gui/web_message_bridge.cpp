/*
 * Gives a page window.chrome.webview and carries the values it posts to a C++ callback. Attach
 * registers the bridge on a web channel and adds a script to the page; after that postMessage
 * brings JSON in, and the message signal takes texts out to the page's listeners. Attach has to
 * come before the document is loaded, because the script is injected when a document is created.
 */
#include "ui/web/gui/web_message_bridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// window.chrome.webview over the channel: messages wait until the channel is
// open, then go in order.
constexpr char kPageSide[] = R"js(
(function () {
  if (window.chrome && window.chrome.webview) return;
  var listeners = [], waiting = [], bridge = null;
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (value) {
      var json = JSON.stringify(value);
      if (bridge) bridge.postMessage(json); else waiting.push(json);
    },
    addEventListener: function (type, listener) {
      if (type === 'message' && typeof listener === 'function') listeners.push(listener);
    },
    removeEventListener: function (type, listener) {
      var at = listeners.indexOf(listener);
      if (at >= 0) listeners.splice(at, 1);
    }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.frame;
    bridge.message.connect(function (text) {
      listeners.slice().forEach(function (listener) {
        try { listener({ data: text }); } catch (e) {}
      });
    });
    waiting.forEach(function (json) { bridge.postMessage(json); });
    waiting = [];
  });
})();
)js";

QString ChannelScript() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace

WebMessageBridge::WebMessageBridge(std::function<void(const QString&)> receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {}

void WebMessageBridge::Attach(QWebEnginePage* page) {
  auto* channel = new QWebChannel(page);
  // The page side looks the bridge up as channel.objects.frame, so the two names must stay the
  // same.
  channel->registerObject(QStringLiteral("frame"), this);
  page->setWebChannel(channel);
  QWebEngineScript script;
  script.setName(QStringLiteral("webview"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The page's own scripts run in the main world and would not see an object defined in another
  // one.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  // The channel script goes first because the page side calls QWebChannel as soon as it runs.
  script.setSourceCode(ChannelScript() + QString::fromUtf8(kPageSide));
  page->scripts().insert(script);
}

void WebMessageBridge::postMessage(const QString& json) {
  // A posted string arrives still quoted: "close" comes as seven characters, quotes included.
  if (receiver_) receiver_(json);
}
