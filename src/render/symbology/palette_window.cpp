#include "render/symbology/palette_window.h"

#include <cstddef>
#include <cstring>

#include "core/orv_field_io.h"
#include "core/orv_logfont_bytes.h"
#include "platform/plat_default_font.h"

static_assert(offsetof(PaletteWindow, ShowCaption) == 68);
static_assert(offsetof(PaletteWindow, Dan) == 132);
static_assert(offsetof(PaletteWindow, Font) == 144);
static_assert(offsetof(PaletteWindow, FontColor) == 236);
static_assert(offsetof(PaletteWindow, FrameWidth) == 256);
static_assert(offsetof(PaletteWindow, WindowX) == 272);
static_assert(offsetof(PaletteWindow, HideNullPen) == 296);
static_assert(offsetof(PaletteWindow, HideDefPen) == 300);
static_assert(sizeof(PaletteWindow) == 552);


void PaletteWindow::Reset() {
  std::memset(this, 0, sizeof *this);
  Size = kSize;
  ShowArcPen = ShowPolBrush = ShowPntPat = ShowArcArrow = ShowTextBox = 1;
  ShowCaption = ShowRange = 1;
  Dan = Retsu = Arrange = 1;
  plat::GetDefaultGuiFont(Font.get());
  FontColor = 0;
  StretchText = FrameTitle = Frame = PolFrame = 1;
  FrameWidth = 0.25;
  PolFrameWidth = 0.1;
  WindowX = WindowY = WindowWidth = WindowHeight = -1;
}

namespace {

// The record's fields, once for both directions.
template <class IO, class Window>
void PaletteWindowFields(IO& io, Window& w) {
  io.I32(0, w.Size);
  io.I32(4, w.ShowArcPen);
  io.I32(8, w.ShowPolBrush);
  io.I32(12, w.ShowPntPat);
  io.I32(16, w.ShowArcArrow);
  io.I32(20, w.ShowTextBox);
  io.Bytes(24, w.Reserved24, sizeof w.Reserved24);
  io.I32(68, w.ShowCaption);
  io.I32(72, w.ShowRange);
  io.Bytes(76, w.Reserved76, sizeof w.Reserved76);
  io.I32(132, w.Dan);
  io.I32(136, w.Retsu);
  io.I32(140, w.Arrange);
  if constexpr (IO::kStoring)
    OrvStoreLogFont(io.At(144), w.Font);
  else
    OrvLoadLogFont(io.At(144), w.Font.get());
  io.U32(236, w.FontColor);
  io.I32(240, w.StretchText);
  io.I32(244, w.FrameTitle);
  io.I32(248, w.Frame);
  io.I32(252, w.PolFrame);
  io.F64(256, w.FrameWidth);
  io.F64(264, w.PolFrameWidth);
  io.I32(272, w.WindowX);
  io.I32(276, w.WindowY);
  io.I32(280, w.WindowWidth);
  io.I32(284, w.WindowHeight);
  io.I32(288, w.WindowZoom);
  io.I32(292, w.NoFrame);
  io.U8(296, w.HideNullPen);
  io.U8(297, w.HideNullBrush);
  io.U8(298, w.HideNullPat);
  io.U8(299, w.Reserved299);
  io.U8(300, w.HideDefPen);
  io.U8(301, w.HideDefBrush);
  io.U8(302, w.HideDefPat);
  io.Bytes(303, w.Reserved303, sizeof w.Reserved303);
}

}  // namespace

void PaletteWindow::StoreTo(uint8_t* b) const {
  std::memset(b, 0, kSize);
  OrvFieldStore io(b);
  PaletteWindowFields(io, *this);
}

void PaletteWindow::LoadFrom(const uint8_t* b) {
  OrvFieldLoad io(b);
  PaletteWindowFields(io, *this);
}
