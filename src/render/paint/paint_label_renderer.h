// The renderer's label renderer behind the label interface of the feature
// drawers: every label becomes one OrvDrawStr::DrawLabel call, and
// the configuration calls reach the same OrvDrawStr.
#pragma once
#include "render/labels/orv_draw_str.h"
#include "render/paint/paint_services.h"

class OrvDrawStrSink : public PaintLabelSink {
 public:
  explicit OrvDrawStrSink(OrvDrawStr& renderer) : renderer_(renderer) {}

  int DrawText(HDC dc, const LabelArgs& label) override { return renderer_.DrawLabel(dc, label); }
  int MeasureText(HDC dc, const LabelArgs& label, POINT corners[4]) override {
    return renderer_.DrawTextBlock(dc, label, 0, corners);
  }
  void SetClipRect(const RECT& rect) override { renderer_.SetClipRect(rect); }
  void ClearClipRect() override { renderer_.ClearClipRect(); }
  void SetHaloWidth(int pixels) override { renderer_.haloRadius = pixels; }
  int GetHaloWidth() const override { return renderer_.haloRadius; }
  // The font's mode byte is the number of strike lines across its runs.
  void SetMode(int mode) override { renderer_.strikeLines = mode; }
  int SetTextMode(int mode) override { return renderer_.SetHtmlSizeAdjust(mode); }
  int GetVerticalMode() const override { return renderer_.verticalMode; }
  void SetVerticalMode(int mode) override { renderer_.verticalMode = mode; }
  void PushFontOffset() override { renderer_.PushFontOffset(); }
  void SetFontOffset(double x, double y) override { renderer_.SetFontOffset(x, y); }
  void PopFontOffset() override { renderer_.PopFontOffset(); }
  void SetDpi(double dpi) override { renderer_.SetDpi(dpi); }
  void SetGraphics(QyGdiGraphics* graphics) override { renderer_.SetGdiGraphics(graphics); }
  int PlaceAndDrawLabels(HDC dc, int checkEsc) override;
  void ClearLabels() override { renderer_.ClearLabels(); }
  void AddObstacleRect(const QyDRect& rect) override { renderer_.AddObstacleRect(rect); }
  void SetLabelAnchor(int record, int x, int y) override { renderer_.SetLabelAnchor(record, x, y); }

 private:
  OrvDrawStr& renderer_;
};
