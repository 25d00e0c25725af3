// OrvTrackZoom: the view tool. The map view starts it on a left press (or a
// mouse-like pan gesture) over the empty map to drag the view; the map
// commands start it to centre the view on a click.
//   mode 2: a click centres the view on the clicked point (with the first
//           argument "repeat" the tool stays for the next click); the
//           confirmation panel "ZOOM" ends it;
//   mode 3: drags a snapshot of the view with the pointer (the strips it
//           uncovers white) and moves the view at the release; resting the
//           pointer shows the real map at the new place;
//   mode 5: moves the view and repaints it at every mouse move.
// With two arguments (the press point as coordinate texts) the drag or the
// centring starts at once. Mode 101 opens the search over all layers'
// window over the view and ends. The area-selection mode comes with the
// point selection.
#pragma once
#include <cstdint>

#include "foundation/qy_point.h"
#include "mapview/orv_track.h"
#include "platform/plat_gdi.h"

constexpr int kOrvTrackZoomId = 10000;
constexpr int kOrvTrackZoomCentre = 2;
constexpr int kOrvTrackZoomDragSnapshot = 3;
constexpr int kOrvTrackZoomDragLive = 5;
constexpr int kOrvTrackZoomSearchWindow = 101;
// The confirmation panel of the centring mode.
constexpr int kOrvTrackZoomPanelKind = 1;
constexpr char16_t kOrvTrackZoomPanelCaption[] = u"ZOOM";
// A drag shorter than this along both axes (view-plane pixels) moves nothing.
constexpr double kOrvTrackZoomMinDrag = 4;

class OrvTrackZoom : public OrvTrack {
 public:
  OrvTrackZoom();
  ~OrvTrackZoom() override;

  void Activate() override;
  void End() override;
  int GetToolId() override { return kOrvTrackZoomId; }
  void StepBack() override;
  // Either button of the confirmation panel ends the tool.
  void OnFixPanel(int /*button*/) override { StepBack(); }
  void AfterViewPaint() override;
  int IsIdle() override;
  void MouseMoveSnapped(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnRButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMouseHover(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;

  // Moves (or centres) the view for a start point p and an end point q.
  void ApplyAction(const _FPOINT& p, const _FPOINT& q);
  // Draws the tool's feedback for the cursor point c.
  using OrvTrack::DrawRubberBand;
  void DrawRubberBand(const _FPOINT& c, int erase);

  int Mode() const { return flags; }
  int Stage() const { return state; }
  const _FPOINT& StartPoint() const { return start_; }

 private:
  void TakeSnapshot();
  void FreeSnapshot();

  _FPOINT start_;
  _FPOINT cursorPoint_;
  HDC snapshotDc_ = nullptr;
  HBITMAP snapshotBitmap_ = nullptr;
  HGDIOBJ snapshotOld_ = nullptr;
  int snapshotWidth_ = 0, snapshotHeight_ = 0;
  int painting_ = 0;
  int dragPainting_ = 0;
  int savedIndirectDraw_ = 0;
  int indirectSaved_ = 0;
  int repeat_ = 0;
  uint32_t idleMark_ = 0;
};

// Starts the view tool on a view at a data point (handed over as two
// coordinate texts, none without a current layer) with a start mode; the
// view's StartTrack answer.
int OrvTrackZoomStart(MapCtrlView* view, const _FPOINT& point, int mode);
