// The view's geometry: conversions between data, display plane and client
// pixels, the scale of an area and the area for a scale, zoom steps and their
// limits, the view update and the fit to the project.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_nesting.h"
#include "mapview/map_view_snapping.h"
#include "project/orv_mgr.h"

namespace {

// Shared by all views in the process, not kept per view. While it is above 0, UpdateView neither
// fits to the project, snaps to web tiles nor applies the scale limits.
int g_nesting = 0;

constexpr double kMmPerInch = 25.4;
// An absolute slack in scale denominators: a view within 0.001 of a limit counts as being at it,
// both for the zoom checks and for the limiting itself.
constexpr double kLimitSlack = 0.001;
constexpr int kSizeRounds = 10;
// Web Mercator views this small in scale keep their area.
constexpr double kWebMercatorKeepScale = 50000000.0;
// Snapping that more than this factor coarsens the scale halves the area.
constexpr double kSnapCoarsening = 1.7;

// Widens char by char, so it is right only for 7-bit text such as the numbers formatted below.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

// Counts rather than sets a flag, so an inner guard's end does not lift the suppression while an
// outer guard still lives.
MapViewNestingGuard::MapViewNestingGuard() { ++g_nesting; }
MapViewNestingGuard::~MapViewNestingGuard() { --g_nesting; }
int MapViewNesting() { return g_nesting; }

// Metres per data unit at a point: those of a degree at the point for a layer
// in degrees, else 1. 0 when the conversion fails.
static int MetresPerUnit(OrvLayer* layer, const _FPOINT& at, double* mx, double* my) {
  *mx = *my = 1;
  if (layer == nullptr || !layer->IsDegrees()) return 1;
  // The length of a degree changes with latitude, so the factors hold only near the given point.
  if (!layer->DegreeSpanToMetres(1.0, mx, my, &at)) return 0;
  return *mx > 0 && *my > 0 ? 1 : 0;
}

int MapCtrlView::DataToClient(const _FPOINT& point, POINT* out) const {
  if (!transformValid) return 0;
  *out = transform->DataToPixel(point.x, point.y);
  return 1;
}

int MapCtrlView::DataToView(const _FPOINT& point, _FPOINT* out) const {
  if (!transformValid) return 0;
  transform->DataToView(point, *out);
  return 1;
}

int MapCtrlView::ViewToData(double x, double y, _FPOINT* out) const {
  // Unlike the forward conversions, this one also needs a view area to have been set, not just a
  // valid transform.
  if (!viewSet || !transformValid) return 0;
  transform->ViewToData(_FPOINT(x, y), *out);
  return 1;
}

int MapCtrlView::ClientToData(int x, int y, _FPOINT* out) const { return ViewToData(x, y, out); }

double MapCtrlView::PixelsToDataLength(double pixels, int alongX) const {
  double x = 0, y = 0;
  if (!PixelsToDataSize(pixels, &x, &y)) return 0;
  return alongX ? x : y;
}

// Measures at the centre of the display by converting points that lie the given number of pixels
// right and below. Taking the distance in both data coordinates keeps the lengths right when the
// view is rotated. On failure it returns 0 and leaves both outputs alone.
int MapCtrlView::PixelsToDataSize(double pixels, double* alongX, double* alongY) const {
  const double cx = displayRect.CenterX(), cy = displayRect.CenterY();
  _FPOINT centre, right, below;
  if (!ViewToData(cx, cy, &centre) || !ViewToData(cx + pixels, cy, &right) || !ViewToData(cx, cy + pixels, &below))
    return 0;
  *alongX = std::hypot(right.x - centre.x, right.y - centre.y);
  *alongY = std::hypot(below.x - centre.x, below.y - centre.y);
  return 1;
}

// Converts a step along one data axis from the centre of the view area and measures it in pixels,
// so on layers in degrees the result holds near the centre. 0 also stands for a failed conversion.
double MapCtrlView::DataLengthToView(double length, int alongX) const {
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  const _FPOINT other = alongX ? _FPOINT(centre.x + length, centre.y) : _FPOINT(centre.x, centre.y + length);
  _FPOINT a, b;
  if (!DataToView(centre, &a) || !DataToView(other, &b)) return 0;
  return std::hypot(b.x - a.x, b.y - a.y);
}

// On failure some of the corners may already be written, so use them only when the answer is 1.
int MapCtrlView::RotRectToView(const QyRotRect& area, _FPOINT out[4]) const {
  _FPOINT corners[4];
  QyRotRectCorners(area, corners);
  for (int i = 0; i < 4; ++i)
    if (!DataToView(corners[i], &out[i])) return 0;
  return 1;
}

int MapCtrlView::FormatPointText(const _FPOINT& point, std::u16string* x, std::u16string* y) const {
  OrvLayer* layer = GetCurrentLayer();
  if (layer == nullptr) return 0;
  if (!layer->IsPaper()) return layer->FormatPoint(point, x, y, u"%18.8f");
  // A paper layer's point as millimetres on the sheet.
  _FPOINT mm;
  if (!layer->CoordToPaperMm(point, mm)) return 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%10.3f", mm.x);
  *x = Ascii(buffer);
  std::snprintf(buffer, sizeof buffer, "%10.3f", mm.y);
  *y = Ascii(buffer);
  return 1;
}

// Divides the ground width in metres by the width of the client on paper; the height plays no
// part. For example, 960 pixels at 96 dpi are 254 mm, and 2540 m of ground across them give 2540 /
// 0.254 = 10000. A dpi of 0 or less takes the view's own, and a result of 0 means the scale is
// unknown.
double MapCtrlView::ComputeScale(const QyRotRect& area, const QyDRect& client, int dpi) const {
  if (dpi <= 0) dpi = GetDpi();
  const double paperWidth = client.Width() / dpi * kMmPerInch;
  if (!(paperWidth > 0)) return 0;
  double ground = area.width;
  OrvLayer* layer = GetCurrentLayer();
  if (layer != nullptr && layer->IsDegrees()) {
    const _FPOINT centre(area.cx, area.cy);
    // The width in degrees is turned into metres at the area's own centre, so the same width gives
    // a smaller denominator at high latitudes.
    if (!layer->DegreeSpanToMetres(area.width, &ground, nullptr, &centre)) return 0;
  }
  return ground / (paperWidth / 1000);
}

// The inverse of ComputeScale: finds the width and height around the area's centre that show the
// given scale. The area's own size is ignored. The outputs are written only on success.
int MapCtrlView::ViewSizeForScale(const QyRotRect& area, const QyDRect& client, double scale, int dpi,
                                  int /*sizeMode*/, double* width, double* height) const {
  if (dpi <= 0) dpi = GetDpi();
  const double paperWidth = client.Width() / dpi * kMmPerInch;
  const double paperHeight = client.Height() / dpi * kMmPerInch;
  if (!(paperWidth > 0) || !(paperHeight > 0) || !(scale > 0)) return 0;
  OrvLayer* layer = GetCurrentLayer();
  double mx = 1, my = 1;
  if (!MetresPerUnit(layer, _FPOINT(area.cx, area.cy), &mx, &my)) return 0;
  // First guess from the length of one degree at the centre. On a layer in metres it is already
  // exact and the loop ends in its first round; a wide span in degrees need not be proportional to
  // it, hence the rounds.
  double w = paperWidth / 1000 * scale / mx;
  double h = paperHeight / 1000 * scale / my;
  for (int round = 0; round < kSizeRounds; ++round) {
    QyRotRect sized = area;
    sized.width = w;
    sized.height = h;
    const double m = ComputeScale(sized, client, dpi);
    if (!(m > 0)) return 0;
    // The relative tolerance shrinks with the scale so that the denominator itself ends within
    // about 0.01: at 10000 the ratio must be within 0.000001 of 1.
    if (std::fabs(scale / m - 1) < 0.01 / scale) break;
    w *= scale / m;
    h *= scale / m;
    // Back to the client's aspect on the ground.
    h = w * mx * client.Height() / (client.Width() * my);
  }
  *width = w;
  *height = h;
  return 1;
}

// Grows a rectangle that is smaller than the view would be at the MinScaleDenomi scale, each axis
// separately about its own centre. Without a usable view or layer the rectangle comes back
// unchanged.
QyDRect MapCtrlView::EnsureMinimumArea(const QyDRect& rect) const {
  if (!viewSet || !transformValid || GetCurrentLayer() == nullptr) return rect;
  double minWidth = 0, minHeight = 0;
  const QyRotRect origin{0, 0, 0, 0, 0};
  if (!ViewSizeForScale(origin, displayRect, sysEnv.MinScaleDenomi, 0, 0, &minWidth, &minHeight)) return rect;
  QyDRect out = rect;
  if (rect.Width() < minWidth) {
    out.x1 = rect.CenterX() - minWidth / 2;
    out.x2 = rect.CenterX() + minWidth / 2;
  }
  if (rect.Height() < minHeight) {
    out.y1 = rect.CenterY() - minHeight / 2;
    out.y2 = rect.CenterY() + minHeight / 2;
  }
  return out;
}

// MinViewScaleDenomi bounds the smallest scale and so is the largest denominator allowed. With
// 50000 set, zooming out stops once the view is at 1:50000; 0 sets no limit.
int MapCtrlView::CanZoomOut() const {
  return sysEnv.MinViewScaleDenomi > 0 && sysEnv.MinViewScaleDenomi <= scaleDenominator + kLimitSlack ? 0 : 1;
}

int MapCtrlView::CanZoomIn() const {
  if (sysEnv.MaxViewScaleDenomi > 0 && sysEnv.MaxViewScaleDenomi >= scaleDenominator - kLimitSlack) return 0;
  // Even without a limit, zooming in ends when 100 pixels cover less than 1 mm of ground on either
  // axis. If the size cannot be worked out, the zoom is allowed.
  double alongX = 0, alongY = 0;
  if (PixelsToDataSize(100, &alongX, &alongY)) {
    double mx = 1, my = 1;
    if (MetresPerUnit(GetCurrentLayer(), _FPOINT(viewArea.cx, viewArea.cy), &mx, &my) &&
        (alongX * mx < 0.001 || alongY * my < 0.001))
      return 0;
  }
  return 1;
}

// The bounding rectangle of an area's corners in the current client pixels.
static RECT ClientBounds(const MapCtrlView& view, const QyRotRect& area) {
  _FPOINT corners[4];
  RECT out{};
  // An area that cannot be converted gives an all-zero rectangle.
  if (!view.RotRectToView(area, corners)) return out;
  double x1 = corners[0].x, x2 = x1, y1 = corners[0].y, y2 = y1;
  for (const _FPOINT& c : corners) {
    x1 = std::min(x1, c.x);
    x2 = std::max(x2, c.x);
    y1 = std::min(y1, c.y);
    y2 = std::max(y2, c.y);
  }
  // Rounds outwards so that the whole area lies inside the pixel rectangle.
  out.left = static_cast<int>(std::floor(x1));
  out.top = static_cast<int>(std::floor(y1));
  out.right = static_cast<int>(std::ceil(x2));
  out.bottom = static_cast<int>(std::ceil(y2));
  return out;
}

static RECT ClientRect(const QyDRect& display) {
  return RECT{static_cast<int>(display.x1), static_cast<int>(display.y1), static_cast<int>(display.x2),
              static_cast<int>(display.y2)};
}

// Grows the area by the factor, centring it on the data under the cursor unless keepCentre is set
// or the cursor position is unavailable. Returns 0 without touching the view when the limit is
// reached.
int MapCtrlView::ZoomOutStep(int keepCentre, double factor) {
  if (!CanZoomOut()) return 0;
  const QyRotRect old = viewArea;
  QyRotRect area = viewArea;
  area.width *= factor;
  area.height *= factor;
  int x = 0, y = 0;
  _FPOINT under;
  if (!keepCentre && host != nullptr && host->GetCursorClientPos(&x, &y) && ClientToData(x, y, &under)) {
    area.cx = under.x;
    area.cy = under.y;
  }
  SetViewRect(area, 0);
  transition.kind = 2;
  transition.newRect = ClientRect(displayRect);
  // Must come after SetViewRect: the old area is measured in the new view's pixels, where it
  // appears smaller. With a factor of 2 and no snapping or limiting it fills about the middle half
  // of each side.
  transition.oldRect = ClientBounds(*this, old);
  Redraw(kRedrawLater);
  // The point that was under the cursor is now the centre, so the cursor follows it there and
  // repeated steps stay on the same place.
  if (!keepCentre && host != nullptr)
    host->SetCursorClientPos(static_cast<int>(displayRect.CenterX()), static_cast<int>(displayRect.CenterY()));
  return 1;
}

int MapCtrlView::ZoomInStep(int keepCentre, double factor) {
  if (!CanZoomIn()) return 0;
  QyRotRect area = viewArea;
  area.width /= factor;
  area.height /= factor;
  int x = 0, y = 0;
  _FPOINT under;
  if (!keepCentre && host != nullptr && host->GetCursorClientPos(&x, &y) && ClientToData(x, y, &under)) {
    area.cx = under.x;
    area.cy = under.y;
  }
  transition.kind = 1;
  // Must come before SetViewRect, the reverse of zooming out: the new area is measured in the old
  // view's pixels, as the part of the present picture that will fill the window.
  transition.newRect = ClientBounds(*this, area);
  transition.oldRect = ClientRect(displayRect);
  SetViewRect(area, 0);
  Redraw(kRedrawLater);
  if (!keepCentre && host != nullptr)
    host->SetCursorClientPos(static_cast<int>(displayRect.CenterX()), static_cast<int>(displayRect.CenterY()));
  return 1;
}

void MapCtrlView::UpdateTransform() {
  // Both the client rectangle and the view area are needed, so whichever is set first leaves the
  // transform as it was.
  if (!displayRectSet || !viewSet) return;
  const double radians = rotation / 180.0 * M_PI;
  OrvLayer* layer = GetCurrentLayer();
  if (layer != nullptr && layer->IsDegrees()) {
    transform->SetWebMercatorMode(0);
    transform->SetMapping(viewArea, displayRect, radians, 1, layer, IsLayerWebMercator(layer) ? 1 : 0);
  } else {
    transform->SetMappingRotated(viewArea, displayRect, radians, 1);
  }
  transformValid = 1;
}

// Brings the view area into the client's shape, then rebuilds the transform and the scale, snaps,
// and limits, in that order. Each later step relies on the values the earlier ones stored.
void MapCtrlView::UpdateView(int keepScale) {
  OrvLayer* layer = GetCurrentLayer();
  if (layer == nullptr) return;
  viewArea.width = std::fabs(viewArea.width);
  viewArea.height = std::fabs(viewArea.height);
  const double clientWidth = displayRect.Width(), clientHeight = displayRect.Height();
  if (!(viewArea.width > 0) || !(viewArea.height > 0) || !(clientWidth > 0) || !(clientHeight > 0)) {
    // The fit itself can lead back here, so it is tried only from the outermost update; otherwise
    // an empty area could recurse without end.
    if (g_nesting == 0) FitToProject();
    return;
  }
  if (IsLayerWebMercator(layer)) {
    // The scale tested is still that of the previous update, since it is recomputed only further
    // down.
    if (!(viewSet && scaleDenominator >= kWebMercatorKeepScale)) {
      QyDRect bounds, fitted;
      QyRotRectBounds(viewArea, &bounds);
      transform->Converter().FitScale(bounds, displayRect, fitted, 0, _FPOINT(viewArea.cx, viewArea.cy));
      viewArea.cx = fitted.CenterX();
      viewArea.cy = fitted.CenterY();
      viewArea.width = fitted.Width();
      viewArea.height = fitted.Height();
    }
  } else {
    double mx = 1, my = 1;
    if (!MetresPerUnit(layer, _FPOINT(viewArea.cx, viewArea.cy), &mx, &my)) return;
    // The smaller ratio keeps the whole requested area visible and the other side grows. An area
    // of 2000 m by 1000 m in 1000 by 1000 pixels gives 0.5 and 1 pixels per metre; 0.5 wins and
    // the area becomes 2000 m by 2000 m.
    const double pixelsPerMetre =
        std::min(clientWidth / (viewArea.width * mx), clientHeight / (viewArea.height * my));
    const double before = scaleDenominator;
    viewArea.width = clientWidth / pixelsPerMetre / mx;
    viewArea.height = clientHeight / pixelsPerMetre / my;
    // Resizing the area to the client may have changed the scale; multiplying by old over new
    // brings it back, with the centre kept.
    if (keepScale && before > 0) {
      const double now = ComputeScale(viewArea, displayRect, 0);
      if (now > 0) {
        viewArea.width *= before / now;
        viewArea.height *= before / now;
      }
    }
  }
  // Snapping reads the client corners through the transform and compares with the stored scale, so
  // both must be up to date before it runs.
  UpdateTransform();
  scaleDenominator = ComputeScale(viewArea, displayRect, 0);

  if (WebTiles() != nullptr && g_nesting == 0 && rotation == 0 && layer->IsDegrees() && WebTiles()->IsSnapEnabled())
    SnapToWebTiles();

  UpdateStatusPanes(nullptr);
  scaleDenominator = ComputeScale(viewArea, displayRect, 0);

  if (g_nesting == 0) ApplyScaleLimits();

  if (QyGetProfileInt(u"App", u"ListViewMode", 0) >= 1 && host != nullptr) host->RefreshRecordList(2);
}

// Brings a scale outside the limits back to the nearer one: with MinViewScaleDenomi at 50000, a
// view at 1:80000 is set to 1:50000.
void MapCtrlView::ApplyScaleLimits() {
  if (sysEnv.MinViewScaleDenomi > 0 && scaleDenominator > sysEnv.MinViewScaleDenomi + kLimitSlack) {
    // Holds the nesting count up during the change of scale, so a view update made within it
    // neither snaps the view off the limit nor comes back here.
    MapViewNestingGuard nested;
    SetScaleDenominator(sysEnv.MinViewScaleDenomi, 0, 0);
    return;
  }
  if (sysEnv.MaxViewScaleDenomi > 0 && scaleDenominator < sysEnv.MaxViewScaleDenomi - kLimitSlack) {
    MapViewNestingGuard nested;
    SetScaleDenominator(sysEnv.MaxViewScaleDenomi, 0, 0);
  }
}

void MapCtrlView::SnapToWebTiles() {
  OrvLayer* layer = GetCurrentLayer();
  const QyDRect& d = displayRect;
  const _FPOINT client[4] = {{d.x1, d.y1}, {d.x1, d.y2}, {d.x2, d.y2}, {d.x2, d.y1}};
  _FPOINT corners[4];
  for (int i = 0; i < 4; ++i)
    if (!ViewToData(client[i].x, client[i].y, &corners[i])) return;
  // The box comes from the converted client corners rather than from the view area, so it is what
  // the window really shows in data coordinates.
  QyDRect box(corners[0], corners[0]);
  for (const _FPOINT& c : corners) box.Union(QyDRect(c, c));
  const int clientWidth = static_cast<int>(displayRect.Width());
  const int clientHeight = static_cast<int>(displayRect.Height());
  const double before = scaleDenominator;
  MapSnapSize size{viewArea.width, viewArea.height};
  int snapped = 0;
  // Background values below 10 snap to mesh resolution levels, the others to tile zoom levels.
  if (displaySwitches.BackgroundKind < 10) {
    snapped = MeshSnapSize(box, clientWidth, clientHeight,
                           WebTiles()->MeshLevelForResolution(clientWidth, box.Width()), &size);
  } else {
    // Web Mercator layers choose two levels finer for the same span.
    const int zoom = WebTiles()->ChooseTileZoom(box.Width(), clientWidth, 1) + (IsLayerWebMercator(layer) ? 2 : 0);
    snapped = TileSnapSize(box, clientWidth, clientHeight, zoom, &size);
    if (snapped && IsLayerWebMercator(layer)) {
      // The tiles' height in degrees grows with the latitude on this view:
      // the converter fits the snapped width to the client, then the height,
      // and the width takes the fit's ratio.
      const QyDRect snappedRect(viewArea.cx - size.width / 2, viewArea.cy - size.height / 2,
                                viewArea.cx + size.width / 2, viewArea.cy + size.height / 2);
      QyDRect byWidth, byHeight;
      transform->Converter().FitScaleX(snappedRect, displayRect, byWidth, 1, 1);
      const double factor = transform->Converter().FitScaleX(byWidth, displayRect, byHeight, 2, 1);
      size.width = byHeight.Width() * factor;
      size.height = byHeight.Height();
    }
  }
  if (!snapped) return;
  viewArea.width = size.width;
  viewArea.height = size.height;
  UpdateTransform();
  scaleDenominator = ComputeScale(viewArea, displayRect, 0);
  // Going from 1:10000 to 1:18000 is 1.8 times coarser, so the area is halved, to about 1:9000; a
  // snap to 1:16000 is kept.
  if (before > 0 && scaleDenominator > kSnapCoarsening * before) {
    viewArea.width /= 2;
    viewArea.height /= 2;
  }
}

// Shows the project's whole extent with a margin. Returns 0 and leaves the view alone when there
// is no project or it has no extent.
int MapCtrlView::FitToProject() {
  // Lives until the function returns, so view updates set off by the fit do not snap, limit or
  // start another fit.
  MapViewNestingGuard nested;
  QyRotRect extent;
  if (project == nullptr || !project->GetFitExtent(&extent)) return 0;
  viewArea = extent;
  viewArea.angle = 0;
  // ZoomToRect is to work on an existing view, so the extent is first made the view area as it
  // stands.
  viewSet = 1;
  SetDisplayRect(displayRect, 0, 0);
  QyDRect bounds;
  // Uses the extent with its own angle, not the view area whose angle was just cleared, so a
  // turned extent is enclosed completely.
  QyRotRectBounds(extent, &bounds);
  const double cx = bounds.CenterX(), cy = bounds.CenterY();
  // Half sizes with 10 percent added: an extent 1000 wide gives 550 to each side of the centre,
  // 1100 in all.
  const double w = bounds.Width() * 1.1 / 2, h = bounds.Height() * 1.1 / 2;
  ZoomToRect(QyDRect(cx - w, cy - h, cx + w, cy + h), 0);
  return 1;
}
