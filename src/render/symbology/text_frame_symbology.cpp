/*
 * Supplies the functions through which a text frame gets its line pen, finds a vector text box,
 * draws it and makes its region. The textBox in a frame call must be a non-null pointer from
 * FindVectorTextBox, since DrawSymbolFrame and SymbolFrameRegion cast it back to a PntPat without
 * a test.
 */
#include "render/symbology/text_frame_symbology.h"

#include <cmath>

#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

ArcPen PenOf(const OrvFrameLine& line) {
  ArcPen pen{};
  pen.Style = line.style;
  pen.Color = line.color;
  pen.Width = line.widthMm;
  return pen;
}

int WholeDpi(double dpi) { return static_cast<int>(std::lround(dpi)); }

HPEN FrameArcPen(const OrvFrameLine& line, double dpi) {
  const ArcPen pen = PenOf(line);
  return CreateArcPen(&pen, WholeDpi(dpi));
}

const void* FindVectorTextBox(const void* renderParams, int32_t code) {
  auto* params = static_cast<RenderParams*>(const_cast<void*>(renderParams));
  PntPat* box = params->FindTextBox(code, 1, nullptr);
  // A box counts only when the low two bits of its kind equal 2; another kind gives null, just as
  // an unknown code does.
  return box != nullptr && (GetPntPatKind(box) & 3) == 2 ? box : nullptr;
}

void DrawSymbolFrame(const OrvSymbolFrameCall& call) {
  const auto* box = static_cast<const PntPat*>(call.textBox);
  // Pen and brush are filled in either way, but reach the drawing only when their override flag is
  // set; otherwise null is passed.
  const ArcPen pen = PenOf(call.line);
  PolBrush brush{};
  brush.Color = call.fillColor;
  brush.Alpha = call.fillAlpha;
  // A text box whose GDI+ flag has bit 0 set is drawn through GDI.
  QyGdiGraphics* graphics = (box->GdiplusFlag & 1) ? nullptr : call.graphics;
  DrawVectorSymbol(graphics, call.dc, box, call.centre.x, call.centre.y, call.widthMm, call.angle,
                   call.lineOverride ? &pen : nullptr, call.fillOverride ? &brush : nullptr, WholeDpi(call.dpi),
                   call.heightMm, call.marginMm, 1.0);
}

HRGN SymbolFrameRegion(const OrvSymbolFrameCall& call) {
  return CreateVectorSymbolRegion(static_cast<const PntPat*>(call.textBox), call.centre.x, call.centre.y,
                                  call.widthMm, call.angle, WholeDpi(call.dpi), call.heightMm, call.marginMm);
}

// Has static storage, so the pointer handed out stays valid and must not be freed.
constexpr OrvTextFrameSymbology kSymbology{&FrameArcPen, &FindVectorTextBox, &DrawSymbolFrame, &SymbolFrameRegion};

}  // namespace

const OrvTextFrameSymbology* TextFrameSymbology() { return &kSymbology; }
