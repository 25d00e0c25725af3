// OrvTrack: the base of the map tools, a tracking tool (QyTrack) bound to a
// map view. The view hands it every mouse, timer and paint notice with the key
// flags and the data point under the mouse; the base does nothing with them.
// Its cursor is the cross; Cancel pops the current tool without ending it
// first.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/qy_point.h"
#include "ui/qy_track.h"

class MapCtrlView;

// Key flags of the mouse notices.
constexpr unsigned kMapKeyLeft = 0x1;
constexpr unsigned kMapKeyRight = 0x2;
constexpr unsigned kMapKeyShift = 0x4;
constexpr unsigned kMapKeyCtrl = 0x8;
constexpr unsigned kMapKeyMiddle = 0x10;
constexpr unsigned kMapKeyAlt = 0x20;

// Tool kinds of the map tools.
constexpr int kOrvTrackKindGeneral = 0;
constexpr int kOrvTrackKindPictureFrame = 1;
constexpr int kOrvTrackKindAttr = 2;
constexpr int kOrvTrackKindZoom = 3;

class OrvTrack : public QyTrack {
 public:
  explicit OrvTrack(int kind);
  ~OrvTrack() override;

  // Pops the current tool (QyTrackPop) without ending this one first.
  void Cancel() override;

  // Binds the tool to a view (not owned).
  virtual void AttachView(MapCtrlView* view) { this->view = view; }
  MapCtrlView* GetView() const { return view; }

  // The view has repainted; the tool redraws its rubber band.
  virtual void AfterViewPaint() {}
  // May change the cursor point (client pixels); the base keeps it.
  virtual void FilterCursorPoint(int* /*x*/, int* /*y*/) {}
  virtual void OnTimer(MapCtrlView* /*view*/, int /*timerId*/) {}
  // 0 forbids the attribute tip while the tool is current.
  virtual int AllowsTip() { return 1; }
  virtual void OnLButtonDown(MapCtrlView*, unsigned /*flags*/, const _FPOINT& /*point*/) {}
  virtual void OnRButtonDown(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnMButtonDown(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnLButtonUp(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnMButtonUp(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnRButtonUp(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnLButtonDblClk(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnRButtonDblClk(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnMButtonDblClk(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnMouseHover(MapCtrlView*, unsigned, const _FPOINT&) {}
  virtual void OnMouseLeave(MapCtrlView*) {}
  // Whether more than 500 ms have passed since the last rubber-band drawing.
  virtual int IsIdle() { return 1; }
  // The mouse-move entry; the base applies no snapping.
  virtual void MouseMoveSnapped(MapCtrlView*, unsigned /*flags*/, const _FPOINT& /*point*/) {}
  // Ends the tool and pops it.
  virtual void Quit();
  // Whether the tool stays when the current layer changes.
  virtual int SurvivesLayerChange() { return 0; }

 protected:
  MapCtrlView* view = nullptr;
};

// The handle that stands for the cross cursor (the window shows its cross).
void* OrvTrackCrossCursor();

// The current tool when it is a map tool, else null.
OrvTrack* OrvTrackGetCurrent();

// What StartTrack makes a tool from (the tool's run-time class).
using OrvTrackFactory = std::function<OrvTrack*()>;
