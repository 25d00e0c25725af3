#include "gps/gps_position_share.h"

#include <system_error>

#include "foundation/qy_http_limits.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "net/qy_url_encode.h"
#include "platform/plat_http_get.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kDecimals = 8;
// A request that hangs is given up after this long.
constexpr long kRequestTimeoutSeconds = 30;

}  // namespace


std::string GpsShareUrl(const std::string& base, const std::u16string& id, const _FPOINT& position) {
  return base + "Req.ashx?app=req&proc=location_data_sendto&fSave=1&fSaveLogs=0&id=" + QyUrlEncode(id) +
         "&lon=" + plat::ToUtf8(QyFormatDouble(position.x, kDecimals)) +
         "&lat=" + plat::ToUtf8(QyFormatDouble(position.y, kDecimals)) + "&d=0&speed=0&altitude=0&accuracy=0";
}

int GpsSendPositionRequest(const std::string& url) {
  if (url.empty() || !plat::IsHttpUrl(url)) return 0;
  plat::HttpGetOptions options;
  options.limit = QyHttpLimit(plat::TransferKind::kCapabilities);
  options.limit.timeoutMs = kRequestTimeoutSeconds * 1000;
  // The answer is read and dropped.
  const long status = plat::HttpGet(url, options, [](const void*, std::size_t) { return true; });
  return status > 0 ? static_cast<int>(status) : 0;
}

GpsPositionSharer::~GpsPositionSharer() { Wait(); }

int GpsPositionSharer::SharePosition(const std::u16string& id, const _FPOINT& position) {
  if (id.empty() || base_.empty()) return 0;
  if (running_) return -1;
  if (thread_.joinable()) thread_.join();
  url_ = GpsShareUrl(base_, id, position);
  running_ = true;
  try {
    thread_ = std::thread([this, url = url_] {
      status_ = GpsSendPositionRequest(url);
      running_ = false;
    });
  } catch (const std::system_error&) {
    // No thread for the request: the position is not sent.
    running_ = false;
    return 0;
  }
  return 1;
}

int GpsPositionSharer::Wait() {
  if (thread_.joinable()) thread_.join();
  return status_;
}
