// The picture stages: the pictures of one level, collected from the last
// index to the first, left out when hidden, outside their scale range or
// outside the view, drawn in ascending draw order. Image pictures draw their
// image onto the parallelogram of their corners, through a mask of the
// transparent colour and blended with their alpha.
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

// A mask bitmap of the picture (1: drawn) leaving out the key colour
// (0x00BBGGRR); rows from the top, each padded to 16 bits.
HBITMAP KeyMask(HDC source, HBITMAP bitmap, int width, int height, uint32_t key) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (GetDIBits(source, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) <= 0) return nullptr;
  const int rowBytes = ((width + 15) >> 4) * 2;
  std::vector<uint8_t> mask(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
  const uint8_t kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
  for (int y = 0; y < height; ++y) {
    // The DIB rows run from the bottom.
    const uint8_t* row = pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 4 * x;
      if (p[0] == kb && p[1] == kg && p[2] == kr) continue;
      mask[static_cast<size_t>(y) * rowBytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return CreateBitmap(width, height, 1, 1, mask.data());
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
    else if (!picture->GetCachedImageHeader() && !project->TouchPictureCache(picture)) continue;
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
  _FPOINT device[4];
  if (!DeviceCornersOf(*this, *picture, device)) return;
  if (picture->IsRotationSuspended()) {
    // Upright on the screen whatever the map's rotation: the same centre and
    // size, turned only by the picture's own rotation.
    const _FPOINT centre((device[0].x + device[2].x) / 2, (device[0].y + device[2].y) / 2, 0);
    const double w = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    const double h = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    const double a = picture->GetRotation();
    const double c = std::cos(a), s = std::sin(a);
    const double d[4][2] = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    for (int i = 0; i < 4; ++i)
      device[i] = _FPOINT(centre.x + c * d[i][0] + s * d[i][1], centre.y - s * d[i][0] + c * d[i][1], 0);
  }
  OrvImage* image = picture->GetImage();
  const PackedDib* dib = image ? image->GetDib() : nullptr;
  if (!dib) return;
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  if (width <= 0 || height <= 0) return;

  // Device corners lower-left, upper-left, upper-right: the image's top row
  // goes along the upper edge.
  const QyDRect box = DeviceBox(device);
  const int bx = static_cast<int>(std::floor(std::max(box.x1, clientRect.x1)));
  const int by = static_cast<int>(std::floor(std::max(box.y1, clientRect.y1)));
  const int bw = static_cast<int>(std::ceil(std::min(box.x2, clientRect.x2))) - bx + 1;
  const int bh = static_cast<int>(std::ceil(std::min(box.y2, clientRect.y2))) - by + 1;
  if (bw <= 0 || bh <= 0) return;

  HDC source = CreateCompatibleDC(dc);
  HBITMAP bitmap = source ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (!bitmap) {
    if (source) DeleteDC(source);
    return;
  }
  HGDIOBJ previous = SelectObject(source, bitmap);
  StretchDIBits(source, 0, 0, width, height, 0, 0, width, height, QyDibBits(const_cast<PackedDib*>(dib)),
                reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
  const int transparentArg = !picture->Transparent ? 0
                             : picture->TransparentEx ? static_cast<int>(picture->TransparentEx | 0xC0)
                                                      : picture->Transparent;
  HBITMAP mask = transparentArg ? KeyMask(source, bitmap, width, height, picture->TpColor & 0xFFFFFF) : nullptr;
  const int alpha = picture->AlphaFlag ? std::clamp(picture->Alpha, 0, 255) : 255;

  // The picture goes onto a copy of the covered part of the target, which is
  // then blended back with the alpha.
  HDC layer = CreateCompatibleDC(dc);
  HBITMAP layerBitmap = layer ? CreateCompatibleBitmap(dc, bw, bh) : nullptr;
  if (layerBitmap) {
    HGDIOBJ layerPrevious = SelectObject(layer, layerBitmap);
    BitBlt(layer, 0, 0, bw, bh, dc, bx, by, SRCCOPY);
    POINT points[3];
    const _FPOINT* order[3] = {&device[1], &device[2], &device[0]};
    for (int i = 0; i < 3; ++i) {
      points[i].x = static_cast<int>(std::lround(order[i]->x - bx));
      points[i].y = static_cast<int>(std::lround(order[i]->y - by));
    }
    PlgBlt(layer, points, source, 0, 0, width, height, mask, 0, 0);
    if (alpha >= 255) {
      BitBlt(dc, bx, by, bw, bh, layer, 0, 0, SRCCOPY);
    } else if (alpha > 0) {
      BLENDFUNCTION blend{};
      blend.SourceConstantAlpha = static_cast<BYTE>(alpha);
      AlphaBlend(dc, bx, by, bw, bh, layer, 0, 0, bw, bh, blend);
    }
    SelectObject(layer, layerPrevious);
    DeleteObject(layerBitmap);
  }
  if (layer) DeleteDC(layer);
  if (mask) DeleteObject(mask);
  SelectObject(source, previous);
  DeleteObject(bitmap);
  DeleteDC(source);
}
