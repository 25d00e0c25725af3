// CBoardPhotoDlg: "情報シートのはめ込み", the board picture of a record laid
// over one of its photos. The user sizes the board with "大きく" and "小さく",
// fades it with the transparency list and drags it in the image view;
// "確定" composes the copy. Run hidden, the dialog composes a new photo with
// the placement last chosen (the automatic mode).
//
// CBoardPhotoDlg::ImView shows the whole photo fitted into the view and the
// board over it (white transparent, with the chosen opacity), lets the board
// be dragged, and carries the zoom tool of its own: a middle press (or Ctrl
// with the left button) zooms in by a rectangle or by 2 about a click, a
// right press zooms out by 2, Shift with the left button pans, and a plain
// left click only repaints. Escape ends the tool in progress.
#pragma once
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

#include "media/board_photo.h"
#include "ui/gui/qy_dialog_base.h"

class OrvImage;

class CBoardPhotoDlg : public QyDialogBase {
 public:
  class ImView;
  static constexpr unsigned kTemplateId = 1046;
  enum ControlId { kView = 3301, kLarger = 3302, kSmaller = 3303, kConfirm = 3304, kCancelButton = 3305,
                   kAlphaList = 3201, kAutoCheck = 3601 };

  explicit CBoardPhotoDlg(QWidget* parent);
  // Stores Auto and Xls.
  ~CBoardPhotoDlg() override;

  // The images stay the caller's.
  void SetPhoto(const OrvImage* photo) { photo_ = photo; }
  void SetBoard(const OrvImage* board) { board_ = board; }
  void SetSheet(const std::u16string& sheet) { sheet_ = sheet; }
  const std::u16string& Sheet() const { return sheet_; }
  int GetAuto() const { return auto_; }
  void SetAuto(int on) { auto_ = on ? 1 : 0; }
  ImView* View() const { return view_; }
  // The composed copy, handed over to the caller (null before 確定).
  OrvImage* TakeResult() { return result_.release(); }

  // Composes the copy from the board's place in the view.
  int ComposeBoard();
  // The automatic run: null when the automatic mode is off; else the photo
  // composed with the stored placement (the window built but never shown).
  static std::unique_ptr<OrvImage> ComposeHidden(QWidget* parent, const OrvImage& photo, const OrvImage& board,
                                                 std::u16string* sheet);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnCancel() override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnSizeStep(bool larger);
  void OnAlphaChange(int item);
  // The check box's state into the auto flag.
  void TakeAutoCheck();

  int auto_ = 0;
  std::u16string sheet_;
  const OrvImage* photo_ = nullptr;
  const OrvImage* board_ = nullptr;
  std::unique_ptr<OrvImage> result_;
  double sizeStep_ = 0.1;
  ImView* view_ = nullptr;
  std::u16string caption_;
  bool closing_ = false;
};

class CBoardPhotoDlg::ImView : public QWidget {
 public:
  // The modes of the zoom tool.
  enum ZoomMode { kZoomIn = 0, kZoomOut = 1, kPan = 3, kPlainClick = 7 };

  explicit ImView(QWidget* parent);
  ~ImView() override;

  // Both stay the caller's. With a photo the board is placed from the stored
  // CX, CY and Factor.
  void SetImages(const OrvImage* photo, const OrvImage* board);
  // Places the board again: flags bit 0 takes its centre from the settings,
  // else from where it stands now; writes CX, CY and Factor.
  void PlaceBoard(int flags);

  const BoardRect& ViewRect() const { return view_; }
  void SetViewRect(const BoardRect& wanted);
  const BoardRect& DisplayRect() const { return display_; }
  const BoardRect& BoardRectangle() const { return board_; }
  double Factor() const { return factor_; }
  void SetFactor(double factor) { factor_ = factor; }
  int Alpha() const { return alpha_; }
  void SetAlpha(int alpha);
  const OrvImage* Photo() const { return photo_; }
  const OrvImage* Board() const { return boardImage_; }

  QPointF ImageToClient(QPointF image) const;
  QPointF ClientToImage(QPointF client) const;
  // Starts the zoom tool in the mode at the image point, replacing a tool in
  // progress; false without a photo.
  bool StartZoom(int mode, QPointF start);
  bool HasTool() const { return tool_ != nullptr; }
  int ToolMode() const { return tool_ ? tool_->mode : -1; }
  // Escape: the tool in progress ends.
  void StepBack();
  void KillTools();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct ImTrackZoom {
    int mode = kPlainClick;
    QPointF start, current;  // image pixels
    bool started = false;
    qint64 markMs = 0;  // the last activation or press
  };
  void ToolPress(QPointF at);
  void ToolRelease(QPointF at);
  void Apply(QPointF to);
  void EndTool();

  const OrvImage* photo_ = nullptr;
  const OrvImage* boardImage_ = nullptr;
  QImage photoPicture_, boardPicture_;
  BoardRect view_, display_, board_;
  double scale_ = 1.0;
  double factor_ = 0.25;
  int alpha_ = 0;
  bool dragging_ = false;
  QPoint pressAt_;
  BoardRect savedBoard_;
  std::unique_ptr<ImTrackZoom> tool_;
};
