// Address parsing: typed addresses split into the slots of an OrvGcAddress
// against the sample dictionary, and the text rules behind it.
#include <gtest/gtest.h>

#include "../support/gc_dictionary_writer.h"
#include "../support/test_scratch.h"
#include "foundation/qy_point.h"
#include "gps/geocode/orv_gc_dictionary.h"
#include "gps/geocode/orv_gc_text.h"
#include "platform/plat_utf8.h"

namespace {

// Checks how typed addresses are split into slots, first as a whole against the sample dictionary
// and then in the text steps: numerals to digits, normalising, prefix matching, canonical forms,
// town scores and block numbers. The parsing tests only open the dictionary and load no section
// themselves, so ParseAddress has to load what it needs. Texts are mostly compared as UTF-8, which
// keeps failure messages readable.
std::string U8(std::u16string_view s) { return plat::ToUtf8(std::u16string(s)); }

// Slots left out of a row are empty strings, so a short row still asserts that the remaining slots
// are empty.
struct ParseCase {
  std::u16string text;
  int result;
  std::u16string slots[8];
};

TEST(GcParseAddress, TypedAddressesFillTheirSlots) {
  TestScratch scratch;
  TestScratch::WriteBytes(scratch.Path("OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
  OrvGcDictionary dictionary;
  ASSERT_EQ(dictionary.Open(scratch.Wide("OrvGC.orgc")), 1);
  const std::u16string building = u"霞が関合同庁舎別館の南側会議室の奥にある窓際の席で待つ人";
  // The result is a code, not a count of slots: ３丁目 alone and １２番地 alone both give 5, in different
  // slots. Two bare numbers are banchi and go, three are chome, banchi and go. A prefecture left
  // out is filled in from the city, 支庁 names are dropped, and the Kyoto street directions in front
  // of a town are passed over.
  const ParseCase cases[] = {
      {u"東京都千代田区霞が関３丁目１２－３", 6, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"}},
      {u"東京都千代田区霞ケ関３丁目１２－３", 6, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"}},
      {u"東京都千代田区霞関3丁目12-3", 6, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"}},
      {u"  東京都　千代田区 霞が関３－１２－３", 6, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"}},
      {u"千代田区霞が関１２－３", 5, {u"東京都", u"", u"千代田区", u"霞関", u"", u"１２", u"３"}},
      {u"千代田区霞が関１２番地３", 5, {u"東京都", u"", u"千代田区", u"霞関", u"", u"１２", u"３"}},
      {u"千代田区霞が関１２番地", 5, {u"東京都", u"", u"千代田区", u"霞関", u"", u"１２", u""}},
      {u"東京都千代田区霞が関三丁目十二番地三号", 7, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"１２", u"３"}},
      {u"東京都千代田区霞が関二十三番地", 5, {u"東京都", u"", u"千代田区", u"霞関", u"", u"２３", u""}},
      {u"東京都千代田区霞が関３丁目", 5, {u"東京都", u"", u"千代田区", u"霞関", u"３", u"", u""}},
      {u"東京都千代田区永田町一丁目七", 5, {u"東京都", u"", u"千代田区", u"永田町", u"１", u"７", u""}},
      {u"東京都千代田区霞が関１２－３" + building,
       8,
       {u"東京都", u"", u"千代田区", u"霞関", u"", u"１２", u"３", building.substr(0, 31)}},
      {u"東京都西多摩郡奥多摩町氷川２１０", 4, {u"東京都", u"西多摩郡", u"奥多摩町", u"氷川", u"", u"２１０", u""}},
      {u"東京都西多摩郡奥多摩町５", 1, {u"東京都", u"西多摩郡", u"奥多摩町", u"", u"", u"５", u""}},
      {u"北海道上川支庁美瑛町大字美沢１２３", 4, {u"北海道", u"", u"美瑛町", u"美沢", u"", u"１２３", u""}},
      {u"美瑛町美沢１２３", 4, {u"北海道", u"", u"美瑛町", u"美沢", u"", u"１２３", u""}},
      {u"京都府京都市中京区烏丸通三条上ル場之町６０３", 4, {u"京都府", u"京都市", u"中京区", u"場之町", u"", u"６０３", u""}},
      {u"京都市中京区烏丸通四条下ル場之町６０３", 4, {u"京都府", u"京都市", u"中京区", u"場之町", u"", u"６０３", u""}},
      {u"京都市中京区三条通烏丸西入場之町６０３", 4, {u"京都府", u"京都市", u"中京区", u"場之町", u"", u"６０３", u""}},
      // A street-entry word at the very end: nothing behind it to score.
      {u"京都府京都市中京区烏丸通三条上ル", 0, {u"京都府", u"京都市", u"中京区"}},
      {u"京都府京都市中京区場之町上ル", 4, {u"京都府", u"京都市", u"中京区", u"場之町"}},
      {u"京都市中京区烏丸町１", 4, {u"京都府", u"京都市", u"中京区", u"烏丸町", u"", u"１", u""}},
      {u"沖縄県那覇市泉崎１－１", 0, {}},
      {u"", 0, {}},
  };
  for (const ParseCase& c : cases) {
    OrvGcAddress address;
    EXPECT_EQ(dictionary.ParseAddress(c.text, address), c.result) << U8(c.text);
    for (int slot = 0; slot < 8; ++slot)
      EXPECT_EQ(U8(address.Get(slot)), U8(c.slots[slot])) << U8(c.text) << " slot " << slot;
  }
}

TEST(GcParseAddress, ParsedAddressesAreFoundInTheDictionary) {
  TestScratch scratch;
  TestScratch::WriteBytes(scratch.Path("OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
  OrvGcDictionary dictionary;
  ASSERT_EQ(dictionary.Open(scratch.Wide("OrvGC.orgc")), 1);
  // The level here is the one Lookup answers, not the parser's result: the first address parses
  // with 6 and is found at 7.
  const std::tuple<std::u16string, int, double> cases[] = {
      {u"東京都千代田区霞が関３丁目１２－３", 7, 139.7},
      {u"千代田区霞ケ関一丁目十二番地", 6, 139.12},
      {u"京都府京都市中京区烏丸通三条上ル場之町６０３", 6, 135.759},
      {u"奥多摩町５", 6, 139.3},
  };
  for (const auto& [text, level, lon] : cases) {
    OrvGcAddress address;
    _FPOINT point{};
    // The parse result is not checked, as only the slots reach Lookup. 奥多摩町５ leaves the town slot
    // empty, and the lookup still reaches level 6 through the town entered as 大字なし.
    dictionary.ParseAddress(text, address);
    EXPECT_EQ(dictionary.Lookup(address, point), level) << U8(text);
    EXPECT_NEAR(point.x, lon, 1e-9) << U8(text);
  }
}

// A county name that matched is kept: a second name is looked for only
// among that county's cities, never in a later county that happens to hold
// a city of that name.
TEST(GcParseAddress, ASecondNameIsSoughtOnlyInTheCountyThatMatched) {
  TestScratch scratch;
  // The two cities stand in different counties, and the county named in the failing case comes
  // first. A search that ran on past it would find 檜原村 in the second county.
  GcTestCity okutama{u"西多摩郡", u"奥多摩町", 13308, {{u"氷川", {{0, {{210, 0, 139.1, 35.81}}}}}}};
  GcTestCity hinohara{u"南多摩郡", u"檜原村", 13307, {{u"本宿", {{0, {{100, 0, 139.15, 35.72}}}}}}};
  TestScratch::WriteBytes(scratch.Path("OrvGC.orgc"),
                          GcDictionaryWriter().Build({{13, u"東京都", {okutama, hinohara}}}));
  OrvGcDictionary dictionary;
  ASSERT_EQ(dictionary.Open(scratch.Wide("OrvGC.orgc")), 1);
  // In the second row the county matches but holds no 檜原村. The result is 0 and only the prefecture
  // stays filled; the matched county name is not left in its slot.
  const ParseCase cases[] = {
      {u"東京都南多摩郡檜原村本宿１００", 4, {u"東京都", u"南多摩郡", u"檜原村", u"本宿", u"", u"１００", u""}},
      {u"東京都西多摩郡檜原村本宿１００", 0, {u"東京都"}},
  };
  for (const ParseCase& c : cases) {
    OrvGcAddress address;
    EXPECT_EQ(dictionary.ParseAddress(c.text, address), c.result) << U8(c.text);
    for (int slot = 0; slot < 8; ++slot)
      EXPECT_EQ(U8(address.Get(slot)), U8(c.slots[slot])) << U8(c.text) << " slot " << slot;
  }
}

// A 第 before a numeral is dropped, and each numeral in the text is converted, as in 三丁目十二. The
// sign 〇 stays as it is, so 一〇 becomes １〇 here, although OrvGcParseNumber reads it as 10.
TEST(GcText, KanjiNumeralsBecomeDigits) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"二十三", u"２３"}, {u"三十", u"３０"},         {u"十五", u"１５"},       {u"十", u"１０"},
      {u"二十地割", u"２０地割"}, {u"第三", u"３"},     {u"第十", u"１０"},       {u"一〇", u"１〇"},
      {u"本町", u"本町"},   {u"十丁目", u"１０丁目"},   {u"三丁目十二", u"３丁目１２"},
  };
  for (const auto& [source, digits] : cases) EXPECT_EQ(U8(OrvGcKanjiToDigits(source, 256)), U8(digits)) << U8(source);
}

TEST(GcText, NormalisingWidensAndDropsSeparators) {
  // Spaces, commas, 、 and △ are dropped. The two dashes stay distinct after widening, - as － and ー
  // as ―, so the block parser has to accept both.
  EXPECT_EQ(U8(OrvGcNormalizeText(u" ,東京都 千代田区、霞が関3-12ー3△ ", 1024)), U8(u"東京都千代田区霞が関３－１２―３"));
  // A half-width voiced mark becomes a character of its own instead of joining its kana: seven
  // characters come out against six in カスミガセキ, and the extra one takes 3 bytes in UTF-8.
  EXPECT_EQ(U8(OrvGcNormalizeText(u"ｶｽﾐｶﾞｾｷ", 1024)).size(), U8(u"カスミガセキ").size() + 3);  // marks stay apart
  // Overlong text is cut, not refused, and a limit of 1024 leaves 1022 characters.
  EXPECT_EQ(OrvGcNormalizeText(std::u16string(2000, u'a'), 1024).size(), 1022u);
}

// The answer counts the characters used up in the text, so the rest begins there: in 霞ケ関３ it is 3,
// the index of ３. Text that ends inside the name, 霞 against 霞関, answers 1 and not -1, so an answer
// of zero or more does not prove that the whole name matched.
TEST(GcText, PrefixMatchingSkipsOptionalKanaAndReadsHiraganaAsKatakana) {
  const std::tuple<std::u16string, std::u16string, int> cases[] = {
      {u"霞ケ関３", u"霞関", 3},    {u"霞関３", u"霞ケ関", 2},    {u"奥多摩町氷川", u"奥多摩町", 4},
      {u"ほげ町", u"ホゲ町", 3},    {u"霞", u"霞関", 1},          {u"港区", u"千代田区", -1},
      {u"市之瀬", u"市瀬", 3},      {u"カスミ", u"カスミ", 3},
  };
  for (const auto& [text, name, end] : cases) EXPECT_EQ(OrvGcMatchPrefix(text, name), end) << U8(text) << " " << U8(name);
}

TEST(GcText, CanonicalFormsAndTownScores) {
  const OrvGcCanonical form = OrvGcCanonicalize(u"大字霞が関三丁目", 128, 0);
  EXPECT_EQ(U8(form.text), U8(u"霞関３丁目"));
  EXPECT_EQ(U8(form.converted), U8(u"大字霞が関３丁目"));
  // Each entry gives the index in the converted text of one canonical character. 大字 at 0 and 1 and
  // が at 3 were dropped, so 霞 is at 2 and 関 at 4; this leads from a match back to the place in the
  // fuller text.
  EXPECT_EQ(form.positions, (std::vector<int>{2, 4, 5, 6, 7}));
  // The last argument decides about 一 in a name: with 1 it stays kanji, with 0 it becomes a digit.
  // The ツ is dropped in both cases.
  EXPECT_EQ(U8(OrvGcCanonicalize(u"一ツ橋", 128, 1).text), U8(u"一橋"));
  EXPECT_EQ(U8(OrvGcCanonicalize(u"一ツ橋", 128, 0).text), U8(u"１橋"));
  EXPECT_EQ(U8(OrvGcCanonicalize(u"十二地割", 128, 0).text), U8(u"１２"));
  // The score is the number of characters matched, 2 for 霞関, and a leading 字 does not count. A
  // name matched only in part scores 0, and so does one that begins later in the text, so a Kyoto
  // street entry in front hides the town from this score.
  EXPECT_EQ(OrvGcTownScore(u"霞関３丁目", u"霞関"), 2);
  EXPECT_EQ(OrvGcTownScore(u"字霞関３", u"霞関"), 2);
  EXPECT_EQ(OrvGcTownScore(u"霞", u"霞関"), 0);
  EXPECT_EQ(OrvGcTownScore(u"本町３", u"本郷町"), 0);
  EXPECT_EQ(OrvGcTownScore(u"烏丸通３条上ル場町", u"場町"), 0);
}

TEST(GcText, BlockNumbersAndTheRest) {
  // Without 丁目, two numbers fill banchi and go, and it takes three to fill the chome as well. Text
  // behind the last number goes to the rest and raises the result to 8, while text in front, such
  // as 町, is skipped. The result also depends on the wording: １２番地３ gives 5 and １２番３号 gives 6 for
  // the same slots. Forty digits are cut to 31 in the banchi, with nothing spilling into the rest.
  const std::tuple<std::u16string, int, std::u16string, std::u16string, std::u16string, std::u16string> cases[] = {
      {u"１２―３", 5, u"", u"１２", u"３", u""},
      {u"１２－３", 5, u"", u"１２", u"３", u""},
      {u"３丁目１２―３", 6, u"３", u"１２", u"３", u""},
      {u"１２番地３", 5, u"", u"１２", u"３", u""},
      {u"１２番３号", 6, u"", u"１２", u"３", u""},
      {u"３―１２―３", 6, u"３", u"１２", u"３", u""},
      {u"１２の３", 5, u"", u"１２", u"３", u""},
      {u"１２ノ３ビル５階", 8, u"", u"１２", u"３", u"ビル５階"},
      {u"町１２", 4, u"", u"１２", u"", u""},
      {std::u16string(40, u'１'), 4, u"", std::u16string(31, u'１'), u"", u""},
  };
  for (const auto& [text, result, chome, banchi, go, rest] : cases) {
    OrvGcAddress address;
    EXPECT_EQ(OrvGcParseBlocks(text, address), result) << U8(text);
    EXPECT_EQ(U8(address.Get(kGcChome)), U8(chome)) << U8(text);
    EXPECT_EQ(U8(address.Get(kGcBanchi)), U8(banchi)) << U8(text);
    EXPECT_EQ(U8(address.Get(kGcGo)), U8(go)) << U8(text);
    EXPECT_EQ(U8(address.Get(kGcRest)), U8(rest)) << U8(text);
  }
}

}  // namespace
