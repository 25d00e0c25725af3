// QyPieChart: a flat or tilted 3-D pie whose slices show each value's share
// and whose radius may follow the sum of the values.
#pragma once
#include <cmath>

#include "ui/qy_chart.h"

class QyPieChart : public QyBaseChart {
 public:
  QyPieChart() = default;
  ~QyPieChart() = default;

  void SetFixedSize(int on) { fixedSize = on; }
  void SetMargin(int on) { margin = on; }
  void SetStartAngle(float degrees) { startAngle = degrees; }
  // The tilt is folded into (-90, 90): 90 becomes 0.
  void SetSolid(float d, float t, float s);
  void SetReference(double size, double value, double factor) {
    referenceSize = size, referenceValue = value, unitFactor = factor;
  }
  double Radius() const;
  double SumValues() const;

  int GetExtent(double* width, double* height) override;
  int GetPixelExtent(int* width, int* height) override;
  int MeasureExtent(double* width, double* height, double* ellipseWidth, double* ellipseHeight) const;
  int MeasurePixelExtent(int* width, int* height, int* ellipseWidth, int* ellipseHeight) const;
  int Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) override;
  int DrawTo(QyChartCanvas& canvas, int x, int y, int flags) override;
  int DrawToDevice(OrvAuxDev* device, const _FPOINT& anchor, int flags) override;

  // One slice as drawn: its item, the boundary angles on screen (degrees
  // clockwise from 12 o'clock, wrapped once), its painter's key
  // and its boundary points.
  struct Slice {
    QyChartItem item;
    double from, to, key;
    POINT start, end;
  };
  // The slices in drawing order for a top ellipse (left, top, width, height).
  std::vector<Slice> Slices(int cx, int ym, double width, double height) const;

 private:
  // The wall pieces of a slice from m over sweep (screen angles clockwise
  // from 3 o'clock), cut where the wall turns at the sides of the pie.
  static std::vector<std::pair<double, double>> WallPieces(double m, double n, double sweep);
  double TiltRadians() const { return tilt * M_PI / 180.0; }

  int margin = 1;
  float startAngle = 0;
  float depth = 0;
  float tilt = 0;
  float shade = 0.6f;
  int fixedSize = 0;
  double referenceValue = 0;
  double referenceSize = 0;
  double unitFactor = 0;
};
