// The GSI map of a preset style code per tile: data set, format, path and
// credit over the zoom bands, and the wrap of the column.
#include <gtest/gtest.h>

#include "webmap/orv_cjbk.h"

namespace {

struct Row {
  int style;
  // Nonzero only for style 20, where the zoom decides which hex digit counts: the lowest at 18
  // (0x0A), the second at 16 (0x80), the third at 13 and 14 (0x800), the fourth at 10 (0x5000).
  int band;
  int zoom;
  // 3 when the style has a map at this zoom, 0 when it has none; the strings of a 0 row are not
  // compared.
  int answer;
  const char16_t* dataSet;
  const char16_t* extension;
  const char16_t* credit;
};

const Row kRows[] = {
    // Style 20: a data set per zoom band from four bits each.
    {20, 0x00000080, 16, 3, u"seamlessphoto", u".jpg", u"全国最新写真"},
    {20, 0x0000000A, 18, 3, u"toho2", u".jpg", u"東日本大震災被災地オルソ画像（2011年5～2012年4月）"},
    {20, 0x00000000, 18, 3, u"std", u".png", u"基盤地図情報"},
    {20, 0x00000800, 13, 3, u"seamlessphoto", u".jpg", u"全国ランドサットモザイク画像"},
    {20, 0x00000800, 14, 3, u"seamlessphoto", u".jpg", u"全国最新写真"},
    {20, 0x00005000, 10, 3, u"relief", u".png", u"色別標高図"},
    {20, 0x00030000, 7, 3, u"english", u".png", u"English Version"},
    {20, 0x00030000, 3, 3, u"std", u".png", u"地球地図)"},
    {20, 0x00060000, 3, 3, u"pale", u".png", u"淡色地図"},
    {20, 0x00060000, 1, 3, u"std", u".png", u"地球地図)"},
    {20, 0, 0, 0, u"", u"", u""},
    // 2012-era styles.
    {0x10000002, 0, 10, 3, u"brownshade2012", u".png", u"在来版彩色地図（100万）"},
    {0x10000002, 0, 7, 0, u"", u"", u""},
    {0x10000003, 0, 16, 0, u"", u"", u""},
    {0x10000001, 0, 13, 3, u"transparent2012", u".png", u"在来版彩色地図（20万）"},
    {0x10000004, 0, 16, 3, u"std2012", u".png", u"在来版標準地図（25000）"},
    {0x10000004, 0, 7, 3, u"monotoneshade2012", u".png", u"モノトーン地図(陰影段彩)"},
    {0x10000004, 0, 3, 3, u"std", u".png", u"地球地図（標高）"},
    {0x10000005, 0, 6, 3, u"monotone2012", u".png", u"日本周辺図（500万）"},
    {0x10000001, 0, 7, 3, u"std", u".png", u"日本周辺図（500万）"},
    // Current styles by the low byte.
    {0x410, 0, 10, 3, u"std", u".png", u"新版標準地図（100万）"},
    {0x410, 0, 18, 3, u"std", u".png", u"新版標準地図（2500）"},
    {1, 0, 16, 3, u"pale", u".png", u"新版淡色地図（25000）"},
    {1, 0, 10, 3, u"std", u".png", u"新版標準地図（100万）"},
    {2, 0, 14, 3, u"blank", u".png", u"白地図"},
    {3, 0, 6, 3, u"english", u".png", u"Japan And Its Surroundings"},
    {4, 0, 15, 3, u"relief", u".png", u"色別標高図"},
    {5, 0, 17, 3, u"ort", u".jpg", u"2007年～ 写真"},
    {7, 0, 12, 3, u"gazo2", u".jpg", u""},
    {10, 0, 18, 3, u"toho2", u".jpg", u""},
    {10, 0, 14, 3, u"std", u".png", u"新版標準地図（20万）"},
    {0x410, 0, 0, 0, u"", u"", u""},
};

}  // namespace

TEST(GsiPresetTiles, StylesChooseTheirDataSetsByZoomBand) {
  // One object serves all rows, so a credit left over from the row before is noticed. The zoom 0
  // row of style 20 follows a row with a credit and must still end with an empty title.
  OrvCJBK background;
  for (const Row& r : kRows) {
    // Preset so that an output the call leaves untouched fails the comparisons below.
    std::u16string path = u"stale", set = u"stale", ext = u"stale";
    background.SetCaption(u"old caption");
    const int answer = background.GsiPresetTilePath(5, 6, r.zoom, &path, &set, &ext, r.style, r.band);
    SCOPED_TRACE(testing::Message() << std::hex << r.style << " band " << r.band << std::dec << " zoom " << r.zoom);
    EXPECT_EQ(r.answer, answer);
    // Checked before the branch because the level is recorded even when the answer is 0.
    EXPECT_EQ(r.zoom, background.GetCaptionLevel());
    if (r.answer == 0) {
      EXPECT_TRUE(background.GetMapSetTitle().empty());
      continue;
    }
    EXPECT_EQ(std::u16string(r.dataSet), set);
    EXPECT_EQ(std::u16string(r.extension), ext);
    EXPECT_EQ(std::u16string(r.credit), background.GetMapSetTitle());
    // The slash makes the whole folder name count; without it "std" would also accept a path under
    // "std2012".
    EXPECT_EQ(set + u"/", path.substr(0, set.size() + 1));
    EXPECT_EQ(ext, path.substr(path.size() - ext.size()));
  }
}

TEST(GsiPresetTiles, PathsWrapTheColumnAroundTheWorld) {
  OrvCJBK background;
  std::u16string path, set, ext;
  // Zoom 3 has 8 columns: -1 wraps to 7, and 9 below wraps to 1. The row 2 stays as given.
  ASSERT_EQ(3, background.GsiPresetTilePath(-1, 2, 3, &path, &set, &ext, 0x410, 0));
  EXPECT_EQ(u"std/3/7/2.png", path);
  ASSERT_EQ(3, background.GsiPresetTilePath(9, 2, 3, &path, &set, &ext, 0x410, 0));
  EXPECT_EQ(u"std/3/1/2.png", path);
  // Column 100 lies within the 65536 columns of zoom 16 and is unchanged. The caption check below
  // depends on this being the latest call, as it expects this title and level.
  ASSERT_EQ(3, background.GsiPresetTilePath(100, 40, 16, &path, &set, &ext, 20, 0x80));
  EXPECT_EQ(u"seamlessphoto/16/100/40.jpg", path);
  // Caption is emptied, so the credit line is made from the new title.
  EXPECT_EQ(u"全国最新写真 (Zoomレベル 16）", background.GetCaption());
  // A style without a map there empties the outputs.
  EXPECT_EQ(0, background.GsiPresetTilePath(1, 1, 0, &path, &set, &ext, 0x410, 0));
  // The strings still held the zoom 16 result before the last call, so being empty shows that the
  // call cleared them.
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(set.empty());
}
