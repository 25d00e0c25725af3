// OrvLayerTextFormatter: what a vector layer asks of the project that owns
// it to write heights and coordinates in the project's units, rounding and
// decimals. The project class derives from OrvBase and from this interface;
// a layer finds it by casting its owner project, so that the layer module
// never includes the project module.
#pragma once
#include <string>

class OrvBase;
struct _FPOINT;

class OrvLayerTextFormatter {
 public:
  virtual ~OrvLayerTextFormatter() = default;
  // Flags: 1 the unit text appended, 2 thousands grouping.
  virtual std::u16string FormatHeight(double value, unsigned flags) const = 0;
  // coordType 1 plane (northing first), 2 degrees, 3 paper millimetres.
  virtual std::u16string FormatCoordinate(const _FPOINT& point, int coordType, int decimals, int withUnits,
                                          int grouped) const = 0;
  // Flags as for heights (3: unit and grouping).
  virtual std::u16string FormatArea(double value, unsigned flags) const = 0;
  virtual std::u16string FormatLength(double value, unsigned flags) const = 0;
  // The number of decimals of the project's coordinate texts.
  virtual int GetCoordinateDecimals() const = 0;
};

// The formatter of a project, or null when the object is none or has none.
const OrvLayerTextFormatter* OrvLayerTextFormatterOf(const OrvBase* project);
