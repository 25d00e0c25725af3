// PaletteWindow: the 552-byte layout and option record of a RenderParams
// table's palette window (legend). Fields not named are zero and carried
// unchanged; the stored form is the record's bytes in this order.
#pragma once
#include <cstdint>

#include "platform/plat_logfont_value.h"

struct PaletteWindow {
  static constexpr int32_t kSize = 552;

  int32_t Size;
  int32_t ShowArcPen;
  int32_t ShowPolBrush;
  int32_t ShowPntPat;
  int32_t ShowArcArrow;
  int32_t ShowTextBox;
  uint8_t Reserved24[44];
  int32_t ShowCaption;
  int32_t ShowRange;
  uint8_t Reserved76[56];
  int32_t Dan;
  int32_t Retsu;
  int32_t Arrange;
  LogFontValue Font;
  uint32_t FontColor;
  int32_t StretchText;
  int32_t FrameTitle;
  int32_t Frame;
  int32_t PolFrame;
  double FrameWidth;
  double PolFrameWidth;
  int32_t WindowX;
  int32_t WindowY;
  int32_t WindowWidth;
  int32_t WindowHeight;
  int32_t WindowZoom;
  int32_t NoFrame;
  uint8_t HideNullPen;
  uint8_t HideNullBrush;
  uint8_t HideNullPat;
  uint8_t Reserved299;
  uint8_t HideDefPen;
  uint8_t HideDefBrush;
  uint8_t HideDefPat;
  uint8_t Reserved303[249];

  // Zero-fills the record and sets the defaults (the font from the system's
  // default GUI font).
  void Reset();
  // The 552 stored bytes, little-endian.
  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};
