#include "media/video_capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace video_capture {

namespace {
constexpr unsigned kMaxFixAgeMs = 30000;
constexpr int kMinPeriodMs = 20, kMaxPeriodMs = 1000;
}  // namespace

std::vector<VideoFormat> BuildFormatList(const std::vector<VideoFormat>& offered) {
  std::vector<VideoFormat> list;
  for (const VideoFormat& format : offered) {
    if (format.width <= 0 || format.height <= 0 || format.subtype.empty()) continue;
    if (plat::EqualIgnoreCase(format.subtype, u"MJPG")) continue;
    list.push_back(format);
  }
  auto isRgb = [](const VideoFormat& f) { return plat::EqualIgnoreCase(f.subtype, u"RGB24"); };
  for (size_t i = list.size(); i-- > 0;) {
    if (isRgb(list[i])) continue;
    const bool covered = std::any_of(list.begin(), list.end(), [&](const VideoFormat& other) {
      return isRgb(other) && other.width >= list[i].width && other.height >= list[i].height;
    });
    if (covered) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return list;
}

int PickFormat(const std::vector<VideoFormat>& list, int width, int height) {
  int exact = -1, nearest = -1, best = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const int d = std::abs(list[i].width - width) + std::abs(list[i].height - height);
    if (d == 0) exact = static_cast<int>(i);
    if (nearest < 0 || d < best) {
      nearest = static_cast<int>(i);
      best = d;
    }
  }
  return exact >= 0 ? exact : nearest;
}

int FindDevice(const std::vector<std::u16string>& names, const std::u16string& requested) {
  if (names.empty()) return -1;
  for (size_t i = 0; i < names.size() && !requested.empty(); ++i)
    if (plat::EqualIgnoreCase(names[i], requested)) return static_cast<int>(i);
  return 0;
}

int LiveViewPeriodMs(int framePeriodMs) { return std::clamp(framePeriodMs, kMinPeriodMs, kMaxPeriodMs); }

std::u16string ResolutionMenuText(int width, int height) {
  char text[48];
  std::snprintf(text, sizeof text, " %4d X %4d", width, height);
  return plat::FromUtf8(text);
}

StillStamp StillStampAt(int64_t nowMs) {
  const time_t seconds = static_cast<time_t>(nowMs / 1000);
  struct tm local {}, utc {};
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
  char measure[32], gps[16];
  std::snprintf(measure, sizeof measure, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::snprintf(gps, sizeof gps, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  return {plat::FromUtf8(measure), plat::FromUtf8(gps)};
}

bool IsFixFreshForStill(const StillFix& fix) { return fix.ageMs < kMaxFixAgeMs; }

}  // namespace video_capture
