// ArcArrow: one line-end decoration (arrowheads, bars, dots, caps, circles,
// squares, ticks, a wave) drawn at a point of a line and oriented by the
// segment that leads to it. Made for one drawing job, given a style code, a
// colour word and an outline width, then asked to draw at as many points as
// the job needs. Lengths are in target units (pixels on a device).
#pragma once
#include <cstdint>

class CDC;
class OrvAuxDev;
class QyGdiGraphics;

// 1 when the code (not reduced modulo 100) is one of the 33 decoration styles.
int IsValidArrowStyle(int code);

class ArcArrow {
 public:
  // The style is kept modulo 100 (sign of the dividend); the colour word's low
  // 24 bits are the colour and its top byte the GDI+ opacity (0: opaque).
  ArcArrow(int style, unsigned colorWord, double width);
  ~ArcArrow() = default;

  // Attaches the anti-aliased drawing context (not owned); answers this object.
  ArcArrow* SetGraphics(QyGdiGraphics* graphics) {
    m_graphics = graphics;
    return this;
  }

  // Draws the decoration of size `size` at E = (x1, y1), the line coming from
  // (x0, y0); position 0 start, 1 middle, 2 end (no shape depends on it);
  // offset a setback along the segment towards (x0, y0) (negative: beyond E).
  // Through GDI+ when a context is attached and line drawing is enabled.
  void DrawOnDC(CDC* dc, double size, double x0, double y0, double x1, double y1, int position,
                        double offset);

  // The same decoration on an output device, through its pen, fill,
  // polyline, polygon and ellipse operations, every coordinate unrounded:
  // outlines with a solid pen of the exact width, fills solid without an
  // outline. The half arrowheads keep the other barb (codes 3 and 4 lie on
  // the other side of the line), the bar is the larger of a tenth of the
  // size and the exact width thick, the triangles and squares of codes 33
  // and 34 are outlines only, and the circles of codes 35 and 36 are drawn
  // in the box one unit wider than their size: white inside for 35, hollow
  // for 36.
  void DrawOnDevice(OrvAuxDev* device, double size, double x0, double y0, double x1, double y1, int position,
                    double offset);

  int Style() const { return m_style; }
  int Alpha() const { return m_alpha; }
  int Color() const { return m_color; }
  int Width() const { return m_width; }
  double ExactWidth() const { return m_exactWidth; }

 private:
  int32_t m_style;
  int32_t m_alpha;
  int32_t m_color;
  int32_t m_width;
  double m_exactWidth;
  QyGdiGraphics* m_graphics = nullptr;
};
