#include "render/symbology/palette_window.h"

#include <cstddef>
#include <cstring>

#include "core/orv_le.h"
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

namespace {

void StoreFont(const LOGFONTW& f, uint8_t* b) {
  PutI32(b, f.lfHeight);
  PutI32(b + 4, f.lfWidth);
  PutI32(b + 8, f.lfEscapement);
  PutI32(b + 12, f.lfOrientation);
  PutI32(b + 16, f.lfWeight);
  b[20] = f.lfItalic;
  b[21] = f.lfUnderline;
  b[22] = f.lfStrikeOut;
  b[23] = f.lfCharSet;
  b[24] = f.lfOutPrecision;
  b[25] = f.lfClipPrecision;
  b[26] = f.lfQuality;
  b[27] = f.lfPitchAndFamily;
  for (int i = 0; i < plat::kLfFaceSize; ++i) PutU16(b + 28 + 2 * i, f.lfFaceName[i]);
}

void LoadFont(const uint8_t* b, LOGFONTW* f) {
  f->lfHeight = GetI32(b);
  f->lfWidth = GetI32(b + 4);
  f->lfEscapement = GetI32(b + 8);
  f->lfOrientation = GetI32(b + 12);
  f->lfWeight = GetI32(b + 16);
  f->lfItalic = b[20];
  f->lfUnderline = b[21];
  f->lfStrikeOut = b[22];
  f->lfCharSet = b[23];
  f->lfOutPrecision = b[24];
  f->lfClipPrecision = b[25];
  f->lfQuality = b[26];
  f->lfPitchAndFamily = b[27];
  for (int i = 0; i < plat::kLfFaceSize; ++i) f->lfFaceName[i] = GetU16(b + 28 + 2 * i);
}

}  // namespace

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
  StoreFont(Font, b + 144);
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
  LoadFont(b + 144, &Font);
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
