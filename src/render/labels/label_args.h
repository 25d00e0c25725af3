// The arguments of one label: what a feature drawer hands the label renderer
// for one text, drawn at once or kept for overlap-free placement.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"

class RenderParams;

struct LabelArgs {
  POINT anchor{};
  std::u16string text;
  plat::LogFontValue font{};
  double pitch = 0, pitchTail = 0;
  int perChar = 0, fixedPitch = 0;
  double angle = 0;
  int align = 0;
  const uint8_t* textBox = nullptr;  // a text-box style record, or null
  RenderParams* renderParams = nullptr;
  double scale = 1.0;
  int drawNow = 1;  // 0: kept for placement with the other labels
  double mapAngle = 0;
  uint32_t effects = 0;
  int fixed = 0;
  double lineScale = 1.0;
  int noAntiAlias = 0;
  int htmlFlags = 0;
  double lineSpacing = 0;
  int opacity = 0;
  double exactHeight = 0;  // the text's height in pixels to fit; 0: the font's own
};
