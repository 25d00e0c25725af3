/*
 * Lays out a tip's rich text in a private document, draws it and turns mouse positions into link
 * indices. New text first sets the list of pictures the document may load and then goes through
 * Layout, which writes the link styles into the anchors. Mouse moves go through LinkAt to
 * HoverLink, which may run Layout again, and a left release goes to ActivateLinkAt. The index -2
 * stands for no link throughout.
 */
#include "ui/gui/qy_tip_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

// The document of a tip: its resources are the listed picture files alone.
class QyTipDocument : public QTextDocument {
 public:
  // Must run before the new text is set, since the document asks for its resources while it takes
  // in and lays out the text. The refused names start afresh here too.
  void Allow(const std::vector<std::u16string>& pictures) {
    allowed_.clear();
    for (const std::u16string& picture : pictures) allowed_.push_back(QString::fromStdU16String(picture));
    refused_.clear();
    clear();
  }
  const std::vector<QString>& Refused() const { return refused_; }

 protected:
  // The base class is not called, because it would read local files by itself. A path must equal a
  // listed one exactly, and a listed file that does not decode counts as refused as well.
  QVariant loadResource(int type, const QUrl& name) override {
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
    if (type == QTextDocument::ImageResource && std::find(allowed_.begin(), allowed_.end(), path) != allowed_.end()) {
      QImage picture(path);
      if (!picture.isNull()) return picture;
    }
    refused_.push_back(name.toString());
    return QVariant();
  }

 private:
  std::vector<QString> allowed_;
  std::vector<QString> refused_;
};

QyTipTextView::QyTipTextView(QWidget* parent) : QWidget(parent), document_(std::make_unique<QyTipDocument>()) {
  // Without tracking, move events come only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  document_->setDocumentMargin(0);
  document_->setDefaultFont(font());
}

// Defined here because deleting the document needs the complete QyTipDocument, which the header
// only declares.
QyTipTextView::~QyTipTextView() = default;

void QyTipTextView::SetHtml(const QString& html, const std::vector<std::u16string>& pictures) {
  QyHtmlRichText rich;
  rich.html = html;
  SetRichText(rich, pictures);
}

void QyTipTextView::SetRichText(const QyHtmlRichText& rich, const std::vector<std::u16string>& pictures) {
  html_ = rich.html;
  links_ = rich.links;
  linkStyles_ = rich.linkStyles;
  // The old index belongs to the old list of links, so it is dropped before the new text is
  // styled. The hover handler is not told.
  hovered_ = -2;
  document_->Allow(pictures);
  Layout();
}

void QyTipTextView::Layout() {
  // Work starts from the untouched html_ each time, so styles written for an earlier hover state
  // do not pile up.
  QString html = html_;
  if (!links_.empty() && !(linkStyles_.link.isEmpty() && linkStyles_.hover.isEmpty())) {
    // Each listed anchor takes the style of its state, written as an
    // attribute without quotes of its own, so that it cannot end it.
    static const QRegularExpression anchor(QStringLiteral(R"re(<a href="(\d+)"(?: style="([^"]*)")?>)re"));
    QString styled;
    int from = 0;
    for (auto match = anchor.globalMatch(html); match.hasNext();) {
      const auto m = match.next();
      styled += html.mid(from, m.capturedStart() - from);
      from = m.capturedEnd();
      QString style = m.captured(1).toInt() == hovered_ ? linkStyles_.hover : linkStyles_.link;
      // With hovered_ at 2, a hover style of color:blue and an own style of color:red, anchor 2
      // ends up with color:red;color:blue. Double quotes are removed and the rest escaped, so the
      // style stays within its attribute.
      style.remove(QChar(u'"'));
      // The state's style comes after the anchor's own, so it wins.
      if (!m.captured(2).isEmpty()) style = m.captured(2) + QStringLiteral(";") + style.toHtmlEscaped();
      else style = style.toHtmlEscaped();
      // Both values go into one arg call, so a percent sign and digit inside the style are not
      // taken for a placeholder.
      styled += style.isEmpty() ? m.captured(0) : QString("<a href=\"%1\" style=\"%2\">").arg(m.captured(1), style);
    }
    html = styled + html.mid(from);
  }
  document_->setDefaultFont(font());
  document_->setHtml(html);
  document_->adjustSize();
  updateGeometry();
  update();
}

const std::vector<QString>& QyTipTextView::Refused() const { return document_->Refused(); }

void QyTipTextView::ActivateLink(const QString& link) const {
  if (linkHandler_) linkHandler_(kQyLinkHref, link);
}

void QyTipTextView::ActivateLinkAt(int index) const {
  if (index < 0 || index >= static_cast<int>(links_.size())) return;
  const QyHtmlLink& link = links_[static_cast<size_t>(index)];
  if (linkHandler_) linkHandler_(link.kind, link.text);
}

void QyTipTextView::HoverLink(int index) {
  if (index < 0 || index >= static_cast<int>(links_.size())) index = -2;
  // Mouse moves within the same link end here, without a new layout or a call to the handler.
  if (index == hovered_) return;
  hovered_ = index;
  // With equal styles the text would look the same, so the layout is spared.
  if (linkStyles_.link != linkStyles_.hover) Layout();
  if (hoverHandler_) hoverHandler_(hovered_);
}

// Only an anchor whose target is a number within the list counts; empty space and ordinary
// addresses answer -2.
int QyTipTextView::LinkAt(const QPoint& point) const {
  bool ok = false;
  const int index = AnchorAt(point).toInt(&ok);
  return ok && index >= 0 && index < static_cast<int>(links_.size()) ? index : -2;
}

QSize QyTipTextView::sizeHint() const { return document_->size().toSize(); }

void QyTipTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  // The document draws its default text in the Text role, so the widget's WindowText colour, which
  // the tip sets, is copied there.
  context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
  document_->documentLayout()->draw(&painter, context);
}

QString QyTipTextView::AnchorAt(const QPoint& point) const { return document_->documentLayout()->anchorAt(point); }

void QyTipTextView::mouseMoveEvent(QMouseEvent* event) {
  const int link = LinkAt(event->position().toPoint());
  if (link < 0) unsetCursor();
  else setCursor(Qt::PointingHandCursor);
  HoverLink(link);
}

void QyTipTextView::leaveEvent(QEvent* event) {
  HoverLink(-2);
  QWidget::leaveEvent(event);
}

void QyTipTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The link is looked up where the button is released; where it was pressed does not matter.
  const int link = LinkAt(event->position().toPoint());
  if (link >= 0) ActivateLinkAt(link);
}

void QyTipTextView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    document_->setDefaultFont(font());
    document_->adjustSize();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}
