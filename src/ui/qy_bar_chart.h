// QyBarChart: columns or bars, side by side or stacked, as 3-D boxes or
// cylinders, one per value.
#pragma once
#include "ui/qy_chart.h"

class QyBarChart : public QyBaseChart {
 public:
  QyBarChart() = default;
  ~QyBarChart() = default;

  void SetHorizontal(int on) { horizontal = on; }
  void SetNegativeRoom(int on) { negativeRoom = on; }
  void SetCylinder(int on) { cylinder = on; }
  void SetStacked(int on) { stacked = on; }
  void SetBarSize(float width, float space) { barWidth = width, gap = space; }
  void SetDepth(float d, float s) { depth = d, shade = s; }
  double ItemSize(int index) const;

  int GetExtent(double* width, double* height) override;
  int GetPixelExtent(int* width, int* height) override;
  // The box size; `negativeRoom` receives the room kept for negative sizes.
  int MeasureExtent(double* width, double* height, double* negative) const;
  int MeasurePixelExtent(int* width, int* height, int* negative) const;
  int Draw(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) override;
  int DrawTo(QyChartCanvas& canvas, int x, int y, int flags) override;
  int DrawToDevice(OrvAuxDev* device, const _FPOINT& anchor, int flags) override;

 private:
  void DrawBox(QyChartCanvas& canvas, const QyChartItem& item, int x, int y, int w, int l, int e) const;
  void DrawCylinder(QyChartCanvas& canvas, const QyChartItem& item, int x, int y, int w, int l, int d) const;
  // The outline of a face: the chart pen, or on the smooth canvas without
  // one a hairline in the face colour so that neighbouring faces show no seam.
  // The device's bar at (x, y) (vertical: left and baseline; horizontal:
  // baseline and row top) of thickness w, length l and depth e.
  void DeviceBox(OrvAuxDev& device, const QyChartItem& item, double x, double y, double w, double l, double e) const;
  void DeviceCylinder(OrvAuxDev& device, const QyChartItem& item, double x, double y, double w, double l,
                      double e) const;
  bool FaceStroke(const QyChartCanvas& canvas, std::uint32_t colorRef, QyChartStroke* stroke) const;

  int horizontal = 0;
  int negativeRoom = 1;
  int cylinder = 1;
  int stacked = 0;
  float barWidth = 24.0f;
  float gap = 8.0f;
  float depth = 0.0f;
  float shade = 0.6f;
};
