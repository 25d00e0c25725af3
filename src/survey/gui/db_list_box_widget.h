// DBListBoxWidget: the window of the field list (control 1002) and of the
// pinned-field list (control 1003) of the record pane. It draws the rows of
// its DBListBox owner-drawn (group headers, labelled member rows, companion
// halves, colour swatches and check marks), scrolls them, keeps the sticky
// group header, shows the row tooltips and reports a tap on a row.
#pragma once
#include <QWidget>

#include <functional>
#include <memory>

#include "survey/gui/owner_drawn_list.h"

class DBListBox;
class QPainter;
class QScrollBar;

class DBListBoxWidget : public QWidget {
 public:
  // The widget does not own the model.
  DBListBoxWidget(DBListBox* model, QWidget* parent);
  ~DBListBoxWidget() override;

  DBListBox* Model() const { return model_; }
  // Runs after a tap has selected a row (the pane's field-list handler).
  void SetSelChangeHandler(std::function<void()> handler) { onSelChange_ = std::move(handler); }
  // The row under the point, -1 for none.
  int RowAt(int y) const;
  // Draws one row into the rectangle as the list draws it; asHeader draws it
  // as its group's header. Stores the row's tooltip.
  void DrawRow(QPainter& painter, int row, const QRect& rect, bool asHeader) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void SyncScrollBar();
  int EffectiveTop() const { return list_->EffectiveTop(); }
  int MaxTop() const { return list_->MaxTop(); }
  QRect RowsArea() const { return list_->RowsArea(); }

  DBListBox* model_;
  std::unique_ptr<OwnerDrawnList<DBListBox>> list_;
  std::function<void()> onSelChange_;
};
