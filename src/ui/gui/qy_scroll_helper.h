// QyScrollHelper: scrolls the contents of a window that is smaller than its
// contents, with a vertical bar at its right edge and a horizontal one at
// its bottom edge, each shown only while the contents are larger than the
// window in that direction. A line step is 60 pixels, a page step the page
// (client) size. Ranges and pages are told as the scroll messages see them:
// range 0 to contents - 1, page the client size, positions up to
// contents - page.
#pragma once

class QScrollBar;
class QWidget;

class QyScrollHelper {
 public:
  // The scroll codes of the bar messages.
  static constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5;

  struct BarState {
    int minimum = 0, maximum = 0, page = 0, position = 0;
  };

  QyScrollHelper() = default;
  ~QyScrollHelper();
  void AttachWnd(QWidget* window);
  void DetachWnd();
  // The contents' size; updates the bars when the window exists.
  void SetDisplaySize(int width, int height);
  // Updates the bars for the window's client size.
  void OnSize();
  // A scroll message of the window's own bars (a message from another bar
  // control, `fromControl` set, is ignored). `track` is the thumb's position
  // for the thumb codes.
  void OnHScroll(int code, int track = 0, bool fromControl = false);
  void OnVScroll(int code, int track = 0, bool fromControl = false);

  BarState Horizontal() const { return State(false); }
  BarState Vertical() const { return State(true); }
  int ScrollPosition() const { return posY_; }
  int ScrollPositionX() const { return posX_; }
  QScrollBar* Bar() const { return vbar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }

 private:
  BarState State(bool vertical) const;
  void Scroll(bool vertical, int code, int track, bool fromControl);
  void SetBar(QScrollBar* bar, int display, int page, int position);
  void MoveContents(int dx, int dy);
  void PlaceBars();

  QWidget* window_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int displayWidth_ = 0, displayHeight_ = 0;
  int pageX_ = 0, pageY_ = 0;
  int posX_ = 0, posY_ = 0;
  bool setting_ = false;
};
