// The paint pass: the zoom-transition frame, the background fill, the walk of
// the draw order through the stage dispatcher with the background projects
// woven in as the display mode's BackProject bits say, the credits, and the
// abort check polled by every long loop of the stages.
#include <cmath>

#include "foundation/qy_progress_hooks.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

using namespace paint_stage;

namespace {

int RoundAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// Grids, overlays, mark lists and control-point marks belong to the project
// on screen; background projects never draw them.
bool ExcludedFromBackground(int code) {
  switch (code) {
    case kNoStage: case kGrids: case kOverlay601: case kFlagMarks: case kRangeScanVertices: case kViewPolygons:
    case kMarkLists23: case kMarkLists01: case kMarkLists45: case kMarkLists67:
    case CurrentLayer(kMarkLists23): case CurrentLayer(kMarkLists01): case CurrentLayer(kMarkLists45):
    case CurrentLayer(kMarkLists67): case kGcpMarks: case kGcpMarksSecond:
      return true;
    default:
      return false;
  }
}

// Saves the project binding for a background pass and restores it after.
struct ProjectBindingGuard {
  OrvPaint& paint;
  PaintProject* project;
  PaintDisplayMode* mode;
  int isExplicit, scaleControl;
  explicit ProjectBindingGuard(OrvPaint& p)
      : paint(p), project(p.project), mode(p.dispMode), isExplicit(p.dispModeIsExplicit), scaleControl(p.scaleControl) {}
  ~ProjectBindingGuard() {
    paint.project = project;
    paint.dispMode = mode;
    paint.dispModeIsExplicit = isExplicit;
    paint.scaleControl = scaleControl;
  }
};

}  // namespace

int OrvPaint::CheckAbort() {
  if (aborted == 0 && settings.checkKill && (QyPollEscape() & 0x8001)) aborted = 1;
  const uint32_t now = static_cast<uint32_t>(QyProgressTickCount());
  if (now - lastPeekTick > 3000u) {
    if (settings.checkPeek) QyPeekMessages();
    lastPeekTick = now;
  }
  return aborted;
}

int OrvPaint::CollectLayers(PaintProject* document, PaintLayerList& list, const std::map<int, int>& visibility) {
  list.clear();
  if (document == nullptr) return 0;
  std::vector<uint32_t> ids;
  document->GetLayerIdList(ids);
  for (uint32_t id : ids) {
    OrvLayer* layer = document->GetLayerById(id);
    if (layer == nullptr) {
      list.emplace_back(nullptr, 0);
      continue;
    }
    auto it = visibility.find(layer->GetObjectId());
    if (it != visibility.end() && it->second >= 0)
      list.emplace_back(layer, it->second);
    else
      list.emplace_back(layer, layer->GetStatus() != 0 ? -1 : 0);
  }
  return static_cast<int>(list.size());
}

bool OrvPaint::IsLayerShown(const OrvLayer& layer) const {
  const auto it = layerVisibility.find(layer.GetObjectId());
  if (it != layerVisibility.end() && it->second >= 0) return it->second != 0;
  return layer.GetStatus() != 0;
}

void OrvPaint::DrawZoomTransitionFrame(double t) {
  const int kind = transitionKind & 0xFF;
  if (transitionDc == nullptr || transitionBitmap == nullptr || (kind != 1 && kind != 2)) return;
  const RECT& a = transitionFrom;
  const RECT& b = transitionTo;
  const int aw = a.right - a.left, ah = a.bottom - a.top;
  const int x = static_cast<int>(a.left * (1 - t) + b.left * t);
  const int y = static_cast<int>(a.top * (1 - t) + b.top * t);
  const int w = static_cast<int>((1 - t) * aw + t * (b.right - b.left));
  const int h = static_cast<int>((1 - t) * ah + t * (b.bottom - b.top));
  if (kind == 2) {
    // White where the shrinking picture no longer covers the old area.
    HRGN outer = CreateRectRgn(0, 0, a.right - 1, a.bottom - 1);
    HRGN inner = CreateRectRgn(x, y, x + w - 1, y + h - 1);
    HRGN margin = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(margin, outer, inner, RGN_XOR);
    SelectClipRgn(transitionDc, margin);
    PatBlt(transitionDc, 0, 0, aw, ah, WHITENESS);
    SelectClipRgn(transitionDc, nullptr);
    DeleteObject(outer);
    DeleteObject(inner);
    DeleteObject(margin);
  }
  HDC memory = CreateCompatibleDC(transitionDc);
  HGDIOBJ old = SelectObject(memory, transitionBitmap);
  StretchBlt(transitionDc, x, y, w, h, memory, 0, 0, aw, ah, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  if (transitionScreen != nullptr) transitionScreen->ShowTransitionFrame();
}

void OrvPaint::DrawWideImageStage() {
  if (backgroundStages != nullptr) backgroundStages->DrawWaiLayers(*this);
}

namespace {

// The first zoom-transition frame, before the stages: the zoom frame a tenth
// of the way to the new rectangle; the pan frame the old picture unscaled at
// its old place, white around it over the view's client area.
void DrawTransitionFrame(OrvPaint& p) {
  const int kind = p.transitionKind & 0xFF;
  if (kind == 1) p.DrawZoomTransitionFrame(0.1);
  if (kind == 2 && p.transitionDc != nullptr && p.transitionBitmap != nullptr) {
    const RECT& f = p.transitionFrom;
    const int w = f.right - f.left, h = f.bottom - f.top;
    HRGN outer = CreateRectRgn(0, 0, f.right - 1, f.bottom - 1);
    HRGN inner = CreateRectRgn(f.left, f.top, f.left + w - 1, f.top + h - 1);
    HRGN margin = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(margin, outer, inner, RGN_XOR);
    SelectClipRgn(p.transitionDc, margin);
    PatBlt(p.transitionDc, 0, 0, static_cast<int>(p.clientRect.x2 - p.clientRect.x1),
           static_cast<int>(p.clientRect.y2 - p.clientRect.y1), WHITENESS);
    SelectClipRgn(p.transitionDc, nullptr);
    DeleteObject(outer);
    DeleteObject(inner);
    DeleteObject(margin);
    HDC memory = CreateCompatibleDC(p.transitionDc);
    HGDIOBJ old = SelectObject(memory, p.transitionBitmap);
    BitBlt(p.transitionDc, f.left, f.top, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  p.transitionDrawn = 1;
}

// The background fill with the system palette's brush 200.
void FillBackground(OrvPaint& p) {
  const PolBrush* brush = p.systemPalette->FindPolBrush(200, 1, nullptr);
  if (brush == nullptr) return;
  if (brush->Mode == 1) {
    SetBkMode(p.dc, TRANSPARENT);
    SetBkColor(p.dc, RGB(255, 255, 255));
  } else {
    SetBkMode(p.dc, OPAQUE);
  }
  const QyDRect& c = p.clientRect;
  const RECT box{RoundAway(c.x1) - 1, RoundAway(c.y1) - 1, RoundAway(c.x2) + 2, RoundAway(c.y2) + 2};
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool gdiplus =
      p.graphics != nullptr && lib != nullptr && lib->PolygonFillEnabled() && (brush->GdiplusFlag & 1) == 0;
  FillWithPolBrush(gdiplus ? p.graphics : nullptr, p.dc, brush, box);
}

// When the background projects of the display mode's BackProject bits draw.
enum class BackgroundVariant { kNone, kPerStage, kAfter, kAtStage51 };

BackgroundVariant ChooseBackgroundVariant(uint8_t back) {
  if (back == 0) return BackgroundVariant::kNone;
  BackgroundVariant variant = BackgroundVariant::kPerStage;
  if (back & 4) variant = BackgroundVariant::kAfter;
  if (back & 8) variant = BackgroundVariant::kAtStage51;
  if (!(back & 1)) variant = BackgroundVariant::kNone;
  return variant;
}

// The background projects of one paint pass: each bound in turn (with its
// own display mode when the BackProject bit 1 says so) to draw stages.
class BackgroundPasses {
 public:
  BackgroundPasses(OrvPaint& renderer, bool ownDisplayModes)
      : paint(renderer), owner(renderer.project), ownModes(ownDisplayModes) {}
  // Every background project, from the last to the first, draws the
  // current stage code.
  void DrawStage(ProjectBindingGuard& guard);
  // Per stage: the background projects draw the stage first.
  void BeforeStage();
  // At stage 51: the whole draw order, stage by stage.
  void WholeOrderAtStage51();
  // After the project: each background project draws the whole order, the
  // per-layer stages a second time for its current layer.
  void AfterProject();

 private:
  // Binds background project i; false when it is passed over.
  bool Bind(int i, PaintLayerList& list);
  void Dispatch(const PaintLayerList& list);

  OrvPaint& paint;
  PaintProject* const owner;
  const bool ownModes;
};

bool BackgroundPasses::Bind(int i, PaintLayerList& list) {
  PaintProject* background = owner->GetBackgroundProject(i);
  paint.project = background;
  if (background == nullptr || background->GetLayerCount() < 1 || background->GetStatus() == 0 ||
      !paint.IsInScaleRange(background->GetScaleDispControl()))
    return false;
  if (ownModes) {
    paint.dispMode = background->GetDispMode();
    paint.dispModeIsExplicit = 0;
  }
  paint.CollectLayers(background, list, paint.layerVisibility);
  return paint.dispMode != nullptr;
}

void BackgroundPasses::Dispatch(const PaintLayerList& list) {
  if (paint.dispMode != nullptr && paint.dispMode->GetSwitches().DrawLayerMode && paint.partialRepaint == 0)
    paint.DispatchStageAll(list);
  else
    paint.DispatchStage(list);
}

void BackgroundPasses::DrawStage(ProjectBindingGuard& guard) {
  paint.scaleControl = 1;
  for (int i = owner->GetBackgroundProjectCount() - 1; i >= 0; --i) {
    PaintLayerList list;
    if (Bind(i, list)) paint.DispatchStage(list);
    paint.dispMode = guard.mode;
    paint.dispModeIsExplicit = guard.isExplicit;
  }
}

void BackgroundPasses::BeforeStage() {
  ProjectBindingGuard guard(paint);
  DrawStage(guard);
}

void BackgroundPasses::WholeOrderAtStage51() {
  ProjectBindingGuard guard(paint);
  for (const _OrvPaintDrawOrder& e : paint.drawOrder) {
    paint.currentStageCode = e.ID;
    if (e.Skip || ExcludedFromBackground(e.ID)) continue;
    DrawStage(guard);
  }
}

void BackgroundPasses::AfterProject() {
  ProjectBindingGuard guard(paint);
  paint.scaleControl = 1;
  for (int i = owner->GetBackgroundProjectCount() - 1; i >= 0; --i) {
    PaintLayerList list;
    if (Bind(i, list)) {
      for (const _OrvPaintDrawOrder& e : paint.drawOrder) {
        paint.currentStageCode = e.ID;
        if (e.Skip) continue;
        if (paint.CheckAbort()) break;
        if ((e.ID >= CurrentLayer(kArcs) && e.ID <= CurrentLayer(kGridCellLabels)) || ExcludedFromBackground(e.ID))
          continue;
        Dispatch(list);
        if (e.ID >= kArcs && e.ID <= kGridCellLabels) {
          paint.currentStageCode = static_cast<uint16_t>(CurrentLayer(e.ID));
          Dispatch(list);
          paint.currentStageCode = e.ID;
        }
      }
    }
    paint.dispMode = guard.mode;
    paint.dispModeIsExplicit = guard.isExplicit;
    if (paint.CheckAbort()) break;
  }
}

}  // namespace

int OrvPaint::Paint() {
  if (dispMode == nullptr || project == nullptr || !(viewArea.width > 0) || !(viewArea.height > 0)) return 0;
  // Drain a pending Escape press; one still held refuses the paint.
  int escape = QyPollEscape();
  for (int i = 0; i < 1000 && (escape & 0x8001); ++i) escape = QyPollEscape();
  if (settings.checkKill && (escape & 0x8001)) return 0;
  if (backgroundStages != nullptr) backgroundStages->ResetDrawnTiles(*this);
  if (project->GetLayerCount() < 1) return 0;
  arcPenNotes.Clear();

  currentLayer = project->GetCurrentLayer();
  RebindCurrentLayer();
  BindLayer(currentLayer);
  RebindCurrentLayer();
  savedViewWindow = viewWindow;

  if (transitionKind != 0 && transitionDc != nullptr && transitionBitmap != nullptr) DrawTransitionFrame(*this);
  if (!transitionDrawn && systemPalette != nullptr) FillBackground(*this);

  SetBkMode(dc, TRANSPARENT);
  minTextPx = sysEnv.minTextSize / 25.4 * dpi;
  maxTextPx = sysEnv.maxTextSize / 25.4 * dpi;
  minTextFix = sysEnv.minTextFix;
  maxTextFix = sysEnv.maxTextFix;
  const PaintDispModeSwitches modeSwitches = dispMode->GetSwitches();
  collectLabels = modeSwitches.ChukiAlign;

  PaintLayerList layers;
  CollectLayers(project, layers, layerVisibility);

  stagePositions.clear();
  for (size_t k = 0; k < drawOrder.size(); ++k)
    if (drawOrder[k].Skip == 0) stagePositions.emplace(drawOrder[k].ID, static_cast<int>(k));

  const uint8_t back = modeSwitches.BackProject;
  const BackgroundVariant variant = ChooseBackgroundVariant(back);
  BackgroundPasses backgrounds(*this, (back & 2) != 0);

  for (size_t k = 0; k < drawOrder.size(); ++k) {
    const _OrvPaintDrawOrder element = drawOrder[k];
    currentStageCode = element.ID;
    if (element.Skip) continue;
    if (CheckAbort()) break;
    if (variant == BackgroundVariant::kPerStage) {
      if (!ExcludedFromBackground(element.ID)) backgrounds.BeforeStage();
      if (CheckAbort()) break;
    }
    if (variant == BackgroundVariant::kAtStage51 && element.ID == kBackProjects) {
      backgrounds.WholeOrderAtStage51();
      currentStageCode = kBackProjects;
      if (CheckAbort()) break;
      continue;
    }
    currentStageCode = element.ID;
    if (modeSwitches.DrawLayerMode && partialRepaint == 0)
      DispatchStageAll(layers);
    else
      DispatchStage(layers);
  }

  if (variant == BackgroundVariant::kAfter) backgrounds.AfterProject();

  DrawCredits(nullptr);
  BindLayer(currentLayer);
  RebindCurrentLayer();
  return aborted == 0 ? 1 : 0;
}

void OrvPaint::QuickRepaint() {
  if (!(viewArea.width > 0) || !(viewArea.height > 0) || project == nullptr) return;
  for (int i = 0; i < 100000 && (QyPollEscape() & 0x8001); ++i) {
  }
  currentLayer = project->GetCurrentLayer();
  RebindCurrentLayer();
  BindLayer(currentLayer);
  RebindCurrentLayer();
  DrawWideImageStage();
}
