/*
 * Changes to the visible area funnel through SetViewRect, which stores viewArea and runs
 * UpdateView; the exception is the keep-scale path of SetDisplayRect, which scales viewArea in
 * place. The area and scale in force after an update may differ from those asked for, so PanTo and
 * SetScaleDenominator read the members back and correct in rounds. Redraw marks the cached picture
 * stale and asks the host for a paint, with paintPending holding back repeated requests.
 * SetProject ties these together: it swaps the owned project, fits, lays out, applies the bookmark
 * and paints, in that order.
 */
#include "mapview/map_ctrl_view.h"

#include "mapview/map_project_web_tiles.h"

#include <cmath>

#include "attrdb/orv_db.h"
#include "core/orv_bookmark.h"
#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "crs/view_transform.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/map_view_nesting.h"
#include "mapview/paint_orv_mgr_project.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"

namespace {
// A pan is done when the centre lies this close to the point (about 0.01
// arc-second in degrees, far below a millimetre in metres).
constexpr double kPanDone = 2.777777777777778e-06;
// Bounds the correction loops of SetScaleDenominator and PanTo, which may never reach their target
// when the view update keeps adjusting the area.
constexpr int kCorrectionRounds = 10;
constexpr int kAllLevels = 9999;
}  // namespace

// The tile source gets the address of the project member, not its value, so it follows SetProject
// without being rebuilt.
MapCtrlView::MapCtrlView(MapViewHost* h)
    : host(h), transform(std::make_unique<ViewTransform>()), projectTiles(std::make_unique<MapProjectWebTiles>(&project)) {
  zoomMode = QyGetProfileInt(u"MapCtrlView", u"ZoomMode", 1);
  gesture = QyGetProfileInt(u"MapCtrlView", u"Gesture", 143);
  lButtonFlag = QyGetProfileInt(u"MapCtrlView", u"LButtonFlag", 0);
  cancelButton = QyGetProfileInt(u"MapCtrlView", u"EnablePaintCancelButton", 0);
}

MapCtrlView::~MapCtrlView() {
  ReleaseCache();
  // A zoom step's picture that no paint took.
  if (transition.prevBitmap != nullptr) DeleteObject(transition.prevBitmap);
  if (transition.prevDc != nullptr) DeleteDC(transition.prevDc);
  // The adapter holds a pointer to the project, so it goes first.
  paintProject.reset();
  delete project;
}

int MapCtrlView::WindowExists() const { return host != nullptr && host->WindowExists() ? 1 : 0; }

void MapCtrlView::HideAttrTip() {
  if (host != nullptr) host->HideAttrTip();
}

int MapCtrlView::GetDpi() const {
  const int dpi = host != nullptr ? host->GetScreenDpi() : 96;
  return dpi > 0 ? dpi : 96;
}

int MapCtrlView::IsAttached() const { return WindowExists() && project != nullptr ? 1 : 0; }

OrvLayer* MapCtrlView::GetCurrentLayer() const { return project != nullptr ? project->GetCurrentLayer() : nullptr; }

// The adapter is built on first use and again when the project has changed; the environment is
// handed over on each call. The view owns the result, which lasts until the project is replaced.
PaintOrvMgrProject* MapCtrlView::PaintProjectAdapter() {
  if (project == nullptr) return nullptr;
  if (!paintProject || paintProject->GetOrvMgr() != project) paintProject = std::make_unique<PaintOrvMgrProject>(project);
  paintProject->SetViewEnv(&sysEnv);
  return paintProject.get();
}

// Passing the project already shown deletes nothing and just fits and lays it out again. Null is
// accepted and leaves the view without a project.
void MapCtrlView::SetProject(OrvMgr* newProject) {
  if (newProject != project) {
    // The adapter and the cached bitmap both belong to the old project, so they are dropped before
    // it is deleted.
    paintProject.reset();
    ReleaseCache();
    delete project;
  }
  project = newProject;
  if (project != nullptr && project->GetDbFolder() != nullptr) project->GetDbFolder()->SetFlagWord(1, kAllLevels);
  if (project != nullptr) {
    // The status panes show the read-outs the project's environment names.
    const OrvSysEnv& env = project->SysEnv();
    sysEnv.StatusBar2 = env.StatusBar2;
    sysEnv.StatusBar3 = env.StatusBar3;
    sysEnv.StatusBar2_Decimal = env.StatusBar2_Decimal;
    sysEnv.StatusBar3_Decimal = env.StatusBar3_Decimal;
    // The map tools snap with the project's flag word and aperture.
    sysEnv.SnapFlag = env.SnapFlag;
    sysEnv.ApertureMode = env.ApertureMode;
  }
  FitToProject();
  if (host != nullptr) {
    int width = 0, height = 0;
    host->GetClientSize(&width, &height);
    LayoutClient(width, height);
  }
  // The layout may have changed displayRect and, to keep the scale, viewArea as well, so the fit
  // is repeated for the final rectangle.
  FitToProject();
  ApplyStartBookmark();
  if (host != nullptr) {
    host->Invalidate(1);
    host->UpdateNow();
  }
}

void MapCtrlView::ApplyStartBookmark() {
  if (project == nullptr || project->GetBookmarkList() == nullptr) return;
  const OrvBookMark* start = project->GetBookmarkList()->GetSelected();
  OrvLayer* layer = GetCurrentLayer();
  if (start == nullptr || layer == nullptr) return;
  QyRotRect area;
  int code = 0;
  double scale = 0;
  start->GetView(&area, &code, &scale);
  if (code > 0) {
    // The bookmark's system: the current layer's with the stored code.
    CoordInfo stored = *layer;
    EpsgCrsInfo(code).ApplyTo(stored);
    CoordInfo::ConvertRectBetween(area, *layer, stored, 0x100);
  }
  const double angle = area.angle;
  // The turn is applied through the view's rotation, not the rectangle. The scale comes last
  // because SetRotation restores the scale it found, which would undo an earlier setting.
  area.angle = 0;
  SetViewRect(area, 0);
  SetRotationRadians(angle);
  if (scale > 0) SetScaleDenominator(scale, 0, 0);
}

int MapCtrlView::GetViewRect(QyRotRect* out) const {
  if (!viewSet) return 0;
  *out = viewArea;
  return 1;
}

// The stored area has no angle of its own; a caller that needs the angle must take it out first,
// as ApplyStartBookmark does. Bit 0 of flags becomes UpdateView's keepScale.
int MapCtrlView::SetViewRect(const QyRotRect& area, int flags) {
  viewArea = area;
  viewArea.angle = 0;
  UpdateView(flags & 1);
  return 1;
}

int MapCtrlView::SetViewRectFrom(CoordInfo& system, const QyRotRect& area, int flags) {
  OrvLayer* layer = GetCurrentLayer();
  if (project == nullptr || layer == nullptr) return 0;
  _FPOINT corners[4], converted[4];
  QyRotRectCorners(area, corners);
  // The outputs start as the source corners, so they hold defined values before the transform
  // writes to them.
  for (int i = 0; i < 4; ++i) converted[i] = corners[i];
  system.TransformPoints(corners, *layer, converted, 4);
  QyRotRect rebuilt;
  // The four corners are converted one by one and a rectangle is rebuilt from them, since a
  // rectangle in one system need not be one in the other. SetViewRect then drops the rebuilt
  // angle.
  QyRotRectFromCorners(converted, &rebuilt);
  SetViewRect(rebuilt, flags);
  return 1;
}

int MapCtrlView::GetViewBounds(QyDRect* out) const {
  if (!viewSet) return 0;
  QyRotRectBounds(viewArea, out);
  return 1;
}

int MapCtrlView::GetDisplayRect(QyDRect* out) const {
  *out = displayRect;
  return 1;
}

void MapCtrlView::SetDisplayRect(const QyDRect& rect, int keepScale, int flags) {
  if (!WindowExists() || project == nullptr) return;
  OrvLayer* layer = GetCurrentLayer();
  // The area grows or shrinks with the display rectangle: going from 800 to 1000 pixels wide turns
  // a view width of 400 into 500. The old sizes must be read before displayRect is replaced. Web
  // Mercator layers take the full update below instead.
  if (keepScale && viewSet && !IsLayerWebMercator(layer)) {
    const double oldWidth = displayRect.Width(), oldHeight = displayRect.Height();
    if (oldWidth != 0) viewArea.width *= rect.Width() / oldWidth;
    if (oldHeight != 0) viewArea.height *= rect.Height() / oldHeight;
    displayRect = rect;
    UpdateTransform();
    return;
  }
  displayRectSet = 1;
  displayRect = rect;
  UpdateView(flags & 1);
}

// The value is written even when the result is 0, so callers must test the result before using it.
int MapCtrlView::GetScale(double* out) const {
  *out = scaleDenominator;
  return viewSet && WindowExists() && scaleDenominator > 0 ? 1 : 0;
}

int MapCtrlView::SetScaleDenominator(double scale, int sizeMode, int flags) {
  if (GetCurrentLayer() == nullptr) return 0;
  double width = 0, height = 0;
  if (!ViewSizeForScale(viewArea, displayRect, scale, 0, sizeMode, &width, &height)) return 0;
  scaleDenominator = scale;
  QyRotRect area = viewArea;
  area.width = width;
  area.height = height;
  const int result = SetViewRect(area, flags);
  if (rotation != 0) {
    // In a turned view the first size may miss the scale, so the area is divided by the error. If
    // 1000 was asked for and 1250 came out, the ratio is 1.25 and a width of 500 becomes 400. The
    // loop ends once the denominator is within 0.01 of the request.
    for (int round = 0; round < kCorrectionRounds; ++round) {
      const double ratio = scaleDenominator / scale;
      if (std::fabs(ratio - 1) < 0.01 / scale || ratio <= 0) break;
      area = viewArea;
      area.width /= ratio;
      area.height /= ratio;
      SetViewRect(area, flags);
    }
  }
  return result;
}

int MapCtrlView::SetRotation(double degrees) {
  if (!WindowExists() || std::fabs(degrees - rotation) < 1e-14) return 0;
  // The update for the new angle can change the scale, so the old denominator is remembered and
  // set again afterwards.
  const double remembered = scaleDenominator;
  rotation = degrees;
  UpdateTransform();
  UpdateView(1);
  SetScaleDenominator(remembered, 0, 0);
  return 1;
}

int MapCtrlView::SetRotationRadians(double radians) { return SetRotation(radians * 180.0 / M_PI); }

int MapCtrlView::PanTo(const _FPOINT& point, unsigned flags) {
  if (flags & kPanInnerMask) {
    // Bits 1 to 3 give the inner zone in tenths of the half size, and zero means 0.9. Flags 0xA
    // give 5, so 0.5: on a display 800 wide, a point less than 200 pixels from the centre each way
    // leaves the view where it is and returns 0.
    double fraction = ((flags >> 1) & 7) / 10.0;
    if (fraction == 0) fraction = 0.9;
    _FPOINT at;
    const double halfWidth = displayRect.Width() / 2, halfHeight = displayRect.Height() / 2;
    if (DataToView(point, &at) && halfWidth > 0 && halfHeight > 0) {
      const double dx = at.x - displayRect.CenterX(), dy = at.y - displayRect.CenterY();
      if (std::fabs(dx) / halfWidth < fraction && std::fabs(dy) / halfHeight < fraction) {
        if (flags & kPanRedraw) Redraw(kRedrawLater);
        return 0;
      }
    }
  }
  QyRotRect area = viewArea;
  area.cx = point.x;
  area.cy = point.y;
  int result = SetViewRect(area, 1);
  for (int round = 0; result && round < kCorrectionRounds; ++round) {
    if (std::fabs(viewArea.cx - point.x) + std::fabs(viewArea.cy - point.y) < kPanDone) break;
    area = viewArea;
    area.cx = point.x;
    area.cy = point.y;
    // When the update did not leave the centre on the point, the next round asks for half the size
    // around the same point, so a pan can end up zoomed in.
    area.width /= 2;
    area.height /= 2;
    result = SetViewRect(area, 1);
  }
  if (flags & kPanRedraw) Redraw(kRedrawLater);
  return result;
}

int MapCtrlView::ZoomToRect(const QyDRect& rect, int flags) {
  QyDRect target = rect;
  // The negated test also catches NaN sizes, which a plain "<= 0" would let through.
  if (!(target.Width() > 0) || !(target.Height() > 0)) target = EnsureMinimumArea(target);
  if (!viewSet) return 0;
  QyRotRect area{target.CenterX(), target.CenterY(), target.Width(), target.Height(), 0};
  SetViewRect(area, flags);
  return 1;
}

void MapCtrlView::Redraw(int flags) {
  // While a paint is pending, further requests are dropped; the one already queued will show the
  // current state.
  if (paintPending == 1 || project == nullptr) return;
  paintPending = 1;
  // The bitmap stays for the next picture of the same size.
  cacheStale = cache != nullptr;
  scaleDenominator = ComputeScale(viewArea, displayRect, 0);
  UpdateStatusPanes(nullptr);
  if (host == nullptr) return;
  host->Invalidate(0);
  host->RepaintIndexMap();
  host->SyncSlaveView(isSlave);
  if (flags & kRedrawNow) {
    const int savedSwitch = displaySwitches.IndirectDraw;
    // The switch is raised just for the synchronous paint inside UpdateNow and put back after it.
    // Without kRedrawNow the cache flag has no effect.
    if (flags & kRedrawFromCache) displaySwitches.IndirectDraw = 1;
    host->UpdateNow();
    host->Validate();
    if (flags & kRedrawFromCache) displaySwitches.IndirectDraw = savedSwitch;
  }
}

void MapCtrlView::AbortPaint() {
  if (runningPaint != nullptr) runningPaint->Abort();
}

int MapCtrlView::StartTrack(const OrvTrackFactory& toolClass, const std::vector<std::u16string>& arguments,
                            int flags) {
  if (!WindowExists() || project == nullptr) return -2;
  OrvTrack* tool = toolClass ? toolClass() : nullptr;
  if (tool == nullptr) return 0;
  tool->AttachView(this);
  tool->SetArguments(arguments);
  tool->flags = flags;
  // The tool is fully set up before it is pushed and is activated only once the stack has taken
  // it. A refused tool is still this method's to delete.
  if (!QyTrackPush(tool)) {
    delete tool;
    return 0;
  }
  tool->Activate();
  return 4;
}

void MapCtrlView::ClearReadout() { UpdateStatusPanes(nullptr); }

int MapCtrlView::RefreshIndexMapQuiet() {
  if (!WindowExists()) return 0;
  const int saved = paintPending;
  // Posing as pending makes Redraw return at once, so placing the index map cannot start a repaint
  // of the main view.
  paintPending = 1;
  const int placed = host->PlaceIndexMap();
  paintPending = saved;
  return placed;
}

void MapCtrlView::LayoutClient(int width, int height) {
  if (!WindowExists()) return;
  // The rectangle ends on the last pixel, so a client of 800 by 600 gives 0 to 799 and 0 to 599. A
  // client of 4 pixels or less either way keeps the old rectangle, but the redraw is still
  // requested.
  if (width > 4 && height > 4) SetDisplayRect(QyDRect(0, 0, width - 1, height - 1), 1, 0);
  Redraw(kRedrawLater);
}
