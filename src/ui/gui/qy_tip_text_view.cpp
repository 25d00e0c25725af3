#include "ui/gui/qy_tip_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

// The document of a tip: its resources are the listed picture files alone.
class QyTipDocument : public QTextDocument {
 public:
  void Allow(const std::vector<std::u16string>& pictures) {
    allowed_.clear();
    for (const std::u16string& picture : pictures) allowed_.push_back(QString::fromStdU16String(picture));
    refused_.clear();
    clear();
  }
  const std::vector<QString>& Refused() const { return refused_; }

 protected:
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
  setMouseTracking(true);
  document_->setDocumentMargin(0);
  document_->setDefaultFont(font());
}

QyTipTextView::~QyTipTextView() = default;

void QyTipTextView::SetHtml(const QString& html, const std::vector<std::u16string>& pictures) {
  html_ = html;
  document_->Allow(pictures);
  document_->setDefaultFont(font());
  document_->setHtml(html);
  document_->adjustSize();
  updateGeometry();
  update();
}

const std::vector<QString>& QyTipTextView::Refused() const { return document_->Refused(); }

void QyTipTextView::ActivateLink(const QString& link) const {
  if (linkHandler_) linkHandler_(link);
}

QSize QyTipTextView::sizeHint() const { return document_->size().toSize(); }

void QyTipTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
  document_->documentLayout()->draw(&painter, context);
}

QString QyTipTextView::AnchorAt(const QPoint& point) const { return document_->documentLayout()->anchorAt(point); }

void QyTipTextView::mouseMoveEvent(QMouseEvent* event) {
  if (AnchorAt(event->position().toPoint()).isEmpty()) unsetCursor();
  else setCursor(Qt::PointingHandCursor);
}

void QyTipTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QString link = AnchorAt(event->position().toPoint());
  if (!link.isEmpty()) ActivateLink(link);
}

void QyTipTextView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    document_->setDefaultFont(font());
    document_->adjustSize();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}
