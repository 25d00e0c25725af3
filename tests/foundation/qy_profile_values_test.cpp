/*
 * Checks the typed layer of the profile store: integers, escaped text, binary data, colours,
 * doubles, fonts and scrambled text, each kept as a string in an ini file. Tests write with a
 * typed function and look at the raw string through Stored, or put a handmade string in place with
 * Store and read it back with the typed function. That way the stored format is pinned down as
 * well as the round trip. Most tests use section V of one scratch file by name; the test for older
 * scrambled values makes that file the default profile instead.
 */
#include "foundation/qy_profile_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"
#include "platform/plat_logfont.h"

namespace {

// Typed values against one ini file of a scratch folder.
class ProfileValues : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    file_ = plat::FromUtf8(scratch_.Path("values.ini"));
  }
  void TearDown() override { QyResetProfileStore(); }
  const char16_t* File() const { return file_.c_str(); }
  // The marker tells an absent key from one stored with an empty value.
  std::u16string Stored(const char16_t* key) { return QyGetProfileString(u"V", key, u"<missing>", File()); }
  // A failed ASSERT in a helper leaves only the helper, so the calling test still goes on to its
  // own checks.
  void Store(const char16_t* key, const char16_t* text) { ASSERT_EQ(QyWriteProfileString(u"V", key, text, File()), 1); }

  TestScratch scratch_;
  std::u16string file_;
};

TEST_F(ProfileValues, StringsRoundTripAndAreCut) {
  Store(u"s", u"地図 survey");
  EXPECT_EQ(QyGetProfileString(u"V", u"s", nullptr, File()), u"地図 survey");
  std::u16string longer(9000, u'x');
  Store(u"long", longer.c_str());
  // 9,000 characters go in and the reader hands back at most 8,191.
  EXPECT_EQ(QyGetProfileString(u"V", u"long", nullptr, File()).size(), 8191u);
}

TEST_F(ProfileValues, Integers) {
  ASSERT_EQ(QyWriteProfileInt(u"V", u"n", -123, File()), 1);
  EXPECT_EQ(Stored(u"n"), u"-123");
  EXPECT_EQ(QyGetProfileInt(u"V", u"n", 0, File()), -123);
  struct Case {
    const char16_t* text;
    int value;
  };
  // Reading stops at the first character that is not part of the number. Text without digits
  // counts as 0, not as the default 55, and values beyond the int range are held at its nearest
  // end.
  for (const Case& c : std::vector<Case>{{u"12abc", 12},
                                         {u"abc", 0},
                                         {u"+7", 7},
                                         {u"99999999999", INT_MAX},
                                         {u"-99999999999", INT_MIN},
                                         {u"-2147483648", INT_MIN}}) {
    Store(u"i", c.text);
    EXPECT_EQ(QyGetProfileInt(u"V", u"i", 55, File()), c.value) << plat::ToUtf8(c.text);
  }
  // An empty value is treated like an absent key and gives the default, unlike "abc" above.
  Store(u"i", u"");
  EXPECT_EQ(QyGetProfileInt(u"V", u"i", 55, File()), 55);
  EXPECT_EQ(QyGetProfileInt(u"V", u"absent", 56, File()), 56);
  Store(u"big", u"-9000000000123");
  EXPECT_EQ(QyGetProfileInt64(u"V", u"big", 0, File()), INT64_C(-9000000000123));
  EXPECT_EQ(QyGetProfileInt64(u"V", u"absent", 77, File()), 77);
}

TEST_F(ProfileValues, MultiLineTextEscapes) {
  const char16_t* text = u"a b\r\nc\\d";
  ASSERT_EQ(QyWriteProfileText(u"V", u"t", text, 0, File()), 1);
  // In the stored form \t stands for a space, \r and \n for the line end, and a doubled backslash
  // for a single one, which keeps the whole text on one ini line.
  EXPECT_EQ(Stored(u"t"), u"a\\tb\\r\\nc\\\\d");
  std::u16string out;
  EXPECT_EQ(QyGetProfileText(out, u"V", u"t", 0, u"def", File()), text);
  // Leading and trailing spaces survive the trimming of the ini reader.
  ASSERT_EQ(QyWriteProfileText(u"V", u"sp", u"  x  ", 0, File()), 1);
  EXPECT_EQ(QyGetProfileText(out, u"V", u"sp", 0, nullptr, File()), u"  x  ");
  // A backslash before another character is kept as it stands.
  Store(u"raw", u"c:\\x\\\\y");
  // The stored value is c:\x\\y: \x is no known escape and keeps its backslash, while the pair
  // becomes one.
  EXPECT_EQ(QyGetProfileText(out, u"V", u"raw", 0, nullptr, File()), u"c:\\x\\y");
  EXPECT_EQ(QyGetProfileText(out, u"V", u"absent", 0, u"fallback", File()), u"fallback");
  // Null text deletes the key, as a null value does for plain strings.
  ASSERT_EQ(QyWriteProfileText(u"V", u"t", nullptr, 0, File()), 1);
  EXPECT_EQ(Stored(u"t"), u"<missing>");
}

TEST_F(ProfileValues, EscapedTextNeverSplitsAPair) {
  std::u16string spaces(5000, u' ');
  std::u16string escaped = QyEscapeProfileText(spaces);
  // Each space takes two characters. The limit is 8,191, so the last place stays empty rather than
  // holding half an escape.
  EXPECT_EQ(escaped.size(), 8190u);  // 4,095 pairs; the next would start at 8,190
  std::u16string mixed = std::u16string(8189, u'x') + u"\\\\";
  // Here the first escaped backslash fills places 8,189 and 8,190 exactly and is kept; the second
  // no longer fits and is dropped whole.
  EXPECT_EQ(QyEscapeProfileText(mixed).size(), 8191u);
  EXPECT_EQ(QyEscapeProfileText(mixed).substr(8189), u"\\\\");
}

TEST_F(ProfileValues, BinaryLetterCode) {
  const unsigned char abc[] = {'a', 'b', 'c'};
  ASSERT_EQ(QyWriteProfileBinary(u"V", u"b", abc, 3, File()), 1);
  // Each byte becomes two letters, high half first, with A for 0 up to P for 15. 'a' is 0x61, so 6
  // gives G and 1 gives B.
  EXPECT_EQ(Stored(u"b"), u"GBGCGD");
  unsigned char small[2] = {9, 9};
  // A buffer too small for the whole value gets nothing: the result is 0 and its bytes stay as
  // they were.
  EXPECT_EQ(QyGetProfileBinary(u"V", u"b", small, 2, File()), 0);
  EXPECT_EQ(small[0], 9);
  unsigned char out[3] = {};
  EXPECT_EQ(QyGetProfileBinary(u"V", u"b", out, 3, File()), 3);
  EXPECT_EQ(std::memcmp(out, abc, 3), 0);
  // The stored text holds a space, a backslash and a lower-case n. None of them is a letter from A
  // to P, so the reader skips them and still finds three bytes.
  Store(u"spaced", u"GB GC\\nGD");
  unsigned char spaced[8] = {};
  EXPECT_EQ(QyGetProfileBinary(u"V", u"spaced", spaced, 8, File()), 3);
  EXPECT_EQ(std::memcmp(spaced, abc, 3), 0);
  EXPECT_EQ(QyGetProfileBinary(u"V", u"absent", spaced, 8, File()), 0);

  // Runs all 256 byte values through the code, so both halves of a byte take every letter.
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(QyWriteProfileBinary(u"V", u"all", all.data(), 256, File()), 1);
  std::vector<unsigned char> back(256);
  EXPECT_EQ(QyGetProfileBinary(u"V", u"all", back.data(), 256, File()), 256);
  EXPECT_EQ(back, all);
}

TEST_F(ProfileValues, ColourGrammar) {
  struct Case {
    const char16_t* text;
    uint32_t color;
  };
  // Results have red in the lowest byte, then green and blue, with alpha on top, so #AABBCC reads
  // as 0xCCBBAA. CMYK(50,0,0,0) halves red: 127.5 is rounded up to 0x80. Parts outside 0 to 255
  // keep their low byte, so 256, 257 and -1 give 0, 1 and 255. A bare number is used as it stands.
  for (const Case& c : std::vector<Case>{
           {u"RGB(255,0,0)", 0x0000FF},  {u"255,0,0", 0x0000FF},
           {u"#0000FF", 0xFF0000},       {u"#AABBCC", 0xCCBBAA},
           {u"#80AABBCC", 0x80CCBBAA},   {u"rgb(1,2,3)", 0x030201},
           {u"CMYK(0,0,0,100)", 0x000000}, {u"CMY(0,100,100)", 0x0000FF},
           {u"CMYK(0,0,0,0)", 0xFFFFFF}, {u"CMYK(50,0,0,0)", 0xFFFF80},
           {u"ARGB(128,1,2,3)", 0x80030201}, {u"16777215", 0xFFFFFF},
           {u"-1", 0xFFFFFFFF},          {u"RGB(256,257,-1)", 0xFF0100},
       }) {
    EXPECT_EQ(QyParseProfileColor(c.text, 0x123456), c.color) << plat::ToUtf8(c.text);
  }
  EXPECT_EQ(QyParseProfileColor(u"", 0x123456), 0x123456u);
}

TEST_F(ProfileValues, ColoursRoundTripWithoutAlpha) {
  // The alpha byte 0x80 is lost on writing: only red 1, green 2 and blue 3 reach the file.
  ASSERT_EQ(QyWriteProfileColor(u"V", u"c", 0x80030201, File()), 1);
  EXPECT_EQ(Stored(u"c"), u"RGB(1,2,3)");
  EXPECT_EQ(QyGetProfileColor(u"V", u"c", 0, File()), 0x030201u);
  // The all-ones value is stored as -1; cut down to RGB(255,255,255) it would come back as white
  // 0xFFFFFF.
  ASSERT_EQ(QyWriteProfileColor(u"V", u"none", 0xFFFFFFFF, File()), 1);
  EXPECT_EQ(Stored(u"none"), u"-1");
  EXPECT_EQ(QyGetProfileColor(u"V", u"none", 0, File()), 0xFFFFFFFFu);
  EXPECT_EQ(QyGetProfileColor(u"V", u"absent", 0xABCDEF, File()), 0xABCDEFu);
}

TEST_F(ProfileValues, NoneStoreTouchesNothing) {
  unsigned char bytes[4] = {1, 2, 3, 4};
  // The write claims success, but the read after it finds zero bytes, so nothing was kept.
  EXPECT_EQ(QyWriteProfileBinary(u"V", u"b", bytes, 4, u"@none"), 1);
  EXPECT_EQ(QyGetProfileBinary(u"V", u"b", bytes, 4, u"@none"), 0);
  EXPECT_EQ(QyWriteProfileColor(u"V", u"c", 5, u"@None"), 1);
  EXPECT_EQ(QyGetProfileColor(u"V", u"c", 6, u"@None"), 6u);
  EXPECT_EQ(QyWriteProfileText(u"V", u"t", u"x y", 0, u"@NONE"), 1);
  std::u16string out;
  EXPECT_EQ(QyGetProfileText(out, u"V", u"t", 0, u"d", u"@NONE"), u"d");
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));
}

}  // namespace

namespace {

TEST_F(ProfileValues, DoublesCarryTheirExactBytes) {
  ASSERT_EQ(QyWriteProfileDouble(u"V", u"d", 0.1, File()), 1);
  // The letters in brackets are the eight bytes of the double, lowest first, in the binary letter
  // code. 0.1 is 0x3FB999999999999A, so 9A gives JK, five times 99 gives ten J, B9 gives LJ and 3F
  // gives DP.
  EXPECT_EQ(Stored(u"d"), u"0.1(JKJJJJJJJJJJLJDP)");
  ASSERT_EQ(QyWriteProfileDouble(u"V", u"d15", 1.5, File()), 1);
  EXPECT_EQ(Stored(u"d15"), u"1.5(AAAAAAAAAAAAPIDP)");
  for (double value : {0.1, -1234.5678901234567, 1e-300, 6.02214076e23, 0.0}) {
    ASSERT_EQ(QyWriteProfileDouble(u"V", u"x", value, File()), 1);
    // An exact comparison is right here because the value is restored from its bytes, not from
    // rounded decimal digits.
    EXPECT_EQ(QyGetProfileDouble(u"V", u"x", 99.0, File()), value);
  }
  Store(u"hand", u"0.25");
  EXPECT_EQ(QyGetProfileDouble(u"V", u"hand", 0, File()), 0.25);
  // Three letters are not the sixteen that a double needs, so the decimal part counts.
  Store(u"short", u"2.5(ABC)");
  EXPECT_EQ(QyGetProfileDouble(u"V", u"short", 0, File()), 2.5);
  // The exponent is part of the number and the letters after it are ignored.
  Store(u"exp", u"-1.5e3xyz");
  EXPECT_EQ(QyGetProfileDouble(u"V", u"exp", 0, File()), -1500.0);
  EXPECT_EQ(QyGetProfileDouble(u"V", u"absent", 7.5, File()), 7.5);
  // Key x exists in the file, yet the none store still answers with the default.
  EXPECT_EQ(QyGetProfileDouble(u"V", u"x", 7.5, u"@None"), 7.5);
}

TEST_F(ProfileValues, HexIntegers) {
  Store(u"h", u"ff");
  // The digits need no prefix and may be lower case; the default is an ordinary number, returned
  // unchanged.
  EXPECT_EQ(QyGetProfileHex(u"V", u"h", 0, File()), 255);
  EXPECT_EQ(QyGetProfileHex(u"V", u"absent", 17, File()), 17);
}

}  // namespace

namespace {

TEST_F(ProfileValues, ScrambledTextsRoundTripAsLetters) {
  const char16_t* secret = u"user: 測量\r\npass\\word";
  // The flag 1 turns scrambling on: the text is escaped first, its bytes are scrambled, and the
  // result is stored in the binary letter code.
  ASSERT_EQ(QyWriteProfileText(u"V", u"s", secret, 1, File()), 1);
  std::u16string stored = Stored(u"s");
  // The escaped text has 22 characters: 44 bytes, 88 letters, none readable.
  EXPECT_EQ(stored.size(), 2 * 2 * QyEscapeProfileText(secret).size());
  EXPECT_EQ(stored.find_first_not_of(u"ABCDEFGHIJKLMNOP"), std::u16string::npos);
  std::u16string out;
  EXPECT_EQ(QyGetProfileText(out, u"V", u"s", 1, u"def", File()), secret);
  EXPECT_EQ(QyGetProfileText(out, u"V", u"absent", 1, u"def", File()), u"def");
  // Read without the scrambled flag, the value is only letters.
  EXPECT_EQ(QyGetProfileText(out, u"V", u"s", 0, u"def", File()), stored);
}

TEST_F(ProfileValues, OlderScrambledValuesReadUnderTheBuiltinKeySetting) {
  // The settings store's reader, as the start-up installs it.
  QyScopedHook<QyBuiltinKeySettingReader> reader(&QySetBuiltinKeySettingReader, &QyReadBuiltinKeySetting);
  // Needed because the calls below pass a null file: the values and the key setting then both live
  // in the default profile.
  QySetProfileFile(File());
  // A value as settings files written before their key files hold it: the
  // escaped text's bytes scrambled under the built-in key.
  auto store_older = [&](const char16_t* key, const std::string& scramble_key) {
    std::vector<unsigned char> bytes;
    for (char16_t c : QyEscapeProfileText(u"plain")) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    QyScrambleBytes(bytes.data(), bytes.size(), scramble_key.data(), scramble_key.size());
    ASSERT_EQ(QyWriteProfileBinary(u"V", key, bytes.data(), static_cast<int>(bytes.size()), nullptr), 1);
  };
  auto set_key = [](const char16_t* text) {
    ASSERT_EQ(QyWriteProfileString(u"BuiltinKeys", QyBuiltinKeySettingName(QyBuiltinKey::kProfileScramble),
                                   text, nullptr),
              1);
  };
  std::u16string out;
  // No key setting has been written yet, so the reader must fall back on the built-in default.
  store_older(u"s", QyBuiltinKeyDefault(QyBuiltinKey::kProfileScramble));
  EXPECT_EQ(QyGetProfileText(out, u"V", u"s", 1, nullptr, nullptr), u"plain");
  set_key(u"OtherKey123");
  store_older(u"s2", "OtherKey123");
  // Same text, different key: the stored letters must differ, or the reads below would prove
  // nothing.
  EXPECT_NE(Stored(u"s2"), Stored(u"s"));
  EXPECT_EQ(QyGetProfileText(out, u"V", u"s2", 1, nullptr, nullptr), u"plain");
  // A value written under the other key reads as noise under this one.
  EXPECT_NE(QyGetProfileText(out, u"V", u"s", 1, nullptr, nullptr), u"plain");
  // What is written now goes under the file's own key, whatever the setting.
  ASSERT_EQ(QyWriteProfileText(u"V", u"s3", u"plain", 1, nullptr), 1);
  // Changing the setting once more separates the two kinds: s3 still reads because it does not
  // depend on the setting, while s2 was scrambled under the previous one and no longer does.
  set_key(u"YetAnother1");
  EXPECT_EQ(QyGetProfileText(out, u"V", u"s3", 1, nullptr, nullptr), u"plain");
  EXPECT_NE(QyGetProfileText(out, u"V", u"s2", 1, nullptr, nullptr), u"plain");
}

TEST_F(ProfileValues, FontsNeedExactly92Bytes) {
  LOGFONTW stored_font{};
  stored_font.lfHeight = -16;
  stored_font.lfWeight = 700;
  std::u16string face = u"ＭＳ ゴシック";
  // copy() writes no terminating zero; the face name ends properly because stored_font was zeroed
  // when it was created.
  face.copy(stored_font.lfFaceName, face.size());
  ASSERT_EQ(QyWriteProfileBinary(u"V", u"f", &stored_font, sizeof stored_font, File()), 1);
  LOGFONTW fallback{};
  fallback.lfHeight = 12;
  LOGFONTW out{};
  QyGetProfileFont(&out, u"V", u"f", &fallback, File());
  // The whole structure is compared, not only the height. Its 92 bytes are five 4-byte numbers,
  // eight single bytes and 32 two-byte characters, with no padding between them.
  EXPECT_EQ(std::memcmp(&out, &stored_font, sizeof out), 0);

  unsigned char bytes[93] = {};
  // One byte too few and one too many. The bytes are all zero, so a value that was accepted would
  // give height 0, while 12 can only have come from the fallback.
  for (int count : {91, 93}) {
    ASSERT_EQ(QyWriteProfileBinary(u"V", u"bad", bytes, count, File()), 1);
    QyGetProfileFont(&out, u"V", u"bad", &fallback, File());
    EXPECT_EQ(out.lfHeight, 12) << count;
  }
}

}  // namespace
