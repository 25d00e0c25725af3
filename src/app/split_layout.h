// The window-independent half of a dialog laid out as a split tree: the root
// node, the margins around the split area, frame-size limits and bar dragging.
#pragma once
#include <memory>

#include "app/split_node.h"

// Which frame edge a sizing drag moves.
enum class SizingEdge { kLeft, kRight, kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight, kOther };

class SplitLayout {
 public:
  // With no parent the node becomes the root, laid out over the whole client
  // area (margins 0); with a parent it becomes the parent's side 1 or 2.
  SplitNode* AddSplitNode(int orientation, SplitNode* parent, int side, int barFlag, int clientWidth,
                          int clientHeight);
  // When width and height are both given the window is first placed at
  // (0, 0, width, height).
  void AttachPane(SplitNode* node, SplitWindow* window, int side, int minWidth, int minHeight,
                  int width, int height);
  void SetSplitArea(int left, int top, int width, int height, int clientWidth, int clientHeight);
  void Relayout();
  // A new client size: the root keeps its origin and takes the size less the margins.
  void OnSize(int clientWidth, int clientHeight);
  // Keeps a proposed frame rectangle at least the root's minimum plus the margins.
  void OnSizing(SizingEdge edge, SplitRect& frame) const;

  // Mouse: a press on a bar starts a drag (true); moves follow it; the
  // release ends it and answers true when a drag ended (the share is saved then).
  bool OnButtonDown(int x, int y);
  // The orientation of the bar under the point, or -1 (the cursor shape).
  int BarOrientationAt(int x, int y);
  void OnMouseMove(int x, int y);
  bool OnButtonUp(int x, int y);
  bool IsDragging() const { return dragging_; }

  SplitNode* Root() const { return root_.get(); }
  int MarginLeft() const { return left_; }
  int MarginTop() const { return top_; }
  int MarginRight() const { return right_; }
  int MarginBottom() const { return bottom_; }

 private:
  std::unique_ptr<SplitNode> root_;
  bool dragging_ = false;
  SplitNode* dragged_ = nullptr;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};
