#include "render/backdraw/map_image_service.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "crs/coord_info.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "net/qy_url_encode.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image_png.h"
#include "render/backdraw/tile_support.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr double kNoTurn = 0.0001;  // radians
constexpr int kDefaultMaxSize = 1024;

std::u16string Encoded(const std::u16string& text) { return plat::FromUtf8(QyUrlEncodeUtf8(text)); }

// The corners of a rotated rectangle whose angle turns counter-clockwise,
// as QyRotRectFromCorners gives it (QyRotRectCorners turns the other way).
void CornersOf(QyRotRect rect, _FPOINT out[4]) {
  rect.angle = -rect.angle;
  QyRotRectCorners(rect, out);
}

// The picture's corners in degrees: the fitted rectangle of the view, or for
// a turned view its unturned rectangle turned by the view's angle on the
// ground (in UTM metres) and back into degrees.
bool PictureCorners(CoordInfo& geographic, const QyRotRect& fitted, double turn, _FPOINT out[4]) {
  if (turn == 0) {
    CornersOf(fitted, out);
    return true;
  }
  QyRotRect upright = fitted;
  upright.angle = 0;
  _FPOINT corners[4], metres[4];
  CornersOf(upright, corners);
  const double longitude = fitted.cx;
  for (int i = 0; i < 4; ++i)
    if (!geographic.ToUtmIfDegrees(corners[i], metres[i], &longitude)) return false;
  QyRotRect ground;
  QyRotRectFromCorners(metres, &ground);
  // The view turns the map clockwise on the screen by its angle.
  ground.angle = turn;
  QyRotRectCorners(ground, metres);
  for (int i = 0; i < 4; ++i)
    if (!geographic.FromUtmIfDegrees(metres[i], out[i], &longitude)) return false;
  return true;
}

// The PNG picture of the answer; null when it is not one.
PackedDib* DecodeAnswer(const CMemFile& body) {
  if (body.m_lpBuffer == nullptr || body.m_nFileSize == 0) return nullptr;
  PngReadResult result;
  return PngDecodeMemory(body.m_lpBuffer, body.m_nFileSize, &result);
}

}  // namespace

void MappleImageSize(double deviceWidth, double deviceHeight, int maxSize, int* width, int* height) {
  int w = std::isfinite(deviceWidth) && deviceWidth > 0 && deviceWidth < 1e9 ? static_cast<int>(deviceWidth) : 0;
  int h = std::isfinite(deviceHeight) && deviceHeight > 0 && deviceHeight < 1e9 ? static_cast<int>(deviceHeight) : 0;
  if (maxSize > 0) {
    if (w > h && w > maxSize) {
      h = static_cast<int>(static_cast<double>(h) * maxSize / w);
      w = maxSize;
    } else if (h >= w && h > maxSize) {
      w = static_cast<int>(static_cast<double>(w) * maxSize / h);
      h = maxSize;
    }
  }
  *width = w;
  *height = h;
}

double MappleRotation(double radians) {
  if (!std::isfinite(radians) || std::fabs(radians) <= kNoTurn) return 0;
  return -radians * 180 / M_PI;
}

std::u16string MappleServiceHost() {
  return QyPlainHost(QyGetProfileString(u"MappleImage", u"Host", u""));
}

std::u16string MappleRequestUrl(const std::u16string& host, const MappleQuery& q) {
  if (host.empty()) return {};
  char values[512];
  std::snprintf(values, sizeof values, "&D=PC&X=%.8f&Y=%.8f&W=%d&H=%d&SCL=%.0f&CS=%d&ROT=%.3f", q.x, q.y, q.width,
                q.height, q.scale, q.jgd, q.rotation);
  std::u16string url = u"http://" + host + u"/MK1=" + Encoded(q.key1) + u"&K2=" + Encoded(q.key2) +
                       plat::FromUtf8(values);
  if (!q.tab.empty()) url += u"&TAB=" + Encoded(q.tab);
  if (!q.cmp.empty()) url += u"&CMP=" + Encoded(q.cmp);
  return url;
}

void DrawMappleImage(OrvPaint& p) {
  OrvLayer* layer = p.currentLayer;
  if (layer == nullptr || p.viewCrs == nullptr || p.IsAborted()) return;
  const std::u16string host = MappleServiceHost();
  if (host.empty()) return;
  MappleQuery q;
  q.key1 = layer->GetParam(u"@MappleK1", u"");
  q.key2 = layer->GetParam(u"@MappleK2", u"");
  q.tab = layer->GetParam(u"@MappleTAB", u"");
  q.cmp = layer->GetParam(u"@MappleCMP", u"");
  const int maxSize = layer->GetParamInt(u"@MappleMAXSIZE", kDefaultMaxSize);
  if (q.key1.empty() || q.key2.empty()) return;

  // The view in longitude and latitude on the layer's datum; the renderer
  // maps degrees while the picture is drawn.
  CoordInfo geographic;
  CoordBlock block = geographic.GetBlock();
  block.Type = kCoordDegrees;
  block.JGD = layer->GetBlock().JGD;
  geographic.SetBlock(block);
  const bool viewInDegrees = p.viewCrs->IsDegrees() != 0;
  struct Rebind {
    OrvPaint& paint;
    OrvLayer* layer;
    ~Rebind() {
      paint.RestoreViewTransform();
      paint.ViewCornersToLayerCrs(layer, 0, nullptr, 0);
    }
  } rebind{p, layer};
  _FPOINT corners[5];
  const int converted = p.ViewCornersToLayerCrs(&geographic, 1, corners, 0);
  if (converted < 0 || (converted == 0 && !viewInDegrees)) return;
  QyRotRect fitted;
  QyRotRectFromCorners(corners, &fitted);

  MappleImageSize(p.clientRect.Width(), p.clientRect.Height(), maxSize, &q.width, &q.height);
  if (q.width < 1 || q.height < 1) return;
  double turn = p.viewArea.angle + p.rotation;
  if (!std::isfinite(turn) || std::fabs(turn) <= kNoTurn) turn = 0;
  q.rotation = MappleRotation(turn);
  // The view's width in metres along the parallel through its centre.
  const _FPOINT centre(fitted.cx, fitted.cy);
  double metres = 0;
  geographic.DegreeSpanToMetres(fitted.width, &metres, nullptr, &centre);
  q.scale = metres;
  q.x = fitted.cx * 3600;
  q.y = fitted.cy * 3600;
  q.jgd = layer->IsJgd() ? 1 : 0;

  // The request blocks the paint until it ends within the tile time limit;
  // its body is bounded by the tile size limit.
  CMemFile body(64 * 1024);
  int bytes = 0;
  if (HttpRead(MappleRequestUrl(host, q), &body, &bytes) != 200) return;
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> picture(DecodeAnswer(body), [](PackedDib* d) { QyDibFree(d); });
  if (picture == nullptr || p.IsAborted()) return;

  _FPOINT placed[4];
  if (!PictureCorners(geographic, fitted, turn, placed)) return;
  PlaneColorRecord planes;
  const RasterLook look = LayerImageLook(layer->GetLayerBkImage(), &planes);
  p.DrawRasterImage(picture.get(), placed, look.fgColor, look.planes, look.keyMode, look.keyColor, look.type,
                    look.alpha, OrvPaint::kRasterLatitudeRows);
}
