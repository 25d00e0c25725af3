// GpsMarker: one animated position marker drawn over the map view: a filled
// core and a ring that grows and fades frame by frame. It draws on the
// view's overlay (the transparent layer above the map), so showing, moving
// and hiding it never touches the map picture underneath.
#pragma once
#include <cstdint>

class QPainter;
class QWidget;

class GpsMarker {
 public:
  // `overlay` is the widget repainted when the marker changes (not owned).
  explicit GpsMarker(QWidget* overlay);

  // A Windows colour value 0x00BBGGRR; the default is 0xFF0000 (blue).
  void SetColor(uint32_t colorRef) { color_ = colorRef; }
  uint32_t Color() const { return color_; }
  // One animation frame at a client point: core and ring radii in pixels,
  // the ring's opacity 0..255.
  void DrawFrame(int x, int y, int coreRadius, int ringRadius, int reserved, int alpha);
  // Takes the marker off the view.
  void Hide();
  // The view repainted under the marker: shows the current frame again.
  void Reset();
  bool IsShown() const { return shown_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int RingRadius() const { return ring_; }
  int Alpha() const { return alpha_; }

  // Draws the current frame (the overlay's paint calls it).
  void Paint(QPainter& painter) const;

 private:
  QWidget* overlay_;
  uint32_t color_ = 0xFF0000;
  bool shown_ = false;
  int x_ = 0, y_ = 0, core_ = 0, ring_ = 0, alpha_ = 0;
};
