// TinColormap: a project's setting for drawing its TINs as a coloured height
// surface: the colour ramp and the switches and values with which the
// surface image is laid over the map. Its binary form is a 688-byte record
// followed by the ramp's own block.
//
// The ramp block belongs to the elevation meshes' colour ramp; this record
// keeps it as stored and hands it over unchanged. Until a ramp is set the
// surface is coloured by the two-stop default ramp over the TIN's heights.
#pragma once
#include <cstdint>
#include <vector>

#include "core/orv_base.h"

class TinColormap : public OrvBase {
 public:
  static constexpr int kRecordSize = 688;
  // Display flags.
  static constexpr int32_t kDrawSurface = 1;
  static constexpr int32_t kCells3 = 2;
  static constexpr int32_t kCells5 = 4;
  // The default ramp's two colours (0x00BBGGRR) at the lowest and highest point.
  static constexpr uint32_t kLowColour = 0xFFC080;   // (128, 192, 255)
  static constexpr uint32_t kHighColour = 0x405CFF;  // (255, 92, 64)

  TinColormap() = default;

  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;

  // The ramp's stored block (empty when the record has no ramp); setting a
  // different one marks the record modified.
  const std::vector<uint8_t>& GetRampBlock() const { return m_ramp; }
  void SetRampBlock(const std::vector<uint8_t>& block);
  bool HasRamp() const { return !m_ramp.empty(); }

  // The cell size of the surface image in pixels: 3 with flag 2, else 5
  // with flag 4, else 2.
  int CellPixels() const { return (DisplayFlags & kCells3) ? 3 : (DisplayFlags & kCells5) ? 5 : 2; }
  // The default ramp's colour at height z between the lowest and highest.
  static uint32_t DefaultRampColour(double z, double lowest, double highest);

  int32_t DisplayFlags = 0;
  int32_t Opacity = 220;
  int32_t BlendMode = 2;
  int32_t TransparentSwitch = 1;
  uint32_t TransparentColour = 0xFFFFFF;

 private:
  std::vector<uint8_t> m_ramp;
};
