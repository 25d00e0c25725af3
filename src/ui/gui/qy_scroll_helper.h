// QyScrollHelper: scrolls the contents of a window that is smaller than its
// contents with a vertical scroll bar at its right edge. A line step is 60
// pixels, a page step the page (client) size.
#pragma once

class QScrollBar;
class QWidget;

class QyScrollHelper {
 public:
  QyScrollHelper() = default;
  ~QyScrollHelper();
  void Attach(QWidget* window);
  void Detach();
  // The contents' size; recomputes the bar when the window exists.
  void SetDisplaySize(int width, int height);
  // Recomputes page, position and range for the window's client size.
  void OnSize();
  int ScrollPosition() const { return position_; }
  int PageHeight() const { return page_; }
  QScrollBar* Bar() const { return bar_; }
  // Moves to a position (kept within 0 and contents - page) and scrolls the
  // children by the difference.
  void ScrollTo(int position);

 private:
  QWidget* window_ = nullptr;
  QScrollBar* bar_ = nullptr;
  int displayWidth_ = 0, displayHeight_ = 0;
  int page_ = 0, position_ = 0;
};
