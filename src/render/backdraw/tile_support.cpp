#include "render/backdraw/tile_support.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "net/qy_http_impl.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"

namespace {

// The scheme and server of an address, without its path and query.
std::u16string ServerOf(const std::u16string& url) {
  const size_t scheme = url.find(u"://");
  const size_t path = url.find_first_of(u"/?#", scheme == std::u16string::npos ? 0 : scheme + 3);
  return path == std::u16string::npos ? url : url.substr(0, path);
}

}  // namespace

int HttpRead(const std::u16string& url, CFile* file, int* bytes) {
  if (bytes != nullptr) *bytes = 0;
  QyHttpImpl http;
  http.kind = plat::TransferKind::kTile;
  http.acceptInvalidCert = QyGetProfileInt(u"CJBK", u"EnableInvalidCert", 0);
  // Only the server is named: an address may carry account keys.
  if (http.acceptInvalidCert) QyTrace(u"Tile request without certificate checks: %s", ServerOf(url).c_str());
  std::int64_t count = 0;
  const int status = http.DownloadToFile(url, nullptr, file, 0, &count);
  if (status < 0) return -1;
  if (bytes != nullptr && status == 200) *bytes = static_cast<int>(count);
  return status;
}

void DrawTileAttribution(OrvPaint* renderer, const std::u16string& text, int append) {
  std::u16string& credit = renderer->tileCreditText;
  if (append == 0 || credit.empty())
    credit = text;
  else
    credit += u" + " + text;
}

double TilePixelWidth(double left, double right, double deviceDpi, double tileDpi) {
  const double width = right - left;
  return tileDpi < deviceDpi && deviceDpi > 0 ? width * tileDpi / deviceDpi : width;
}

double ScaleDenominatorForZoom(int z) {
  if (z < 0 || z > 30) return 25000;
  return 471859200.0 / std::ldexp(1.0, z);
}

double* WidenRect(double* rect, const double* offset) {
  const double dx = std::fabs(offset[0]), dy = std::fabs(offset[1]);
  rect[0] -= dx;
  rect[1] -= dy;
  rect[2] += dx;
  rect[3] += dy;
  return rect;
}

void SanitizeCacheName(std::u16string& text, int strict) {
  if (strict) {
    const size_t cut = text.find(u'\\');
    if (cut != std::u16string::npos) text.resize(cut);
  }
  for (char16_t& c : text)
    if (c == u'?' || c == u'&' || c == u'/' || (strict && c == u':')) c = u'_';
}

void TileZoomTransition(OrvPaint& p) {
  if (p.transitionDc == nullptr) return;
  using Clock = std::chrono::steady_clock;
  Clock::time_point previous = Clock::now();
  for (int i = 1; i <= kTransitionFrames; ++i) {
    p.DrawZoomTransitionFrame(i / 10.0);
    // Each frame stays at least the frame time on the screen.
    const auto due = previous + std::chrono::milliseconds(kTransitionFrameMs);
    if (Clock::now() < due) std::this_thread::sleep_for(due - Clock::now());
    previous = Clock::now();
  }
  p.ReleaseZoomTransition();
}
