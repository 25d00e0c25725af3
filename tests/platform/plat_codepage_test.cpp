#include "platform/plat_codepage.h"

#include <cstring>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "iconv_reference.h"

namespace {

std::u16string Decode(unsigned cp, const std::string& bytes, unsigned flags = 0) {
  int n = plat::MultiByteToWide(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return u"<fail>";
  std::u16string out(n, u'\0');
  int m = plat::MultiByteToWide(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  EXPECT_EQ(m, n);
  return out;
}

std::string Encode(unsigned cp, const std::u16string& text, bool* usedDefault = nullptr,
                   unsigned flags = 0) {
  int n = plat::WideToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, usedDefault);
  if (n <= 0) return "<fail>";
  std::string out(n, '\0');
  int m = plat::WideToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                                nullptr, usedDefault);
  EXPECT_EQ(m, n);
  return out;
}

bool IsDoubleByteRowOfInterest(unsigned code) {
  unsigned lead = code >> 8;
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) ||  // JIS X 0208
         lead == 0x87 ||                                                      // NEC row 13
         lead == 0xED || lead == 0xEE ||                                      // NEC-selected IBM
         (lead >= 0xFA && lead <= 0xFC);                                      // IBM extensions
}

// Every lead/trail pair of Shift_JIS, decoded by us and by the iconv program,
// then every character found encoded back to 932, EUC-JP and UTF-8 both ways.
TEST(PlatCodePage, EveryDoubleByteCodeMatchesTheIconvProgram) {
  if (!iconvref::Available()) GTEST_SKIP() << "no iconv program";
  TestScratch dir;
  std::vector<unsigned> codes;
  std::string file;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!plat::IsDbcsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!plat::IsDbcsTrailByte(static_cast<unsigned char>(trail))) continue;
      codes.push_back(lead << 8 | trail);
      file += static_cast<char>(lead);
      file += static_cast<char>(trail);
      file += '\n';
    }
  }
  auto ref = iconvref::SplitUtf16Le(iconvref::Run(dir, file, "CP932", "UTF-16LE"));
  ASSERT_EQ(ref.size(), codes.size());

  std::u16string chars;  // every character a code decodes to, in code order
  std::vector<unsigned> charCodes;
  int row13 = 0, necIbm = 0, ibm = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    std::string bytes{static_cast<char>(codes[i] >> 8), static_cast<char>(codes[i] & 0xFF)};
    // iconv -c skips one byte of an unassigned pair and keeps its trail when
    // that byte is a character of its own (ASCII or half-width katakana).
    bool valid = ref[i].size() == 1 && ref[i][0] >= 0x80 &&
                 !(ref[i][0] >= 0xFF61 && ref[i][0] <= 0xFF9F);
    std::u16string ours = Decode(932, bytes, plat::kMbErrInvalidChars);
    if (valid) {
      ASSERT_EQ(ours, ref[i]) << std::hex << codes[i];
      chars += ref[i];
      charCodes.push_back(codes[i]);
      unsigned lead = codes[i] >> 8;
      row13 += lead == 0x87;
      necIbm += lead == 0xED || lead == 0xEE;
      ibm += lead >= 0xFA && lead <= 0xFC;
    } else {
      ASSERT_EQ(ours, u"<fail>") << std::hex << codes[i];
      EXPECT_EQ(plat::LastConversionError(), plat::kErrorNoUnicodeTranslation);
      EXPECT_EQ(Decode(932, bytes), u"\u30FB") << std::hex << codes[i];
    }
  }
  EXPECT_GE(chars.size(), 6879u + 83 + 374 + 388);  // JIS X 0208, NEC, NEC-IBM, IBM (plus user area)
  EXPECT_EQ(row13, 83);
  EXPECT_EQ(necIbm, 374);
  EXPECT_EQ(ibm, 388);

  // Back to 932: the characters of rows of interest, one a line.
  std::u16string lines;
  std::u16string sample;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (!IsDoubleByteRowOfInterest(charCodes[i])) continue;
    sample += chars[i];
    lines += chars[i];
    lines += u'\n';
  }
  const std::string wideFile = iconvref::ToUtf16LeBytes(lines);
  struct Target { unsigned cp; const char* name; };
  for (Target t : {Target{932, "CP932"}, Target{20932, "EUC-JP"}, Target{65001, "UTF-8"}}) {
    auto refOut = iconvref::SplitBytes(iconvref::Run(dir, wideFile, "UTF-16LE", t.name));
    ASSERT_EQ(refOut.size(), sample.size()) << t.name;
    std::string back;
    for (size_t i = 0; i < sample.size(); ++i) {
      bool usedDefault = false;
      std::string ours = Encode(t.cp, sample.substr(i, 1), &usedDefault);
      if (refOut[i].empty()) {  // not in the target code page
        ASSERT_EQ(ours, "?") << t.name << " U+" << std::hex << int(sample[i]);
        EXPECT_TRUE(usedDefault);
        continue;
      }
      ASSERT_EQ(ours, refOut[i]) << t.name << " U+" << std::hex << int(sample[i]);
      EXPECT_FALSE(usedDefault);
      back += refOut[i];
      back += '\n';
    }
    // And the target's bytes decoded by both.
    auto refBack = iconvref::SplitUtf16Le(iconvref::Run(dir, back, t.name, "UTF-16LE"));
    auto ourBack = Decode(t.cp, back);
    std::u16string refJoined;
    for (auto& l : refBack) refJoined += l + u"\n";
    EXPECT_EQ(ourBack, refJoined) << t.name;
  }
}

TEST(PlatCodePage, SystemCodePagesAreJapanese) {
  EXPECT_EQ(plat::GetACP(), 932u);
  EXPECT_EQ(plat::GetOEMCP(), 932u);
  EXPECT_EQ(plat::GetConsoleCP(), 932u);
  for (unsigned cp : {0u, 1u, 3u}) EXPECT_EQ(Decode(cp, "\x82\xa0"), u"あ") << cp;
  EXPECT_TRUE(plat::IsValidCodePage(1252));
  EXPECT_FALSE(plat::IsValidCodePage(4242));
  EXPECT_EQ(plat::MultiByteToWide(4242, 0, "a", 1, nullptr, 0), 0);
  EXPECT_EQ(Decode(1252, "\x80\xe9"), u"€é");
  EXPECT_EQ(Encode(1252, u"€é"), "\x80\xe9");
  EXPECT_EQ(Decode(1200, std::string("A\0\x42\x30", 4)), u"Aあ");
  EXPECT_EQ(Decode(1201, std::string("\0A\x30\x42", 4)), u"Aあ");
  EXPECT_EQ(Encode(1201, u"Aあ"), std::string("\0A\x30\x42", 4));
}

// Texts longer than the chunks the iconv path converts in, with characters
// the code page lacks in the middle.
TEST(PlatCodePage, LongTextsThroughOtherCodePages) {
  const std::u16string wide = std::u16string(5000, u'a') + u"あ€" + std::u16string(5000, u'b');
  const std::string bytes = std::string(5000, 'a') + "?\x80" + std::string(5000, 'b');
  bool used = false;
  EXPECT_EQ(Encode(1252, wide, &used), bytes);
  EXPECT_TRUE(used);
  const std::u16string back = std::u16string(5000, u'a') + u"?€" + std::u16string(5000, u'b');
  EXPECT_EQ(Decode(1252, bytes), back);
  EXPECT_EQ(Decode(1251, "\xc0\xe1"), u"Аб");
  // A byte the code page leaves unassigned.
  EXPECT_EQ(Decode(1252, "a\x81" "b"), u"a?b");
  EXPECT_EQ(Decode(1252, "a\x81" "b", plat::kMbErrInvalidChars), u"<fail>");
}

TEST(PlatCodePage, ByteClasses) {
  struct Case { unsigned char byte; bool lead; bool trail; };
  const Case cases[] = {{0x40, false, true}, {0x7F, false, false}, {0x80, false, true},
                        {0x81, true, true},  {0x9F, true, true},   {0xA0, false, true},
                        {0xDF, false, true}, {0xE0, true, true},   {0xFC, true, true},
                        {0xFD, false, false}, {0x3F, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(plat::IsDbcsLeadByte(c.byte), c.lead) << int(c.byte);
    EXPECT_EQ(plat::IsDbcsTrailByte(c.byte), c.trail) << int(c.byte);
  }
}

TEST(PlatCodePage, MalformedInputIsReplacedOrRefused) {
  struct Case { unsigned cp; std::string in; std::u16string replaced; };
  const Case cases[] = {
      {932, "\x81", u"\u30FB"},                 // lead at the end
      {932, "\x81 a", u"\u30FB a"},             // lead without trail: the next byte stands alone
      {932, "\x85\x40", u"\u30FB"},             // unassigned pair
      {932, "\xb1\xdf", u"\uFF71\uFF9F"},       // half-width katakana
      {932, "\x80\xa0\xfd", u"\u0080\uF8F0\uF8F1"},  // the single bytes of the Windows table
      {65001, "a\x80z", u"a\uFFFDz"},
      {65001, "\xe3\x81", u"\uFFFD"},           // truncated three-byte sequence
      {65001, "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {65001, "\xc0\xaf", u"\uFFFD\uFFFD"},     // overlong
      {65001, "\xf0\xa0\xae\x9f", u"\U00020B9F"},
      {20932, "\xa4\xa2\xff\xa4", u"あ\u30FB\u30FB"},
      {20932, "\x8e\xb1\x8f\xb0\xa1", u"ｱ丂"},
      {1201, std::string("\0A\0", 3), u"A\uFFFD"},  // odd byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.cp, c.in), c.replaced) << c.cp << " " << c.in;
    bool clean = c.replaced.find_first_of(u"\u30FB\uFFFD") == std::u16string::npos;
    if (!clean) {
      EXPECT_EQ(Decode(c.cp, c.in, plat::kMbErrInvalidChars), u"<fail>") << c.cp << " " << c.in;
      EXPECT_EQ(plat::LastConversionError(), plat::kErrorNoUnicodeTranslation);
    }
  }
}

TEST(PlatCodePage, UnmappableCharactersTakeTheDefault) {
  struct Case { unsigned cp; std::u16string in; std::string out; bool usedDefault; };
  const Case cases[] = {
      {932, u"a\U00020B9Fb", "a?b", true},   // a supplementary character is one default
      {932, u"é", "?", true},
      {932, std::u16string{char16_t(0xD800), u'x'}, "?x", true},          // unpaired surrogate
      {932, u"～", "\x81\x60", false},
      {20932, u"€", "?", true},
      {20932, std::u16string(1, char16_t(0xDC00)), "?", true},
      {65001, std::u16string{char16_t(0xD800), u'x'}, "\xef\xbf\xbdx", false},
      {1252, u"あ", "?", true},
  };
  for (const auto& c : cases) {
    bool used = false;
    EXPECT_EQ(Encode(c.cp, c.in, &used), c.out) << c.cp;
    EXPECT_EQ(used, c.usedDefault) << c.cp;
  }
  char buf[8];
  EXPECT_EQ(plat::WideToMultiByte(932, 0, u"é", 1, buf, 8, "*"), 1);
  EXPECT_EQ(buf[0], '*');
  // Unpaired surrogates are refused on request.
  for (unsigned cp : {932u, 20932u, 65001u}) {
    EXPECT_EQ(plat::WideToMultiByte(cp, plat::kWcErrInvalidChars, std::u16string{u'a', char16_t(0xD800)}.c_str(), 2, buf, 8), 0) << cp;
    EXPECT_EQ(plat::LastConversionError(), plat::kErrorNoUnicodeTranslation);
  }
}

TEST(PlatCodePage, SizesBuffersAndArguments) {
  char16_t wide[8];
  char narrow[8];
  // -1 takes the zero along.
  EXPECT_EQ(plat::MultiByteToWide(932, 0, "\x82\xa0z", -1, wide, 8), 3);
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(plat::WideToMultiByte(932, 0, u"あz", -1, narrow, 8), 4);
  // Size queries.
  EXPECT_EQ(plat::MultiByteToWide(932, 0, "\x82\xa0\x82\xa2", 4, nullptr, 0), 2);
  EXPECT_EQ(plat::WideToMultiByte(932, 0, u"あい", 2, nullptr, 0), 4);
  EXPECT_EQ(plat::WideToMultiByte(65001, 0, u"あい", 2, nullptr, 0), 6);
  // Too small: fails, never writes past the capacity.
  for (unsigned cp : {932u, 20932u, 65001u, 1252u}) {
    char16_t guard[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(plat::MultiByteToWide(cp, 0, "abcdef", 6, guard, 2), 0) << cp;
    EXPECT_EQ(plat::LastConversionError(), plat::kErrorInsufficientBuffer);
    EXPECT_EQ(guard[2], u'#');
    char nguard[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(plat::WideToMultiByte(cp, 0, u"abcdef", 6, nguard, 2), 0) << cp;
    EXPECT_EQ(plat::LastConversionError(), plat::kErrorInsufficientBuffer);
    EXPECT_EQ(nguard[2], '#');
  }
  char two[2] = {'#', '#'};
  EXPECT_EQ(plat::WideToMultiByte(932, 0, u"あ", 1, two, 1), 0);  // a pair never splits
  EXPECT_EQ(two[1], '#');
  // Bad arguments.
  EXPECT_EQ(plat::MultiByteToWide(932, 0, nullptr, 3, wide, 8), 0);
  EXPECT_EQ(plat::LastConversionError(), plat::kErrorInvalidParameter);
  EXPECT_EQ(plat::MultiByteToWide(932, 0, "a", 0, wide, 8), 0);
  EXPECT_EQ(plat::MultiByteToWide(932, 0, "a", 1, nullptr, 4), 0);
  EXPECT_EQ(plat::WideToMultiByte(932, 0, u"a", -2, narrow, 8), 0);
  EXPECT_EQ(plat::MultiByteToWide(932, 0, "a", 1, wide, 8), 1);
  EXPECT_EQ(plat::LastConversionError(), plat::kErrorSuccess);
}

TEST(PlatCodePage, WorkersConvertAtTheSameTime) {
  const std::string sjis = "\x93\x8c\x8b\x9e\x93\x73 abc \x82\xa0";
  const std::string euc = "\xc5\xec\xb5\xfe\xc5\xd4 abc \xa4\xa2";
  std::vector<std::thread> workers;
  std::vector<int> bad(8, 0);
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 2000; ++i) {
        bad[w] += Decode(932, sjis) != u"東京都 abc あ";
        bad[w] += Decode(20932, euc) != u"東京都 abc あ";
        bad[w] += Encode(20932, u"東京都 abc あ") != euc;
      }
    });
  }
  for (auto& t : workers) t.join();
  for (int w = 0; w < 8; ++w) EXPECT_EQ(bad[w], 0) << w;
}

}  // namespace

namespace {

// Every code point the Japanese encoders write (without the default byte)
// decodes back: to itself, or, where the Windows table of 932 maps several
// code points to one code (U+00A2 and U+FFE0, say), to the code point that
// code stands for, which encodes to the same bytes. Never to the default
// character; the C1 controls decode to themselves.
TEST(PlatCodePage, EveryEncodedCodePointDecodesBack) {
  for (unsigned cp : {932u, 20932u}) {
    int same = 0;
    for (unsigned u = 1; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const std::u16string text(1, static_cast<char16_t>(u));
      bool used = false;
      const std::string bytes = Encode(cp, text, &used);
      if (used || bytes.empty()) continue;
      const std::u16string back = Decode(cp, bytes);
      if (back == text) {
        ++same;
        continue;
      }
      ASSERT_NE(back, u"\u30FB") << cp << " U+" << std::hex << u;
      ASSERT_EQ(Encode(cp, back), bytes) << cp << " U+" << std::hex << u;
      if (u >= 0x80 && u <= 0x9F) ADD_FAILURE() << cp << " C1 U+" << std::hex << u;
    }
    EXPECT_GT(same, 7000) << cp;
  }
  EXPECT_EQ(Decode(20932, "\x80\x85\x9f"), u"\u0080\u0085\u009f");
  EXPECT_EQ(Encode(20932, u"\u0085"), "\x85");
}

// Standard variation selectors are left out, as the ideographic ones are,
// instead of becoming a default byte.
TEST(PlatCodePage, VariationSelectorsAreLeftOut) {
  for (unsigned cp : {932u, 20932u}) {
    bool used = false;
    EXPECT_EQ(Encode(cp, u"葛\uFE00a\uFE0F", &used), Encode(cp, u"葛a")) << cp;
    EXPECT_FALSE(used) << cp;
  }
}

}  // namespace

// The Japanese family of a character-set name, as iconv decodes it; names
// of other character sets, unknown names and anything that is not an
// encoding name give 0.
TEST(PlatCodePage, JapaneseCodePageOfCharsetAsksIconv) {
  const struct {
    const char* name;
    unsigned expected;
  } cases[] = {{"Windows-31J", 932}, {"MS_Kanji", 932}, {"csWindows31J", 932}, {"SJIS", 932}, {"shift_jis", 932},
               {"CP932", 932},       {"EUC-JP", 20932}, {"eucJP", 20932},      {"UJIS", 20932}, {"EUC-JP-MS", 20932},
               {"GB2312", 0},        {"EUC-KR", 0},     {"UTF-8", 0},          {"ISO-8859-1", 0}, {"no-such-code", 0},
               {"CP932//TRANSLIT", 0}, {"", 0},         {"1SJIS", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(plat::JapaneseCodePageOfCharset(c.name, std::strlen(c.name)), c.expected) << c.name;
}

namespace {

// Character-set names as code-page files write them: the Windows numbers
// where they have one, a number of their own for any other name iconv
// knows (texts round-trip through it as iconv converts them), 0 for a name
// iconv does not know.
TEST(PlatCodePage, CodePagesByName) {
  struct Case {
    const char* name;
    unsigned codePage;  // 1 for "a number of its own"
  } const cases[] = {
      {"UTF-8", 65001}, {"utf8", 65001},       {"CP932", 932},      {"SJIS", 932},         {"Shift_JIS", 932},
      {"EUC-JP", 20932}, {"1252", 1252},       {"CP1252", 1252},    {"WINDOWS-1252", 1252}, {"ANSI 1251", 1251},
      {"88591", 1},      {"LATIN1", 1},        {"ISO-8859-5", 1},   {"KOI8-R", 1},         {"GB18030", 1},
      {"NO-SUCH-CHARSET", 0}, {"", 0},         {"../x", 0},         {"UTF-8\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned page = plat::CodePageOfName(c.name);
    if (c.codePage == 1) EXPECT_GE(page, 65536u);
    else EXPECT_EQ(page, c.codePage);
  }
  EXPECT_EQ(plat::CodePageOfName("latin1"), plat::CodePageOfName("LATIN1"));
  // Every alias iconv reads as a Japanese code page is that code page.
  for (const char* alias : {"MS_Kanji", "csWindows31J", "Windows-31J"}) EXPECT_EQ(plat::CodePageOfName(alias), 932u) << alias;
  EXPECT_EQ(plat::CodePageOfName("eucJP"), 20932u);
  // KOI8-R through its own number: the bytes of the KOI8-R table.
  const unsigned koi = plat::CodePageOfName("KOI8-R");
  ASSERT_TRUE(plat::IsValidCodePage(koi));
  const std::string bytes = "\xF0\xD2\xC9\xD7\xC5\xD4";  // "Привет" in KOI8-R
  char16_t out[16] = {};
  ASSERT_EQ(plat::MultiByteToWide(koi, 0, bytes.data(), static_cast<int>(bytes.size()), out, 16), 6);
  EXPECT_EQ(std::u16string(out, 6), u"Привет");
}

}  // namespace
