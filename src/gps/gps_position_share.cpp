#include "gps/gps_position_share.h"

#include <cstdio>

#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "platform/plat_codepage.h"
#include "platform/plat_http_get.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kDecimals = 8;
// A request that hangs is given up after this long.
constexpr long kRequestTimeoutSeconds = 30;

bool StaysAsIs(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string GpsUrlEncode(const std::u16string& text) {
  std::string narrow;
  if (!text.empty()) {
    const int length = static_cast<int>(text.size());
    const int size = plat::WideToMultiByte(plat::GetACP(), 0, text.data(), length, nullptr, 0);
    narrow.resize(static_cast<size_t>(size));
    if (size > 0) plat::WideToMultiByte(plat::GetACP(), 0, text.data(), length, narrow.data(), size);
  }
  std::string out;
  const auto group = [&out](unsigned char byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", byte);
    out += text;
  };
  for (size_t i = 0; i < narrow.size(); ++i) {
    const auto byte = static_cast<unsigned char>(narrow[i]);
    if (plat::IsDbcsLeadByte(byte) && i + 1 < narrow.size()) {
      // Both bytes of a double-byte character, also a trail byte that reads
      // as an ASCII letter.
      group(byte);
      group(static_cast<unsigned char>(narrow[++i]));
    } else if (StaysAsIs(byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      group(byte);
    }
  }
  return out;
}

std::string GpsShareUrl(const std::string& base, const std::u16string& id, const _FPOINT& position) {
  return base + "Req.ashx?app=req&proc=location_data_sendto&fSave=1&fSaveLogs=0&id=" + GpsUrlEncode(id) +
         "&lon=" + plat::ToUtf8(QyFormatDouble(position.x, kDecimals)) +
         "&lat=" + plat::ToUtf8(QyFormatDouble(position.y, kDecimals)) + "&d=0&speed=0&altitude=0&accuracy=0";
}

int GpsSendPositionRequest(const std::string& url) {
  if (url.empty() || !plat::IsHttpUrl(url)) return 0;
  plat::HttpGetOptions options;
  options.timeoutSeconds = kRequestTimeoutSeconds;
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
  thread_ = std::thread([this, url = url_] {
    status_ = GpsSendPositionRequest(url);
    running_ = false;
  });
  return 1;
}

int GpsPositionSharer::Wait() {
  if (thread_.joinable()) thread_.join();
  return status_;
}
