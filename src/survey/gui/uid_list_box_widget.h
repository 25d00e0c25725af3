// UIDListBoxWidget: the record list's window (control 1001 of the record
// pane). It draws the rows of its UIDListBox owner-drawn, in the record's
// status colours with the record's display text centred and shrunk to fit,
// scrolls them, and reports a tap on a row as a selection change. Like any
// list box it also moves its selection with the arrow, page, Home and End
// keys, which walk the survey points one by one on a keyboard.
#pragma once
#include <QWidget>

#include <functional>
#include <memory>

#include "survey/gui/owner_drawn_list.h"

class QPainter;
class QScrollBar;
class UIDListBox;

class UIDListBoxWidget : public QWidget {
 public:
  // The widget does not own the model.
  UIDListBoxWidget(UIDListBox* model, QWidget* parent);
  ~UIDListBoxWidget() override;

  UIDListBox* Model() const { return model_; }
  // Runs after a tap has selected a row (the pane's selection handler).
  void SetSelChangeHandler(std::function<void()> handler) { onSelChange_ = std::move(handler); }
  // The row under the point, -1 for none.
  int RowAt(int y) const;
  // Draws one row into the rectangle, as the list draws it.
  void DrawRow(QPainter& painter, int row, const QRect& rect, bool selected) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SyncScrollBar();
  // Rows that fit into the window at the item height (at least 1).
  int RowsPerPage() const;
  int EffectiveTop() const { return list_->EffectiveTop(); }
  int MaxTop() const { return list_->MaxTop(); }
  QRect RowsArea() const { return list_->RowsArea(); }

  UIDListBox* model_;
  std::unique_ptr<OwnerDrawnList<UIDListBox>> list_;
  std::function<void()> onSelChange_;
};
