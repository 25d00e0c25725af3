#include "app/gui/tool_progress_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/qy_progress.h"
#include "ui/gui/qy_screen_fit.h"

ToolProgressWindow::ToolProgressWindow(QyProgress& progress)
    : text_(new QLabel), bar_(new QProgressBar) {
  setObjectName("ToolProgressWindow");
  setWindowTitle(QStringLiteral("処理中"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  text_->setObjectName("ProgressText");
  text_->setMinimumWidth(360);
  bar_->setRange(0, 100);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
  cancel->setObjectName("CancelButton");
  connect(cancel, &QPushButton::clicked, this, [&progress] { progress.SetCancelled(1); });
  auto* row = new QHBoxLayout;
  row->addWidget(bar_, 1);
  row->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(text_);
  column->addLayout(row);
  // It stands over the dialog whose work it shows, and its button takes
  // clicks while that dialog is modal.
  adjustSize();
  QyStandOverOwner(*this, true);
  show();
  QCoreApplication::processEvents();
}

void ToolProgressWindow::SetText(const QString& text) { text_->setText(text.trimmed()); }

void ToolProgressWindow::SetPercent(int percent) { bar_->setValue(percent); }

QString ToolProgressWindow::Text() const { return text_->text(); }

int ToolProgressWindow::Percent() const { return bar_->value(); }
