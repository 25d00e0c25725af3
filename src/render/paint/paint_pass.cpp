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

void OrvPaint::DrawWideImageStage() {
  if (backgroundStages != nullptr) backgroundStages->DrawWaiLayers(*this);
}

int OrvPaint::Paint() {
  if (dispMode == nullptr || project == nullptr || !(viewArea.width > 0) || !(viewArea.height > 0)) return 0;
  // Drain a pending Escape press; one still held refuses the paint.
  int escape = QyPollEscape();
  for (int i = 0; i < 1000 && (escape & 0x8001); ++i) escape = QyPollEscape();
  if (settings.checkKill && (escape & 0x8001)) return 0;
  if (backgroundStages != nullptr) backgroundStages->ResetDrawnTiles(*this);
  if (project->GetLayerCount() < 1) return 0;

  currentLayer = project->GetCurrentLayer();
  RebindCurrentLayer();
  BindLayer(currentLayer);
  RebindCurrentLayer();
  savedViewWindow = viewWindow;

  // Zoom-transition frame.
  if (transitionKind != 0 && transitionDc != nullptr && transitionBitmap != nullptr) {
    HDC memory = CreateCompatibleDC(transitionDc);
    HGDIOBJ old = SelectObject(memory, transitionBitmap);
    const RECT& f = transitionFrom;
    const RECT& t = transitionTo;
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    if ((transitionKind & 0xFF) == 1) {
      const int left = static_cast<int>(f.left * 0.9 + t.left * 0.1);
      const int top = static_cast<int>(f.top * 0.9 + t.top * 0.1);
      const int width = static_cast<int>(0.9 * fw + 0.1 * (t.right - t.left));
      const int height = static_cast<int>(0.9 * fh + 0.1 * (t.bottom - t.top));
      StretchBlt(transitionDc, left, top, width, height, memory, 0, 0, fw, fh, SRCCOPY);
    } else if ((transitionKind & 0xFF) == 2) {
      HRGN a = CreateRectRgn(0, 0, f.right - 1, f.bottom - 1);
      HRGN b = CreateRectRgn(f.left, f.top, f.left + fw - 1, f.top + fh - 1);
      HRGN x = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(x, a, b, RGN_XOR);
      SelectClipRgn(transitionDc, x);
      PatBlt(transitionDc, 0, 0, static_cast<int>(clientRect.Width()), static_cast<int>(clientRect.Height()),
             WHITENESS);
      SelectClipRgn(transitionDc, nullptr);
      DeleteObject(a);
      DeleteObject(b);
      DeleteObject(x);
      BitBlt(transitionDc, f.left, f.top, fw, fh, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    transitionDrawn = 1;
  }

  // Background fill with the system palette's brush 200.
  if (!transitionDrawn && systemPalette != nullptr) {
    if (const PolBrush* brush = systemPalette->FindPolBrush(200, 1, nullptr)) {
      if (brush->Mode == 1) {
        SetBkMode(dc, TRANSPARENT);
        SetBkColor(dc, RGB(255, 255, 255));
      } else {
        SetBkMode(dc, OPAQUE);
      }
      const RECT box{RoundAway(clientRect.x1) - 1, RoundAway(clientRect.y1) - 1, RoundAway(clientRect.x2) + 2,
                     RoundAway(clientRect.y2) + 2};
      QyGdiLib* lib = QyGdiLib::Instance();
      const bool gdiplus =
          graphics != nullptr && lib != nullptr && lib->PolygonFillEnabled() && (brush->GdiplusFlag & 1) == 0;
      FillWithPolBrush(gdiplus ? graphics : nullptr, dc, brush, box);
    }
  }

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
  enum { kNone, kPerStage, kAfter, kAtStage51 } variant = kNone;
  if (back != 0) {
    variant = kPerStage;
    if (back & 4) variant = kAfter;
    if (back & 8) variant = kAtStage51;
    if (variant != kPerStage && !(back & 1)) variant = kNone;
    if (variant == kPerStage && !(back & 1)) variant = kNone;
  }
  const bool ownModes = (back & 2) != 0;

  // Binds background project i for a background pass; false when it is
  // passed over.
  auto bindBackground = [&](PaintProject* owner, int i, PaintLayerList& list) {
    PaintProject* background = owner->GetBackgroundProject(i);
    project = background;
    if (background == nullptr || background->GetLayerCount() < 1 || background->GetStatus() == 0 ||
        !IsInScaleRange(background->GetScaleDispControl()))
      return false;
    if (ownModes) {
      dispMode = background->GetDispMode();
      dispModeIsExplicit = 0;
    }
    CollectLayers(background, list, layerVisibility);
    return dispMode != nullptr;
  };
  auto dispatch = [&](const PaintLayerList& list) {
    if (dispMode != nullptr && dispMode->GetSwitches().DrawLayerMode)
      DispatchStageAll(list);
    else
      DispatchStage(list);
  };
  PaintProject* const owner = project;

  for (size_t k = 0; k < drawOrder.size(); ++k) {
    const _OrvPaintDrawOrder element = drawOrder[k];
    currentStageCode = element.ID;
    if (element.Skip) continue;
    if (CheckAbort()) break;
    if (variant == kPerStage && !ExcludedFromBackground(element.ID)) {
      ProjectBindingGuard guard(*this);
      scaleControl = 1;
      for (int i = owner->GetBackgroundProjectCount() - 1; i >= 0; --i) {
        PaintLayerList list;
        if (bindBackground(owner, i, list)) DispatchStage(list);
        dispMode = guard.mode;
        dispModeIsExplicit = guard.isExplicit;
      }
    }
    if (variant == kPerStage && CheckAbort()) break;
    if (variant == kAtStage51 && element.ID == kBackProjects) {
      {
        ProjectBindingGuard guard(*this);
        for (const _OrvPaintDrawOrder& e : drawOrder) {
          currentStageCode = e.ID;
          if (e.Skip || ExcludedFromBackground(e.ID)) continue;
          scaleControl = 1;
          for (int i = owner->GetBackgroundProjectCount() - 1; i >= 0; --i) {
            PaintLayerList list;
            if (bindBackground(owner, i, list)) DispatchStage(list);
            dispMode = guard.mode;
            dispModeIsExplicit = guard.isExplicit;
          }
        }
      }
      currentStageCode = kBackProjects;
      if (CheckAbort()) break;
      continue;
    }
    currentStageCode = element.ID;
    if (modeSwitches.DrawLayerMode)
      DispatchStageAll(layers);
    else
      DispatchStage(layers);
  }

  if (variant == kAfter) {
    ProjectBindingGuard guard(*this);
    scaleControl = 1;
    for (int i = owner->GetBackgroundProjectCount() - 1; i >= 0; --i) {
      PaintLayerList list;
      if (bindBackground(owner, i, list)) {
        for (const _OrvPaintDrawOrder& e : drawOrder) {
          currentStageCode = e.ID;
          if (e.Skip) continue;
          if (CheckAbort()) break;
          if ((e.ID >= CurrentLayer(kArcs) && e.ID <= CurrentLayer(kLayerImages)) || ExcludedFromBackground(e.ID))
            continue;
          dispatch(list);
          if (e.ID >= kArcs && e.ID <= kLayerImages) {
            currentStageCode = static_cast<uint16_t>(CurrentLayer(e.ID));
            dispatch(list);
            currentStageCode = e.ID;
          }
        }
      }
      dispMode = guard.mode;
      dispModeIsExplicit = guard.isExplicit;
      if (CheckAbort()) break;
    }
  }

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
