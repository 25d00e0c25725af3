#include "render/symbology/palette_window.h"

#include <cstddef>
#include <cstring>

#include "core/orv_le.h"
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

using namespace orv_le;

void PaletteWindow::Reset() {
  std::memset(this, 0, sizeof *this);
  Size = kSize;
  ShowArcPen = ShowPolBrush = ShowPntPat = ShowArcArrow = ShowTextBox = 1;
  ShowCaption = ShowRange = 1;
  Dan = Retsu = Arrange = 1;
  plat::GetDefaultGuiFont(&Font);
  FontColor = 0;
  StretchText = FrameTitle = Frame = PolFrame = 1;
  FrameWidth = 0.25;
  PolFrameWidth = 0.1;
  WindowX = WindowY = WindowWidth = WindowHeight = -1;
}

void PaletteWindow::StoreTo(uint8_t* b) const {
  std::memset(b, 0, kSize);
  const int32_t head[6] = {Size, ShowArcPen, ShowPolBrush, ShowPntPat, ShowArcArrow, ShowTextBox};
  for (int i = 0; i < 6; ++i) PutI32(b + 4 * i, head[i]);
  std::memcpy(b + 24, Reserved24, sizeof Reserved24);
  PutI32(b + 68, ShowCaption);
  PutI32(b + 72, ShowRange);
  std::memcpy(b + 76, Reserved76, sizeof Reserved76);
  PutI32(b + 132, Dan);
  PutI32(b + 136, Retsu);
  PutI32(b + 140, Arrange);
  OrvStoreLogFont(b + 144, Font);
  PutU32(b + 236, FontColor);
  PutI32(b + 240, StretchText);
  PutI32(b + 244, FrameTitle);
  PutI32(b + 248, Frame);
  PutI32(b + 252, PolFrame);
  PutF64(b + 256, FrameWidth);
  PutF64(b + 264, PolFrameWidth);
  const int32_t window[6] = {WindowX, WindowY, WindowWidth, WindowHeight, WindowZoom, NoFrame};
  for (int i = 0; i < 6; ++i) PutI32(b + 272 + 4 * i, window[i]);
  const uint8_t hide[7] = {HideNullPen, HideNullBrush, HideNullPat, Reserved299, HideDefPen, HideDefBrush, HideDefPat};
  std::memcpy(b + 296, hide, 7);
  std::memcpy(b + 303, Reserved303, sizeof Reserved303);
}

void PaletteWindow::LoadFrom(const uint8_t* b) {
  int32_t* head[6] = {&Size, &ShowArcPen, &ShowPolBrush, &ShowPntPat, &ShowArcArrow, &ShowTextBox};
  for (int i = 0; i < 6; ++i) *head[i] = GetI32(b + 4 * i);
  std::memcpy(Reserved24, b + 24, sizeof Reserved24);
  ShowCaption = GetI32(b + 68);
  ShowRange = GetI32(b + 72);
  std::memcpy(Reserved76, b + 76, sizeof Reserved76);
  Dan = GetI32(b + 132);
  Retsu = GetI32(b + 136);
  Arrange = GetI32(b + 140);
  OrvLoadLogFont(b + 144, &Font);
  FontColor = GetU32(b + 236);
  StretchText = GetI32(b + 240);
  FrameTitle = GetI32(b + 244);
  Frame = GetI32(b + 248);
  PolFrame = GetI32(b + 252);
  FrameWidth = GetF64(b + 256);
  PolFrameWidth = GetF64(b + 264);
  int32_t* window[6] = {&WindowX, &WindowY, &WindowWidth, &WindowHeight, &WindowZoom, &NoFrame};
  for (int i = 0; i < 6; ++i) *window[i] = GetI32(b + 272 + 4 * i);
  uint8_t* hide[7] = {&HideNullPen, &HideNullBrush, &HideNullPat, &Reserved299, &HideDefPen, &HideDefBrush, &HideDefPat};
  for (int i = 0; i < 7; ++i) *hide[i] = b[296 + i];
  std::memcpy(Reserved303, b + 303, sizeof Reserved303);
}
