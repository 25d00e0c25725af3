#include "attrdb/orv_legacy_values.h"

#include <cstring>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_logfont.h"

namespace {

using orv_le::GetI32;
using orv_le::PutI32;

void Copy(uint8_t* to, int toAt, const uint8_t* from, int fromAt, int count) {
  std::memcpy(to + toAt, from + fromAt, static_cast<size_t>(count));
}

// Zero-fills the current record and sets its size word when the legacy
// record carries the legacy size.
void Begin(uint8_t* current, int currentSize, const uint8_t* legacy, int legacySize) {
  std::memset(current, 0, static_cast<size_t>(currentSize));
  PutI32(current, GetI32(legacy) == legacySize ? currentSize : 0);
}

OrvLegacyCircleStyleConverter g_circleStyleConverter = nullptr;

}  // namespace

OrvLegacyCircleStyleConverter OrvSetLegacyCircleStyleConverter(OrvLegacyCircleStyleConverter converter) {
  const OrvLegacyCircleStyleConverter previous = g_circleStyleConverter;
  g_circleStyleConverter = converter;
  return previous;
}

void OrvLegacyNarrowFont(const uint8_t* narrow, plat::LOGFONTW* wide) {
  plat::LOGFONTA a{};
  std::memcpy(&a, narrow, sizeof a);
  a.lfFaceName[plat::kLfFaceSize - 1] = 0;
  QyLogFontAToW(&a, wide);
}

int32_t OrvLegacyValueWidth(int32_t kind, int32_t charSize, bool version4) {
  switch (kind) {
    case 0: {
      if (charSize < 0 || charSize > INT32_MAX - 4) return 0;
      return (charSize + 4) & ~3;
    }
    case 1: case 2: case 12: case 15: case 19: case 20: return 4;
    case 3: case 21: case 4: case 6: case 16: case 23: return 8;
    case 5: case 14: return 1;
    case 11: return kOrvLegacyFontSize;
    case 13: return kOrvLegacyTextSizeSize;
    case 17: return version4 ? kOrvVersion4CircleSize : kOrvLegacyCircleSize;
    case 18: return kOrvLegacyArcArrowSize;
    case 22: case 26: return kOrvLegacyTextBoxSize;
    case 24: return 12;
    case 25: return kOrvLegacyTextAttribSize;
    case 27: return 0;
    default: return 16;
  }
}

void OrvLegacyConvertValue(int32_t kind, uint8_t* destination, const uint8_t* legacy) {
  if (!destination || !legacy) return;
  switch (kind) {
    case 0: return;
    case 3: case 21: case 4: case 6: case 16: case 23: Copy(destination, 0, legacy, 0, 8); return;
    case 5: case 14: destination[0] = legacy[0]; return;
    case 24: Copy(destination, 0, legacy, 0, 12); return;
    case 11: OrvLegacyConvertFont(destination, legacy); return;
    case 13: OrvLegacyConvertTextSize(destination, legacy); return;
    case 17: OrvLegacyConvertCircle(destination, legacy); return;
    case 18: OrvLegacyConvertArcArrow(destination, legacy); return;
    case 22: case 26: OrvLegacyConvertTextBox(destination, legacy); return;
    case 25: OrvLegacyConvertTextAttrib(destination, legacy); return;
    default:
      if ((kind >= 7 && kind <= 10) || kind > 26) return;
      Copy(destination, 0, legacy, 0, 4);
  }
}

void OrvLegacyConvertFont(uint8_t* current, const uint8_t* legacy) {
  Begin(current, kOrvCurrentFontSize, legacy, kOrvLegacyFontSize);
  Copy(current, 4, legacy, 4, 4);
  plat::LOGFONTW wide{};
  OrvLegacyNarrowFont(legacy + 8, &wide);
  std::memcpy(current + 16, &wide, sizeof wide);
}

void OrvLegacyConvertTextSize(uint8_t* current, const uint8_t* legacy) {
  Begin(current, kOrvCurrentTextSizeSize, legacy, kOrvLegacyTextSizeSize);
  Copy(current, 4, legacy, 4, 4);
  Copy(current, 16, legacy, 8, 8);
  Copy(current, 24, legacy, 16, 8);
  Copy(current, 32, legacy, 24, 8);
}

void OrvLegacyConvertTextBox(uint8_t* current, const uint8_t* legacy) {
  Begin(current, kOrvCurrentTextBoxSize, legacy, kOrvLegacyTextBoxSize);
  Copy(current, 4, legacy, 4, 24);
  PutI32(current + 28, 1);
  static constexpr int kMoves[][3] = {{28, 32, 4}, {32, 48, 4}, {36, 64, 4}, {40, 68, 4}, {44, 72, 4},
                                      {48, 76, 1}, {49, 77, 1}, {52, 80, 4}, {56, 84, 1}};
  for (const auto& m : kMoves) Copy(current, m[1], legacy, m[0], m[2]);
}

void OrvLegacyConvertArcArrow(uint8_t* current, const uint8_t* legacy) {
  Begin(current, kOrvCurrentArcArrowSize, legacy, kOrvLegacyArcArrowSize);
  for (int end = 0; end < 3; ++end) Copy(current, 4 + 40 * end, legacy, 4 + 28 * end, 28);
}

void OrvLegacyConvertTextAttrib(uint8_t* current, const uint8_t* legacy) {
  Begin(current, kOrvCurrentTextAttribSize, legacy, kOrvLegacyTextAttribSize);
  Copy(current, 8, legacy, 8, 4);
  OrvLegacyConvertFont(current + 16, legacy + 16);
  Copy(current, 124, legacy, 84, 4);
  OrvLegacyConvertTextSize(current + 128, legacy + 88);
  OrvLegacyConvertTextBox(current + 168, legacy + 120);
  static constexpr int kMoves[][3] = {{188, 272, 4}, {192, 276, 4}, {196, 280, 4},
                                      {200, 284, 8}, {208, 292, 4}, {212, 296, 1}};
  for (const auto& m : kMoves) Copy(current, m[1], legacy, m[0], m[2]);
}

void OrvLegacyConvertCircle(uint8_t* current, const uint8_t* legacy) {
  std::memset(current, 0, kOrvCurrentCircleSize);
  if (GetI32(legacy) != kOrvLegacyCircleSize) return;
  PutI32(current, kOrvCurrentCircleSize);
  if (g_circleStyleConverter != nullptr) g_circleStyleConverter(legacy + 4, legacy + 164, current + 4, current + 788);
  Copy(current, 1500, legacy, 288, 8);
  Copy(current, 1508, legacy, 296, 4);
}

void OrvLegacyWidenVersion4Circle(uint8_t* widened, const uint8_t* legacy) {
  std::memset(widened, 0, kOrvLegacyCircleSize);
  if (GetI32(legacy) != kOrvVersion4CircleSize) return;
  PutI32(widened, kOrvLegacyCircleSize);
  Copy(widened, 4, legacy, 4, 160);
  Copy(widened, 164, legacy, 164, 108);
  // The brush part's tail the older record lacks: a zero word, the float
  // 1.0, a zero 16-bit word and six zero bytes.
  const float one = 1.0f;
  std::memcpy(widened + 276, &one, 4);
  Copy(widened, 288, legacy, 272, 8);
  Copy(widened, 296, legacy, 280, 4);
}

void OrvLegacyPrepareVersion4ArcArrow(uint8_t* legacy) {
  PutI32(legacy + 32, GetI32(legacy + 32) % 100);
  for (int end = 0; end < 3; ++end) {
    uint8_t* at = legacy + 4 + 28 * end;
    if (GetI32(at) == 0) std::memset(at + 8, 0, 4);
  }
}

namespace {

// A part's caption: wide text of at most 64 units (128 bytes) up to its
// first zero, into the current part's caption, left zero-ended.
void CopyCaption(uint8_t* to, const uint8_t* from) {
  constexpr int kUnits = 64;
  for (int i = 0; i < kUnits; ++i) {
    if (from[2 * i] == 0 && from[2 * i + 1] == 0) break;
    to[2 * i] = from[2 * i];
    to[2 * i + 1] = from[2 * i + 1];
  }
}

// {source offset, target offset, bytes} within the pen and the brush parts.
constexpr int kOlderPenMoves[][3] = {{128, 524, 24}, {152, 548, 1}, {153, 549, 1}, {155, 551, 1},
                                     {156, 552, 48}, {204, 600, 4}, {212, 608, 4}, {216, 612, 4},
                                     {220, 616, 4}};
constexpr int kOlderBrushMoves[][3] = {{128, 524, 20}, {148, 544, 5}, {160, 556, 4}, {164, 560, 3},
                                       {168, 564, 8},  {176, 572, 4}, {180, 576, 4}, {184, 580, 4}};

}  // namespace

void OrvOlderBlockCircleToCurrent(uint8_t* current, const uint8_t* older) {
  std::memset(current, 0, kOrvCurrentCircleSize);
  if (GetI32(older) != kOrvOlderBlockCircleSize) return;
  PutI32(current, kOrvCurrentCircleSize);
  constexpr int kOlderPen = 4, kOlderBrush = 228, kPen = 4, kBrush = 788;
  CopyCaption(current + kPen, older + kOlderPen);
  for (const auto& move : kOlderPenMoves) Copy(current, kPen + move[1], older, kOlderPen + move[0], move[2]);
  CopyCaption(current + kBrush, older + kOlderBrush);
  for (const auto& move : kOlderBrushMoves) Copy(current, kBrush + move[1], older, kOlderBrush + move[0], move[2]);
  Copy(current, 1500, older, 416, 8);
  Copy(current, 1508, older, 424, 4);
}
