// GpsMarker: one animated position marker drawn over the map view: a filled
// core and a ring that grows and fades frame by frame. In sprite mode it
// draws in a sprite window of its own laid over the view (a transparent
// child that takes no input), so showing, moving and hiding it never
// touches the map picture underneath. In direct mode it draws straight into
// a picture, saving the pixels beneath its box first and putting them back
// before the next frame and when it hides.
#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QPainter;

// A transparent child window over the map view for one marker: it paints
// only its marker, and every mouse event goes through to the view.
class SpriteWnd : public QWidget {
 public:
  SpriteWnd(QWidget* parent, int id);
  void SetMarker(const class GpsMarker* marker) { marker_ = marker; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const GpsMarker* marker_ = nullptr;
};

// A sprite window over the parent (child id 9998 the GPS marker, 9999 the
// target marker), the parent's client size.
SpriteWnd* CreateSpriteWnd(QWidget* parent, int id);

class GpsMarker {
 public:
  // Sprite mode: `target` is the sprite window (or any widget whose paint
  // calls Paint) repainted when the marker changes (not owned).
  explicit GpsMarker(QWidget* target);
  // Direct mode: the marker draws into the picture (not owned).
  explicit GpsMarker(QImage* picture);
  virtual ~GpsMarker() = default;

  // A Windows colour value 0x00BBGGRR; the default is 0xFF0000 (blue).
  void SetColor(uint32_t colorRef) { color_ = colorRef; }
  uint32_t Color() const { return color_; }
  int SpriteMode() const { return picture_ == nullptr ? 1 : 0; }
  // Takes a new sprite window and forgets any saved pixels.
  void Rebind(QWidget* target);
  // One animation frame at a client point: core and ring radii in pixels,
  // the ring's opacity 0..255.
  void DrawFrame(int x, int y, int coreRadius, int ringRadius, int reserved, int alpha);
  // Takes the marker off the view (direct mode: the saved pixels back).
  void Hide();
  // The view repainted under the marker: the saved pixels are stale, the
  // current frame shows again.
  void Reset();
  // Direct mode: copies the picture's pixels of the rectangle aside
  // (growing the copy when it is smaller), and back.
  void SaveBackground(const QRect& rect);
  void RestoreBackground();
  bool HasSavedBackground() const { return saved_; }
  bool IsShown() const { return shown_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int RingRadius() const { return ring_; }
  int Alpha() const { return alpha_; }

  // The alpha of the sprite window's whole layer: twice the frame's alpha,
  // at most 250 (200 before the first frame).
  int SpriteAlpha() const;
  // Draws the current frame (the sprite window's paint calls it).
  void Paint(QPainter& painter) const;

 private:
  QWidget* target_ = nullptr;
  QImage* picture_ = nullptr;
  QImage background_;
  QRect savedRect_;
  bool saved_ = false;
  uint32_t color_ = 0xFF0000;
  bool shown_ = false;
  int x_ = 0, y_ = 0, core_ = 0, ring_ = 0, alpha_ = 0;
};
