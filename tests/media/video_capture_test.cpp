// The capture dialog's rules without a camera: offered formats, the format
// for a size, the device for a stored name, the live view's period, menu
// texts and the time texts of a still.
#include "media/video_capture.h"

#include <gtest/gtest.h>

#include <ctime>

#include "../support/scoped_env.h"

namespace {

using namespace video_capture;

VideoFormat F(int w, int h, const char16_t* subtype) { return {w, h, subtype, 33, 100}; }

TEST(VideoCapture, OnlyMjpgOffersNothing) {
  EXPECT_TRUE(BuildFormatList({F(640, 480, u"MJPG"), F(1920, 1080, u"MJPG")}).empty());
  EXPECT_EQ(PickFormat({}, 640, 480), -1);
}

TEST(VideoCapture, OtherFormatsSurviveOnlyInSizesRgbDoesNotCover) {
  // RGB24 at 640 x 480 pushes out YUY2 of that size, while YUY2 at 1280 x 720 stays because no RGB
  // format has it. NV12 goes although its size is not covered, and MJPG goes as well.
  const std::vector<VideoFormat> list =
      BuildFormatList({F(640, 480, u"RGB24"), F(640, 480, u"YUY2"), F(1280, 720, u"YUY2"), F(320, 240, u"NV12"),
                       F(1280, 720, u"MJPG")});
  EXPECT_EQ(list, (std::vector<VideoFormat>{F(640, 480, u"RGB24"), F(1280, 720, u"YUY2")}));
}

TEST(VideoCapture, PicksTheNearestSizeTheLastExactOrTheFirstOfEqualDistance) {
  const std::vector<VideoFormat> list{F(640, 480, u"RGB24"), F(1280, 720, u"YUY2")};
  EXPECT_EQ(PickFormat(list, 1920, 1080), 1);  // 1000 against 1880
  EXPECT_EQ(PickFormat(list, 640, 480), 0);
  // Both sizes are 50 away from 650 x 400, so the earlier entry wins. Among exact matches, below,
  // the later one does: index 2, not 0.
  const std::vector<VideoFormat> ties{F(600, 400, u"RGB24"), F(700, 400, u"RGB24")};
  EXPECT_EQ(PickFormat(ties, 650, 400), 0);
  const std::vector<VideoFormat> exact{F(640, 480, u"RGB24"), F(800, 600, u"RGB24"), F(640, 480, u"YUY2")};
  EXPECT_EQ(PickFormat(exact, 640, 480), 2);
}

TEST(VideoCapture, StoredNameOpensItsDeviceOrTheFirst) {
  const std::vector<std::u16string> names{u"Front Camera", u"Rear Camera"};
  // The name is matched without regard to case.
  EXPECT_EQ(FindDevice(names, u"rear camera"), 1);
  EXPECT_EQ(FindDevice(names, u"USB camera"), 0);
  EXPECT_EQ(FindDevice(names, u""), 0);
  EXPECT_EQ(FindDevice({}, u"Front Camera"), -1);
}

TEST(VideoCapture, LiveViewPeriodAndMenuTexts) {
  // The period is held between 20 and 1000 ms; values inside that range pass unchanged.
  EXPECT_EQ(LiveViewPeriodMs(5), 20);
  EXPECT_EQ(LiveViewPeriodMs(2000), 1000);
  EXPECT_EQ(LiveViewPeriodMs(33), 33);
  // Each number is padded with spaces to five columns, so the menu entries line up.
  EXPECT_EQ(ResolutionMenuText(640, 480), u"  640 X  480");
  EXPECT_EQ(ResolutionMenuText(1920, 1080), u" 1920 X 1080");
}

TEST(VideoCapture, StillTimesAndFixAge) {
  StillStamp stamp;
  {
    // POSIX zone texts count westward, so -9 means nine hours ahead of UTC. The C library picks
    // the change up through tzset, which is called again once the scope has restored the variable.
    ScopedEnv zone("TZ", "JST-9");
    tzset();
    // 2026-03-04 05:06:07 UTC is 14:06:07 in Japan.
    stamp = StillStampAt(1772600767000);
  }
  tzset();
  EXPECT_EQ(stamp.measureDateTime, u"2026:03:04 14:06:07");
  EXPECT_EQ(stamp.gpsUtc, u"05:06:07");
  StillFix fix;
  fix.ageMs = 10000;
  EXPECT_TRUE(IsFixFreshForStill(fix));
  fix.ageMs = 30000;
  EXPECT_FALSE(IsFixFreshForStill(fix));
}

}  // namespace
