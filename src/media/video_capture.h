// The rules of the video capture dialog that need no camera: which of a
// device's formats it offers, which it picks for a requested size, which
// device a stored name opens, the period of the live view, the texts of its
// menus, and the side values a still takes from a GPS fix.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One format a capture device offers.
struct VideoFormat {
  int width = 0, height = 0;
  std::u16string subtype;  // "RGB24", "YUY2", "MJPG", "NV12", ...
  int minFrameMs = 0, maxFrameMs = 0;  // frame period range
  bool operator==(const VideoFormat&) const = default;
};

namespace video_capture {

// Settings section and dialog results.
inline constexpr char16_t kSection[] = u"VideoCaptureDxDlg";
constexpr int kResultReopen = 0;
constexpr int kResultNoDevice = -1;

// The offered formats: MJPG and empty entries left out; a format that is
// not RGB24 only where no RGB24 entry is at least as wide and as high.
std::vector<VideoFormat> BuildFormatList(const std::vector<VideoFormat>& offered);
// The index of the entry nearest to the size (|dw| + |dh|): the last exact
// match, else the first of the smallest distance; -1 for an empty list.
int PickFormat(const std::vector<VideoFormat>& list, int width, int height);
// The device of the stored name (any case), else the first; -1 for none.
int FindDevice(const std::vector<std::u16string>& names, const std::u16string& requested);
// The live view's period: the frame period clamped into [20, 1000] ms.
int LiveViewPeriodMs(int framePeriodMs);
// " %4d X %4d".
std::u16string ResolutionMenuText(int width, int height);

// A GPS fix for a still.
struct StillFix {
  double longitude = 0, latitude = 0, altitude = 0;
  double course = 0;  // direction of travel, degrees from north
  unsigned ageMs = 0;
};
// The time texts of a still taken at the time (milliseconds since 1970,
// UTC): "MeasureDateTime" in local time "%04d:%02d:%02d %02d:%02d:%02d" and
// "GPS-UTC" "%02d:%02d:%02d".
struct StillStamp {
  std::u16string measureDateTime, gpsUtc;
};
StillStamp StillStampAt(int64_t nowMs);
// A fix younger than 30 s gives the still its side values; an older one none.
bool IsFixFreshForStill(const StillFix& fix);

}  // namespace video_capture
