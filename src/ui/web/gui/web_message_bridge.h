// WebMessageBridge: the one object a page of HtmlViewFrame2 reaches. A page
// posts texts with window.chrome.webview.postMessage (sent as JSON, as the
// page's value stringified) and hears the frame's replies as "message"
// events. Besides what every object of the channel shows (its name, its
// deletion, which only cuts the page off from the frame) a script reaches
// nothing else.
#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;

class WebMessageBridge : public QObject {
  Q_OBJECT

 public:
  explicit WebMessageBridge(std::function<void(const QString&)> receiver, QObject* parent = nullptr);

  // Joins the page to the bridge: the channel and the page-side script that
  // gives it window.chrome.webview.
  void Attach(QWebEnginePage* page);
  // A text to the page's "message" listeners.
  void Post(const QString& text) { Q_EMIT message(text); }

  Q_INVOKABLE void postMessage(const QString& json);

 Q_SIGNALS:
  void message(const QString& text);

 private:
  std::function<void(const QString&)> receiver_;
};
