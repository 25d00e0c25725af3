// Little-endian reads and writes of the members of structured cell values
// (font, text size, text box, arc arrow, circle display, note attribute).
#pragma once
#include <cstdint>
#include <cstring>

namespace orv_value {

inline int32_t I32(const uint8_t* p, int offset) {
  int32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
inline uint32_t U32(const uint8_t* p, int offset) {
  uint32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
inline float F32(const uint8_t* p, int offset) {
  float v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
inline double F64(const uint8_t* p, int offset) {
  double v;
  std::memcpy(&v, p + offset, 8);
  return v;
}
inline void SetI32(uint8_t* p, int offset, int32_t v) { std::memcpy(p + offset, &v, 4); }
inline void SetU32(uint8_t* p, int offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }
inline void SetF32(uint8_t* p, int offset, float v) { std::memcpy(p + offset, &v, 4); }
inline void SetF64(uint8_t* p, int offset, double v) { std::memcpy(p + offset, &v, 8); }

// Sizes of the structured records and their size words.
constexpr int kFontSize = 108;
constexpr int kTextSizeSize = 40;
constexpr int kTextBoxSize = 104;
constexpr int kArcArrowSize = 140;
constexpr int kCircleSize = 1528;
constexpr int kNoteAttribSize = 316;
constexpr int kScaleCtrlSize = 12;
constexpr int kFaceOffset = 16 + 28;  // face name inside the font record

}  // namespace orv_value
