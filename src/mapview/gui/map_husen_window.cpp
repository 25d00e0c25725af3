// The map window's dialogs of the sticky-note and stamp commands: the note
// manager, the image editor of "Husen@@@@" and the stamp chooser.
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "mapview/gui/husen_kanri_dlg.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/gui/symbol_list_dlg.h"
#include "mapview/map_ctrl_view.h"

namespace {

// A white picture the mouse draws on in black.
class HusenCanvas : public QWidget {
 public:
  // The widget's fixed size equals the picture's, so mouse positions serve directly as picture
  // pixels. The fill is needed because a new QImage starts with undefined pixels.
  HusenCanvas(int width, int height, QWidget* parent) : QWidget(parent), picture_(width, height, QImage::Format_RGB32) {
    picture_.fill(Qt::white);
    setFixedSize(width, height);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }
  // Only notes where the stroke begins; a click without movement leaves no mark.
  void mousePressEvent(QMouseEvent* event) override { last_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    QPainter painter(&picture_);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    // Each move adds one segment and its end becomes the next start: a press at (10, 10) and moves
    // to (14, 12) and (20, 12) give two joined lines.
    painter.drawLine(last_, event->position().toPoint());
    last_ = event->position().toPoint();
    update();
  }

 private:
  QImage picture_;
  QPoint last_;
};

QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

void MapCtrlWnd::RunStickyNoteManager() {
  CHusenKanriDlg dialog(GetProject(), GetView(), &shell_, this);
  dialog.findImage = findImage_;
  dialog.DoModal();
  // Runs however the dialog was left, so the buttons match whatever it changed.
  UpdateButtonStates();
}

bool MapCtrlWnd::RunImageEditor(int width, int height) {
  QDialog dialog(this);
  dialog.setWindowTitle(QString::fromUtf16(u"付箋紙"));
  auto* layout = new QVBoxLayout(&dialog);
  // Each side falls back separately: 0 by 300 gives a canvas of 500 by 300. The dialog owns the
  // canvas and the layout.
  layout->addWidget(new HusenCanvas(width > 0 ? width : 500, height > 0 ? height : 400, &dialog));
  layout->addWidget(OkCancel(dialog));
  return dialog.exec() == QDialog::Accepted;
}

bool MapCtrlWnd::ChooseStamp(RenderParams& palette, int& code, int& sizeChoice) {
  return ChooseStampSymbol(this, palette, findImage_, &code, &sizeChoice);
}
