// QyTipTextView: the text of a tip, rich text laid out and drawn by a
// document of its own. The text comes from files from outside (field values,
// KML descriptions), so the document answers no resource but the pictures
// the tip wrote for itself: a picture, a background or a style sheet that
// the text names in any other way, however it is spelt, loads nothing. A
// click on a link is handed to the view's handler.
#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QyTipDocument;

class QyTipTextView : public QWidget {
 public:
  explicit QyTipTextView(QWidget* parent = nullptr);
  ~QyTipTextView() override;

  // Lays out the rich text; `pictures` (full paths) are the only files its
  // document may read.
  void SetHtml(const QString& html, const std::vector<std::u16string>& pictures);
  const QString& Html() const { return html_; }
  // The resources the document was asked for and refused, by name, since
  // the last SetHtml.
  const std::vector<QString>& Refused() const;
  // The handler of a clicked link's target; ActivateLink acts as the click.
  void SetLinkHandler(std::function<void(const QString&)> handler) { linkHandler_ = std::move(handler); }
  void ActivateLink(const QString& link) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString AnchorAt(const QPoint& point) const;

  std::unique_ptr<QyTipDocument> document_;
  QString html_;
  std::function<void(const QString&)> linkHandler_;
};
