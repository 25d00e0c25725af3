// QyTipTextView: the text of a tip, rich text laid out and drawn by a
// document of its own. The text comes from files from outside (field values,
// KML descriptions), so the document answers no resource but the pictures
// the tip wrote for itself: a picture, a background or a style sheet that
// the text names in any other way, however it is spelt, loads nothing. A
// click on a link is handed to the view's handler with the link's kind and
// text; each link is drawn with the "a:hover" style while it is under the
// mouse and with the "a:link" style otherwise.
#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/gui/qy_html_tags.h"

class QyTipDocument;

class QyTipTextView : public QWidget {
 public:
  explicit QyTipTextView(QWidget* parent = nullptr);
  ~QyTipTextView() override;

  // Lays out the rich text; `pictures` (full paths) are the only files its
  // document may read.
  void SetHtml(const QString& html, const std::vector<std::u16string>& pictures);
  // Lays out the drawer's rich text: its anchors are indices into its links.
  void SetRichText(const QyHtmlRichText& rich, const std::vector<std::u16string>& pictures);
  const QString& Html() const { return html_; }
  const std::vector<QyHtmlLink>& Links() const { return links_; }
  // The index of the link under the mouse, -2 when none.
  int HoveredLink() const { return hovered_; }
  // The resources the document was asked for and refused, by name, since
  // the last SetHtml.
  const std::vector<QString>& Refused() const;
  // The handler of a clicked link (its kind and text). ActivateLink acts as
  // the click on an href link to the target, ActivateLinkAt on a listed link.
  void SetLinkHandler(std::function<void(int, const QString&)> handler) { linkHandler_ = std::move(handler); }
  void ActivateLink(const QString& link) const;
  void ActivateLinkAt(int index) const;
  // Who hears the index of the link under the mouse (-2 when none) as it changes.
  void SetHoverHandler(std::function<void(int)> handler) { hoverHandler_ = std::move(handler); }
  // Makes the link of the index (-2: none) the one under the mouse.
  void HoverLink(int index);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString AnchorAt(const QPoint& point) const;
  int LinkAt(const QPoint& point) const;
  void Layout();

  std::unique_ptr<QyTipDocument> document_;
  QString html_;
  std::vector<QyHtmlLink> links_;
  QyHtmlLinkStyles linkStyles_;
  int hovered_ = -2;
  std::function<void(int, const QString&)> linkHandler_;
  std::function<void(int)> hoverHandler_;
};
