#include "app/split_node.h"

#include <algorithm>

namespace {
int g_splitterWidth = 5;
}  // namespace

int GetSplitterWidth() { return g_splitterWidth; }
void SetSplitterWidth(int pixels) { g_splitterWidth = pixels; }

void SplitNode::SetChildNode(int which, std::unique_ptr<SplitNode> child) {
  Side& s = side(which);
  s.kind = kNode;
  s.node = std::move(child);
  s.window = nullptr;
}

void SplitNode::SetChildWindow(int which, SplitWindow* window, int minWidth, int minHeight) {
  Side& s = side(which);
  s.kind = kWindow;
  s.node.reset();
  s.window = window;
  s.minWidth = minWidth;
  s.minHeight = minHeight;
  s.shown = true;
}

SplitNode* SplitNode::ChildNode(int which) const {
  return side(which).kind == kNode ? side(which).node.get() : nullptr;
}

SplitWindow* SplitNode::ChildWindow(int which) const {
  return side(which).kind == kWindow ? side(which).window : nullptr;
}

void SplitNode::SwitchWindow(int which, SplitWindow* window) {
  if (side(which).kind == kWindow) side(which).window = window;
}

void SplitNode::SetWindowShown(int which, bool shown) { side(which).shown = shown; }

int SplitNode::SideMinWidth(int which) const {
  const Side& s = side(which);
  if (s.kind == kNode) return s.node->MinWidth();
  return s.kind == kWindow ? s.minWidth : 0;
}

int SplitNode::SideMinHeight(int which) const {
  const Side& s = side(which);
  if (s.kind == kNode) return s.node->MinHeight();
  return s.kind == kWindow ? s.minHeight : 0;
}

bool SplitNode::SideShown(int which) const {
  const Side& s = side(which);
  if (s.kind == kNode) return s.node->nodeShown_;
  return s.kind == kWindow && s.shown;
}

int SplitNode::MinWidth() const {
  const int a = SideMinWidth(1), b = SideMinWidth(2);
  return (orientation_ == kSideBySide ? a + b : std::max(a, b)) + kMinimumPadding;
}

int SplitNode::MinHeight() const {
  const int a = SideMinHeight(1), b = SideMinHeight(2);
  return (orientation_ == kStacked ? a + b : std::max(a, b)) + kMinimumPadding;
}

int SplitNode::FirstPaneWidth() const {
  if (first_.kind == kNode) return first_.node->FirstPaneWidth();
  return first_.kind == kWindow && first_.window ? first_.window->Rect().Width() : 0;
}

int SplitNode::FirstPaneHeight() const {
  if (first_.kind == kNode) return first_.node->FirstPaneHeight();
  return first_.kind == kWindow && first_.window ? first_.window->Rect().Height() : 0;
}

void SplitNode::SetFirstPaneWidth(int width) {
  if (first_.kind == kNode) {
    first_.node->width_ = width;
    first_.node->SetFirstPaneWidth(width);
  } else if (first_.kind == kWindow && first_.window) {
    first_.window->Resize(width, first_.window->Rect().Height());
  }
}

void SplitNode::SetFirstPaneHeight(int height) {
  if (first_.kind == kNode) {
    first_.node->height_ = height;
    first_.node->SetFirstPaneHeight(height);
  } else if (first_.kind == kWindow && first_.window) {
    first_.window->Resize(first_.window->Rect().Width(), height);
  }
}

void SplitNode::PlaceSide(int which, const SplitRect& rect) {
  Side& s = side(which);
  if (s.kind == kNode)
    s.node->Layout(rect.left, rect.top, rect.Width(), rect.Height());
  else if (s.kind == kWindow && s.window)
    s.window->Place(rect);
}

void SplitNode::Layout(int x, int y, int w, int h) {
  if (!first_.shown && !second_.shown) return;
  w = std::max(w, MinWidth());
  h = std::max(h, MinHeight());
  x_ = x, y_ = y, width_ = w, height_ = h;
  const int bar = g_splitterWidth;
  const bool firstShown = SideShown(1), secondShown = SideShown(2);
  SplitRect firstRect, secondRect;
  if (orientation_ == kStacked) {
    int c = FirstPaneHeight();
    if (h - c < SideMinHeight(2)) c = h - SideMinHeight(2);
    int secondTop = y;
    if (firstShown) {
      secondTop = y + c + bar;
      secondRect = {x, secondTop, x + w, secondTop + h - c - bar};
      if (!secondShown) c = h;
    } else {
      secondRect = {x, y, x + w, y + h};
    }
    bar_ = {x, secondTop - bar, x + w, secondTop};
    firstRect = {x, y, x + w, y + c};
  } else if (orientation_ == kSideBySide) {
    int b = FirstPaneWidth();
    if (w - b < SideMinWidth(2)) b = w - SideMinWidth(2);
    int secondLeft = x;
    if (firstShown) {
      secondLeft = x + b + bar;
      secondRect = {secondLeft, y, secondLeft + w - b - bar, y + h};
      if (!secondShown) b = w;
    } else {
      secondRect = {x, y, x + w, y + h};
    }
    bar_ = {secondLeft - bar, y, secondLeft, y + h};
    firstRect = {x, y, x + b, y + h};
  } else {
    bar_ = {};
  }
  if (!firstShown || !secondShown || barFlag_ == 0) bar_ = {};
  if (firstShown) PlaceSide(1, firstRect);
  if (secondShown) PlaceSide(2, secondRect);
}

SplitNode* SplitNode::HitBar(int x, int y) {
  if (bar_.Contains(x, y)) return this;
  for (int which : {1, 2})
    if (SplitNode* child = ChildNode(which); child && child->bar_.Contains(x, y)) return child;
  return nullptr;
}

void SplitNode::MoveBarTo(int x, int y) {
  if (orientation_ == kStacked) {
    const int limited = std::clamp(y, y_ + SideMinHeight(1), std::max(y_ + SideMinHeight(1), y_ + height_ - SideMinHeight(2)));
    SetFirstPaneHeight(limited - y_);
  } else {
    const int limited = std::clamp(x, x_ + SideMinWidth(1), std::max(x_ + SideMinWidth(1), x_ + width_ - SideMinWidth(2)));
    SetFirstPaneWidth(limited - x_);
  }
  Relayout();
}
