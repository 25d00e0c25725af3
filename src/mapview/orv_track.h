// OrvTrack: the base of the map tools, a tracking tool (QyTrack) bound to a
// map view. The view hands it every mouse, timer and paint notice with the key
// flags and the data point under the mouse. The base keeps what all tools
// share: the prompt in the status bar with its timed notice (view timer 1001),
// the rubber band kept in step with moves and repaints, snapping of a point to
// the project's features, the idle test that turns a slow release into a
// click, cursor confinement and mouse capture, the cursor mark, the cross hair
// and drag frames, and the tool's command arguments.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "platform/plat_gdi.h"
#include "ui/qy_track.h"

class MapCtrlView;
class OrvMgr;
class OrvDispMode;
class OrvLayer;
class OrvImage;
struct OrvNearestRecord;
struct QyRotRect;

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

// Tool ids (QyTrack::GetToolId).
constexpr int kOrvTrackToolId = 10000;
constexpr int kOrvTrackRangeOpToolId = 12000;
constexpr int kOrvTrackZQShapeToolId = 13000;
constexpr int kOrvTrackMAttrToolId = 11400;
constexpr int kOrvTrackPictureFrameToolId = 18100;

// The view timer that brings the prompt back after a notice, and how long a
// notice stays.
constexpr int kOrvTrackPromptTimer = 1001;
constexpr unsigned kOrvTrackNoticeMs = 2000;
// The idle test: this long since the last click or rubber-band drawing.
constexpr uint32_t kOrvTrackIdleMs = 500;
// The snap tolerance on the screen.
constexpr double kOrvTrackSnapToleranceMm = 10.0;
// The F2 key, which a map tool keeps for itself.
constexpr int kOrvTrackVkF2 = 113;

// Notice kinds of SnapPoint.
constexpr int kSnapSilent = 0;
constexpr int kSnapNotice = 1;
constexpr int kSnapBeepNotice = 2;
// Snap flags beside the object bits (0x3FF) of the layer search.
constexpr uint32_t kSnapObjectBits = 0x3FF;
constexpr uint32_t kSnapCrossings = 0x20;
constexpr uint32_t kSnapLayerAll = 0x1000;
constexpr uint32_t kSnapLayerCurrent = 0x2000;
constexpr uint32_t kSnapLayerFirstShown = 0x4000;
constexpr uint32_t kSnapLayerShown = 0x8000;
constexpr uint32_t kSnapBackgroundLines = 0x10000;
constexpr uint32_t kSnapBackgroundProjects = 0x20000;
constexpr uint32_t kSnapCurrentImage = 0x100000;
constexpr uint32_t kSnapLayerImages = 0x200000;
constexpr uint32_t kSnapBackgroundImages = 0x400000;
// Flags -1: the project's own snap setting.
constexpr uint32_t kSnapProjectSetting = 0xFFFFFFFFu;

// Buttons of the confirmation panel as OnFixPanel receives them.
constexpr int kFixPanelConfirm = 1;
constexpr int kFixPanelCancel = 2;

class OrvTrack : public QyTrack {
 public:
  // Zero-filled base, as a tool's run-time class creates it.
  OrvTrack();
  explicit OrvTrack(int kind);
  ~OrvTrack() override;

  // ---- QyTrack ----
  // 1 with a project that has not ended.
  bool IsUsable() override;
  // Gives the keyboard focus to the view.
  void Activate() override;
  bool CanEnd() override { return true; }
  // Releases the capture, erases the band, clears the prompt; once.
  void End() override;
  // F2 stays with the tool.
  int OnFunctionKey(int virtualKey) override { return virtualKey == kOrvTrackVkF2 ? 1 : 0; }
  void Cancel() override { Quit(); }
  int GetToolId() override { return kOrvTrackToolId; }

  // ---- What the view hands the current tool ----
  // The view has repainted; the tool redraws its rubber band under the cursor.
  virtual void AfterViewPaint();
  // The client point whose map position the read-out shows; the base keeps it.
  virtual void AdjustCursorPoint(int* /*x*/, int* /*y*/) {}
  // Timer 1001 brings the prompt back.
  virtual void OnTimer(MapCtrlView* view, int timerId);
  // 0 forbids the attribute tip while the tool is current.
  virtual int AllowsHoverTips() { return 1; }
  // Non-zero: the tool stays when map commands clear the tools above it.
  virtual int IsResident() { return 0; }
  // The confirmation panel's buttons (kFixPanelConfirm, kFixPanelCancel).
  virtual void OnFixPanel(int /*button*/) {}
  // Erases the band at the old cursor point and draws it at the new one.
  virtual void OnMouseMove(MapCtrlView* view, unsigned flags, const _FPOINT& point);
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
  // The mouse-move entry: keeps a confined cursor inside the view, else
  // OnMouseMove.
  virtual void MouseMoveSnapped(MapCtrlView* view, unsigned flags, const _FPOINT& point);
  // The diamond cursor mark by XOR at a client point.
  virtual void DrawCursorMark(HDC dc, int x, int y);
  // Draws (or erases) the tool's band at a map point and keeps the band flag;
  // drawing time never counts as idle time.
  virtual void DrawRubber(const _FPOINT& point, int erase);
  // Each tool draws its own band here; the base draws nothing.
  virtual void DrawRubberBand(MapCtrlView* /*view*/, const _FPOINT& /*point*/, int /*erase*/) {}
  // No tool constrains points: copies the input and answers 0.
  virtual int ConstrainPoint(const _FPOINT& in, _FPOINT* out, unsigned /*flags*/) {
    *out = in;
    return 0;
  }
  // Snaps the point to the nearest feature (flags as the snap flag word,
  // kSnapProjectSetting for the project's own); 1 and the point replaced on
  // success, else 0 with the point unchanged and, by the notice kind, a beep
  // and "スナップできません".
  virtual int SnapPoint(MapCtrlView* view, _FPOINT* point, uint32_t flags, int noticeKind,
                        OrvNearestRecord* record);
  virtual void FocusView();
  // More than 500 ms since the idle mark.
  virtual int IsIdle();

  // ---- Operations of the base ----
  // Stores the view (not owned) and its project's object id.
  void AttachView(MapCtrlView* view);
  MapCtrlView* GetView() const { return view; }
  OrvMgr* GetProject() const;
  OrvLayer* GetCurrentLayer() const;
  // Pops the current tool (which ends it): the ordinary way for a tool to end itself.
  void Quit();
  void SetConfineCursor(int on) { confineMode = on ? 1 : 0; }
  // On: captures the mouse for the view (0 without a view); off: releases it.
  int SetMouseCapture(int on);
  // Shows the text and keeps it as the prompt; with a second text that one
  // becomes the prompt and replaces the first after 2 seconds.
  void SetPrompt(const std::u16string& text, const std::u16string* second = nullptr);
  // Shows the text for 2 seconds with a beep; the prompt stays.
  void ShowToolMessage(const std::u16string& text);
  std::u16string GetArg(int n) const;
  int GetArgCount() const { return static_cast<int>(arguments.size()); }
  // The map point the current layer's system reads from two texts; 0 when
  // they do not read.
  int ParsePointText(const std::u16string& x, const std::u16string& y, _FPOINT* out) const;
  int GetArgPoint(int n, _FPOINT* out) const { return ParsePointText(GetArg(n), GetArg(n + 1), out); }
  // 10 mm on the screen as data lengths along x and y; 0 without a view.
  int GetSnapTolerance(MapCtrlView* view, double* alongX, double* alongY) const;
  // The grey cross hair through a map point, by XOR.
  void DrawCrossHair(HDC dc, const _FPOINT& point);
  // The frame of the client rectangle spanned by two map points, by inversion.
  void DrawDragFrame(HDC dc, const _FPOINT& a, const _FPOINT& b);
  // The corners of a turned rectangle on the view plane, in the order of
  // QyRotRectCorners. Over a current layer in degrees the upright
  // rectangle goes to the view and is turned there about its centre, so
  // that a turned frame keeps its right angles on the screen; otherwise
  // the data corners go to the view one by one. 0 without a view.
  int RotatedRectViewCorners(MapCtrlView* view, const QyRotRect& rect, _FPOINT out[4]) const;

  int Mode() const { return flags; }
  int Stage() const { return state; }
  const std::u16string& Prompt() const { return prompt; }
  int BandShown() const { return bandShown; }
  const _FPOINT& CursorPoint() const { return cursorPoint; }

  // The tick count of the idle test, in milliseconds (tests set their own).
  static uint32_t (*clock)();

  // Snaps the point onto the nearest line of a scanned 1-bit drawing
  // within the tolerance (data lengths; an ellipse or a rectangle); 0 for
  // another image, no line near or no image.
  int SnapToRaster(OrvImage* image, _FPOINT* point, double toleranceX, double toleranceY, int elliptical);

 protected:
  // One project of the snap search under the display mode (which decides
  // whether the background vector lines are searched); 1 with point
  // replaced when found.
  int SnapSearch(OrvMgr* project, const OrvDispMode* display, MapCtrlView* view, double toleranceX,
                 double toleranceY, int elliptical, _FPOINT* point, uint32_t flags, OrvNearestRecord* record);
  // The scanned drawings the flags name, in turn: the current layer's
  // image, the images of the layers whose extent holds the point, the
  // 1-bit entries of the background image sets; 1 at the first snap.
  int SnapToImages(OrvMgr* project, _FPOINT* point, uint32_t flags, double toleranceX, double toleranceY,
                   int elliptical);

  int projectId = 0;
  int ended = 0;
  MapCtrlView* view = nullptr;
  int firstClickDone = 0;
  int confineMode = 0;
  _FPOINT cursorPoint;
  int bandShown = 0;
  uint32_t idleMark = 0;
  // The stage is QyTrack::state.
  std::u16string prompt;
};

// The handle that stands for the cross cursor (the window shows its cross).
void* OrvTrackCrossCursor();
// The handles of the picture tools' cursors: over no handle (the program's
// cursor 9303), over a corner or edge handle (9305), over the centre or the
// inside (the four-way arrow).
void* OrvTrackNoHandleCursor();
void* OrvTrackSizeHandleCursor();
void* OrvTrackMoveCursor();

// The current tool when it is a map tool, else null.
OrvTrack* OrvTrackGetCurrent();

// What StartTrack makes a tool from (the tool's run-time class).
using OrvTrackFactory = std::function<OrvTrack*()>;

// Every crossing of a segment of a with a segment of b (ends included) is
// appended with z 0; 1 when out holds a point.
int QyPolylineIntersections(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b,
                            std::vector<_FPOINT>& out);
// The crossing of the lines through a1-a2 and b1-b2 with its parameters
// along both; 0 for parallel lines.
int QySegmentIntersection(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2,
                          _FPOINT* crossing, double* s, double* t);
