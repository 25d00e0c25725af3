#include "app/split_layout.h"

SplitNode* SplitLayout::AddSplitNode(int orientation, SplitNode* parent, int side, int barFlag,
                                     int clientWidth, int clientHeight) {
  auto node = std::make_unique<SplitNode>(orientation, barFlag);
  SplitNode* made = node.get();
  if (parent) {
    parent->SetChildNode(side, std::move(node));
    return made;
  }
  left_ = top_ = right_ = bottom_ = 0;
  root_ = std::move(node);
  root_->Layout(0, 0, clientWidth, clientHeight);
  return made;
}

void SplitLayout::AttachPane(SplitNode* node, SplitWindow* window, int side, int minWidth, int minHeight,
                             int width, int height) {
  if (!node) return;
  if (window && width != 0 && height != 0) window->Place({0, 0, width, height});
  node->SetChildWindow(side, window, minWidth, minHeight);
}

void SplitLayout::SetSplitArea(int left, int top, int width, int height, int clientWidth,
                               int clientHeight) {
  if (!root_) return;
  left_ = left;
  top_ = top;
  right_ = clientWidth - (left + width);
  bottom_ = clientHeight - (top + height);
  root_->Layout(left, top, width, height);
}

void SplitLayout::Relayout() {
  if (root_) root_->Relayout();
}

void SplitLayout::OnSize(int clientWidth, int clientHeight) {
  if (root_)
    root_->Layout(root_->X(), root_->Y(), clientWidth - left_ - right_, clientHeight - top_ - bottom_);
}

void SplitLayout::OnSizing(SizingEdge edge, SplitRect& frame) const {
  if (!root_) return;
  const int minWidth = root_->MinWidth() + left_ + right_;
  const int minHeight = root_->MinHeight() + top_ + bottom_;
  if (frame.Height() < minHeight) {
    if (edge == SizingEdge::kTop || edge == SizingEdge::kTopLeft || edge == SizingEdge::kTopRight)
      frame.top = frame.bottom - minHeight;
    else if (edge == SizingEdge::kBottom || edge == SizingEdge::kBottomLeft || edge == SizingEdge::kBottomRight)
      frame.bottom = frame.top + minHeight;
  }
  if (frame.Width() < minWidth) {
    if (edge == SizingEdge::kLeft || edge == SizingEdge::kTopLeft || edge == SizingEdge::kBottomLeft)
      frame.left = frame.right - minWidth;
    else if (edge == SizingEdge::kRight || edge == SizingEdge::kTopRight || edge == SizingEdge::kBottomRight)
      frame.right = frame.left + minWidth;
  }
}

bool SplitLayout::OnButtonDown(int x, int y) {
  if (!root_) return false;
  SplitNode* hit = root_->HitBar(x, y);
  if (!hit) return false;
  dragged_ = hit;
  dragging_ = true;
  return true;
}

int SplitLayout::BarOrientationAt(int x, int y) {
  if (dragging_ && dragged_) return dragged_->Orientation();
  SplitNode* hit = root_ ? root_->HitBar(x, y) : nullptr;
  return hit ? hit->Orientation() : -1;
}

void SplitLayout::OnMouseMove(int x, int y) {
  if (dragging_ && dragged_) dragged_->MoveBarTo(x, y);
}

bool SplitLayout::OnButtonUp(int x, int y) {
  if (!dragging_) return false;
  dragging_ = false;
  if (dragged_) dragged_->MoveBarTo(x, y);
  dragged_ = nullptr;
  return true;
}
