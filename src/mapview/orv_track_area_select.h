// OrvTrackAreaSelect: the view tool in its area-selection modes, started by
// "FindByRect" (mode 30: press at one corner, release at the other),
// "FindByCir" (31: press at the centre, release on the rim; the radius shows
// in a balloon) and "FindByArea" (32: a click for every vertex, the right
// button or the panel's button closes the polygon). The figure goes to the
// map window, which selects the survey points inside; the right button
// before a figure is complete selects nothing. With the first argument
// "-NoHide" the points shown before stay shown. The band is drawn on the
// view's overlay.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_view_host.h"
#include "mapview/orv_track_zoom.h"

constexpr int kAreaSelectRect = 30;
constexpr int kAreaSelectCircle = 31;
constexpr int kAreaSelectPolygon = 32;
// The confirmation panel of the polygon.
constexpr int kAreaSelectPanelKind = 3;

class OrvTrackAreaSelect : public OrvTrackZoom {
 public:
  OrvTrackAreaSelect() = default;

  void Activate() override;
  void End() override;
  void StepBack() override;
  void AfterViewPaint() override { OrvTrack::AfterViewPaint(); }
  void MouseMoveSnapped(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OrvTrack::MouseMoveSnapped(view, flags, point);
  }
  void OnFixPanel(int /*button*/) override { StepBack(); }
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags, point);
  }
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonUp(view, flags, point);
  }
  void OnMouseHover(MapCtrlView*, unsigned, const _FPOINT&) override {}
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  // Hands the picked figure to the map window when it has enough points.
  void FinishAreaSelection();

  const std::vector<_FPOINT>& PickedPoints() const { return picked_; }
  int KeepShown() const { return keepShown_; }
  // The radius text of the circle's balloon, empty when none is shown.
  const std::u16string& BalloonText() const { return balloon_; }

 private:
  // The figure for the band with the cursor at c.
  MapToolOverlay BandOverlay(const _FPOINT& c);

  std::vector<_FPOINT> picked_;
  int keepShown_ = 0;
  std::u16string balloon_;
};

// The prompts of an area-selection mode: before the first point and after it.
struct AreaSelectPrompts {
  const char16_t* first;
  const char16_t* next;
};
AreaSelectPrompts AreaSelectPromptsOf(int mode);
