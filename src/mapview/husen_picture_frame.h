// OrvTrackPictureFrame: the map tool that places, resizes, stretches,
// rotates or deletes a sticky note (or any shown picture) by the handles of
// its frame. Start mode 0 adjusts a note just pasted (SelectPicture names
// it), 1 picks a note and changes it, each change one undo step, 2 deletes
// the note picked. The frame and its handles are shown over the view.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_rect.h"
#include "mapview/orv_track.h"

class OrvPicture;
struct CoordBlock;
struct MapToolOverlay;

// Start modes.
constexpr int kPictureFrameAdjust = 0;
constexpr int kPictureFrameMove = 1;
constexpr int kPictureFrameDelete = 2;

// Handles: corners 1-4, edge midpoints 5-8, the centre 9, the inside 10,
// and rotation by a corner 21-24.
constexpr int kFrameHandleNone = 0;
constexpr int kFrameHandleCentre = 9;
constexpr int kFrameHandleInside = 10;
constexpr int kFrameHandleRotate = 20;

// Places a sheet on paper over the upright frame: its plane corners those
// of the frame without its angle, its origin at the lower-left one, its
// size in paper millimetres at the block's scale (nothing at a scale of 0).
void PlaceSheet(CoordBlock& block, const QyRotRect& frame);
// The upright frame of a sheet on paper: from its origin and its size at
// its scale; false for another block or an empty sheet.
bool SheetFrame(const CoordBlock& block, QyRotRect* frame);

class OrvTrackPictureFrame : public OrvTrack {
 public:
  // Reads OrvTrackPicture/SizeMode (default 1).
  OrvTrackPictureFrame();

  void Activate() override;
  void End() override;
  void Suspend() override { EraseFrame(); }
  void Resume() override;
  void StepBack() override;
  int GetToolId() override { return kOrvTrackPictureFrameToolId; }
  int AllowsHoverTips() override { return 0; }
  int IsResident() override { return 1; }
  void OnFixPanel(int button) override;
  void OnMouseMove(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnRButtonDown(MapCtrlView*, unsigned, const _FPOINT&) override { StepBack(); }
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags | kMapKeyCtrl, point);
  }
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonUp(view, flags | kMapKeyCtrl, point);
  }
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  // Binds the tool to the view and selects the first picture with the id.
  void SelectPicture(uint32_t pictureId, MapCtrlView* view);
  // The handle under the data point for the edited frame (0 to 10), with
  // its data position when asked.
  int HitTest(MapCtrlView* view, const _FPOINT& point, _FPOINT* handlePoint);
  // Shows the frame and its handles on the view's overlay.
  void DrawFrame(MapCtrlView* view);
  // Writes the edited frame into the selected picture.
  void ApplyFrame(MapCtrlView* view, const _FPOINT& point);

  const QyRotRect& Frame() const { return frame_; }
  int Handle() const { return handle_; }
  int SelectedPicture() const { return selected_; }
  int SizeMode() const { return sizeMode_; }
  bool FrameShown() const { return frameShown_; }
  // The hit tolerance N in pixels.
  double Tolerance() const;
  // The frame's corners on the view (client pixels), in corner order.
  bool FrameViewCorners(const QyRotRect& frame, _FPOINT out[4]) const;

 private:
  // The frame of a picture; false without an extent.
  bool FrameOf(OrvPicture& picture, QyRotRect& frame) const;
  // The frame of a turned picture in degrees, read off its corners on the
  // view.
  bool DegreeFrameOnView(OrvPicture& picture, QyRotRect& frame) const;
  int HitTestFrame(const QyRotRect& frame, const _FPOINT& point, _FPOINT* handlePoint);
  void Pick(const _FPOINT& point);
  void StartDrag(unsigned flags, const _FPOINT& point);
  void FinishDrag(const _FPOINT& point);
  void Drag(const _FPOINT& point);
  void EraseFrame();
  // The frame and its handles as the overlay shows them.
  bool BuildOverlay(MapToolOverlay& overlay) const;
  OrvPicture* Selected() const;

  QyRotRect frame_;
  QyRotRect saved_;
  int handle_ = kFrameHandleNone;
  int pictureType_ = 0;
  int rotationSuspended_ = 0;
  _FPOINT press_;
  _FPOINT handlePoint_;
  int selected_ = -1;
  int sizeMode_ = 1;
  bool frameShown_ = false;
};
