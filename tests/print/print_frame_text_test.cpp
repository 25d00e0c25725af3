// The percent-sign fields of frame texts and map credits: grouping of scale
// numbers, the project's title, scales, parameters and the texts that stay
// as they stand.
#include <gtest/gtest.h>

#include "layers/orv_layer.h"
#include "print/print_frame_text.h"
#include "foundation/qy_scoped_hook.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"
#include "webmap/orv_cjbk.h"

namespace {

TEST(FormatGroupedInt, GroupsThousandsAndMillions) {
  // Zero and negative values give an empty text. Grouping stops at the millions: 1234567890
  // becomes 1234,567,890, with no separator above them.
  const struct {
    long long value;
    const char16_t* text;
  } cases[] = {{0, u""},          {-5, u""},           {7, u"7"},
               {999, u"999"},     {1000, u"1,000"},    {2500, u"2,500"},
               {999999, u"999,999"}, {1000000, u"1,000,000"}, {1234567890, u"1234,567,890"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, FormatGroupedInt(c.value)) << c.value;
}

class FrameTextFields : public ::testing::Test {
 protected:
  void SetUp() override {
    project.SetTitle(u"測量図");
    auto* layer = new OrvLayer();
    // The %SCALE% cases pass a scale of 0 and still expect 1:1,000,000, so that number has to come
    // from this project and not from the argument.
    layer->SetScaleDenominator(1000000);
    project.SetCurrentLayer(project.AddLayer(layer), 0);
    project.SetParam(u"SURVEYOR", u"山田");
  }
  OrvMgr project;
};

TEST_F(FrameTextFields, FieldsExpandForTheProjectAndTheCurrentScale) {
  // 2499.5 rounds to 2,500, while 0.4 rounds to zero and leaves the whole field empty, without a
  // bare "1:". Names match in either case, and an unknown name loses its percent signs and stays.
  // In "%%TITLE%" the first sign is kept as text and the second opens the field.
  const struct {
    const char16_t* text;
    double scale;
    const char16_t* expanded;
  } cases[] = {
      {u"%TITLE%", 0, u"測量図"},
      {u"%title% 図", 0, u"測量図 図"},
      {u"%CURRENT_SCALE%", 2499.5, u"1:2,500"},
      {u"%CURRENT_SCALE%", 0.4, u""},
      {u"%CURRENT_SCALEDENOMI%", 1234567, u"1,234,567"},
      {u"%SCALE%", 0, u"1:1,000,000"},
      {u"%SCALEDENOMI%", 0, u"1,000,000"},
      {u"作成 %SURVEYOR%", 0, u"作成 山田"},
      {u"%UNSET%", 0, u"UNSET"},
      {u"%PRINTINFOTITLE%", 0, u""},
      {u"50%", 0, u"50%"},
      {u"a%b", 0, u"a%b"},
      {u"%%TITLE%", 0, u"%測量図"},
      {u"100%% done", 0, u"100%% done"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expanded, PrintFrameTextExpand(c.text, &project, c.scale, nullptr));
}

TEST_F(FrameTextFields, WithoutAProjectNamesStandForThemselves) {
  // Built-in fields that need a project come out empty, while a parameter name falls back to
  // itself. The print title arrives as the last argument, so it expands even here.
  EXPECT_EQ(u"", PrintFrameTextExpand(u"%TITLE%", nullptr, 0, nullptr));
  EXPECT_EQ(u"", PrintFrameTextExpand(u"%SCALE%", nullptr, 0, nullptr));
  EXPECT_EQ(u"SURVEYOR", PrintFrameTextExpand(u"%SURVEYOR%", nullptr, 0, nullptr));
  EXPECT_EQ(u"A4 図", PrintFrameTextExpand(u"%PrintInfoTitle% 図", nullptr, 0, u"A4"));
}

TEST_F(FrameTextFields, DateAndTimeAreTodaysAndJoinedByASpace) {
  const std::u16string date = PrintFrameTextExpand(u"%DATE%", &project, 0, nullptr);
  const std::u16string time = PrintFrameTextExpand(u"%TIME%", &project, 0, nullptr);
  EXPECT_FALSE(date.empty());
  EXPECT_FALSE(time.empty());
  // Only the leading date is compared, since the clock can move on between these calls.
  EXPECT_EQ(date, PrintFrameTextExpand(u"%DATETIME%", &project, 0, nullptr).substr(0, date.size()));
}

TEST_F(FrameTextFields, AnExpandedTextStopsAtItsLimit) {
  std::u16string value(3000, u'x');
  project.SetParam(u"LONG", value.c_str());
  std::u16string text;
  // Five values of 3000 characters would make 15000; the result is cut at 9999.
  for (int i = 0; i < 5; ++i) text += u"%LONG%";
  EXPECT_EQ(9999u, PrintFrameTextExpand(text, &project, 0, nullptr).size());
}

TEST(FrameTextTiles, TheWebTileFieldsNameTheTilesLastDrawn) {
  // The maker has to be in place before the project is asked for its background, or the cast below
  // would not find an OrvCJBK.
  QyScopedHook maker(&OrvSetWebTileMaker, +[]() -> OrvWebTileMember* { return new OrvCJBK(); });
  OrvMgr project;
  auto* tiles = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
  ASSERT_NE(nullptr, tiles);
  // Nothing drawn yet: both empty.
  EXPECT_EQ(u"[]", PrintFrameTextExpand(u"[%GSITILE%%GSITILEZOOM%]", &project, 0, nullptr));
  tiles->SetMapSetTitle(u"地理院タイル 標準地図");
  tiles->SetCaptionLevel(16);
  EXPECT_EQ(u"地理院タイル 標準地図 (Zoomレベル 16） / 16",
            PrintFrameTextExpand(u"%GSITILE% / %GSITILEZOOM%", &project, 0, nullptr));
  // Level 0 and an empty caption are enough to empty both fields again, without another
  // SetMapSetTitle call.
  tiles->SetCaptionLevel(0);
  tiles->SetCaption(u"");
  EXPECT_EQ(u"[]", PrintFrameTextExpand(u"[%GSITILE%%GSITILEZOOM%]", &project, 0, nullptr));
  EXPECT_EQ(u"", PrintFrameTextExpand(u"%GSITILE%", nullptr, 0, nullptr));
}

}  // namespace
