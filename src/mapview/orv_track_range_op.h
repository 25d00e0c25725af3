// OrvTrackRangeOp: measuring on the map ("図上計測"). The user clicks the
// points of a polyline; while the cursor moves the tool draws the polyline
// from the picked points to the cursor (closed back to the cursor when the
// area is shown) and a balloon beside the cursor with the last leg, the
// total length, the area, the bend angle and the slope of the last leg, each
// as the "OrvTrackRange" settings choose. The right button ends the
// polyline; a second right click ends the tool. Nothing is stored.
#pragma once
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "mapview/map_measure.h"
#include "mapview/orv_track.h"
#include "platform/plat_gdi.h"

// The snap flags of a Shift-click: nodes, nearest point on arcs, the current
// layer and all shown layers.
constexpr uint32_t kRangeOpSnapFlags = 0xB009;

class OrvTrackRangeOp : public OrvTrack {
 public:
  OrvTrackRangeOp();
  ~OrvTrackRangeOp() override;

  void Activate() override;
  void End() override;
  void Suspend() override {}
  void Resume() override;
  int GetToolId() override { return kOrvTrackRangeOpToolId; }
  int AllowsHoverTips() override { return 0; }
  int IsResident() override { return 0; }
  void OnFixPanel(int button) override;
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnRButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonUp(MapCtrlView*, unsigned, const _FPOINT&) override {}
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonUp(view, flags, point);
  }
  void OnRButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  // Back to the first point: prompt, redraw, stage 0, no points.
  void EndPolyline();
  // The balloon 8 pixels right of and 4 above the client point.
  void ShowBalloon(int x, int y, const std::u16string& text);

  const std::vector<_FPOINT>& Points() const { return points_; }
  // The measurement of the last drawing and the balloon's last text.
  const RangeMeasurement& LastMeasurement() const { return last_; }
  const std::u16string& BalloonText() const { return balloonText_; }
  // The settings all measuring tools share, read by the latest constructor.
  static const RangeSettings& Settings();

 protected:
  // The terrain heights at points of the current layer, all from the
  // project's first TIN or all from its elevation meshes; 0 when a point
  // has none.
  virtual int TerrainHeightAt(const _FPOINT* points, int count, double* heights);

 private:
  // Shift: the point snapped; false (band redrawn at it) when nothing is near.
  bool SnapWithShift(MapCtrlView* view, unsigned flags, _FPOINT* point);
  std::u16string BuildBalloonText(const _FPOINT& cursor);

  std::vector<_FPOINT> points_;
  RangeMeasurer measurer_;
  RangeMeasurement last_;
  std::u16string balloonText_;
};

// Ticks across the leg from a to b (client pixels) of x data units, each
// step of RangeScaleTicks, with the pen of the device context.
void DrawScaleTicks(HDC dc, const POINT& a, const POINT& b, double x);

// The check mark of the measuring button: 1 while the measuring tool is the
// current tool, else 0.
int RangeOpToolState();

// The prompts and the panel caption.
inline constexpr char16_t kRangeOpStartPrompt[] = u"図上計測　最初の点を指定  ESCキー（キャンセル）";
inline constexpr char16_t kRangeOpNextPrompt[] = u"図上計測  次の点を指定";
inline constexpr char16_t kRangeOpFirstPrompt[] = u"図上計測  最初の点を指定";
inline constexpr char16_t kRangeOpCaption[] = u"図上計測";
