// The description of one coordinate grid of a display mode (GridSettings),
// its 64-byte exchange form, and the records the grid drawers hand between
// them: one visible grid line (__GRIDTICK) and the box of a label already
// placed (OrvPaint::_RECTPOS is this record).
#pragma once
#include <cstdint>

struct GridSettings {
  static constexpr int kSize = 64;
  uint8_t Grid = 0;          // draw this grid
  uint8_t GridCross = 0;     // crosses at the intersections instead of lines
  uint8_t GridCoord = 0;     // coordinate or sheet labels
  uint8_t GridAuto = 0;      // spacing (or tile zoom) chosen from the scale
  uint8_t GridType = 0;      // grid kind
  uint8_t ResolvedType = 0;  // the kind drawn, written by the grid stage
  uint8_t Option1 = 0, Option2 = 0;  // kept for the display mode, not read
  uint8_t SmallText = 0;     // labels at three quarters of the text height
  uint8_t LabelCorner = 0;   // 0 lower left, 1 upper left, 2 upper right, 3 lower right, 4 centre
  uint8_t EdgeLabelMode = 0; // low two bits: label placement of the UTM grid
  double GridSpace[3] = {0, 0, 0};
  double UsedSpace[3] = {0, 0, 0};

  // The record from / into its 64 bytes (little-endian doubles at 16 and 40).
  static GridSettings FromBytes(const uint8_t* bytes);
  void ToBytes(uint8_t* bytes) const;
};

// Grid kinds (GridType).
enum GridKind : int {
  kGridPlane = 1,
  kGridDegree = 2,
  kGridUtmLines = 3,
  kGridPaper = 4,
  kGridSquare1 = 5,
  kGridSquare2 = 6,
  kGridSquare3 = 7,
  kGridSheet2500 = 8,
  kGridSheet1000 = 9,
  kGridSheet500 = 10,
  kGridDegreeWide = 20,
  kGridDegreeMinutes = 21,
  kGridSeconds30 = 30,
  kGridMinutes15 = 31,
  kGridSheet250 = 32,
  kGridWebTiles = 33,
  kGridDecimalDegree = 34,
  kGridSheet2504 = 35,
  kGridMinutes2_5 = 36,
};

// One visible grid line: device ends of its visible part (z stays 0) and the
// value the line stands for.
struct __GRIDTICK {
  int32_t startX = 0, startY = 0, startZ = 0;
  int32_t endX = 0, endY = 0, endZ = 0;
  double value = 0;
};

// The four corners of a label box already drawn (the box may be turned).
struct GridLabelQuad {
  int32_t x[4] = {0, 0, 0, 0};
  int32_t y[4] = {0, 0, 0, 0};
};
