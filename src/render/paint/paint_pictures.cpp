// The picture stages: the pictures of one level, collected from the last
// index to the first, left out when hidden, outside their scale range or
// outside the view, drawn in ascending draw order. Image pictures draw their
// image onto the parallelogram of their corners, through a mask of the
// transparent colour and blended with their alpha; drawn small, from a
// reduced copy of the image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_geometry.h"
#include "render/paint/paint_project.h"

namespace {

// The margin about the view within which a picture counts as visible.
constexpr double kVisibleMargin = 1.2;

bool ComparePictureDrawOrder(const OrvPicture* a, const OrvPicture* b) { return a->GetDrawOrder() < b->GetDrawOrder(); }

bool Finite(const _FPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The picture's plane record of palette images.
PlaneColorRecord PlanesOf(const OrvImageDispParams& params) {
  PlaneColorRecord planes;
  planes.planeMask = params.BitMask;
  planes.planeColorBits = params.BitMaskC;
  std::copy(params.colors, params.colors + 8, planes.colors);
  return planes;
}

}  // namespace

namespace paint_picture {

bool DeviceCornersOf(OrvPaint& paint, const OrvPicture& picture, _FPOINT device[4], _FPOINT* mapCorners) {
  _FPOINT corners[4];
  if (!picture.GetCorners(corners)) return false;
  CoordInfo own;
  own.SetBlock(picture.GetBlock());
  own.Recompute();
  _FPOINT inView[4];
  if (paint.viewCrs) CoordInfo::ConvertPoints(own, corners, *paint.viewCrs, inView, 4);
  else std::copy(corners, corners + 4, inView);
  for (int i = 0; i < 4; ++i)
    if (!Finite(inView[i]) || !paint.MapToDevice(inView[i], device[i]) || !Finite(device[i])) return false;
  if (mapCorners != nullptr) std::copy(inView, inView + 4, mapCorners);
  return true;
}

QyDRect DeviceBox(const _FPOINT device[4]) {
  QyDRect box(device[0].x, device[0].y, device[0].x, device[0].y);
  for (int i = 1; i < 4; ++i) {
    box.x1 = std::min(box.x1, device[i].x), box.y1 = std::min(box.y1, device[i].y);
    box.x2 = std::max(box.x2, device[i].x), box.y2 = std::max(box.y2, device[i].y);
  }
  return box;
}

}  // namespace paint_picture

using paint_picture::DeviceBox;
using paint_picture::DeviceCornersOf;

void OrvPaint::DrawPicturesOfLevel(int level) {
  if (IsAborted() || !(scaleDenominator > 0) || !project) return;
  const int savedScaleControl = scaleControl;
  scaleControl = 1;
  QyDRect view = clientRect;
  ScaleRectAboutCenter(view, kVisibleMargin);
  std::vector<OrvPicture*> listed;
  for (int i = project->GetPictureCount() - 1; i >= 0; --i) {
    OrvPicture* picture = project->GetPicture(i);
    if (!picture || picture->Level != level || picture->GetStatus() == 0) continue;
    if (!IsInScaleRange(picture->ScaleDisp)) continue;
    _FPOINT device[4];
    if (!DeviceCornersOf(*this, *picture, device)) continue;
    if (picture->Type == kOrvPictureCompass && picture->GetParamInt(u"AutoSnap", 0) > 0) {
      listed.push_back(picture);
      continue;
    }
    // The picture's device box must show within the view.
    const QyDRect box = DeviceBox(device);
    const double left = std::min(view.x1, view.x2), right = std::max(view.x1, view.x2);
    const double top = std::min(view.y1, view.y2), bottom = std::max(view.y1, view.y2);
    if (box.x2 < left || box.x1 > right || box.y2 < top || box.y1 > bottom) continue;
    listed.push_back(picture);
  }
  scaleControl = savedScaleControl;
  if (IsAborted() || listed.empty()) return;
  std::stable_sort(listed.begin(), listed.end(), ComparePictureDrawOrder);
  const bool mapTurned = viewArea.angle + rotation != 0;
  bool clipChanged = false;
  for (OrvPicture* picture : listed) {
    if (IsAborted()) break;
    if (picture->Type != kOrvPictureImage) project->TouchPictureCache(picture);
    else if (!picture->GetImageHeader() && !project->TouchPictureCache(picture)) continue;
    ApplyOverprintMode(picture, 5, 0);
    // A legend on a turned map stands upright beyond its own box: it is
    // never clipped there.
    const bool legend = picture->Type == kOrvPicturePalette || picture->Type == kOrvPicturePaletteSlave;
    const int clip = mapTurned && legend ? -1 : pictureClipping;
    if (clip == -1) {
      ResetClip();
      clipChanged = true;
    } else if (clip != 0) {
      _FPOINT device[4], corners[4];
      if (!DeviceCornersOf(*this, *picture, device, corners)) continue;
      ComputeClipRegion(corners, 1);
      clipChanged = true;
    }
    DrawPicture(picture);
    EndLayer(1);
  }
  if (clipChanged) ClipToDrawRect(1);
}

void OrvPaint::DrawPicture(OrvPicture* picture) {
  if (IsAborted() || !picture || picture->GetStatus() == 0 || !(scaleDenominator > 0)) return;
  QyGdiGraphics* saved = graphics;
  if (picture->NoGDIPlus) graphics = nullptr;
  switch (picture->Type) {
    case kOrvPictureImage: DrawImagePicture(picture); break;
    case kOrvPictureMetafile: DrawMetafilePicture(picture); break;
    case kOrvPicturePalette: DrawPaletteLegend(picture); break;
    case kOrvPicturePaletteSlave: DrawPaletteSlaveLegend(picture); break;
    case kOrvPictureScaleBar: DrawScaleBarPicture(picture); break;
    case kOrvPictureCompass: DrawCompassPicture(picture); break;
    case kOrvPictureDb:
    case kOrvPictureDb2: DrawDatabasePicture(picture); break;
    case kOrvPictureProject: DrawProjectPicture(picture); break;
    default: break;
  }
  graphics = saved;
}

void OrvPaint::DrawImagePicture(OrvPicture* picture) {
  if (IsAborted() || !dc) return;
  _FPOINT device[4], corners[4];
  if (!DeviceCornersOf(*this, *picture, device, corners)) return;
  // The image's size from its header, read without pixels; without one the
  // image is loaded in full.
  const PackedDib* dib = nullptr;
  const BITMAPINFOHEADER* header = picture->GetImageHeader();
  if (!header) {
    OrvImage* image = picture->GetImage();
    dib = image ? image->GetDib() : nullptr;
    if (!dib) return;
    header = dib;
  }
  const int width = header->biWidth, height = std::abs(header->biHeight);
  if (width <= 0 || height <= 0) return;
  CoordInfo own;
  own.SetBlock(picture->GetBlock());
  own.Recompute();
  // Centre, size and angle of the picture in the map's system.
  QyRotRect placement;
  ExtentFromCorners(corners, &placement);
  const double angle = placement.angle;
  placement.angle = 0;
  const bool turned = angle != 0 || picture->IsRotationSuspended();

  // Nothing is drawn when no part of the image shows.
  const QyDRect imageRect(0, 0, width, height);
  QyDRect visible;
  double scale = 0;
  const int visibleFlags = 4 | (own.GetProjectionKind() == 0 && viewTransform->WebMercatorMode() ? 1 : 0);
  const int shows = turned ? GetVisibleSourceRectRotated(&placement, picture->IsRotationSuspended(), angle, &imageRect,
                                                         &visible, &scale, visibleFlags)
                           : GetVisibleSourceRect(corners, &imageRect, &visible, &scale, visibleFlags);
  if (!shows) return;

  // Drawn small, a reduced copy stands in for the full image; a copy that
  // did not fit the memory budget is freed after this drawing.
  PackedDib* unheld = nullptr;
  if (!dib) {
    bool callerFrees = false;
    dib = picture->GetSubImage(scale, &callerFrees);
    if (callerFrees) unheld = const_cast<PackedDib*>(dib);
  }
  if (!dib) {
    OrvImage* image = picture->GetImage();
    dib = image ? image->GetDib() : nullptr;
    if (!dib) return;
  }

  const int keyMode = !picture->Transparent ? 0
                      : picture->TransparentEx ? static_cast<int>(picture->TransparentEx | 0xC0)
                                               : picture->Transparent;
  const PlaneColorRecord planes = PlanesOf(picture->DispParams);
  const int type = picture->AlphaFlag ? 1 : 0;
  const int alpha = std::clamp(picture->Alpha, 0, 255);
  if (turned) {
    DrawRotatedRasterImage(dib, &placement, picture->ImageColor, &planes, keyMode, picture->TpColor, type, alpha,
                           picture->IsRotationSuspended(), angle, picture->IsCmyk() ? kRasterCmyk : 0);
  } else {
    int flags = 0;
    if (own.GetProjectionKind() == 1) flags |= kRasterWebMercatorRows;
    else if (own.IsDegrees()) flags |= kRasterLatitudeRows;
    if (picture->GetStatus() >= 2) flags |= kRasterCornerFrame;
    if (picture->IsCmyk()) flags |= kRasterCmyk;
    DrawRasterImage(dib, corners, picture->ImageColor, &planes, keyMode, picture->TpColor, type, alpha, flags);
  }
  QyDibFree(unheld);
}
