// The earlier GSI tile service's paths: data code, format, folders from the
// digits of x and y, credit, by zoom, band selection, legacy style and the
// legacy switch.
#include <gtest/gtest.h>

#include "webmap/orv_cjbk.h"

namespace {

struct Row {
  // Expected result of HasMapSelection. When true, the test forces the kind to
  // kWebTileServiceKind, so serviceKind matters only in the rows with false.
  bool switchOn;
  int serviceKind;
  int band, style, zoom, x, y;
  int answer;
  const char16_t* code;
  // Null leaves the full path uncompared; the test then still requires the path to end in the
  // returned file name.
  const char16_t* path;
  const char16_t* credit;
};

// In the first row x 58211 and y 25806 are padded to 0058211 and 0025806, which joined give the
// file name. The folders pair the digits at equal places, 00, 00, 52, 85, 28, 10, and leave out
// the last pair, 1 and 6. At zoom 3 there are 8 columns, so x -1 becomes 7.
const Row kRows[] = {
    // Switch off: the code by zoom only, no credit.
    {false, 10, 0, 0, 16, 58211, 25806, 1, u"DJBMM", u"DJBMM/latest/16/00/00/52/85/28/10/00582110025806.png", u""},
    {false, 12, 0, 0, 16, 58211, 25806, 1, u"DJBMO", u"DJBMO/latest/16/00/00/52/85/28/10/00582110025806.jpg", u""},
    {false, 12, 0, 0, 18, 1, 2, 1, u"FGD", u"FGD/latest/18/00/00/00/00/00/00/00000010000002.png", u""},
    {false, 10, 0, 0, 3, -1, 2, 1, u"JAIS", u"JAIS/latest/3/00/00/00/00/00/00/00000070000002.png", u""},  // x wraps
    // Switch on.
    {true, 10, 0x0A, 0, 18, 1, 1, 1, u"TOHO2", nullptr, u"東日本大震災被災地復興オルソ画像（2011年5～2012年4月撮影）"},
    {true, 10, 0x08, 1, 18, 1, 1, 1, u"D2500", nullptr, u"基盤地図情報"},
    {true, 10, 0x08, 0, 18, 1, 1, 1, u"DJBMO", u"DJBMO/latest/18/00/00/00/00/00/00/00000010000001.jpg", u""},
    {true, 10, 0x410, 2, 15, 1, 1, 2, u"", nullptr, u"彩色地図"},
    {true, 10, 0x410, 5, 15, 1, 1, 2, u"D25KBRWN", nullptr, u"彩色地図（茶）"},
    {true, 10, 0x410, 3, 16, 1, 1, 2, u"D25KG", nullptr, u"モノトーン地図"},
    {true, 10, 0x410, 0, 16, 1, 1, 1, u"DJBMM", nullptr, u"電子国土基本図（地図情報）"},
    {true, 10, 0x0C0, 0, 17, 1, 1, 1, u"NLII2", nullptr, u"国土画像情報（第2期：1979～1983年）"},
    {true, 10, 0x410, 4, 13, 1, 1, 2, u"SUMMER", nullptr, u"彩色地図（緑）"},
    {true, 10, 0x410, 0, 13, 1, 1, 1, u"BAFD200K", nullptr, u"小縮尺地図（200000）"},
    {true, 10, 0x410, 1, 10, 1, 1, 2, u"BLANK", nullptr, u"白地図"},
    {true, 10, 0x410, 0, 10, 1, 1, 1, u"BAFD1000K", nullptr, u"小縮尺地図（1000000）"},
    {true, 10, 0x410, 4, 7, 1, 1, 1, u"JAIS", nullptr, u"小縮尺地図（500万分1日本とその周辺）"},
    {true, 10, 0x500, 0, 7, 1, 1, 1, u"RELIEF", nullptr, u"段彩陰影図"},
    {true, 10, 0x600, 0, 7, 1, 1, 1, u"JAISE", nullptr, u"小縮尺地図（500万分1日本とその周辺）"},
    {true, 10, 0x410, 0, 2, 1, 1, 1, u"GLMD", nullptr, u"地球地図"},
};

}  // namespace

TEST(GsiLegacyTilePath, CodePathAndCreditByZoomBandStyleAndSwitch) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << r.zoom << " band " << r.band << " style " << r.style << " on " << r.switchOn);
    OrvCJBK b;
    b.ServiceKind = static_cast<uint8_t>(r.serviceKind);
    // The switch: a web-tile kind background with a band or style chosen,
    // else the mesh selection.
    b.LegacyBandSelect = r.band;
    b.LegacyStyle = r.style;
    // A new OrvCJBK starts with the mesh selection 0x4430, which would turn the switch on for the
    // rows of kind 12.
    b.MeshMapSelect = 0;
    if (r.switchOn) b.ServiceKind = OrvCJBK::kWebTileServiceKind;
    if (!r.switchOn && r.serviceKind == OrvCJBK::kWebTileServiceKind) b.LegacyBandSelect = b.LegacyStyle = 0;
    // Stops the test here, because with the switch in the wrong state the path and credit would
    // come from the other set of rules.
    ASSERT_EQ(r.switchOn ? 1 : 0, b.HasMapSelection());
    b.SetCaption(u"old");
    std::u16string path, name, code;
    EXPECT_EQ(r.answer, b.GsiLegacyTilePath(r.x, r.y, r.zoom, &path, &name, &code, r.band, r.style));
    EXPECT_EQ(r.code, code);
    if (r.path != nullptr) { EXPECT_EQ(r.path, path); }
    // If the name were longer than the path, the unsigned difference would wrap and substr would
    // throw std::out_of_range.
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
    EXPECT_EQ(r.credit, b.GetMapSetTitle());
    EXPECT_EQ(r.zoom, b.GetCaptionLevel());
  }
}
