// Metafile pictures: the enhanced metafile laid out in the client area as if
// the view were not turned, turned by the view about the client centre and
// by the picture's angle about its own centre, clipped to its rectangle and
// optionally painted on the system palette's background brush first.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "geometry/qy_matrix3.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_gdi.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_geometry.h"

namespace {

constexpr int kBackgroundBrush = 200;
constexpr int kMetafileBackground = 2;

XFORM XformOf(const QyMatrix3& m) {
  return XFORM{static_cast<float>(m.m[0][0]), static_cast<float>(m.m[0][1]), static_cast<float>(m.m[1][0]),
               static_cast<float>(m.m[1][1]), static_cast<float>(m.m[2][0]), static_cast<float>(m.m[2][1])};
}

}  // namespace

int OrvPaint::DrawMetafile(const OrvMetafile* metafile, const QyRotRect* placement, int relative, double angle,
                           int flags) {
  if (metafile == nullptr || !metafile->HasMetafile() || placement == nullptr || dc == nullptr) return 0;
  if (!(placement->width > 0) || !(placement->height > 0)) return 0;
  const double base = viewArea.angle + rotation;
  const double theta = relative ? base - angle : -angle;
  _FPOINT centre;
  viewTransform->DataToView(_FPOINT(placement->cx, placement->cy, 0), centre);

  // Is any of the picture's rectangle within the area being painted?
  QyMatrix3 toMap = viewTransform->Affine().forward.Multiply(TurnAbout(centre.x, centre.y, theta));
  if (!QyMatrix3Invert(toMap)) return 0;
  const double xs[4] = {drawRect.x1, drawRect.x2, drawRect.x2, drawRect.x1};
  const double ys[4] = {drawRect.y1, drawRect.y1, drawRect.y2, drawRect.y2};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    toMap.Apply(xs[i], ys[i], &x, &y);
    if (i == 0) x1 = x2 = x, y1 = y2 = y;
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  const double pl = placement->cx - placement->width / 2, pr = placement->cx + placement->width / 2;
  const double pb = placement->cy - placement->height / 2, pt = placement->cy + placement->height / 2;
  if (!(std::min(x2, pr) > std::max(x1, pl)) || !(std::min(y2, pt) > std::max(y1, pb))) return 0;

  // The rectangle laid out in the client area of the unturned view.
  const double vl = viewArea.cx - viewArea.width / 2, vr = viewArea.cx + viewArea.width / 2;
  const double vb = viewArea.cy - viewArea.height / 2, vt = viewArea.cy + viewArea.height / 2;
  if (!(vr != vl) || !(vt != vb)) return 0;
  const double cl = clientRect.x1, ct = clientRect.y1, cr = clientRect.x2, cb = clientRect.y2;
  const double left = cl + (cr - cl) * (pl - vl) / (vr - vl), right = cl + (cr - cl) * (pr - vl) / (vr - vl);
  const double top = ct + (cb - ct) * (1 - (pt - vb) / (vt - vb));
  const double bottom = ct + (cb - ct) * (1 - (pb - vb) / (vt - vb));
  const RECT box{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                 static_cast<int>(std::lround(right)), static_cast<int>(std::lround(bottom))};
  if (box.right <= box.left || box.bottom <= box.top) return 0;

  // Turned by the view about the client centre, then by the picture's angle
  // about its own centre.
  const QyMatrix3 q = TurnAbout((cl + cr) / 2, (ct + cb) / 2, -base).Multiply(TurnAbout(centre.x, centre.y, theta));

  // The clip: the caller's, narrowed to the turned rectangle a pixel wider.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const int hadClip = GetClipRgn(dc, saved);
  const double ex[4] = {box.left - 1.0, box.left - 1.0, box.right + 1.0, box.right + 1.0};
  const double ey[4] = {box.top - 1.0, box.bottom + 1.0, box.bottom + 1.0, box.top - 1.0};
  POINT edge[4];
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    q.Apply(ex[i], ey[i], &x, &y);
    edge[i] = POINT{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  HRGN clip = CreatePolygonRgn(edge, 4, ALTERNATE);
  if (hadClip == 1) CombineRgn(clip, clip, saved, RGN_AND);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);

  XFORM previousTransform{1, 0, 0, 1, 0, 0};
  GetWorldTransform(dc, &previousTransform);
  const int previousMode = SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM turned = XformOf(q);
  SetWorldTransform(dc, &turned);
  if (flags & kMetafileBackground) {
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (HBRUSH brush = SelectPolBrush(kBackgroundBrush, 0)) {
      HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, previousPen);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      DeleteObject(brush);
    }
    SelectObject(dc, previousBrush);
  }
  metafile->Draw(dc, box);
  SetWorldTransform(dc, &previousTransform);
  SetGraphicsMode(dc, previousMode);
  SelectClipRgn(dc, hadClip == 1 ? saved : nullptr);
  DeleteObject(saved);
  return 1;
}

void OrvPaint::DrawMetafilePicture(OrvPicture* picture) {
  if (IsAborted() || picture == nullptr) return;
  CoordInfo own;
  own.SetBlock(picture->GetBlock());
  own.Recompute();
  QyRotRect extent;
  _FPOINT corners[4];
  if (!GetExtentInLayerCrs(&own, &extent, corners)) return;
  const double ownAngle = extent.angle;
  extent.angle = 0;
  const OrvMetafile* metafile = picture->GetMetafile();
  if (metafile == nullptr || !metafile->HasMetafile()) return;
  // GDI+ may be used; the GDI route draws when it cannot.
  const int flags = 1 | (picture->ClearBackground ? kMetafileBackground : 0);
  DrawMetafile(metafile, &extent, picture->IsRotationSuspended(), picture->GetRotation() + ownAngle, flags);
}
