// The mesh level of a view, the background's preferred level and the names
// of the mesh map set drawn at a level.
#include <gtest/gtest.h>

#include "webmap/orv_cjbk.h"

namespace {

// The expected answer and names of one level.
struct Expected {
  int answer;
  const char16_t *set, *version, *folder, *extension;
};

void ExpectNames(OrvCJBK& b, int level, const Expected& e) {
  std::u16string set, version, folder, extension;
  EXPECT_EQ(e.answer, b.MeshSetNames(level, &set, &version, &folder, &extension));
  EXPECT_EQ(e.set, set);
  EXPECT_EQ(e.version, version);
  EXPECT_EQ(e.folder, folder);
  EXPECT_EQ(e.extension, extension);
  EXPECT_EQ(level, b.CaptionLevel);
  EXPECT_TRUE(b.Caption.empty());
}

}  // namespace

TEST(MeshMapSets, NamesBySelectionLevelAndSelector) {
  struct Case {
    int select, level;
    Expected names;
    const char16_t* title;
  } cases[] = {
      // The default selection 0x4430.
      {0x4430, 0, {1, u"3dm", u"rcvr1", u"img", u".png"}, u"災害復興計画基図"},
      {0x4430, 1, {1, u"7.5fgd", u"new", u"img", u".png"}, u"2500レベル基盤地図情報"},
      {0x4430, 2, {1, u"15nti", u"new", u"img", u".png"}, u"電子国土基本図（地図情報）"},
      {0x4430, 4, {1, u"30nti", u"new", u"img", u".png"}, u"電子国土基本図（地図情報）"},
      // Levels without a selector: halved spans (level 3 gives 15).
      {0x4430, 3, {1, u"15nti", u"new", u"img", u".png"}, u"電子国土基本図（地図情報）"},
      {0x4430, 8, {1, u"60nti", u"new", u"img", u".png"}, u"電子国土基本図（地図情報）"},
      {0x4430, 64, {1, u"480bafd", u"new", u"img", u".png"}, u"小縮尺地図（200000）"},
      {0x4430, 512, {1, u"3840bafd", u"new", u"img", u".png"}, u"小縮尺地図（日本全図）"},
      {0x4430, 4096, {1, u"30720", u"new", u"img", u".png"}, u"小縮尺地図（日本全図）"},
      {0x4430, 8192, {0, u"", u"", u"", u""}, u""},
      // Photo selectors.
      {0x8888, 0, {1, u"3ort", u"", u"ort", u".jpg"}, u"電子国土基本図（オルソ画像）"},
      {0x999A, 0, {1, u"3toh", u"0601", u"ort", u".jpg"}, u"東日本大震災被災地復興オルソ画像（2011年5～9月撮影）"},
      {0x0090, 1, {1, u"7.5toh", u"0311", u"ort", u".jpg"}, u"東日本大震災被災地オルソ画像（2011年3～4月撮影）"},
      {0x00D0, 1, {1, u"7.5nlii", u"3", u"ort", u".jpg"}, u"国土画像情報（第3期：1984～1986年）"},
      {0x0B00, 2, {1, u"15nlii", u"1", u"ort", u".jpg"}, u"国土画像情報（第1期：1974～1978年）"},
      {0x8000, 4, {1, u"30ort", u"", u"ort", u".jpg"}, u"電子国土基本図（オルソ画像）"},
      // A selector the level does not list: empty names, still 1.
      {0x4434, 0, {1, u"", u"", u"", u""}, u"電子国土基本図（地図情報）"},
      {0x4030, 2, {1, u"", u"", u"", u""}, u"災害復興計画基図"},
  };
  for (const Case& c : cases) {
    OrvCJBK b;
    b.MeshMapSelect = c.select;
    b.Caption = u"old";
    SCOPED_TRACE(testing::Message() << std::hex << c.select << std::dec << " level " << c.level);
    ExpectNames(b, c.level, c.names);
    EXPECT_EQ(c.title, b.MapSetTitle);
  }
}

TEST(MeshMapSets, ProxyAndErosionControlVersionsCarryTheirNumbers) {
  OrvCJBK b;
  b.MeshMapSelect = 0x0021;  // level 0: proxy-issued maps, level 1: erosion control
  b.AgencyMapNumber = 42;
  b.SaboMapNumber = 7;
  ExpectNames(b, 0, {1, u"3dm", u"00042dm", u"img", u".png"});
  EXPECT_EQ(u"代理発信地図:00042", b.MapSetTitle);
  ExpectNames(b, 1, {1, u"7.5dm", u"07sabo", u"img", u".png"});
  EXPECT_EQ(u"砂防基盤図:07", b.MapSetTitle);
}

TEST(MeshMapSets, NamesByServiceKindWithoutASelection) {
  struct Case {
    int kind, level;
    Expected names;
  } cases[] = {
      {1, 1, {1, u"7.5fgd", u"new", u"img", u".png"}},
      {1, 8, {1, u"60nti", u"new", u"img", u".png"}},
      {1, 512, {1, u"3840bafd", u"new", u"img", u".png"}},
      {1, 4096, {1, u"30720", u"new", u"img", u".png"}},
      {1, 8192, {0, u"", u"", u"", u""}},
      {2, 1, {1, u"7.5ort", u"", u"ort", u".jpg"}},
      {2, 2, {1, u"15ort", u"", u"ort", u".jpg"}},
      {2, 8, {1, u"30ort", u"", u"ort", u".jpg"}},
      {2, 16, {0, u"", u"", u"", u""}},
      {3, 2, {1, u"15toh", u"0311", u"ort", u".jpg"}},
      {4, 4, {1, u"30toh", u"0601", u"ort", u".jpg"}},
      {4, 8192, {0, u"", u"", u"", u""}},
      {7, 8192, {1, u"", u"", u"", u""}},
  };
  for (const Case& c : cases) {
    OrvCJBK b;
    b.MeshMapSelect = 0;
    b.ServiceKind = static_cast<uint8_t>(c.kind);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
    ExpectNames(b, c.level, c.names);
    EXPECT_TRUE(b.MapSetTitle.empty());
  }
}

TEST(MeshMapSets, LevelForResolutionAndPreferredLevel) {
  OrvCJBK selected;  // the default selection
  OrvCJBK plain;
  plain.MeshMapSelect = 0;
  // 1200 pixels are 4 meshes: level L covers 30 L arc-seconds. The first
  // level that covers the span doubles once more when it covers at most 1.5
  // times the span; the answer is half of it.
  struct Span {
    double seconds;
    int pixels, selected, plain;
  } spans[] = {
      {60, 1200, 2, 2},      // L 2 covers 60": doubled to 4
      {100, 1200, 4, 4},     // L 4 covers 120": doubled to 8
      {-110, -1200, 4, 4},   // signs do not matter
      {70, 1200, 2, 2},      // L 4 covers 120", more than 105": stays
      {20, 1200, 1, 1},      // L 1 covers 30": doubled to 2
      {16, 1200, 0, 1},      // L 1 covers 30", more than 24": 0 only with a selection
      {360 * 3600.0, 300, 4096, 4096},  // the whole globe stops at the top level
  };
  for (const Span& s : spans) {
    EXPECT_EQ(s.selected, selected.MeshLevelForResolution(s.pixels, s.seconds / 3600)) << s.seconds;
    EXPECT_EQ(s.plain, plain.MeshLevelForResolution(s.pixels, s.seconds / 3600)) << s.seconds;
  }

  struct Case {
    int preferred, level, answer;
  } cases[] = {{64, 8, 16}, {2, 8, 4}, {-1, 8, 8}, {6, 8, 6}, {40000, 8, 8}, {1, 8, 8}};
  for (const Case& c : cases) {
    plain.PreferredMeshLevel = c.preferred;
    EXPECT_EQ(c.answer, plain.ClampMeshLevel(c.level)) << c.preferred;
  }
  // With a selection level 1 is a preference too (the floor is 0).
  selected.PreferredMeshLevel = 1;
  EXPECT_EQ(2, selected.ClampMeshLevel(4));
}
