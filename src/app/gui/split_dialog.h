// CSplitDialog: a dialog whose child windows are the leaves of a split tree,
// with splitter bars the user drags with the mouse.
#pragma once
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/gui/qy_dialog_base.h"
#include "app/split_layout.h"

// A child widget as a window of the split tree.
class WidgetSplitWindow : public SplitWindow {
 public:
  explicit WidgetSplitWindow(QWidget* widget) : widget_(widget) {}
  SplitRect Rect() const override;
  void Place(const SplitRect& rect) override;
  void Resize(int width, int height) override;
  QWidget* Widget() const { return widget_; }

 private:
  QWidget* widget_;
};

class CSplitDialog : public QyDialogBase {
 public:
  explicit CSplitDialog(unsigned templateId, QWidget* parent = nullptr);
  ~CSplitDialog() override;

  SplitNode* AddSplitNode(int orientation, SplitNode* parent, int side, int barFlag);
  void AttachPane(SplitNode* node, QWidget* window, int side, int minWidth, int minHeight, int width = 0,
                  int height = 0);
  void SetSplitArea(int left, int top, int width, int height);
  void Relayout();
  SplitNode* Root() const { return layout_.Root(); }
  // The split area's margins from the client edges.
  const SplitLayout& Layout() const { return layout_; }
  // The split window standing for a widget (made on first use).
  WidgetSplitWindow* WindowOf(QWidget* widget);

 protected:
  // A bar drag ended: the dialog stores the pane share (posted, as the
  // message of the same meaning is).
  virtual void OnPaneShareChanged() {}
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Keeps the frame at least the tree's minimum plus the margins.
  void UpdateMinimumSize();

 private:
  void SetCursorFor(int orientation);

  SplitLayout layout_;
  std::vector<std::unique_ptr<WidgetSplitWindow>> windows_;
};
