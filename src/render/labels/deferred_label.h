// DeferredLabel: one label measured during a paint and kept, with every
// drawing argument, for the overlap-free placement at the end of the paint.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"
#include "platform/plat_rect.h"

class RenderParams;

struct DeferredLabel {
  int sequence = 0;       // position before sorting (placement mode 1)
  int backgroundMode = 0;
  int align = 0;
  int perChar = 0;
  int fixedPitch = 0;
  COLORREF textColour = 0;
  uint32_t effects = 0;
  int opacity = 0;
  plat::LogFontValue font{};
  double angle = 0, mapAngle = 0, pitch = 0, pitchTail = 0, scale = 1, lineScale = 1;
  POINT anchor{};
  RECT rect{};            // box of the measured corners
  int stringHandle = -1;  // -1: dropped
  RenderParams* renderParams = nullptr;
  int textBox = 0;        // 1-based number of the text-box copy, 0 none
  uint8_t fixed = 0;
  uint8_t clipTest = 0;
  uint8_t noAntiAlias = 0;
  uint8_t htmlFlags = 0;
  double lineSpacing = 0;
  int dx = 0, dy = 0;     // displacement by placement
  double exactHeight = 0;
  int pointerMode = 0;
  POINT pointerTarget{};
  double fontOffsetX = 0, fontOffsetY = 0;
  int verticalMode = 0;
  int strikeLines = 0;
  int haloRadius = 0;
};
