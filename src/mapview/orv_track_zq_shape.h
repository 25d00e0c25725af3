// OrvTrackZQShape: the sketch tool. The surveyor draws memo sketches on the
// map (points with an icon and a label, lines, polygons, circles and
// free-hand strokes) and moves, edits and deletes their elements. In palette
// mode (start mode 0) the sketch palette chooses what the next clicks do; in
// one-shot mode the start mode does, a confirmation panel is shown and the
// tool as a rule ends after one element. Every change goes into the
// project's first sketch (or the one an element was found in) through the
// sketch undo history. The rubber bands are composed on an overlay over a
// snapshot of the view; XOR drawings stand in where no overlay exists.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapview/orv_track.h"
#include "mapview/sketch_palette_tool.h"
#include "shapes/zq_shape.h"

class OrvMgr;
class QyDRect;
class RenderParams;
class TrackOverlay;

constexpr int kSketchModeFreeHand = 6;

// Erase kinds of the sketch tool's DrawRubberBand.
constexpr int kSketchBandDraw = 0;
constexpr int kSketchBandErase = 1;
constexpr int kSketchBandEraseForRedraw = 2;

// The title of the sketch a project gets when it has none.
inline constexpr char16_t kSketchTitle[] = u"メモ作図情報";
// The symbol set of the sketch points.
inline constexpr char16_t kSketchSymbols[] = u"@Velunor";
// The longitude/latitude layer the sketch commands make current.
inline constexpr char16_t kSketchLayerTitle[] = u"@ZqShape";

// The project's sketch at the index; with create, a new one titled
// "メモ作図情報" is added when the project has none there.
ZQShape* GetProjectSketch(OrvMgr* project, int index, int create);

class OrvTrackZQShape : public OrvTrack, public SketchPaletteTool {
 public:
  OrvTrackZQShape();
  ~OrvTrackZQShape() override;

  // ---- Set by the starting command ----
  void SetStartMode(int mode) { startMode_ = mode; }
  void SetKeepAfterPoint(int on) { keepAfterPoint_ = on; }
  void SetMenuOnAdd(int on) { menuOnAdd_ = on; }
  void SetStyleLock(int value) { styleLock_ = value; }
  // What gives the layer back that the command made current for the tool;
  // run at the end while the current layer is the sketch layer.
  void SetLeaveSketchLayer(std::function<void()> leave) { leaveLayer_ = std::move(leave); }
  ZQShape::ZQPoint& PointTemplate() { return pointTemplate_; }
  ZQShape::ZQLine& LineTemplate() { return lineTemplate_; }
  ZQShape::ZQMLine& MLineTemplate() { return mlineTemplate_; }
  ZQShape::ZQPolygon& PolygonTemplate() { return polygonTemplate_; }

  // ---- QyTrack / OrvTrack ----
  void Activate() override;
  void End() override;
  void Suspend() override;
  void Resume() override;
  void StepBack() override;
  int GetToolId() override { return kOrvTrackZQShapeToolId; }
  void AfterViewPaint() override;
  int AllowsHoverTips() override { return 0; }
  void OnFixPanel(int button) override;
  void OnMouseMove(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags, point);
  }
  void OnLButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnMButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override {
    OnLButtonUp(view, flags, point);
  }
  void OnRButtonUp(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnLButtonDblClk(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  // ---- SketchPaletteTool ----
  int GetSketchMode() const override { return mode_; }
  void SetSketchMode(int mode) override { SetMode(mode); }
  void SetSketchNumber(int number) override { sketchNumber_ = number; }
  bool HasCurrentSketch() const override { return GetSketch() != nullptr; }
  bool CanUndo() override;
  void Undo() override;
  bool CanRedo() override;
  void Redo() override;
  bool FirstSketchHasLiveElements() override;
  void DeleteAllOfFirstSketch() override;

  // ---- Operations ----
  void SetMode(int mode);
  void ResetMode();
  int CheckPalette();
  ZQShape* GetSketch() const;
  void AddPoint(const _FPOINT& point);
  void AddLine();
  void AddPolygon();
  void AddCircle(const _FPOINT& centre, const _FPOINT& rim);
  void AddFreeHand();
  void EditElement();
  void ConfirmDelete();
  void DeleteElement();
  // The element under a data point (0 for none); sets the sketch number.
  int FindElement(const _FPOINT& point, MapCtrlView* view);
  // The element's frame in data coordinates; 0 without such a live element.
  int GetElementExtent(MapCtrlView* view, ZQShape* sketch, int number, QyDRect* out);
  void MoveElement(const _FPOINT& anchor, const _FPOINT& target, MapCtrlView* view);

  int StartMode() const { return startMode_; }
  int SelectedElement() const { return selected_; }
  int SketchNumber() const { return sketchNumber_; }
  const std::vector<_FPOINT>& CollectedPoints() const { return points_; }
  const _FPOINT& Anchor() const { return anchor_; }
  bool HasOverlay() const;
  const TrackOverlay* Overlay() const { return overlay_.get(); }
  // True while the circle preview turned the cursor into the four-way arrow.
  bool SizeAllCursor() const { return sizeAllCursor_; }

 private:
  bool OneShot() const { return startMode_ != 0; }
  RenderParams* SymbolSet() const;
  // Adds the element through the history: caption, append, record.
  void AppendRecorded(const char16_t* caption, const ZQShape::ZQElm& element);
  // A line or polygon of the collected points: added at once (one-shot),
  // or through the menu dialog after a preview.
  template <class Element>
  void AddCollected(Element& model, std::vector<_FPOINT> Element::*vertices, const char16_t* caption, int kind);
  // The element menu dialog over the copy; 1 for OK.
  int RunMenu(int styleLock, int kind, ZQShape::ZQElm& element);
  void RestartPressTiming();
  // After an add through the menu dialog: idle mode, repaint, new snapshot.
  void AfterMenuAdd();
  void PaintNow();
  void RedrawLater();
  void RenewOverlay();
  void PreviewElement(const ZQShape::ZQElm& element);
  void DrawBandXor(MapCtrlView* view, const _FPOINT& cursor);
  void DrawBandOverlay(MapCtrlView* view, const _FPOINT& cursor);
  void DrawElementShifted(const ZQShape::ZQElm& element, int dx, int dy);
  // The frame of the selected element in client pixels, shifted; empty without one.
  std::vector<POINT> SelectedFrame(MapCtrlView* view, int dx, int dy);
  std::vector<POINT> ToClient(const std::vector<_FPOINT>& points) const;
  std::vector<POINT> CollectedBand(const POINT& cursorPixel) const;
  void StartViewDrag(const _FPOINT& point);
  void EraseBandIfShown();
  void DrawBandIfHidden();

  int startMode_ = 0;
  int mode_ = 0;
  int selected_ = -1;
  int sketchNumber_ = 0;
  _FPOINT anchor_;
  std::vector<_FPOINT> points_;
  ZQShape::ZQPoint pointTemplate_;
  ZQShape::ZQLine lineTemplate_;
  ZQShape::ZQMLine mlineTemplate_;
  ZQShape::ZQPolygon polygonTemplate_;
  int keepAfterPoint_ = 0;
  int menuOnAdd_ = 0;
  int styleLock_ = 0;
  uint32_t buttonDownTick_ = 0;
  bool sizeAllCursor_ = false;
  std::unique_ptr<TrackOverlay> overlay_;
  std::function<void()> leaveLayer_;
};

// The sketch tool on the tool stack, or null.
OrvTrackZQShape* CurrentSketchTool();
