/*
 * Adds, moves, edits and deletes the elements of a project sketch with the mouse. mode_ decides
 * what a press means; presses collect in points_, anchor_ or selected_, and state 1 marks an
 * operation that is half done. A finished shape is built from a template, may pass through the
 * element menu, and is stored by AppendRecorded inside an undo step. The rubber band is erased
 * while the fields still describe what is on screen, then drawn again after the change. The
 * overlay is renewed after each view paint and saves its background again after edits made through
 * a dialog.
 */
#include "mapview/orv_track_zq_shape.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track_zoom.h"
#include "mapview/sketch_dialogs.h"
#include "mapview/track_overlay.h"
#include "mapview/track_shell.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape_circle.h"
#include "shapes/zq_shape_history.h"

namespace {

// The sketch display value of a display mode while sketches are shown.
constexpr uint8_t kSketchShown = 3;
constexpr int kSketchNamesBit = 2;  // bit 1 of the sketch display value: point names drawn
// Circles of sketches are rings of this many segments.
constexpr int kCircleSegments = 180;
// The free-hand stroke takes a point this far (data units) from the last.
constexpr double kFreeHandStep = 1e-8;

// Free-hand mode has no case here, so it gets an empty prompt until its first press sets one.
const char16_t* ModePrompt(int mode) {
  switch (mode) {
    case kSketchModePoint: return u"ポイント追加   追加する場所を指定";
    case kSketchModeLine: return u"ライン追加   最初の点を指定";
    case kSketchModePolygon: return u"ポリゴン追加   最初の点を指定";
    case kSketchModeCircle: return u"サークル追加   中心点を指定";
    case kSketchModeMove: return u"図形移動   移動する図形を選択";
    case kSketchModeAttributes: return u"情報修正する図形を選択";
    case kSketchModeDelete: return u"削除する図形を選択";
    default: return u"";
  }
}

struct PanelOfMode {
  int mode;
  int kind;
  const char16_t* caption;
};
constexpr PanelOfMode kPanels[] = {
    {kSketchModePoint, 1, u"ポイント作図"}, {kSketchModeLine, 0, u"ライン作図"},
    {kSketchModePolygon, 0, u"ポリゴン作図"}, {kSketchModeCircle, 1, u"円作図"},
    {kSketchModeFreeHand, 0, u"フリー作図"},  {kSketchModeMove, 1, u"移動"},
    {kSketchModeAttributes, 1, u"属性編集"},  {kSketchModeDelete, 1, u"削除"},
};

}  // namespace

ZQShape* GetProjectSketch(OrvMgr* project, int index, int create) {
  if (project == nullptr) return nullptr;
  if (ZQShape* sketch = ZQGetProjectShape(*project, index)) return sketch;
  if (!create) return nullptr;
  auto* sketch = new ZQShape;
  sketch->SetTitle(kSketchTitle);
  project->AddZQShape(sketch);
  // Looks the sketch up again instead of returning the new pointer, so the answer is null if the
  // new sketch did not land at this index.
  return ZQGetProjectShape(*project, index);
}

// Null when there is no current tool or when it is of another kind.
OrvTrackZQShape* CurrentSketchTool() { return dynamic_cast<OrvTrackZQShape*>(OrvTrackGetCurrent()); }

OrvTrackZQShape::OrvTrackZQShape() : OrvTrack(kOrvTrackKindGeneral) {}

OrvTrackZQShape::~OrvTrackZQShape() = default;

bool OrvTrackZQShape::HasOverlay() const { return overlay_ != nullptr && overlay_->IsValid(); }

ZQShape* OrvTrackZQShape::GetSketch() const { return GetProjectSketch(GetProject(), sketchNumber_, 0); }

RenderParams* OrvTrackZQShape::SymbolSet() const {
  OrvMgr* project = GetProject();
  return project != nullptr ? project->FindRenderParamsInFolders(kSketchSymbols) : nullptr;
}

// ---- life ----

void OrvTrackZQShape::Activate() {
  cursor = nullptr;  // the standard arrow
  points_.clear();
  OrvTrack::Activate();
  sketchNumber_ = 0;
  OrvMgr* project = GetProject();
  if (ZQShape* sketch = GetProjectSketch(project, 0, 1)) {
    OrvDispMode* display = project->GetDispMode();
    // Sketching shows the sketches with their names (the value 3). A fresh
    // display mode holds 1, which draws the sketches but not the names of
    // their points: the names the surveyor types would never show.
    const bool namesHidden = display != nullptr && (display->GetSwitches().Get(kDmSketchDisp) & kSketchNamesBit) == 0;
    // A display value of 1 has the names bit clear and is raised to 3. With the status set, a
    // value that already has the bit is left alone and no redraw is asked for.
    if (sketch->GetStatus() == 0 || namesHidden) {
      sketch->SetStatus(1);
      if (display != nullptr) display->GetSwitches().Set(kDmSketchDisp, kSketchShown);
      RedrawLater();
    }
  }
  if (startMode_ == 0) {
    if (SketchDialogs* dialogs = GetSketchDialogs()) dialogs->ShowPalette(view);
  } else if (view != nullptr && view->GetHost() != nullptr) {
    for (const PanelOfMode& panel : kPanels)
      if (panel.mode == startMode_) view->GetHost()->ShowTrackFixDlg(1, panel.kind, panel.caption);
  }
  // Reached when there is no project to hold a sketch; the mode is then not set and no overlay is
  // made.
  if (GetSketch() == nullptr) {
    Quit();
    return;
  }
  selected_ = -1;
  mode_ = startMode_;
  state = 0;
  // The map is painted before the overlay is made, so that the overlay starts from a screen that
  // already shows the sketch.
  PaintNow();
  overlay_ = std::make_unique<TrackOverlay>(view);
}

void OrvTrackZQShape::End() {
  // A second call must not run the clean-up and the leaveLayer_ callback again.
  if (ended) return;
  MapViewHost* host = view != nullptr ? view->GetHost() : nullptr;
  if (OneShot() && host != nullptr) host->ShowTrackFixDlg(0, 0, std::u16string());
  if (SketchDialogs* dialogs = GetSketchDialogs(); dialogs != nullptr && dialogs->PaletteExists())
    dialogs->DestroyPalette();
  OrvTrack::End();
  // The snapshot goes with the end: the window may go before the tool.
  overlay_.reset();
  OrvLayer* current = GetCurrentLayer();
  // Runs only if the sketch layer is still the current one and a callback has been set.
  if (current != nullptr && current->GetTitle() == kSketchLayerTitle && leaveLayer_) leaveLayer_();
}

// Only hides the palette; Resume shows it again through CheckPalette.
void OrvTrackZQShape::Suspend() {
  if (!OneShot())
    if (SketchDialogs* dialogs = GetSketchDialogs()) dialogs->SetPaletteVisible(false);
}

void OrvTrackZQShape::Resume() {
  // Another tool may have painted meanwhile, so the band counts as gone, and vertices collected
  // before the break are dropped.
  bandShown = 0;
  points_.clear();
  if (!CheckPalette()) return;
  // Counts the press time from now, so that a release arriving after the return is not taken for a
  // long press.
  buttonDownTick_ = clock();
}

void OrvTrackZQShape::StepBack() {
  EraseBandIfShown();
  SetMouseCapture(0);
  Quit();
}

// Palette-driven work lasts as long as the palette exists: once it is gone the tool quits. Callers
// must stop on 0, since the tool has ended by then.
int OrvTrackZQShape::CheckPalette() {
  if (OneShot()) return 1;
  SketchDialogs* dialogs = GetSketchDialogs();
  if (dialogs != nullptr && dialogs->PaletteExists()) {
    dialogs->SetPaletteVisible(true);
    return 1;
  }
  Quit();
  return 0;
}

void OrvTrackZQShape::SetMode(int mode) {
  // Must come first, while mode_, state and points_ still describe the band on the screen.
  EraseBandIfShown();
  SetMouseCapture(0);
  mode_ = mode;
  state = 0;
  selected_ = -1;
  points_.clear();
  SetPrompt(ModePrompt(mode));
  if (SketchDialogs* dialogs = GetSketchDialogs())
    dialogs->EnableFinish(mode == kSketchModeLine || mode == kSketchModePolygon);
}

// Unlike SetMode this does not erase the band; AfterMenuAdd and DeleteElement repaint the view
// right after it.
void OrvTrackZQShape::ResetMode() {
  mode_ = kSketchModeNone;
  state = 0;
  selected_ = -1;
  points_.clear();
  SetPrompt(std::u16string());
}

// ---- painting ----

void OrvTrackZQShape::PaintNow() {
  if (view != nullptr) view->Redraw(kRedrawNow);
}

void OrvTrackZQShape::RedrawLater() {
  if (view != nullptr) view->Redraw(kRedrawLater);
}

void OrvTrackZQShape::RenewOverlay() {
  if (overlay_ == nullptr) return;
  // Drops the old overlay first; assigning the new one directly would build it while the old one
  // still exists.
  overlay_.reset();
  overlay_ = std::make_unique<TrackOverlay>(view);
}

void OrvTrackZQShape::AfterViewPaint() {
  if (view == nullptr || view->GetHost() == nullptr) return;
  // The overlay is renewed before the band is drawn, so the band does not become part of the saved
  // background.
  RenewOverlay();
  int x = 0, y = 0;
  _FPOINT under;
  if (!view->GetHost()->GetCursorClientPos(&x, &y) || !view->ClientToData(x, y, &under)) return;
  cursorPoint = under;
  DrawRubberBand(view, cursorPoint, kSketchBandDraw);
}

void OrvTrackZQShape::EraseBandIfShown() {
  if (bandShown) DrawRubber(cursorPoint, kSketchBandErase);
}

void OrvTrackZQShape::DrawBandIfHidden() {
  if (!bandShown && !ended) DrawRubber(cursorPoint, kSketchBandDraw);
}

// ---- mouse ----

void OrvTrackZQShape::OnMouseMove(MapCtrlView* /*v*/, unsigned /*flags*/, const _FPOINT& point) {
  // Erases at the old cursorPoint, so it has to stand before the assignment below. firstClickDone
  // is set at the end of a move that passed the palette check.
  if (bandShown && firstClickDone) DrawRubber(cursorPoint, HasOverlay() ? kSketchBandEraseForRedraw : kSketchBandErase);
  cursorPoint = point;
  FocusView();
  // A stroke grows only between press and release: the press puts in the first point and the
  // release empties points_. The distance test drops repeats of the same position.
  if (mode_ == kSketchModeFreeHand && !points_.empty()) {
    const _FPOINT& last = points_.back();
    if (std::hypot(point.x - last.x, point.y - last.y) > kFreeHandStep) points_.push_back(point);
  }
  DrawBandIfHidden();
  // This may quit the tool, so nothing but the return may follow a 0.
  if (!CheckPalette()) return;
  firstClickDone = 1;
}

void OrvTrackZQShape::OnLButtonDown(MapCtrlView* v, unsigned /*flags*/, const _FPOINT& point) {
  EraseBandIfShown();
  if (!CheckPalette()) return;
  // Start of the press, which OnLButtonUp compares with the idle time.
  buttonDownTick_ = clock();
  idleMark = buttonDownTick_;
  cursorPoint = point;
  switch (mode_) {
    case kSketchModeNone:
      StartViewDrag(point);
      return;
    case kSketchModePoint:
      AddPoint(point);
      break;
    case kSketchModeLine:
    case kSketchModePolygon:
      points_.push_back(point);
      SetPrompt(mode_ == kSketchModeLine ? u"ライン追加   次の点を指定" : u"ポリゴン追加   次の点を指定");
      break;
    case kSketchModeCircle:
      // The first press fixes the centre; the second gives a point on the rim and completes the
      // circle.
      if (state == 0) {
        anchor_ = point;
        state = 1;
        SetPrompt(u"サークル追加  半径を指定");
      } else {
        AddCircle(anchor_, point);
      }
      break;
    case kSketchModeFreeHand:
      points_.push_back(point);
      SetPrompt(u"フリーハンド作図中...");
      break;
    case kSketchModeMove:
      // The first press picks an element and remembers where it was taken; the second moves it by
      // the distance between the two presses. The mode stays on, so another element can be picked
      // next.
      if (state == 1) {
        MoveElement(anchor_, point, v);
        state = 0;
      } else if (const int found = FindElement(point, v); found > 0) {
        selected_ = found;
        state = 1;
        anchor_ = point;
      } else {
        selected_ = 0;
        state = 0;
      }
      break;
    case kSketchModeAttributes:
    case kSketchModeDelete:
      // state stays 1 while the menu or the question is open, so a press that arrives meanwhile
      // picks nothing else.
      if (state != 0) break;
      if (const int found = FindElement(point, v); found > 0) {
        selected_ = found;
        state = 1;
        if (mode_ == kSketchModeAttributes)
          EditElement();
        else
          ConfirmDelete();
      }
      break;
    default: break;
  }
  if (!ended) DrawBandIfHidden();
}

void OrvTrackZQShape::OnLButtonUp(MapCtrlView* v, unsigned flags, const _FPOINT& point) {
  if (mode_ == kSketchModeFreeHand) {
    // Each stroke becomes one part of the multi-part line, and a click without movement leaves
    // only one point and is dropped. The element itself is stored later, by AddFreeHand.
    if (points_.size() > 1) mlineTemplate_.Parts.push_back(points_);
    points_.clear();
    return;
  }
  // A press held past the idle time counts as a second click at the release.
  if (clock() - buttonDownTick_ > kOrvTrackIdleMs && IsIdle()) OnLButtonDown(v, flags, point);
}

void OrvTrackZQShape::OnRButtonUp(MapCtrlView*, unsigned, const _FPOINT&) { StepBack(); }

void OrvTrackZQShape::OnLButtonDblClk(MapCtrlView*, unsigned, const _FPOINT&) {
  EraseBandIfShown();
  // A line needs two points and a polygon three; with fewer, nothing is added and the collected
  // points stay.
  if (mode_ == kSketchModeLine && points_.size() > 1)
    AddLine();
  else if (mode_ == kSketchModePolygon && points_.size() > 2)
    AddPolygon();
  else if (mode_ == kSketchModeFreeHand)
    AddFreeHand();
}

void OrvTrackZQShape::OnFixPanel(int button) {
  if (button == kFixPanelConfirm) {
    // Uses the same minimum counts as the double click. Confirming a polygon of two points
    // therefore stores nothing and ends the tool through StepBack.
    const bool finishes = (mode_ == kSketchModeLine && points_.size() > 1) ||
                          (mode_ == kSketchModePolygon && points_.size() > 2) || mode_ == kSketchModeFreeHand;
    if (finishes) {
      OnLButtonDblClk(view, 0, cursorPoint);
      return;
    }
  }
  StepBack();
}

void OrvTrackZQShape::StartViewDrag(const _FPOINT& point) {
  if (view == nullptr) return;
  // The view tool is started over this one, with the drag style the view's zoomMode selects.
  OrvTrackZoomStart(view, point, view->zoomMode == 1 ? kOrvTrackZoomDragSnapshot : kOrvTrackZoomDragLive);
}

// ---- adding ----

void OrvTrackZQShape::AppendRecorded(const char16_t* caption, const ZQShape::ZQElm& element) {
  ZQShape* sketch = GetSketch();
  if (sketch == nullptr) return;
  // The step is opened before the element is added, and the addition is recorded afterwards
  // because its number is known only then. A result of 0 or less is not recorded. The sketch gets
  // its own copy, so callers may pass a template or a local variable.
  ZQBeginUndoStep(caption);
  const int n = sketch->AddElement(element.Copy());
  if (n > 0) ZQRecordAdded(*sketch, n);
}

int OrvTrackZQShape::RunMenu(int styleLock, int kind, ZQShape::ZQElm& element) {
  SketchDialogs* dialogs = GetSketchDialogs();
  // Without dialogs the result is 0, the same as a cancelled menu, so the caller stores nothing.
  const int ok = dialogs != nullptr ? dialogs->RunElementMenu(SymbolSet(), styleLock, kind, element) : 0;
  RestartPressTiming();
  return ok;
}

void OrvTrackZQShape::RestartPressTiming() {
  // The release of the press that opened a dialog comes after the dialog:
  // it is no press held past the idle time.
  buttonDownTick_ = clock();
  idleMark = buttonDownTick_;
}

void OrvTrackZQShape::AfterMenuAdd() {
  ResetMode();
  // Paint first, then save: the saved background has to contain the new element and no remains of
  // the band.
  PaintNow();
  if (overlay_ != nullptr) overlay_->SaveBackground();
}

void OrvTrackZQShape::AddPoint(const _FPOINT& point) {
  DrawBandIfHidden();
  ZQShape::ZQPoint copy = pointTemplate_;
  // The direct way stores the point with the template's style; the other way lets the menu change
  // a copy first.
  if (OneShot() && !menuOnAdd_) {
    copy.Position = point;
    AppendRecorded(u"ポイント追加", copy);
    RedrawLater();
    if (!keepAfterPoint_) Quit();
    return;
  }
  if (RunMenu(0, ZQShape::kPoint, copy)) {
    // Set after the menu, so the clicked position holds whatever the menu did to the copy.
    copy.Position = point;
    AppendRecorded(u"ポイント追加", copy);
  }
  AfterMenuAdd();
  if (OneShot()) Quit();
}

// Shared by lines and polygons; vertices names the member that takes the clicked points, Points
// for a line and Ring for a polygon. The direct way writes them into the template itself, while
// the menu way works on a copy, so cancelling leaves the template as it was.
template <class Element>
void OrvTrackZQShape::AddCollected(Element& model, std::vector<_FPOINT> Element::*vertices, const char16_t* caption,
                                   int kind) {
  state = 1;
  if (OneShot() && !menuOnAdd_) {
    model.*vertices = points_;
    AppendRecorded(caption, model);
    RedrawLater();
    Quit();
    return;
  }
  Element copy = model;
  copy.*vertices = points_;
  PreviewElement(copy);
  if (RunMenu(0, kind, copy)) {
    // A ring of clicked vertices is no circle, whatever the template held. The test is made at
    // compile time, so the line version does not contain this assignment.
    if constexpr (std::is_same_v<Element, ZQShape::ZQPolygon>) copy.FromCircle = 0;
    AppendRecorded(caption, copy);
  }
  if (SketchDialogs* dialogs = GetSketchDialogs()) dialogs->EnableFinish(false);
  AfterMenuAdd();
}

void OrvTrackZQShape::AddLine() { AddCollected(lineTemplate_, &ZQShape::ZQLine::Points, u"ライン追加", ZQShape::kLine); }

void OrvTrackZQShape::AddPolygon() {
  AddCollected(polygonTemplate_, &ZQShape::ZQPolygon::Ring, u"ポリゴン追加", ZQShape::kPolygon);
}

void OrvTrackZQShape::AddCircle(const _FPOINT& centre, const _FPOINT& rim) {
  OrvLayer* layer = GetCurrentLayer();
  const bool degrees = layer != nullptr && layer->IsDegrees();
  std::vector<_FPOINT> ring;
  // The circle becomes a closed shape of 180 segments, 2 degrees of arc each, and is kept as a
  // polygon. A layer in degrees passes 0; any other layer, or none, passes kZQCirclePlane.
  ZQShapeCirclePointsFromRim(centre, rim, &ring, kCircleSegments, degrees ? 0 : kZQCirclePlane);
  if (OneShot() && !menuOnAdd_) {
    polygonTemplate_.Ring = ring;
    polygonTemplate_.FromCircle = 1;
    AppendRecorded(u"円追加", polygonTemplate_);
    RedrawLater();
    Quit();
    return;
  }
  ZQShape::ZQPolygon copy = polygonTemplate_;
  copy.Ring = ring;
  PreviewElement(copy);
  if (RunMenu(0, ZQShape::kPolygon, copy)) {
    // Marks the polygon as made from a circle, the opposite of what AddCollected does for clicked
    // rings.
    copy.FromCircle = 1;
    AppendRecorded(u"円追加", copy);
  }
  AfterMenuAdd();
}

void OrvTrackZQShape::AddFreeHand() {
  state = 1;
  // Takes in a stroke whose release has not come yet, so it is not lost.
  if (points_.size() > 1) mlineTemplate_.Parts.push_back(points_);
  points_.clear();
  // All strokes are stored as one element and one undo step. Without a usable stroke nothing is
  // stored, but the tool still ends.
  if (!mlineTemplate_.Parts.empty()) {
    AppendRecorded(u"Mライン追加", mlineTemplate_);
    RedrawLater();
  }
  Quit();
}

// ---- editing and deleting ----

void OrvTrackZQShape::EditElement() {
  DrawBandIfHidden();
  ZQShape* sketch = GetSketch();
  // Null when the element is no longer live; the code then only resets the selection and repaints.
  ZQShape::ZQElm* element = sketch != nullptr ? sketch->GetLiveElement(selected_) : nullptr;
  SketchDialogs* dialogs = GetSketchDialogs();
  if (element != nullptr && dialogs != nullptr) {
    // The menu works on a copy, so cancelling leaves the sketch untouched.
    std::unique_ptr<ZQShape::ZQElm> copy = element->Copy();
    dialogs->EnablePalette(0);
    if (RunMenu(styleLock_, element->Kind, *copy)) {
      ZQBeginUndoStep(u"編集");
      // The old state must be recorded before ReplaceElement overwrites it, or undo would have
      // nothing to return to.
      ZQRecordBeforeChange(*sketch, selected_);
      sketch->ReplaceElement(selected_, copy);
      sketch->SetModified(1);
    }
    dialogs->EnablePalette(2);
  }
  // Erased before the resets below, because the band depends on state, selected_ and points_.
  EraseBandIfShown();
  state = 0;
  selected_ = -1;
  points_.clear();
  PaintNow();
  if (OneShot()) {
    Quit();
  } else if (overlay_ != nullptr) {
    overlay_->SaveBackground();
  }
}

void OrvTrackZQShape::ConfirmDelete() {
  DrawBandIfHidden();
  const int answer = TrackMessageBox(u"この図形を削除します、よろしいですか？", kTrackMbYesNo);
  RestartPressTiming();
  if (answer == kTrackIdYes) {
    // Yes leads to ResetMode and so leaves the delete mode. No keeps the mode, so the next press
    // can pick another element.
    DeleteElement();
  } else {
    EraseBandIfShown();
    state = 0;
    selected_ = -1;
  }
  if (OneShot()) Quit();
}

void OrvTrackZQShape::DeleteElement() {
  ZQShape* sketch = GetSketch();
  // The element is looked up again, as it may be gone by now; the mode is reset and the view
  // repainted in either case.
  if (sketch != nullptr && sketch->GetLiveElement(selected_) != nullptr) {
    EraseBandIfShown();
    ZQBeginUndoStep(u"削除");
    // Recorded while the element is still live, then removed.
    ZQRecordRemoved(*sketch, selected_);
    sketch->RemoveElement(selected_, 1);
  }
  ResetMode();
  PaintNow();
}

// ---- the palette's undo, redo and delete-all ----

bool OrvTrackZQShape::CanUndo() { return ZQUndoCaption(nullptr) != 0; }
void OrvTrackZQShape::Undo() { ZQUndo(); }
bool OrvTrackZQShape::CanRedo() { return ZQRedoCaption(nullptr) != 0; }
void OrvTrackZQShape::Redo() { ZQRedo(); }

bool OrvTrackZQShape::FirstSketchHasLiveElements() {
  // Asks about sketch 0, not sketchNumber_, and passes 0 for create, so the question never adds a
  // sketch to the project.
  ZQShape* sketch = GetProjectSketch(GetProject(), 0, 0);
  return sketch != nullptr && sketch->HasLiveElements();
}

void OrvTrackZQShape::DeleteAllOfFirstSketch() {
  if (ZQShape* sketch = GetProjectSketch(GetProject(), 0, 0)) sketch->DeleteAll();
}
