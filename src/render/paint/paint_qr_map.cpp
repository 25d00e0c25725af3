// OrvPaint::DrawQrMap (stage 8103): a QR Code in one corner of the view that
// links to an outside web map centred on the view's centre, at a zoom level
// that follows the view's scale. The project parameter "@QRMap" holds the
// map kind (> 0 switches it on), the corner and the edge in millimetres.
#include <cstdlib>
#include <string>

#include "crs/convert2000.h"
#include "crs/coord_info.h"
#include "graphics/dib_blit.h"
#include "layers/orv_layer.h"
#include "render/decor/qr_encoder.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\t'; }

// The tokens of the parameter as narrow texts (numbers only matter here).
std::vector<std::string> Tokens(const std::u16string& text) {
  std::vector<std::string> out;
  std::string token;
  for (char16_t c : text) {
    if (IsSeparator(c)) {
      if (!token.empty()) out.push_back(token);
      token.clear();
    } else {
      token += c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  if (!token.empty()) out.push_back(token);
  return out;
}

}  // namespace

int QrMapZoom(double scaleDenominator) {
  int zoom = 18;
  double limit = 1000;
  while (zoom > 5 && limit < scaleDenominator) {
    limit *= 2;
    --zoom;
  }
  return zoom;
}

void OrvPaint::DrawQrMap() {
  if (CheckAbort() || dispMode == nullptr || project == nullptr) return;
  const std::vector<std::string> tokens = Tokens(project->GetParam(u"@QRMap", u""));
  if (tokens.empty()) return;
  const int kind = static_cast<int>(std::strtol(tokens[0].c_str(), nullptr, 10));
  if (kind <= 0) return;
  const int corner = tokens.size() > 1 ? static_cast<int>(std::strtol(tokens[1].c_str(), nullptr, 10)) : 3;
  const double sizeMm = tokens.size() > 2 ? std::strtod(tokens[2].c_str(), nullptr) : 15;

  const int edge = static_cast<int>(sizeMm / 25.4 * dpi);
  const int right = static_cast<int>(clientRect.x2), bottom = static_cast<int>(clientRect.y2);
  int x = right - edge, y = bottom - edge;
  if (corner == 0) {
    x = 0;
  } else if (corner == 1) {
    x = 0;
    y = 0;
  } else if (corner == 2) {
    y = 0;
  }

  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr) return;
  CoordInfo crs = *layer;
  _FPOINT lonLat;
  if (!crs.ToLonLat(_FPOINT(viewArea.cx, viewArea.cy, 0), lonLat)) return;
  if (!crs.IsJgd()) {
    Convert2000& grid = GetConvert2000();
    _FPOINT shifted;
    if (grid.LoadParameterFile() && grid.TokyoToJgd(lonLat, shifted) > 0) lonLat = shifted;
  }

  if (backgroundStages == nullptr) return;
  const std::u16string link =
      backgroundStages->ExternalMapLink(kind, lonLat.x, lonLat.y, QrMapZoom(scaleDenominator));
  if (link.empty()) return;
  PackedDib* symbol = EncodeQrSymbolToDib(link.c_str(), 1, 1);
  if (symbol == nullptr) return;
  const RECT target{x, y, x + edge - 1, y + edge - 1};
  QyDibStretchDraw(dc, target, symbol);
  std::free(symbol);
}
