// OrvTextFrame: the frame around a label's text box (a line under it, a
// rectangle, a circle, a box with round or pointed ends, each single or
// double), drawn from the four corners of the possibly rotated text box in
// device pixels, or made into a clipping region instead. The style comes
// from a 104-byte text-box record. Frames of vector symbols belong to the
// symbology; without its rendering parameters they draw nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"

class QyGdiGraphics;

// Frame kinds: 0 none, 1 underline, 2 rectangle, 3 circle, 4 round ends,
// 5 pointed ends; 6 to 10 the double forms of 1 to 5.
enum OrvTextFrameKind : int32_t {
  kOrvFrameNone = 0,
  kOrvFrameUnderline = 1,
  kOrvFrameRectangle = 2,
  kOrvFrameCircle = 3,
  kOrvFrameRoundEnds = 4,
  kOrvFramePointedEnds = 5,
  kOrvFrameDoubleOffset = 5,  // kind + 5: the double form
  kOrvFrameLastShape = 10,
};

inline constexpr int kOrvTextBoxRecordSize = 104;
inline constexpr int kOrvFramePenSize = 784;

class OrvTextFrame {
 public:
  OrvTextFrame();
  ~OrvTextFrame();
  OrvTextFrame(const OrvTextFrame&) = delete;
  OrvTextFrame& operator=(const OrvTextFrame&) = delete;

  // The line pen gets only the style (5, the null pen, when the style's top
  // byte is not 0), the colour and the width in millimetres.
  void SetStyleValues(int32_t kind, uint32_t lineStyle, float lineWidth, uint32_t lineColor, uint32_t fillColor,
                      uint8_t fillAlpha, double gap);
  // A 104-byte text-box record (first word 104); other records are ignored.
  void SetStyle(const uint8_t* record);
  void SetStyleWithParams(const uint8_t* record, const void* renderParams);
  // Draws the frame around the corners p0 (upper left, along the text) to
  // p3 (lower left), or makes the region in region mode. A resolution of 0
  // takes the context's horizontal dots per inch.
  void Draw(HDC dc, const POINT corners[4], double dotsPerInch);
  void ReleaseRegion();
  HRGN DetachRegion();
  // The region of the last region-mode drawing, handed over to the caller,
  // who deletes it; null when there is none.
  HRGN TakeRegion() { return DetachRegion(); }
  // 1: the next drawings only make the outline region; 0: they draw.
  void SetBuildRegion(int on) { regionMode = on; }
  // The factor on the line widths.
  void SetScale(double factor) { scale = factor; }
  void SetGdiGraphics(QyGdiGraphics* context) { graphics = context; }

  int32_t kind = 0;
  uint8_t linePen[kOrvFramePenSize] = {};
  uint32_t fillColor = 0;  // top bit set: no fill
  double resolution = 96.0;
  double gap = 1.5;  // millimetres between the lines of a double frame
  uint8_t fillAlpha = 0;
  double scale = 1.0;
  const void* renderParams = nullptr;  // not owned
  uint8_t style[kOrvTextBoxRecordSize] = {};
  HRGN region = nullptr;
  int32_t regionMode = 0;
  QyGdiGraphics* graphics = nullptr;  // not owned; frames draw through GDI here
};

// The rings a frame of kinds 2, 4 and 5 outlines (single form), from the
// corners; used by the drawing and the region mode.
std::vector<POINT> OrvTextFrameRing(int32_t shape, const POINT corners[4]);
