// OrvTextFrame: the frame around a label's text box (a line under it, a
// rectangle, a circle, a box with round or pointed ends, each single or
// double, or a vector symbol of the rendering parameters stretched over the
// box), drawn from the four corners of the possibly rotated text box in
// device pixels through GDI or a GDI+ context, or made into a clipping
// region instead. The style comes from a 104-byte text-box record. The
// symbology the frame needs (the GDI pen of its line, the vector-symbol text
// boxes and their drawing) comes from its owner, the renderer.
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

// A frame line as the symbology's arc pen takes it: style word, colour,
// width in millimetres.
struct OrvFrameLine {
  uint32_t style = 0;
  uint32_t color = 0;
  float widthMm = 0;
};

// One vector-symbol frame: the text box found, where and how large its
// symbol is drawn (centre in device pixels, sizes and margin in
// millimetres, angle in radians counter-clockwise on the device), and the
// line and fill that replace the symbol's own when the style gives them.
struct OrvSymbolFrameCall {
  const void* textBox = nullptr;
  QyGdiGraphics* graphics = nullptr;
  HDC dc = nullptr;
  POINT centre{0, 0};
  double widthMm = 0, heightMm = 0, angle = 0, dpi = 96, marginMm = 0;
  bool lineOverride = false;
  OrvFrameLine line;
  bool fillOverride = false;
  uint32_t fillColor = 0;
  uint8_t fillAlpha = 0;
};

// What the frame asks of the symbology.
struct OrvTextFrameSymbology {
  // The GDI pen of the line at the resolution; the caller deletes it.
  HPEN (*createArcPen)(const OrvFrameLine& line, double dpi);
  // The text box of the class code in the rendering parameters when it
  // carries a vector symbol, else null.
  const void* (*findVectorTextBox)(const void* renderParams, int32_t code);
  void (*drawSymbolFrame)(const OrvSymbolFrameCall& call);
  // The region of the same frame, owned by the caller; null for none.
  HRGN (*symbolFrameRegion)(const OrvSymbolFrameCall& call);
};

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
  void SetSymbology(const OrvTextFrameSymbology* functions) { symbology = functions; }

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
  QyGdiGraphics* graphics = nullptr;  // not owned; when set, frames draw through it
  const OrvTextFrameSymbology* symbology = nullptr;  // not owned

 private:
  void DrawSymbolFrame(HDC dc, const POINT corners[4], double dotsPerInch);
};

// The rings a frame of kinds 2, 4 and 5 outlines (single form), from the
// corners; used by the drawing and the region mode.
std::vector<POINT> OrvTextFrameRing(int32_t shape, const POINT corners[4]);
