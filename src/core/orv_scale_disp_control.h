// ScaleDispControl: the 12-byte scale-range display control kept inside pens,
// brushes, point patterns, layers, display modes and background layers:
// {int32 Ctrl, float MinDenomi, float MaxDenomi}. An object shows when
// MaxDenomi <= denominator <= MinDenomi; a bound of 0 or less is open.
#pragma once
#include <cstdint>

class COXParserElement;

struct ScaleDispControl {
  static constexpr int kSize = 12;
  int32_t Ctrl = 0;
  float MinDenomi = 0;
  float MaxDenomi = 0;

  // Zeroes the record and takes the three attributes; 1 only when all three
  // were present.
  static int ReadXml(const COXParserElement* element, ScaleDispControl* control);
  // 1 when an object with this control shows at the scale denominator.
  static int IsShownAt(const ScaleDispControl& control, double denominator);

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};
