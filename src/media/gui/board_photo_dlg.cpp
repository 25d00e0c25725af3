/*
 * Lets the user size, fade and drag a board picture over a photo and composes the two, also unseen
 * for the automatic mode. OnInitDialog hands both images to the view, which keeps three
 * rectangles: the visible part of the photo in image pixels, and the displayed photo and the board
 * in view pixels. PlaceBoard sets all three and stores centre and factor in the settings, where
 * the next dialog picks them up. Zooming and panning change only the visible part, while composing
 * reads the other two. The images must be set before OnInitDialog and outlive the dialog.
 */
#include "media/gui/board_photo_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kBoardPhotoCaption[] = u"情報シートのはめ込み";
constexpr QRgb kBoardViewSilver = qRgb(192, 192, 192);
// A release this long after the press completes a pan or a plain click.
constexpr qint64 kBoardToolHeldMs = 500;
// A drag moves the board once the pointer is this far (|dx| + |dy|).
constexpr int kBoardDragThreshold = 5;
// Measured in view pixels: a zoom drag narrower or lower than this counts as a click.
constexpr double kBoardMinZoomSide = 4;
// The view's place in the template, which the hidden run composes with.
constexpr int kBoardViewX = 152, kBoardViewY = 8, kBoardViewWidth = 560, kBoardViewHeight = 420;

// The dialog's constructor calls this while it works out the base class's arguments, so the
// template exists before the base class receives its id. Later dialogs find it registered and
// return at once.
void RegisterBoardPhotoTemplate() {
  if (QyFindDialogTemplate(CBoardPhotoDlg::kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = CBoardPhotoDlg::kTemplateId;
  t.caption = kBoardPhotoCaption;
  // The controls stand in a column on the left; the view takes the rest and
  // grows with the dialog.
  t.width = kBoardViewX + kBoardViewWidth + 4;
  // The 4 pixels are the margin that OnSize keeps at the right and bottom; the dialog comes to 716
  // by 432.
  t.height = kBoardViewY + kBoardViewHeight + 4;
  t.sizingBorder = true;
  constexpr auto kButton = QyDialogItemKind::kPushButton;
  constexpr int kColumn = 10;
  t.items = {
      QyMakeDialogItem(CBoardPhotoDlg::kView, QyDialogItemKind::kStatic, u"", kBoardViewX, kBoardViewY, kBoardViewWidth, kBoardViewHeight),
      QyMakeDialogItem(CBoardPhotoDlg::kLarger, kButton, u"大きく", kColumn, 10, 110, 30),
      QyMakeDialogItem(CBoardPhotoDlg::kSmaller, kButton, u"小さく", kColumn, 46, 110, 30),
      QyMakeDialogItem(-1, QyDialogItemKind::kStatic, u"透過率", kColumn, 92, 110, 20),
      QyMakeDialogItem(CBoardPhotoDlg::kAlphaList, QyDialogItemKind::kComboBox, u"", kColumn, 114, 110, 26),
      QyMakeDialogItem(CBoardPhotoDlg::kConfirm, kButton, u"確定", kColumn, 170, 110, 34),
      QyMakeDialogItem(CBoardPhotoDlg::kCancelButton, kButton, u"取消", kColumn, 210, 110, 34),
      QyMakeDialogItem(CBoardPhotoDlg::kAutoCheck, QyDialogItemKind::kCheckBox, u"自動はめ込みモード", kColumn, 270,
                       136, 24),
      QyMakeDialogItem(-1, QyDialogItemKind::kStatic, u"次回以降、撮影毎に同様の配置で自動的に処理します", kColumn,
                       296, 132, 80)};
  QyAddDialogTemplate(kQyMainModule, t);
}

qint64 BoardToolNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The board's picture with pure white made transparent.
QImage KeyedBoardPicture(const OrvImage& board) {
  // Four bytes per pixel let each row be read as QRgb. The test masks the alpha byte out and
  // matches pure white only, so 0xFEFFFF stays visible. The keyed picture is for painting;
  // composing gets the original board.
  QImage picture = QImageFromOrvImage(board).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
  }
  return picture;
}

}  // namespace

// ---- the image view ----

CBoardPhotoDlg::ImView::ImView(QWidget* parent) : QWidget(parent) {
  setObjectName("ImView");
  // Qt does not clear the background, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A tool can stay in progress with no button down, and its current point must follow the pointer
  // then too.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  // Read at construction, so a hidden dialog also starts from the stored size and opacity.
  factor_ = QyGetProfileDouble(kBoardPhotoSection, u"Factor", 0.25);
  alpha_ = QyGetProfileInt(kBoardPhotoSection, u"Alpha", 0);
}

CBoardPhotoDlg::ImView::~ImView() = default;

void CBoardPhotoDlg::ImView::SetImages(const OrvImage* photo, const OrvImage* board) {
  photo_ = photo;
  boardImage_ = board;
  photoPicture_ = photo ? QImageFromOrvImage(*photo) : QImage();
  boardPicture_ = board ? KeyedBoardPicture(*board) : QImage();
  if (photo_ == nullptr) return update();
  // The order matters: the first call places the board from the stored centre, and the second
  // takes the centre from the rectangles that the first has just set.
  PlaceBoard(1);
  PlaceBoard(0);
  update();
}

void CBoardPhotoDlg::ImView::PlaceBoard(int flags) {
  if (photo_ == nullptr) return;
  double cx = 0, cy = 0;
  if (flags & 1) {
    cx = QyGetProfileDouble(kBoardPhotoSection, u"CX", 0.65);
    cy = QyGetProfileDouble(kBoardPhotoSection, u"CY", 0.65);
  } else {
    BoardCentreIn(display_, board_, &cx, &cy);
  }
  // Without a board a 1 by 1 size stands in, so the photo can still be fitted.
  const int boardW = boardImage_ ? boardImage_->GetWidth() : 1, boardH = boardImage_ ? boardImage_->GetHeight() : 1;
  // The current visible part is not passed in, so a zoom or pan is lost whenever the board is
  // placed again: after a drag, a size step or a resize.
  const BoardPlacement placed =
      PlaceBoardRects(photo_->GetWidth(), photo_->GetHeight(), width(), height(), boardW, boardH, factor_, cx, cy);
  view_ = placed.view;
  display_ = placed.display;
  board_ = placed.board;
  scale_ = placed.scale;
  // Stored on every placement, not on confirming, so the automatic mode uses the last placement
  // even if that dialog was cancelled.
  QyWriteProfileDouble(kBoardPhotoSection, u"CX", placed.cx);
  QyWriteProfileDouble(kBoardPhotoSection, u"CY", placed.cy);
  QyWriteProfileDouble(kBoardPhotoSection, u"Factor", factor_);
  update();
}

void CBoardPhotoDlg::ImView::SetViewRect(const BoardRect& wanted) {
  // Only the visible part changes. The board keeps its place in the view while the photo zooms
  // beneath it, and the composed result is unaffected.
  view_ = BoardVisiblePart(wanted, width(), height());
  scale_ = width() / (view_.Width() + 1);
  update();
}

void CBoardPhotoDlg::ImView::SetAlpha(int alpha) {
  alpha_ = alpha;
  update();
}

QPointF CBoardPhotoDlg::ImView::ImageToClient(QPointF p) const {
  // A side of zero is replaced by 1 to avoid dividing by it. With a visible part from 100, 200
  // wide, shown from 10, 400 wide, image x 150 maps to 50 / 200 * 400 + 10 = 110.
  const double vw = view_.Width() != 0 ? view_.Width() : 1, vh = view_.Height() != 0 ? view_.Height() : 1;
  return {(p.x() - view_.x1) / vw * display_.Width() + display_.x1,
          (p.y() - view_.y1) / vh * display_.Height() + display_.y1};
}

QPointF CBoardPhotoDlg::ImView::ClientToImage(QPointF p) const {
  // The inverse of ImageToClient: with the same numbers, view x 110 gives 200 * (100 / 400) + 100
  // = 150.
  const double dw = display_.Width() != 0 ? display_.Width() : 1, dh = display_.Height() != 0 ? display_.Height() : 1;
  return {view_.Width() * ((p.x() - display_.x1) / dw) + view_.x1,
          view_.Height() * ((p.y() - display_.y1) / dh) + view_.y1};
}

void CBoardPhotoDlg::ImView::paintEvent(QPaintEvent*) {
  // Everything is drawn into an image first and copied to the widget in one step. The inverted
  // rectangle depends on this too, since raster operations need Qt's raster engine, which paints
  // on a QImage.
  QImage canvas(size(), QImage::Format_RGB32);
  QPainter painter(&canvas);
  if (photo_ == nullptr) {
    canvas.fill(Qt::white);
    painter.fillRect(rect(), QBrush(QColor(kBoardViewSilver), Qt::DiagCrossPattern));
  } else {
    canvas.fill(kBoardViewSilver);
    const QRectF target(display_.x1, display_.y1, display_.Width(), display_.Height());
    const QRectF source(view_.x1, view_.y1, view_.Width() + 1, view_.Height() + 1);
    painter.drawImage(target, photoPicture_, source);
    const int o = alpha_ & 0xFF;
    // Both 0 and 255 mean fully opaque; values between them scale, so 128 gives about 0.5.
    painter.setOpacity(o == 0 || o == 255 ? 1.0 : o / 255.0);
    const QRect board(static_cast<int>(std::lround(board_.x1)), static_cast<int>(std::lround(board_.y1)),
                      static_cast<int>(std::lround(board_.Width())), static_cast<int>(std::lround(board_.Height())));
    painter.drawImage(board, boardPicture_);
    painter.setOpacity(1.0);
    // The zoom rectangle of a middle drag, drawn inverted over the picture.
    if (tool_ && tool_->mode == kZoomIn && tool_->started) {
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(QPen(Qt::white, 3, Qt::DashLine));
      painter.drawRect(QRectF(ImageToClient(tool_->start), ImageToClient(tool_->current)).normalized());
    }
  }
  painter.end();
  QPainter(this).drawImage(0, 0, canvas);
}

void CBoardPhotoDlg::ImView::resizeEvent(QResizeEvent*) { update(); }

bool CBoardPhotoDlg::ImView::StartZoom(int mode, QPointF start) {
  if (photo_ == nullptr) return false;
  // All tools of the view are of one kind: a new one replaces the one in
  // progress.
  KillTools();
  tool_ = std::make_unique<ImTrackZoom>();
  tool_->mode = mode;
  tool_->start = tool_->current = start;
  tool_->started = true;
  // Zooming out needs no second point, so it is applied at once and the tool is already gone on
  // return. The other modes note the time and wait for a release or another press.
  if (mode == kZoomOut) {
    Apply(start);
  } else {
    tool_->markMs = BoardToolNowMs();
  }
  return true;
}

// Completes the tool at this point, whether called for a second press or by ToolRelease.
void CBoardPhotoDlg::ImView::ToolPress(QPointF at) {
  if (!tool_) return;
  tool_->markMs = BoardToolNowMs();
  if (tool_->mode == kPlainClick) {
    update();
    return EndTool();
  }
  Apply(at);
}

void CBoardPhotoDlg::ImView::ToolRelease(QPointF at) {
  if (!tool_) return;
  // A zoom rectangle ends with any release. A pan released within 500 ms stays in progress, and
  // the next left or middle press completes it; held longer, the release does.
  if (tool_->mode == kZoomIn || BoardToolNowMs() - tool_->markMs > kBoardToolHeldMs) ToolPress(at);
}

void CBoardPhotoDlg::ImView::Apply(QPointF to) {
  if (!tool_) return;
  const QPointF from = tool_->start;
  switch (tool_->mode) {
    case kZoomIn: {
      const QPointF a = ImageToClient(from), b = ImageToClient(to);
      // Both sides must reach 4 view pixels, so a drag of 30 by 3 zooms about its midpoint.
      // Comparing in view pixels keeps the limit the same at every zoom.
      if (std::fabs(a.x() - b.x()) >= kBoardMinZoomSide && std::fabs(a.y() - b.y()) >= kBoardMinZoomSide) {
        SetViewRect(BoardSpan(from.x(), from.y(), to.x(), to.y()));
      } else {
        SetViewRect(BoardZoomIn(view_, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
      }
      break;
    }
    case kZoomOut: SetViewRect(BoardZoomOut(view_)); break;
    // Start minus end makes the photo follow the pointer: a drag from image x 300 to 250 shifts
    // the view by +50.
    case kPan: SetViewRect(BoardPan(view_, from.x() - to.x(), from.y() - to.y())); break;
    default: break;
  }
  EndTool();
}

void CBoardPhotoDlg::ImView::EndTool() {
  tool_.reset();
  update();
}

void CBoardPhotoDlg::ImView::StepBack() {
  if (tool_) EndTool();
}

// Unlike EndTool it does not repaint, as its callers either start a new tool or close the dialog.
void CBoardPhotoDlg::ImView::KillTools() { tool_.reset(); }

void CBoardPhotoDlg::ImView::mousePressEvent(QMouseEvent* event) {
  const QPointF client = event->position();
  const QPointF image = ClientToImage(client);
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  Qt::MouseButton button = event->button();
  if (button == Qt::LeftButton) {
    const QPointF at = client;
    // A press on the board starts a drag whatever the modifiers, and the code below still handles
    // the same press for the tool. The rectangle is saved so that moves are measured from the
    // press.
    if (at.x() >= board_.x1 && at.x() <= board_.x2 && at.y() >= board_.y1 && at.y() <= board_.y2) {
      dragging_ = true;
      pressAt_ = client.toPoint();
      savedBoard_ = board_;
    }
    // From here on Ctrl with the left button acts as the middle button; a drag started above stays
    // active.
    if (ctrl) button = Qt::MiddleButton;
  }
  if (button == Qt::LeftButton) {
    if (tool_) return ToolPress(image);
    StartZoom(event->modifiers() & Qt::ShiftModifier ? kPan : kPlainClick, image);
  } else if (button == Qt::MiddleButton) {
    if (tool_) return ToolPress(image);
    StartZoom(kZoomIn, image);
  } else if (button == Qt::RightButton) {
    if (tool_) return StepBack();
    StartZoom(kZoomOut, image);
  }
}

void CBoardPhotoDlg::ImView::mouseReleaseEvent(QMouseEvent* event) {
  // Converted before PlaceBoard, which resets the visible part. Afterwards the same pointer
  // position would give another image point, out of step with the tool's start.
  const QPointF image = ClientToImage(event->position());
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    PlaceBoard(0);
  }
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) ToolRelease(image);
}

void CBoardPhotoDlg::ImView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A move of (3, 2) sums to 5 and does nothing, (3, 3) sums to 6 and moves the board. This keeps
  // a slightly shaky click from shifting it.
  if (dragging_ && (at - pressAt_).manhattanLength() > kBoardDragThreshold) {
    const QPoint by = at - pressAt_;
    // Computed from the saved rectangle and the total distance, so repeated moves add no error.
    // The new place is stored only at the release.
    board_ = {savedBoard_.x1 + by.x(), savedBoard_.y1 + by.y(), savedBoard_.x2 + by.x(), savedBoard_.y2 + by.y()};
    update();
  }
  if (tool_) {
    tool_->current = ClientToImage(event->position());
    if (tool_->mode == kZoomIn) update();
  }
}

// QWidget's own handler would treat this as another press, which could complete the tool in
// progress.
void CBoardPhotoDlg::ImView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Accepted so that the event does not travel on to the dialog.
void CBoardPhotoDlg::ImView::wheelEvent(QWheelEvent* event) { event->accept(); }

void CBoardPhotoDlg::ImView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return StepBack();
  QWidget::keyPressEvent(event);
}

// ---- the dialog ----

CBoardPhotoDlg::CBoardPhotoDlg(QWidget* parent) : QyDialogBase((RegisterBoardPhotoTemplate(), kTemplateId), parent) {
  setObjectName("CBoardPhotoDlg");
  SetPlacementMode(kQyPlacePositionSize, kBoardPhotoSection);
  sizeStep_ = QyGetProfileDouble(kBoardPhotoSection, u"SSTEP", 0.1);
  auto_ = QyGetProfileInt(kBoardPhotoSection, u"Auto", 0) != 0 ? 1 : 0;
  sheet_ = QyGetProfileString(kBoardPhotoSection, u"Xls", u"");
}

// Runs for cancelled and hidden dialogs too; auto_ holds the check box's state only after
// TakeAutoCheck.
CBoardPhotoDlg::~CBoardPhotoDlg() {
  QyWriteProfileInt(kBoardPhotoSection, u"Auto", auto_);
  QyWriteProfileString(kBoardPhotoSection, u"Xls", sheet_.c_str());
}

bool CBoardPhotoDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  for (int id : {kLarger, kSmaller, kConfirm, kCancelButton}) {
    // The kit's button look.
    AttachButton(id, 0);
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
      // Enter presses no button.
      button->setAutoDefault(false);
      button->setDefault(false);
    }
  }
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kAlphaList))) {
    list->clear();
    for (int item = 0; item < kBoardAlphaItemCount; ++item)
      list->addItem(QString::fromStdU16String(BoardAlphaItemText(item)));
    // Selected before the signal is connected, so filling the list does not write the setting
    // back.
    list->setCurrentIndex(BoardItemOfAlpha(QyGetProfileInt(kBoardPhotoSection, u"Alpha", 0)));
    QObject::connect(list, &QComboBox::currentIndexChanged, this, [this](int item) { OnAlphaChange(item); });
  }
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kAutoCheck))) check->setChecked(auto_ != 0);
  SetDialogIcon(kQyAppIconId);
  caption_ = windowTitle().toStdU16String();
  // The view takes the place of its template item.
  if (QWidget* place = GetDlgItem(kView)) {
    view_ = new ImView(this);
    view_->setGeometry(place->geometry());
    place->hide();
  } else {
    view_ = new ImView(this);
    view_->setGeometry(kBoardViewX, kBoardViewY, kBoardViewWidth, kBoardViewHeight);
  }
  // The view needs its final geometry first, because placing the board uses its width and height.
  view_->SetImages(photo_, board_);
  return true;
}

bool CBoardPhotoDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kLarger: OnSizeStep(true); return true;
    case kSmaller: OnSizeStep(false); return true;
    case kConfirm:
      // The result is composed before the dialog ends, while the view still holds the rectangles.
      // Both buttons take over the check box.
      ComposeBoard();
      if (view_) view_->KillTools();
      TakeAutoCheck();
      EndDialog(plat::IDOK);
      return true;
    case kCancelButton:
      if (view_) view_->KillTools();
      TakeAutoCheck();
      EndDialog(plat::IDCANCEL);
      return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CBoardPhotoDlg::OnCancel() {
  // Escape belongs to the view's tool; only the close box closes here, and
  // it leaves the check box as it was.
  if (!closing_) return;
  closing_ = false;
  if (view_) view_->KillTools();
  EndDialog(plat::IDCANCEL);
}

void CBoardPhotoDlg::closeEvent(QCloseEvent* event) {
  // Set before the base handler runs, because OnCancel ignores a cancel without this flag.
  closing_ = true;
  QyDialogBase::closeEvent(event);
}

void CBoardPhotoDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Handles Escape while another control has the focus; with the focus in the view, the view
    // handles it itself.
    if (view_) view_->StepBack();
    return;
  }
  // Enter is no dialog key: it reaches the focused control only.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QyDialogBase::keyPressEvent(event);
}

void CBoardPhotoDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  // The view does not exist until OnInitDialog has created it.
  if (!view_) return;
  const QPoint at = view_->pos();
  // A client width of 716 gives 716 - 4 - 152 = 560. The lower limit of 1 keeps the sides positive
  // in a very small dialog.
  view_->setGeometry(at.x(), at.y(), std::max(cx - 4 - at.x(), 1), std::max(cy - 4 - at.y(), 1));
  view_->PlaceBoard(0);
}

void CBoardPhotoDlg::OnSizeStep(bool larger) {
  if (!view_) return;
  // SetFactor only stores the value; PlaceBoard then resizes the board about its present centre
  // and saves the factor.
  view_->SetFactor(BoardFactorStep(view_->Factor(), sizeStep_, larger));
  view_->PlaceBoard(0);
}

void CBoardPhotoDlg::OnAlphaChange(int item) {
  const int alpha = BoardAlphaOfItem(item);
  QyWriteProfileInt(kBoardPhotoSection, u"Alpha", alpha);
  if (view_) view_->SetAlpha(alpha);
}

void CBoardPhotoDlg::TakeAutoCheck() {
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kAutoCheck))) auto_ = check->isChecked() ? 1 : 0;
}

int CBoardPhotoDlg::ComposeBoard() {
  // Cleared first, so a missing view or image leaves no earlier result behind. The call below
  // needs its leading :: because this method hides the free function of the same name.
  result_.reset();
  if (view_ && photo_ && board_)
    result_.reset(::ComposeBoard(*photo_, *board_, view_->DisplayRect(), view_->BoardRectangle(), view_->Alpha()));
  return 1;
}

std::unique_ptr<OrvImage> CBoardPhotoDlg::ComposeHidden(QWidget* parent, const OrvImage& photo,
                                                        const OrvImage& board, std::u16string* sheet) {
  CBoardPhotoDlg dialog(parent);
  // Filled in before the automatic mode is tested, so the caller gets the sheet even when the
  // result is null.
  if (sheet) *sheet = dialog.Sheet();
  if (!dialog.GetAuto()) return nullptr;
  // Both images must be set before OnInitDialog, which passes them to the view. That call is made
  // by hand here, and it places the board from the stored settings.
  dialog.SetPhoto(&photo);
  dialog.SetBoard(&board);
  if (!dialog.BuildWindow()) return nullptr;
  dialog.OnInitDialog();
  dialog.ComposeBoard();
  // Ownership passes to the caller before the dialog is destroyed.
  return std::unique_ptr<OrvImage>(dialog.TakeResult());
}
