// OrvTrackDrawPt: the survey point tool. The surveyor works on the points of
// the survey layer (the project's current layer) directly on the map; the
// start mode chooses what a click does:
//   0  adds a survey point and registers it as a new record of the record pane
//      (with a non-zero repeat the tool stays for the next point);
//   1  the first click picks the nearest point, the second moves it there;
//   2  makes the point under the click the current record;
//   3  toggles the selection mark of the point under the click;
//   10 two clicks draw (or move) the shooting-direction arrow of a photo;
//   20 two clicks measure the straight distance between two points and,
//      with the road network "@ネットワーク", the route distance over it
//      (the route drawn into the first sketch as "RouteMin").
// New, picked and moved points reach the record pane through the view's
// MapRecordPane. Shift with a click snaps the point first.
#pragma once
#include <cstdint>
#include <string>

#include "mapview/orv_track.h"

class OrvLayer;
class OrvMgr;

constexpr int kDrawPtNew = 0;
constexpr int kDrawPtMove = 1;
constexpr int kDrawPtPick = 2;
constexpr int kDrawPtSelect = 3;
constexpr int kDrawPtShootingDirection = 10;
constexpr int kDrawPtMeasure = 20;

// The route line of mode 20 in the sketch: its width and colour (the name
// is kRouteElementName, "RouteMin").
constexpr double kRouteLineWidth = 5.0;
constexpr uint32_t kRouteLineColor = 0xC000FF00u;

// What measures the route over a road network between two points of the
// network's system and draws it into the project's first sketch as the
// line "RouteMin", replacing the one drawn before (the GPS module's route
// solver, installed at start-up): 1 with the route's length, 0 when no
// route was found. None installed: no route is found. Installing answers
// the one installed before.
using MapRouteMeasurer = int (*)(OrvMgr& project, OrvLayer& network, const _FPOINT& a, const _FPOINT& b,
                                 double* length);
MapRouteMeasurer MapSetRouteMeasurer(MapRouteMeasurer measurer);

// The selection mark of points (and of the companion polygons).
constexpr uint32_t kSurveySelectionFlag = 0x20000;
// The class code a shooting-direction node gets when it has none.
constexpr int kShootingNodeClass = 901;

class OrvTrackDrawPt : public OrvTrack {
 public:
  OrvTrackDrawPt();
  ~OrvTrackDrawPt() override;

  // The command's options: "-ask" (confirm each new point) and "-r" (the
  // right button places and picks instead of the left).
  void SetOptions(int confirm, int rightButton);
  int Confirms() const { return confirm_; }
  int UsesRightButton() const { return rightButton_; }
  int Repeat() const { return repeat_; }
  int PickedPoint() const { return pickedPoint_; }

  void Activate() override;
  void End() override;
  void StepBack() override;
  void OnFixPanel(int button) override;
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnRButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  void AddNewPoint(const _FPOINT& point);
  void MovePointTo(int picked, const _FPOINT& point);
  void DrawShootingDirection(const _FPOINT& from, const _FPOINT& to);
  void MeasureTwoPoints(const _FPOINT& a, const _FPOINT& b);
  void DrawMovingMark(HDC dc, int x, int y);
  // Stage 0 and the mode's first prompt.
  void ShowModePrompt();

 private:
  void Click(MapCtrlView* view, unsigned flags, _FPOINT point);
  // The notice that no point lies near the click, and the wait.
  void NoPointNearby();

  int confirm_ = 0;
  int rightButton_ = 0;
  int pickedPoint_ = 0;
  int directionArc_ = 0;
  _FPOINT firstPoint_;
  OrvLayer* networkLayer_ = nullptr;
  int repeat_ = 0;
};

// The point of the survey layer at a map point: the nearest within the
// tolerance, else the only point inside the companion polygon ("_POL" layer)
// under the map point; 0 when none.
int FindSurveyPointAt(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point, double toleranceX,
                      double toleranceY);
// The only point of the survey layer inside the companion polygon (the
// polygon's outline with its holes) under the map point; 0 when there is no
// companion layer or polygon there, or not exactly one point inside.
int SurveyPointInCompanionPolygon(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point);
// Applies the masks to the companion polygon under the map point.
void SetCompanionPolygonFlags(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point, uint32_t clearMask,
                              uint32_t setMask);
// The companion polygon layer of a survey layer in the project, or null.
OrvLayer* FindCompanionPolygonLayer(OrvMgr* project, OrvLayer* surveyLayer);

// The prompts of a mode: waiting for the first click and after it (empty
// where the mode has none), and the confirmation panel's kind and caption.
struct DrawPtModeTexts {
  const char16_t* first;
  const char16_t* second;
  int panelKind;
  const char16_t* panelCaption;
};
const DrawPtModeTexts& DrawPtTextsOf(int mode);
