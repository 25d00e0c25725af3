/*
 * Checks that a kind and source pair is turned into button image, pane text, colour and marker
 * removal, with kinds other than 1 and 2 left unhandled and without an image.
 */
#include "mapview/map_gps_notice.h"

#include <gtest/gtest.h>

namespace {

TEST(GpsNotice, TextsColoursAndPictures) {
  struct Case {
    int kind, source;
    bool handled;
    const char16_t* image;
    const char16_t* text;  // null: pane 0 unchanged
    uint32_t color;
    bool removeMarker;
  };
  const Case cases[] = {
      {1, 1, true, u"gpson.png", u"GPS(COMポート)受信しました", 0x00C000, false},
      {1, 2, true, u"gpson.png", u"GPS(Garmin)受信しました", 0x00C000, false},
      {1, 3, true, u"gpson.png", u"GPS(機器組込)受信しました", 0x00C000, false},
      {1, 4, true, u"gpson.png", nullptr, 0, false},
      {2, 0, true, u"gpsoff.png", u"GPS受信できていません", 0x400080, true},
      {0, 1, false, u"", nullptr, 0, false},
      {3, 1, false, u"", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    const MapGpsNotice notice = InterpretGpsNotice(c.kind, c.source);
    EXPECT_EQ(notice.handled, c.handled);
    EXPECT_EQ(notice.image, c.image);
    EXPECT_EQ(notice.hasText, c.text != nullptr);
    // Source 4 changes the picture but has no text, so the text is compared only where the row
    // names one.
    if (c.text) EXPECT_EQ(notice.text, c.text);
    EXPECT_EQ(notice.colorRef, c.color);
    EXPECT_EQ(notice.removeMarker, c.removeMarker);
  }
}

}  // namespace
