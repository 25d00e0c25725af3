/*
 * Turns map clicks into edits, lookups and measurements on the project's current layer; the start
 * mode decides which. The button handlers lead into Click, which snaps the position if asked and
 * either acts at once or, in two-click modes, keeps the first pick and sets state to 1 so that the
 * next click completes the action. The same state gates the rubber band, which is drawn only while
 * a second click is awaited, and lets StepBack undo one stage at a time. Free functions tie a
 * survey point to the polygon around it in the companion layer.
 */
#include "mapview/survey_point_tool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"
#include "layers/layer_disp.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_record_pane.h"
#include "mapview/track_shell.h"
#include "project/orv_mgr.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

namespace {

// DrawPtTextsOf picks rows by position, not by mode number: row 2 serves both picking and
// selecting, row 3 is mode 10 and row 4 is mode 20. A row inserted in the middle shifts the texts
// of the modes after it. The second prompt is empty where one click finishes the job.
constexpr DrawPtModeTexts kModeTexts[] = {
    {u"新規ポイント追加   追加位置指定", u"", 1, u"新規ポイント"},
    {u"ポイント移動   ポイント指定", u"ポイント移動   移動先", 2, u"ポイント移動"},
    {u"ポイント選択   ポイント指定", u"", 1, u"ポイント選択"},
    {u"撮影方向作図   撮影位置指定", u"撮影方向作図   撮影対象位置指定", 1, u"撮影方向"},
    {u"2点間距離計測   起点位置指定", u"2点間距離計測   終点位置指定", 1, u"距離計測"},
};

constexpr const char16_t* kNoPointNearby = u"付近にポイントデータがありません";
constexpr const char16_t* kAskNewPoint = u"新規ポイントを追加しますか？";
constexpr const char16_t* kCompanionSuffix = u"_POL";
constexpr const char16_t* kNetworkLayerTitle = u"@ネットワーク";
constexpr unsigned kNoPointWaitMs = 1000;
// The sketch display switch that shows the sketches (as "DispSakuzu" sets it).
constexpr uint8_t kRouteSketchDisplay = 3;
// The arc pen class of the moving mark in the system palette.
constexpr int kMovingMarkPenClass = 131;
// The direction type of an arc's angle from its first vertex to its last.
constexpr int kDirectedAngle = 1;
// The shape switch of an arc's display settings that turns its arrows on.
constexpr int kArcArrowSwitch = 2;

// Narrowing unit by unit keeps ASCII digits intact. Text without a leading number reads as 0 and
// "12x" reads as 12, so a malformed argument acts like 0.
int ReadInt(const std::u16string& text) {
  const std::string narrow(text.begin(), text.end());
  return std::atoi(narrow.c_str());
}

MapRecordPane* RecordPaneOf(MapCtrlView* view) {
  return view != nullptr && view->GetHost() != nullptr ? view->GetHost()->GetRecordPane() : nullptr;
}

// The value as "%8.0f" formats it.
std::u16string FormatMetres(double value) {
  // The width of 8 pads on the left, so 1234.6 becomes four spaces and "1235". A formatting error
  // gives an empty string.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%8.0f", value);
  return std::u16string(buffer, buffer + (length > 0 ? length : 0));
}

constexpr double kPi = 3.14159265358979323846;

// Shared by all instances of the tool and null until something is installed, so it is tested
// before each call.
MapRouteMeasurer g_routeMeasurer = nullptr;

}  // namespace

// Handing back the previous measurer lets a caller put it back later; passing null uninstalls the
// current one.
MapRouteMeasurer MapSetRouteMeasurer(MapRouteMeasurer measurer) {
  const MapRouteMeasurer previous = g_routeMeasurer;
  g_routeMeasurer = measurer;
  return previous;
}

// An unknown mode gets the texts of a new point, so the returned reference is valid for every
// value.
const DrawPtModeTexts& DrawPtTextsOf(int mode) {
  switch (mode) {
    case kDrawPtMove: return kModeTexts[1];
    case kDrawPtPick:
    case kDrawPtSelect: return kModeTexts[2];
    case kDrawPtShootingDirection: return kModeTexts[3];
    case kDrawPtMeasure: return kModeTexts[4];
    default: return kModeTexts[0];
  }
}

// The pair is tied by title alone: a survey layer titled "A" belongs with "A_POL". The search is
// repeated on each call, so nothing has to be refreshed when layers change.
OrvLayer* FindCompanionPolygonLayer(OrvMgr* project, OrvLayer* surveyLayer) {
  if (surveyLayer == nullptr || project == nullptr) return nullptr;
  const std::u16string title = surveyLayer->GetTitle() + kCompanionSuffix;
  return project->FindLayer(title.c_str());
}

// A point within the tolerance wins; the polygon is consulted only when the nearest search answers
// 0.
int FindSurveyPointAt(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point, double toleranceX,
                      double toleranceY) {
  if (surveyLayer == nullptr) return 0;
  if (int n = surveyLayer->FindNearestPoint(point, toleranceX, toleranceY, 1, 0, nullptr)) return n;
  return SurveyPointInCompanionPolygon(project, surveyLayer, point);
}

int SurveyPointInCompanionPolygon(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point) {
  if (surveyLayer == nullptr) return 0;
  OrvLayer* polygons = FindCompanionPolygonLayer(project, surveyLayer);
  if (polygons == nullptr) return 0;
  const int polygon = polygons->FindPolygonAt(point, 0, 0);
  if (polygon <= 0) return 0;
  QyArray<_FPOINT, const _FPOINT&> outline;
  QyArray<int> partEnds;
  if (!polygons->BuildPolygonOutline(polygon, outline, &partEnds, 1, 0)) return 0;
  // The ring ends are copied because the query takes a standard vector while the outline builder
  // fills a QyArray.
  std::vector<int> ringEnds;
  for (int i = 0; i < partEnds.GetSize(); ++i) ringEnds.push_back(partEnds[i]);
  std::vector<_ITEMID> inside;
  surveyLayer->QueryObjects(outline, ringEnds, kOrvKindPoint, inside, 0);
  // With two or more points inside, the polygon can't tell which one was meant, so the answer is
  // 0, as for an empty polygon.
  return inside.size() == 1 ? static_cast<int>(inside.front().number) : 0;
}

// The polygon is found from the map position, not from a point's record, so a position outside
// every companion polygon changes no flags.
void SetCompanionPolygonFlags(OrvMgr* project, OrvLayer* surveyLayer, const _FPOINT& point, uint32_t clearMask,
                              uint32_t setMask) {
  OrvLayer* polygons = FindCompanionPolygonLayer(project, surveyLayer);
  if (polygons == nullptr) return;
  const int polygon = polygons->FindPolygonAt(point, 0, 0);
  if (polygon > 0) polygons->SetRecordFlags(kOrvKindPolygon, polygon, clearMask, setMask);
}

OrvTrackDrawPt::OrvTrackDrawPt() : OrvTrack(kOrvTrackKindGeneral) {}

OrvTrackDrawPt::~OrvTrackDrawPt() = default;

void OrvTrackDrawPt::SetOptions(int confirm, int rightButton) {
  confirm_ = confirm ? 1 : 0;
  rightButton_ = rightButton ? 1 : 0;
}

void OrvTrackDrawPt::Activate() {
  OrvTrack::Activate();
  MapViewHost* host = view != nullptr ? view->GetHost() : nullptr;
  if (host != nullptr) host->UpdateMapButtonStates();
  const DrawPtModeTexts& texts = DrawPtTextsOf(Mode());
  if (host != nullptr) host->ShowTrackFixDlg(1, texts.panelKind, texts.panelCaption);
  // The first argument means different things by mode: here it is the repeat switch, in the
  // shooting-direction mode the number of an existing arc to move. Without an argument the earlier
  // value stays, initially 0.
  if (Mode() == kDrawPtNew && GetArgCount() >= 1) repeat_ = ReadInt(GetArg(0));
  if (Mode() == kDrawPtShootingDirection && GetArgCount() >= 1) directionArc_ = ReadInt(GetArg(0));
  // The layer is looked up once per activation and held without ownership. If it is null,
  // MeasureTwoPoints reports the straight distance alone.
  if (Mode() == kDrawPtMeasure && GetProject() != nullptr)
    networkLayer_ = GetProject()->FindLayerInFolders(kNetworkLayerTitle);
  ShowModePrompt();
}

void OrvTrackDrawPt::End() {
  OrvTrack::End();
  if (view != nullptr && view->GetHost() != nullptr) {
    view->GetHost()->ShowTrackFixDlg(0, 0, std::u16string());
    view->GetHost()->UpdateMapButtonStates();
  }
}

void OrvTrackDrawPt::ShowModePrompt() {
  state = 0;
  SetPrompt(DrawPtTextsOf(Mode()).first);
}

// Goes back one stage: from a pending second click to the first prompt, and from there out of the
// tool.
void OrvTrackDrawPt::StepBack() {
  SetMouseCapture(0);
  if (state == 1) {
    // DrawRubberBand draws only while state is 1, so the band has to be erased before
    // ShowModePrompt sets state to 0.
    if (bandShown) DrawRubber(cursorPoint, 1);
    ShowModePrompt();
  } else if (state == 0) {
    Quit();
  }
}

void OrvTrackDrawPt::OnFixPanel(int /*button*/) { StepBack(); }

void OrvTrackDrawPt::OnLButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  Click(v, keyFlags, point);
}

void OrvTrackDrawPt::OnRButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  if (rightButton_) {
    // The left flag is swapped for the right one because Click ignores presses without the right
    // flag when a new point is to be placed with the right button.
    Click(v, (keyFlags | kMapKeyRight) & ~kMapKeyLeft, point);
    return;
  }
  if (bandShown) DrawRubber(cursorPoint, 1);
  if (Mode() == kDrawPtMove && state == 1) {
    ShowModePrompt();
  } else {
    StepBack();
  }
}

void OrvTrackDrawPt::OnMButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  Click(v, keyFlags | kMapKeyCtrl, point);
}

// In state 0 the release does nothing, so a tool still waiting for its first click ignores it.
void OrvTrackDrawPt::OnLButtonUp(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  // A press held past the idle time picks at the press and acts at the release.
  if ((state == 1 || state == 2) && IsIdle()) Click(v, keyFlags, point);
}

void OrvTrackDrawPt::OnMButtonUp(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) { Click(v, keyFlags, point); }

void OrvTrackDrawPt::NoPointNearby() {
  SetPrompt(kNoPointNearby);
  if (view != nullptr && view->GetHost() != nullptr) view->GetHost()->WaitPumping(kNoPointWaitMs);
}

// The position is taken by value because snapping may move it; the caller's point stays as
// clicked. A null view falls back to the tool's own.
void OrvTrackDrawPt::Click(MapCtrlView* v, unsigned keyFlags, _FPOINT p) {
  if (v == nullptr) v = view;
  // The old band is taken off the screen before the click changes state or the map, since it can
  // only be erased where and how it was drawn.
  if (bandShown && firstClickDone) DrawRubber(cursorPoint, 1);
  // Without Shift the position is used as it is. With Shift a failed snap skips the whole switch,
  // so state and the first pick survive and the user can click again.
  const bool placed = !(keyFlags & kMapKeyShift) || SnapPoint(v, &p, kSnapProjectSetting, kSnapBeepNotice, nullptr);
  if (placed) {
    idleMark = clock();
    OrvLayer* layer = GetCurrentLayer();
    double tx = 0, ty = 0;
    GetSnapTolerance(v, &tx, &ty);
    // The searches get magnitudes, whatever sign the map axes give the tolerance.
    tx = std::fabs(tx);
    ty = std::fabs(ty);
    switch (Mode()) {
      case kDrawPtNew:
        if (rightButton_ && !(keyFlags & kMapKeyRight)) return;
        AddNewPoint(p);
        // Without repeat the tool ends after this one click, whether or not the user confirmed the
        // point. The return keeps a new band from being drawn for a finished tool.
        if (repeat_ == 0) {
          End();
          Quit();
          return;
        }
        break;
      case kDrawPtMove:
        // The second click returns early because MovePointTo has already reset the stage and no
        // band may follow.
        if (state == 1) {
          MovePointTo(pickedPoint_, p);
          return;
        }
        // Moving needs a point within the tolerance; the companion polygon is not used here,
        // unlike in the pick and select modes.
        if (int n = layer != nullptr ? layer->FindNearestPoint(p, tx, ty, 1, 0, nullptr) : 0) {
          pickedPoint_ = n;
          SetPrompt(DrawPtTextsOf(kDrawPtMove).second);
          state = 1;
          if (MapRecordPane* pane = RecordPaneOf(v)) pane->GoToRecord(n);
        } else {
          NoPointNearby();
        }
        break;
      case kDrawPtPick:
        if (int n = FindSurveyPointAt(GetProject(), layer, p, tx, ty)) {
          if (MapRecordPane* pane = RecordPaneOf(v)) pane->GoToRecord(n);
        } else {
          NoPointNearby();
        }
        break;
      case kDrawPtSelect:
        if (int n = FindSurveyPointAt(GetProject(), layer, p, tx, ty)) {
          // The toggle becomes a pair of masks: a marked point gives clear 0x20000 and set 0, an
          // unmarked one clear 0 and set 0x20000. The polygon gets the same pair, so it follows
          // the point's new state instead of flipping its own.
          const bool marked = layer->IsRecordFlagged(kOrvKindPoint, n, kSurveySelectionFlag) != 0;
          const uint32_t clear = marked ? kSurveySelectionFlag : 0;
          const uint32_t set = marked ? 0 : kSurveySelectionFlag;
          layer->SetRecordFlags(kOrvKindPoint, n, clear, set);
          SetCompanionPolygonFlags(GetProject(), layer, p, clear, set);
          if (v != nullptr) v->Redraw(kRedrawLater);
        } else {
          NoPointNearby();
        }
        break;
      case kDrawPtShootingDirection:
      case kDrawPtMeasure:
        if (state == 1) {
          if (Mode() == kDrawPtMeasure) {
            MeasureTwoPoints(firstPoint_, p);
          } else {
            DrawShootingDirection(firstPoint_, p);
          }
          return;
        }
        // The first click is only remembered; the band runs from here to the cursor until the
        // second click.
        firstPoint_ = p;
        SetPrompt(DrawPtTextsOf(Mode()).second);
        state = 1;
        break;
      default:
        break;
    }
  }
  if (!bandShown) {
    DrawRubber(p, 0);
    firstClickDone = 1;
  }
}

// A declined question, a missing layer or a failed add returns before the record pane is told of a
// new record.
void OrvTrackDrawPt::AddNewPoint(const _FPOINT& point) {
  if (confirm_ && TrackMessageBox(kAskNewPoint, kTrackMbYesNo) != kTrackIdYes) return;
  OrvLayer* layer = GetCurrentLayer();
  if (layer == nullptr) return;
  // The new attribute record copies record 0, the initial values.
  const int n = layer->AddPoint(1, &point, 0);
  if (n <= 0) return;
  if (MapRecordPane* pane = RecordPaneOf(view)) pane->AppendNewRecord(n);
  if (view != nullptr) view->Redraw(kRedrawLater);
}

void OrvTrackDrawPt::MovePointTo(int picked, const _FPOINT& point) {
  OrvLayer* layer = GetCurrentLayer();
  if (layer != nullptr && layer->MovePoint(picked, point)) {
    if (view != nullptr) view->Redraw(kRedrawLater);
    if (MapRecordPane* pane = RecordPaneOf(view)) pane->ApplyBasePolygonLayer(picked);
  }
  // Runs after a failed move too, so the next click picks a point afresh.
  SetMouseCapture(0);
  ShowModePrompt();
}

void OrvTrackDrawPt::DrawShootingDirection(const _FPOINT& from, const _FPOINT& to) {
  SetMouseCapture(0);
  OrvLayer* layer = GetCurrentLayer();
  if (layer == nullptr) return;
  const int nodeChoice = QyGetProfileInt(u"CameraDir", u"Mode", 0);
  int arc = 0;
  // Without an arc number each use adds a new arc. With one, the existing arc keeps its number and
  // only its two end nodes are moved.
  if (directionArc_ <= 0) {
    const _FPOINT vertices[2] = {from, to};
    arc = layer->AddArc(vertices, 2, 0, 0);
  } else if (const OrvArcRecord* record = layer->GetArc(directionArc_, 0)) {
    arc = directionArc_;
    // Both node numbers are copied out first, so the second move does not depend on the record
    // pointer staying valid after the first.
    const int startNode = record->N1, endNode = record->N2;
    layer->MoveNode(startNode, from, 0);
    layer->MoveNode(endNode, to, 0);
  }
  // Still 0 when the arc could not be added or the given number has no record.
  if (arc <= 0) return;
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  // The profile value 1 or 2 chooses one of the arc's two end nodes to carry the direction; any
  // other value gives 0 and leaves the arrow to the arc itself.
  const int node = record == nullptr ? 0 : nodeChoice == 1 ? record->N1 : nodeChoice == 2 ? record->N2 : 0;
  int arrow = 1;
  if (node > 0) {
    if (OrvDb* nodes = layer->GetKindDb(kOrvKindNode)) {
      // A node table without attributes gets the class and the angle, which
      // would otherwise be lost with the direction they carry.
      if (nodes->GetFieldCount() == 0) nodes->AddFieldNamed(kOrvFieldInteger, u"分類", 0, 0);
      // The count is read again after the class field may have been added, so an empty table gets
      // both fields in one pass and a table with one field gets just the angle.
      if (nodes->GetFieldCount() == 1) nodes->AddFieldNamed(kOrvFieldRotation, u"角度", 0, 0);
      // Only a class of 0 is filled in; a class already given to the node is kept.
      if (nodes->GetCellInt(0, node, 0) == 0) nodes->SetCellInt(0, node, kShootingNodeClass);
      double direction = 0;
      // The arc's direction from the photo to its target (0 to 2 pi), not
      // the undirected angle of a label: a shot to the west points west.
      layer->GetArcLabelDirection(arc, &direction, kDirectedAngle);
      // Converts radians to degrees and turns them by a quarter: a direction of pi/2 is stored as
      // 0, 0 as -90 and pi as 90.
      nodes->SetCellDouble(1, node, direction / kPi * 180.0 - 90.0);
    }
    arrow = 0;
  }
  // The arc shows its own arrow exactly when no node carries the direction:
  // the layer's arrow parameter and the arrow switch of the arcs' front and
  // back display settings say the same.
  layer->SetParamInt(u"@DispArrow", arrow);
  for (int side = 0; side < 2; ++side)
    if (LayerDisp* disp = layer->GetDispFields(kOrvKindArc, side)) disp->LDShape[kArcArrowSwitch] = arrow;
  if (MapRecordPane* pane = RecordPaneOf(view)) pane->MarkRecordChanged(arc);
  if (view != nullptr) view->Redraw(kRedrawLater);
}

void OrvTrackDrawPt::MeasureTwoPoints(const _FPOINT& a, const _FPOINT& b) {
  SetMouseCapture(0);
  _FPOINT pa = a, pb = b;
  // Degrees are turned into metres first, because the plain root below is a distance only in a
  // plane system. Both points must share one zone, or their x values could not be subtracted.
  if (OrvLayer* layer = GetCurrentLayer(); layer != nullptr && layer->IsDegrees()) {
    // Both in the UTM zone of the first point's longitude.
    layer->ToUtmIfDegrees(a, pa, &a.x);
    layer->ToUtmIfDegrees(b, pb, &a.x);
  }
  const double dx = pb.x - pa.x, dy = pb.y - pa.y;
  // For example, differences of 300 and 400 give 500 m.
  std::u16string message = u"直線距離  " + FormatMetres(std::sqrt(dx * dx + dy * dy)) + u" m\r\n";
  bool routed = false;
  if (networkLayer_ != nullptr) {
    // Over the roads between the two points as clicked (the network is in
    // the survey layer's system); the sketch shows the route.
    OrvMgr* project = GetProject();
    double length = 0;
    if (project != nullptr && g_routeMeasurer != nullptr && g_routeMeasurer(*project, *networkLayer_, a, b, &length)) {
      message += u"路線距離  " + FormatMetres(length) + u" m\r\n";
      if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmSketchDisp, kRouteSketchDisplay);
      routed = true;
    } else {
      // Reached without a project, a measurer or a route; the straight distance is still reported.
      message += u"路線距離  算出できませんでした";
    }
  }
  // The message box holds up the tool until it is closed, so a found route is redrawn at once to
  // be visible behind it.
  if (view != nullptr) view->Redraw(routed ? kRedrawNow : kRedrawLater);
  TrackMessageBox(message, kTrackMbIconInformation);
  state = 0;
  if (view != nullptr) view->Redraw(kRedrawLater);
}

// The XOR pen restores the pixels when the same figure is drawn twice, so drawing and erasing are
// the same call and the erase argument is not needed.
void OrvTrackDrawPt::DrawRubberBand(MapCtrlView* v, const _FPOINT& point, int /*erase*/) {
  if (state != 1 || v == nullptr || v->GetHost() == nullptr) return;
  const int mode = Mode();
  if (mode != kDrawPtMove && mode != kDrawPtShootingDirection && mode != kDrawPtMeasure) return;
  POINT at{};
  // All checks that can fail come before the device context is taken, so there is nothing to
  // release on these returns.
  if (!v->DataToClient(point, &at)) return;
  MapViewHost* host = v->GetHost();
  HDC dc = host->GetClientDC();
  if (dc == nullptr) return;
  const int oldBk = SetBkMode(dc, TRANSPARENT);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  if (mode == kDrawPtMove) {
    DrawMovingMark(dc, at.x, at.y);
  } else {
    POINT first{};
    if (v->DataToClient(firstPoint_, &first)) {
      HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 255, 255));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      MoveToEx(dc, at.x, at.y, nullptr);
      LineTo(dc, first.x, first.y);
      // The old pen goes back first, since GDI can't properly delete a pen that is still selected.
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
  }
  SetROP2(dc, oldRop);
  SetBkMode(dc, oldBk);
  host->ReleaseClientDC(dc);
}

void OrvTrackDrawPt::DrawMovingMark(HDC dc, int x, int y) {
  // These default values stand when there is no project or palette, or the palette lacks the pen
  // class. The palette's record is copied, so the colour change below leaves the palette alone.
  ArcPen record{};
  record.Width = 0;
  if (OrvMgr* project = GetProject())
    if (RenderParams* palette = project->GetSystemPalette())
      if (ArcPen* found = palette->FindArcPen(kMovingMarkPenClass, 1, nullptr)) record = *found;
  // XOR on a white map gives the complement of the pen colour, so the complement is used here:
  // 0x0000FF becomes 0xFFFF00 and appears as 0x0000FF on white.
  record.Color = (~record.Color) & 0xFFFFFF;
  HPEN pen = CreateArcPen(&record, 96);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const double pntMetric = view != nullptr ? view->SysEnv().PntMetric : 2.5;
  const int dpi = view != nullptr ? view->GetDpi() : 96;
  // Half the mark's size in millimetres becomes pixels, rounded: 2.5 mm at 96 dpi gives 4.72, so r
  // is 5.
  const int r = static_cast<int>(pntMetric / 2 / 25.4 * dpi + 0.5);
  // A little under the cosine of 45 degrees, which keeps the ends of the cross within the circle;
  // r 5 gives d 3.
  const int d = static_cast<int>(r * 0.705);
  MoveToEx(dc, x - d, y - d, nullptr);
  // LineTo leaves out its end pixel, and Ellipse its right and bottom edge, so each end is one
  // pixel further to keep the mark symmetric.
  LineTo(dc, x + 1 + d, y + 1 + d);
  MoveToEx(dc, x - d, y + d, nullptr);
  LineTo(dc, x + 1 + d, y - 1 - d);
  Ellipse(dc, x - r, y - r, x + 1 + r, y + 1 + r);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
