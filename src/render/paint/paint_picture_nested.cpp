// The placement shared by nested project and table pictures. Unturned, the
// picture's rectangle is taken as fractions of the view's rectangle; kept
// upright on a turned map, the bounding boxes of both turned rectangles
// are; turning with the map, the device is turned for the picture and the
// view taken at twice its size about its centre.
#include "render/paint/paint_picture_nested.h"

#include <cmath>

#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_geometry.h"

namespace paint_picture {

namespace {

QyDRect Around(double cx, double cy, double w, double h) { return QyDRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2); }

}  // namespace

bool PlaceNestedPicture(OrvPaint& paint, const OrvPicture& picture, NestedPlacement* out) {
  _FPOINT device[4], inView[4];
  if (!DeviceCornersOf(paint, picture, device, inView)) return false;
  const double mapTurn = paint.viewArea.angle + paint.rotation;
  out->mode = mapTurn == 0 ? kUnturned : (picture.IsRotationSuspended() ? kKeptUpright : kTurnsWithMap);
  const double cx = (inView[0].x + inView[2].x) / 2, cy = (inView[0].y + inView[2].y) / 2;
  const double w = std::hypot(inView[3].x - inView[0].x, inView[3].y - inView[0].y);
  const double h = std::hypot(inView[1].x - inView[0].x, inView[1].y - inView[0].y);
  const QyRotRect& view = paint.viewArea;
  QyDRect pictureRect = Around(cx, cy, w, h), viewRect = Around(view.cx, view.cy, view.width, view.height);
  if (out->mode == kKeptUpright) {
    QyRotRect turned{cx, cy, w, h, std::atan2(inView[3].y - inView[0].y, inView[3].x - inView[0].x)};
    QyRotRectBounds(turned, &pictureRect);
    QyRotRectBounds(view, &viewRect);
  } else if (out->mode == kTurnsWithMap) {
    out->savedGraphicsMode = SetGraphicsMode(paint.dc, GM_ADVANCED);
    GetWorldTransform(paint.dc, &out->savedTransform);
    out->savedClientRect = paint.clientRect;
    const double ox = (paint.clientRect.x1 + paint.clientRect.x2) / 2, oy = (paint.clientRect.y1 + paint.clientRect.y2) / 2;
    // Turned by minus the map's rotation about the client's centre: on a
    // device whose y runs down, the map's counter-clockwise turn.
    const double c = std::cos(-mapTurn), s = std::sin(-mapTurn);
    XFORM turn{static_cast<float>(c), static_cast<float>(s), static_cast<float>(-s), static_cast<float>(c),
               static_cast<float>(ox), static_cast<float>(oy)};
    SetWorldTransform(paint.dc, &turn);
    const double cw = paint.clientRect.x2 - paint.clientRect.x1, ch = paint.clientRect.y2 - paint.clientRect.y1;
    paint.clientRect = QyDRect(-cw, -ch, cw, ch);
    viewRect = Around(view.cx, view.cy, 2 * view.width, 2 * view.height);
  }
  const double vw = viewRect.x2 - viewRect.x1, vh = viewRect.y2 - viewRect.y1;
  if (!(vw > 0) || !(vh > 0)) {
    RestoreNestedDevice(paint, *out);
    return false;
  }
  out->fx0 = (pictureRect.x1 - viewRect.x1) / vw;
  out->fx1 = (pictureRect.x2 - viewRect.x1) / vw;
  out->fy0 = (pictureRect.y1 - viewRect.y1) / vh;
  out->fy1 = (pictureRect.y2 - viewRect.y1) / vh;
  out->visible = !(out->fx1 < 0 || out->fx0 > 1 || out->fy1 < 0 || out->fy0 > 1);
  if (out->mode == kKeptUpright) {
    const _FPOINT centre((device[0].x + device[2].x) / 2, (device[0].y + device[2].y) / 2);
    const double dw = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    const double dh = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    out->device = Around(centre.x, centre.y, dw, dh);
  } else {
    const QyDRect& client = paint.clientRect;
    const double cw = client.x2 - client.x1, ch = client.y2 - client.y1;
    out->device = QyDRect(client.x1 + out->fx0 * cw, client.y1 + (1 - out->fy1) * ch, client.x1 + out->fx1 * cw,
                          client.y1 + (1 - out->fy0) * ch);
  }
  return true;
}

void RestoreNestedDevice(OrvPaint& paint, const NestedPlacement& placement) {
  if (placement.mode != kTurnsWithMap) return;
  SetWorldTransform(paint.dc, &placement.savedTransform);
  SetGraphicsMode(paint.dc, placement.savedGraphicsMode);
  paint.clientRect = placement.savedClientRect;
}

}  // namespace paint_picture
