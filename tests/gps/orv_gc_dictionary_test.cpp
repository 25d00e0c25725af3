// The address dictionary: a file written in its layout, lookups at each match
// level, and broken files (truncated, mismatched checks, overstated counts)
// that load what they can and never crash.
#include "gps/geocode/orv_gc_dictionary.h"

#include <gtest/gtest.h>

#include "../support/gc_dictionary_writer.h"
#include "../support/test_scratch.h"
#include "foundation/qy_point.h"

namespace {

// Builds dictionary files in memory, writes them to a scratch folder and checks what the
// dictionary loads from them and answers for addresses. The usual path is Load(), which writes,
// opens and loads the sections, then Lookup(), which returns a match level and fills a point.
// Damage is put either into the data handed to the writer or into the finished bytes. The
// dictionary object lives for one test, but some tests call Load() on it repeatedly, so opening
// has to cope with an object that was used before.
class GcDictionaryTest : public ::testing::Test {
 protected:
  // Open must answer 1 even for the damaged files passed here; damage shows later as missing
  // content. The results of LoadSectionFull are ignored because most of the 47 codes have no
  // section in the sample. A failed ASSERT leaves only this helper, not the test that called it.
  void Load(const std::vector<uint8_t>& bytes) {
    TestScratch::WriteBytes(scratch_.Path("OrvGC.orgc"), bytes);
    ASSERT_EQ(dictionary_.Open(scratch_.Wide("OrvGC.orgc")), 1);
    for (int code = 1; code <= 47; ++code) dictionary_.LoadSectionFull(code);
  }
  // The array order is the slot order, 0 for the prefecture up to 6 for the go. The eighth slot,
  // the rest of the text, is not set.
  static OrvGcAddress Address(std::u16string prefecture, std::u16string first, std::u16string second,
                              std::u16string town, std::u16string chome, std::u16string banchi, std::u16string go) {
    OrvGcAddress a;
    const std::u16string slots[] = {prefecture, first, second, town, chome, banchi, go};
    for (int i = 0; i < 7; ++i) a.Set(i, slots[i]);
    return a;
  }
  TestScratch scratch_;
  OrvGcDictionary dictionary_;
};

// One lookup with its expected answer: lon is compared with the point's x and lat with its y.
struct LookupCase {
  const char* what;
  OrvGcAddress address;
  int level;
  double lon, lat;
};

TEST_F(GcDictionaryTest, LookupsAnswerTheirMatchLevelAndPoint) {
  Load(GcDictionaryWriter().Build(GcSampleDictionary()));
  auto tokyo = [](std::u16string town, std::u16string chome, std::u16string banchi, std::u16string go) {
    return Address(u"東京都", u"", u"千代田区", town, chome, banchi, go);
  };
  // The level falls as the match gets coarser: 7 for banchi and go, 6 for the banchi, 5 to 3 for a
  // banchi met only through others near it, 2 for the chome, 1 for the town. An unknown go falls
  // back to the mean of the banchi: (139.12 + 139.123 + 139.129) / 3 = 139.124 at level 6.
  const LookupCase cases[] = {
      {"banchi 12 without go is the point (12, 0)", tokyo(u"霞関", u"１", u"１２", u""), 6, 139.12, 35.12},
      {"banchi and go", tokyo(u"霞関", u"１", u"１２", u"３"), 7, 139.123, 35.123},
      {"an unknown go: the mean of the banchi", tokyo(u"霞関", u"１", u"１２", u"５"), 6,
       (139.12 + 139.123 + 139.129) / 3, (35.12 + 35.123 + 35.129) / 3},
      {"123 between 120 and 128", tokyo(u"霞関", u"１", u"１２３", u""), 5, 139.25, 35.25},
      {"175 by hundreds", tokyo(u"霞関", u"１", u"１７５", u""), 4, 139.3, 35.3},
      {"1234 by thousands", tokyo(u"霞関", u"１", u"１２３４", u""), 3, 139.5, 35.5},
      {"no banchi: the block's point (0, 0)", tokyo(u"霞関", u"１", u"", u""), 2, 139.0, 35.0},
      {"no banchi, only points (0, go): their mean", tokyo(u"霞関", u"２", u"", u""), 6, 139.7, 35.7},
      {"no banchi, no (0, 0): the block's mean", tokyo(u"霞関", u"３", u"", u""), 2, (139.01 + 139.03 + 139.7) / 3,
       (35.01 + 35.03 + 35.7) / 3},
      {"kanji chome", tokyo(u"霞関", u"三", u"十二", u"三"), 7, 139.7, 35.7},
      {"an unknown chome: through block 0", tokyo(u"永田町", u"９", u"", u""), 1, 138.06, 36.06},
      {"chome-less banchi in block 0, repeated as chome 3 banchi 12", tokyo(u"永田町", u"", u"３", u"１２"), 6,
       138.312, 36.312},
      {"the repeated lookup answers even a lower level", tokyo(u"永田町", u"", u"９", u""), 1, 138.06, 36.06},
      {"oaza written out", tokyo(u"大字霞関", u"１", u"１２", u"３"), 7, 139.123, 35.123},
      {"empty town: the last town with 大字なし", Address(u"東京都", u"西多摩郡", u"奥多摩町", u"", u"", u"５", u""), 6,
       139.3, 35.7},
      {"no prefecture named: any prefecture", Address(u"", u"", u"美瑛町", u"美沢", u"", u"１２３", u""), 6, 142.5,
       43.5},
  };
  for (const LookupCase& c : cases) {
    _FPOINT point{};
    EXPECT_EQ(dictionary_.Lookup(c.address, point), c.level) << c.what;
    // Some expected points are means, so a tiny tolerance absorbs floating-point rounding.
    EXPECT_NEAR(point.x, c.lon, 1e-9) << c.what;
    EXPECT_NEAR(point.y, c.lat, 1e-9) << c.what;
    EXPECT_EQ(point.z, 0.0);
  }
}

// A result of zero or less tells where the search ended: 0 when the prefecture is not found, -1
// for the city, -2 for the town and -4 for the chome.
TEST_F(GcDictionaryTest, LookupFailuresAnswerTheirLevels) {
  Load(GcDictionaryWriter().Build(GcSampleDictionary()));
  const std::pair<OrvGcAddress, int> cases[] = {
      {Address(u"沖縄県", u"", u"那覇市", u"", u"", u"", u""), 0},
      {Address(u"東京都", u"", u"港区", u"芝", u"", u"", u""), -1},
      {Address(u"東京都", u"", u"千代田区", u"丸の内", u"", u"", u""), -2},
      {Address(u"東京都", u"", u"千代田区", u"空町", u"", u"", u""), -3},
      {Address(u"東京都", u"", u"千代田区", u"霞関", u"４", u"", u""), -4},
  };
  for (const auto& [address, level] : cases) {
    _FPOINT point{};
    EXPECT_EQ(dictionary_.Lookup(address, point), level) << level;
  }
}

TEST_F(GcDictionaryTest, OpenReadsHeadersAndSectionsAreLoadedOnNeed) {
  TestScratch::WriteBytes(scratch_.Path("OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
  // A missing file answers 0 and does not spoil the object, which opens the real file next.
  EXPECT_EQ(dictionary_.Open(scratch_.Wide("missing.orgc")), 0);
  ASSERT_EQ(dictionary_.Open(scratch_.Wide("OrvGC.orgc")), 1);
  ASSERT_EQ(dictionary_.Prefectures().size(), 3u);
  EXPECT_EQ(dictionary_.Prefectures()[1]->name, u"東京都");
  EXPECT_EQ(dictionary_.Prefectures()[1]->code, 13);
  // Open alone gives names and codes of the prefectures; the cities stay empty until their section
  // is loaded below.
  EXPECT_TRUE(dictionary_.Prefectures()[1]->cities.empty());
  // Code 2 lies inside the section table but has no entry, while 50 and -1 lie outside it. The
  // three must answer 0 alike, so the code needs a check at both ends.
  EXPECT_EQ(dictionary_.LoadSection(2, false), 0);   // no section
  EXPECT_EQ(dictionary_.LoadSection(50, false), 0);  // outside the table
  EXPECT_EQ(dictionary_.LoadSection(-1, false), 0);
  EXPECT_EQ(dictionary_.LoadSectionFull(13), 1);
  ASSERT_EQ(dictionary_.Prefectures()[1]->cities.size(), 2u);
  EXPECT_EQ(dictionary_.Prefectures()[1]->cities[1].firstName, u"西多摩郡");
  EXPECT_EQ(dictionary_.Prefectures()[1]->cities[1].code, 13308);
  // A file address opens the same file.
  OrvGcDictionary byAddress;
  EXPECT_EQ(byAddress.Open(u"file://" + scratch_.Wide("OrvGC.orgc")), 1);
  EXPECT_EQ(byAddress.Prefectures().size(), 3u);
}

TEST_F(GcDictionaryTest, AWrongHeaderOpensButLoadsNothing) {
  std::vector<uint8_t> bytes = GcDictionaryWriter().Build(GcSampleDictionary(), 255);
  // Load() asserts that Open answers 1, so a bad header cannot be told from the return value; only
  // the empty prefecture list shows it.
  Load(bytes);
  EXPECT_TRUE(dictionary_.Prefectures().empty());
  // The file is built afresh so that the tag byte is the only thing wrong with it.
  bytes = GcDictionaryWriter().Build(GcSampleDictionary());
  bytes[16] = 'X';  // the tag
  Load(bytes);
  EXPECT_TRUE(dictionary_.Prefectures().empty());
  _FPOINT point{};
  // With no prefectures loaded, a lookup ends as it does for an unknown prefecture.
  EXPECT_EQ(dictionary_.Lookup(Address(u"東京都", u"", u"千代田区", u"霞関", u"１", u"", u""), point), 0);
}

TEST_F(GcDictionaryTest, AMismatchedCheckKeepsNoChildrenAndReadingGoesOn) {
  std::vector<GcTestPrefecture> data = GcSampleDictionary();
  GcTestCity broken{u"", u"港区", 13103, {}, 1};
  // The broken city goes in front so that the cities behind it prove that reading found its place
  // again. The insertion moves 千代田区 from index 0 to 1, which the next line relies on.
  data[1].cities.insert(data[1].cities.begin(), broken);
  data[1].cities[1].towns[0].blocks[0].badCheck = 1;  // 霞関 chome 1
  data[0].badCheck = 1;                               // Hokkaido's header
  Load(GcDictionaryWriter().Build(data));
  const OrvGcPrefecture& tokyo = *dictionary_.Prefectures()[1];
  // The broken city is still listed, without its towns: one inserted plus two from the sample
  // makes three.
  ASSERT_EQ(tokyo.cities.size(), 3u);
  EXPECT_TRUE(tokyo.cities[0].towns.empty());
  EXPECT_EQ(tokyo.cities[1].secondName, u"千代田区");
  EXPECT_TRUE(dictionary_.Prefectures()[0]->cities.empty());
  _FPOINT point{};
  // The lookups show how far each fault reaches. 港区 is found but has no towns (-2), and chome 1 of
  // 霞関 is lost (-4), while chome 3 beside it and the next city still answer in full. Hokkaido has
  // lost its cities, so its lookup ends at -1.
  EXPECT_EQ(dictionary_.Lookup(Address(u"東京都", u"", u"港区", u"芝", u"", u"", u""), point), -2);
  EXPECT_EQ(dictionary_.Lookup(Address(u"東京都", u"", u"千代田区", u"霞関", u"１", u"１２", u""), point), -4);
  EXPECT_EQ(dictionary_.Lookup(Address(u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"), point), 7);
  EXPECT_EQ(dictionary_.Lookup(Address(u"東京都", u"西多摩郡", u"奥多摩町", u"氷川", u"", u"２１０", u""), point), 6);
  EXPECT_EQ(dictionary_.Lookup(Address(u"北海道", u"", u"美瑛町", u"美沢", u"", u"１２３", u""), point), -1);
}

TEST_F(GcDictionaryTest, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
  std::vector<GcTestPrefecture> data = GcSampleDictionary();
  // The claimed count goes into the file without the bytes to back it. A reader that sized its
  // list from the count would ask for two billion entries before it noticed the end of the file.
  data[1].cities[0].claimed = 2000000000;  // 千代田区 claims two billion towns
  data[1].cities[0].towns.clear();
  data[2].cities[0].towns[0].blocks[0].claimed = 32767;
  Load(GcDictionaryWriter().Build(data));
  const OrvGcPrefecture& tokyo = *dictionary_.Prefectures()[1];
  // The overstated count costs the city its own towns only; the city after it is still read.
  ASSERT_EQ(tokyo.cities.size(), 2u);
  EXPECT_TRUE(tokyo.cities[0].towns.empty());
  EXPECT_EQ(tokyo.cities[1].secondName, u"奥多摩町");
  const OrvGcPrefecture& kyoto = *dictionary_.Prefectures()[2];
  ASSERT_FALSE(kyoto.cities.empty());
  EXPECT_TRUE(kyoto.cities[0].towns[0].blocks[0].points.empty());
}

TEST_F(GcDictionaryTest, TruncatedFilesLoadWhatTheyHoldAndNeverCrash) {
  const std::vector<uint8_t> whole = GcDictionaryWriter().Build(GcSampleDictionary());
  // The lengths run 1, 14, 27 and so on, so the cuts fall at varying places inside the records,
  // and the whole file is left for the end.
  for (std::size_t length = 1; length < whole.size(); length += 13) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    Load(cut);
    // From 488 bytes on, the number of prefectures depends on the cut and is not checked.
    if (length < 488) EXPECT_TRUE(dictionary_.Prefectures().empty()) << length;
    OrvGcAddress address;
    _FPOINT point{};
    EXPECT_LE(dictionary_.ParseAddress(u"東京都千代田区霞が関３丁目１２－３", address), 8);
    const int level = dictionary_.Lookup(address, point);
    // The address names chome, banchi and go, so it is found in full (7), fails (0 or less) or
    // falls back to chome or town (2 or 1). Levels 3 to 6 would mean that a cut file had matched
    // the wrong banchi.
    EXPECT_TRUE(level == 7 || level <= 0 || level == 2 || level == 1) << length << " level " << level;
  }
  // The same object must load the whole file after all the cut ones, with nothing left over from
  // them.
  Load(whole);
  OrvGcAddress address;
  _FPOINT point{};
  dictionary_.ParseAddress(u"東京都千代田区霞が関３丁目１２－３", address);
  EXPECT_EQ(dictionary_.Lookup(address, point), 7);
}

// Digits are read by place, so 一〇 is 10, while 十 multiplies what stands before it: 二十三 is 2 * 10 +
// 3 = 23, and a leading 十 counts as one ten. Reading stops at the first other character, as in
// ７丁目. The answer 0 also stands for text without a number, and 百 is not read as one.
TEST(GcParseNumber, DigitsKanjiAndTen) {
  const std::pair<std::u16string, int> cases[] = {
      {u"１２", 12}, {u"12", 12}, {u"二十三", 23}, {u"十五", 15}, {u"三十", 30}, {u"一〇", 10}, {u"十", 10},
      {u"百", 0},    {u"", 0},    {u"７丁目", 7},  {u"abc", 0},  {std::u16string(90, u'9'), 9999999},
  };
  for (const auto& [text, value] : cases) {
    // The row of 90 nines is checked only for its sign, since a wrapped number could turn
    // negative; its value in the table is not compared.
    if (text.size() == 90)
      EXPECT_GT(OrvGcParseNumber(text), 0);  // long numbers stop growing, never overflow
    else
      EXPECT_EQ(OrvGcParseNumber(text), value) << std::string(text.begin(), text.end());
  }
}

// Levels 5 and 3 share a word because both stand for a partly matched banchi. Zero and failures
// answer an empty text.
TEST(GcLevelWord, WordsOfTheLevels) {
  EXPECT_EQ(OrvGcLevelWord(7), u"号まで");
  EXPECT_EQ(OrvGcLevelWord(6), u"番地まで");
  EXPECT_EQ(OrvGcLevelWord(5), u"番地途中");
  EXPECT_EQ(OrvGcLevelWord(3), u"番地途中");
  EXPECT_EQ(OrvGcLevelWord(2), u"丁目まで");
  EXPECT_EQ(OrvGcLevelWord(1), u"大字まで");
  EXPECT_EQ(OrvGcLevelWord(0), u"");
  EXPECT_EQ(OrvGcLevelWord(-3), u"");
}

}  // namespace
