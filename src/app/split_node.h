// A binary split tree of child windows with a splitter bar between the two
// sides of each node. A bar's position is the current size of the window (or
// sub-tree) on its first side; the tree keeps no position of its own.
#pragma once
#include <memory>

struct SplitRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const SplitRect&) const = default;
};

// What the layout needs of a window on one side of a node.
class SplitWindow {
 public:
  virtual ~SplitWindow() = default;
  // The window's rectangle in the dialog's client coordinates.
  virtual SplitRect Rect() const = 0;
  // Moves it without repainting, then repaints it at once (a layout step).
  virtual void Place(const SplitRect& rect) = 0;
  // Resizes it, keeping its top-left corner, with repainting.
  virtual void Resize(int width, int height) = 0;
};

// The width of every splitter bar, in pixels (5 unless set).
int GetSplitterWidth();
void SetSplitterWidth(int pixels);

class SplitNode {
 public:
  enum Kind { kNothing = 0, kNode = 1, kWindow = 2 };
  enum Orientation { kStacked = 0, kSideBySide = 1 };
  // Added to every node's minimum, whatever the splitter width.
  static constexpr int kMinimumPadding = 5;

  explicit SplitNode(int orientation = kSideBySide, int barFlag = 1)
      : orientation_(orientation), barFlag_(barFlag) {}
  SplitNode(const SplitNode&) = delete;
  SplitNode& operator=(const SplitNode&) = delete;

  // Side 1 or 2. A node is owned from then on; a window is not.
  void SetChildNode(int side, std::unique_ptr<SplitNode> child);
  void SetChildWindow(int side, SplitWindow* window, int minWidth, int minHeight);
  SplitNode* ChildNode(int side) const;
  SplitWindow* ChildWindow(int side) const;
  // Replaces the window of a side, keeping its minimum size and shown flag.
  void SwitchWindow(int side, SplitWindow* window);
  void SetWindowShown(int side, bool shown);
  void SetNodeShown(bool shown) { nodeShown_ = shown; }

  int MinWidth() const;
  int MinHeight() const;
  // The window reached by following first children (0 when the side is empty).
  int FirstPaneWidth() const;
  int FirstPaneHeight() const;
  void SetFirstPaneWidth(int width);
  void SetFirstPaneHeight(int height);

  // Lays the node out in (x, y, w, h), raised to its minimum size.
  void Layout(int x, int y, int w, int h);
  void Relayout() { Layout(x_, y_, width_, height_); }
  // The node among this one and its two child nodes whose bar holds the point.
  SplitNode* HitBar(int x, int y);
  // Moves this node's bar to the point, within the minimums, and lays out.
  void MoveBarTo(int x, int y);

  int Orientation() const { return orientation_; }
  void SetOrientation(int orientation) { orientation_ = orientation; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const SplitRect& Bar() const { return bar_; }

 private:
  struct Side {
    Kind kind = kNothing;
    std::unique_ptr<SplitNode> node;
    SplitWindow* window = nullptr;
    int minWidth = 0, minHeight = 0;
    bool shown = true;
  };
  const Side& side(int which) const { return which == 1 ? first_ : second_; }
  Side& side(int which) { return which == 1 ? first_ : second_; }
  int SideMinWidth(int which) const;
  int SideMinHeight(int which) const;
  bool SideShown(int which) const;
  void PlaceSide(int which, const SplitRect& rect);

  Side first_, second_;
  int orientation_;
  int width_ = 0, height_ = 0;
  int x_ = 0, y_ = 0;
  bool nodeShown_ = true;
  SplitRect bar_;
  int barFlag_;
};
