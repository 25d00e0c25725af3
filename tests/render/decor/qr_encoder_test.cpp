/*
 * Checks the QR encoder from its tables up to the finished bitmap. Table and segment tests compare
 * numbers with the symbol's rules, and the encoder tests then compare chosen versions, masks, bit
 * counts and penalty scores with values worked out by hand. The bitmap tests look at header fields
 * and single pixels, and finally have zbarimg read drawn symbols back. Helpers in the unnamed
 * namespace build inputs whose bit cost is easy to compute and address pixels in display order.
 * Level numbers 0 to 3 stand for L, M, Q and H throughout.
 */
#include "render/decor/qr_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_scratch.h"
#include "../../support/zbar_read.h"
#include "platform/plat_codepage.h"
#include "render/decor/qr_tables.h"

namespace {

// Releases a bitmap with free, so a DibPtr may only hold a block that came from the malloc family.
struct FreeDib {
  void operator()(PackedDib* dib) const { std::free(dib); }
};
using DibPtr = std::unique_ptr<PackedDib, FreeDib>;

// The pixels start straight after the header; a 24-bit bitmap has no colour table in between.
const unsigned char* Pixels(const PackedDib* dib) { return reinterpret_cast<const unsigned char*>(dib + 1); }
// Rows are padded to a multiple of four bytes: 21 pixels take 63 bytes and a stride of 64, 25
// pixels take 75 and a stride of 76.
int Stride(const PackedDib* dib) { return ((dib->biWidth * 24 + 31) & ~31) / 8; }
// Pixel (x, y) counted from the top-left of the image as displayed.
bool BlackAt(const PackedDib* dib, int x, int y) {
  // Rows are stored bottom-up, so display row 0 is the last one in memory, at index biHeight - 1.
  const unsigned char* p = Pixels(dib) + static_cast<size_t>(dib->biHeight - 1 - y) * Stride(dib) + 3 * x;
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// What zbarimg reads from the bitmap drawn four pixels per module.
std::string DecodeWithZbar(const PackedDib* dib, const TestScratch& scratch) {
  return ZbarRead(scratch, dib->biWidth, dib->biHeight, [&](int x, int y) { return BlackAt(dib, x, y); }, 4, 0);
}

// The count is in pieces, not bytes: a two-byte Kanji repeated 8 times gives 16 bytes but 8
// characters.
std::string Repeat(const std::string& piece, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += piece;
  return s;
}

// Cycles through 3, 0, 7, 4, 1, 8, 5, 2, 9, 6, so ten digits in a row hold each digit once and a
// lost or swapped group shows up when the text is read back.
std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (i * 7 + 3) % 10);
  return s;
}

std::string Sjis(const char16_t* text) {
  char buffer[4096];
  // The length -1 makes the conversion include the terminating zero, which is why one byte is
  // taken off the result below. A failed conversion yields an empty string.
  int n = plat::WideToMultiByte(plat::kCpShiftJis, 0, text, -1, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

// Returns the smallest version that holds the bytes, or 0, which is no valid version, when
// encoding fails.
int VersionOf(const std::string& bytes, int level) {
  auto encoder = std::make_unique<QrEncoder>();
  return encoder->EncodeData(level, 0, true, -1, bytes.c_str(), static_cast<int>(bytes.size())) ? encoder->version
                                                                                                : 0;
}

}  // namespace

TEST(QrTables, AlignmentCentresFollowTheirSpacingRule) {
  for (int v = 2; v <= 40; ++v) {
    int count = v / 7 + 2;
    int size = 4 * v + 17;
    // Version 7 has 3 centres and size 45: (28 + 6 + 1) / 4 * 2 gives a step of 16, hence 6, 22
    // and 38, counted back from the far edge. Version 32 is the exception: the formula would give
    // 28 where the standard has 26.
    int step = v == 32 ? 26 : (v * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    SCOPED_TRACE(v);
    EXPECT_EQ(qr_tables::kAlignment[v][0], 6);
    for (int i = 1; i < count; ++i) EXPECT_EQ(qr_tables::kAlignment[v][i], size - 7 - (count - 1 - i) * step);
    if (count < 8) {
      // The entry after the last centre must be zero, so a reader can tell where a row's centres
      // end.
      EXPECT_EQ(qr_tables::kAlignment[v][count], 0);
    }
  }
}

TEST(QrTables, DataCodewordsOfKnownVersions) {
  struct Case {
    int version, l, m, q, h;
  };
  // These counts set the capacities tested further down. Version 1 at L has 19 codewords, or 152
  // bits; less 4 mode bits and 8 count bits that leaves room for 17 whole bytes.
  const Case cases[] = {{1, 19, 16, 13, 9},        {2, 34, 28, 22, 16},      {3, 55, 44, 34, 26},
                        {5, 108, 86, 62, 46},      {7, 156, 124, 88, 66},    {10, 274, 216, 154, 122},
                        {40, 2956, 2334, 1666, 1276}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(QrDataCodewords(c.version, 0), c.l);
    EXPECT_EQ(QrDataCodewords(c.version, 1), c.m);
    EXPECT_EQ(QrDataCodewords(c.version, 2), c.q);
    EXPECT_EQ(QrDataCodewords(c.version, 3), c.h);
  }
  EXPECT_EQ(qr_tables::TotalCodewords(40), QrEncoder::kMaxCodewords);
  // Every block of the standard holds at most 153 codewords.
  for (int v = 1; v <= 40; ++v)
    for (int level = 0; level < 4; ++level)
      EXPECT_LE((qr_tables::TotalCodewords(v) + qr_tables::kBlockCount[level][v] - 1) / qr_tables::kBlockCount[level][v],
                153);
}

TEST(QrSegments, RunsAreClassifiedAndMergedByTheirBitCost) {
  struct Case {
    std::string bytes;
    std::vector<std::pair<QrMode, int>> runs;
  };
  // Run lengths are in bytes, so two Kanji count as 4. A run stays separate only if it saves more
  // than its header costs: 12a34 takes 52 bits as bytes but 62 when split in three, while 16
  // digits between letters take 68 bits instead of 128 and pay for the extra header. The Kanji
  // literal is split before its digits because a hex escape would swallow them.
  const Case cases[] = {
      {"A1", {{kQrAlphanumeric, 2}}},
      {"12a34", {{kQrByte, 5}}},
      {"\x88\x9F", {{kQrKanji, 2}}},
      {"ab\x88", {{kQrByte, 3}}},
      {"0123456789012", {{kQrNumeric, 13}}},
      {"HELLO WORLD", {{kQrAlphanumeric, 11}}},
      {"abc0123456789012345def", {{kQrByte, 3}, {kQrNumeric, 16}, {kQrByte, 3}}},
      {"\x93\xfa\x96\x7b" "12345678901234567890", {{kQrKanji, 4}, {kQrNumeric, 20}}},
      // 0x9F with a second byte above 0xFC and 0xEB with 0xC0 are no Kanji.
      {"\x9f\xfd", {{kQrByte, 2}}},
      {"\xeb\xc0", {{kQrByte, 2}}},
      {"\xeb\xbf", {{kQrKanji, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto encoder = std::make_unique<QrEncoder>();
    ASSERT_TRUE(encoder->Segment(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                 static_cast<int>(c.bytes.size()), 0));
    // Stops the case on a wrong count, so the loop below never asks for a run that does not exist.
    ASSERT_EQ(encoder->RunCount(), static_cast<int>(c.runs.size()));
    for (size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(static_cast<int>(encoder->RunMode(static_cast<int>(i))), static_cast<int>(c.runs[i].first)) << i;
      EXPECT_EQ(encoder->RunLength(static_cast<int>(i)), c.runs[i].second) << i;
    }
  }
  // 4 mode bits, 9 count bits and 11 bits for a pair make 24. Apart, the letter costs 4 + 9 + 6
  // and the digit 4 + 10 + 4, together 37, so A1 stays one run.
  EXPECT_EQ(QrEncoder::RunCost(kQrAlphanumeric, 2, 0), 24);
  EXPECT_EQ(QrEncoder::RunCost(kQrAlphanumeric, 1, 0) + QrEncoder::RunCost(kQrNumeric, 1, 0), 19 + 18);
}

TEST(QrEncoder, VersionsFollowTheCapacitiesAndCountWidths) {
  struct Case {
    std::string text;
    int level, version;
  };
  // The pairs sit on either side of a capacity limit. Version 1 at L holds 152 bits: 41 digits
  // need 4 + 10 + 130 + 7 = 151, 42 need 154. Version 9 holds 1856: 552 digits need 1854, 553 need
  // 1858.
  const Case cases[] = {
      {Digits(41), 0, 1},  {Digits(42), 0, 2},  {Digits(552), 0, 9}, {Digits(553), 0, 10},
      {Repeat("AB", 12) + "C", 0, 1}, {Repeat("AB", 13), 0, 2}, {Repeat("x", 17), 0, 1},
      {Repeat("x", 18), 0, 2},  {Repeat("x", 14), 1, 1},   {Repeat("x", 15), 1, 2},
      {Repeat("x", 11), 2, 1},  {Repeat("x", 12), 2, 2},   {Repeat("x", 7), 3, 1},
      {Repeat("x", 8), 3, 2},   {Repeat("x", 2953), 0, 40}, {Digits(7089), 0, 40},
      {Repeat("AB", 926), 3, 40}, {Repeat("\x93\xfa", 1817), 0, 40}, {Repeat("\x93\xfa", 8), 1, 1}, {Repeat("\x93\xfa", 9), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " level " + std::to_string(c.level));
    EXPECT_EQ(VersionOf(c.text, c.level), c.version);
  }
  // One past the largest version fails.
  EXPECT_EQ(VersionOf(Repeat("x", 2954), 0), 0);
  // 7089 digits fill the 23648 bits of version 40 exactly, leaving no room for a terminator, and
  // must still be accepted; one more digit needs 4 bits too many.
  EXPECT_EQ(VersionOf(Digits(7090), 0), 0);
  EXPECT_EQ(VersionOf(Repeat("\x93\xfa", 1818), 0), 0);
}

TEST(QrEncoder, ATextOfVersionTenUsesTheWiderCountFields) {
  auto encoder = std::make_unique<QrEncoder>();
  std::string digits = Digits(553);
  // A length of 0 with a non-empty text means that the text runs to its terminating zero.
  ASSERT_TRUE(encoder->EncodeData(0, 0, true, -1, digits.c_str(), 0));
  EXPECT_EQ(encoder->version, 10);
  // Mode, a 12-bit count, 184 groups of three and one digit, the terminator.
  EXPECT_EQ(encoder->StreamBits(), 4 + 12 + 10 * 184 + 4 + 4);
}

TEST(QrEncoder, RequestedVersionsAndMasks) {
  auto encoder = std::make_unique<QrEncoder>();
  // The arguments after the level are the version, whether it may grow, and the mask; -1 as mask
  // leaves the choice to the encoder.
  EXPECT_TRUE(encoder->EncodeData(1, 5, false, 3, "HELLO", 0));
  EXPECT_EQ(encoder->version, 5);
  EXPECT_EQ(encoder->size, 37);
  EXPECT_EQ(encoder->mask, 3);
  std::string digits = Digits(100);
  // 100 digits need 348 bits. Version 1 at M holds 128, so a fixed version fails; when growth is
  // allowed, version 2 with 224 is passed over and version 3 with 352 fits.
  EXPECT_FALSE(encoder->EncodeData(1, 1, false, -1, digits.c_str(), 0));
  EXPECT_TRUE(encoder->EncodeData(1, 1, true, -1, digits.c_str(), 0));
  EXPECT_EQ(encoder->version, 3);
  EXPECT_FALSE(encoder->EncodeData(1, 0, true, -1, "", 0));
  // Level 4 lies outside the range 0 to 3 and is refused.
  EXPECT_FALSE(encoder->EncodeData(4, 0, true, -1, "A", 0));
}

TEST(QrEncoder, TheChosenMaskHasTheLowestScoreAndTiesKeepTheLowerNumber) {
  const char* texts[] = {"A", "HELLO WORLD", "https://example.org/map#18/35.68/139.76", "0000000000"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto encoder = std::make_unique<QrEncoder>();
    ASSERT_TRUE(encoder->EncodeData(2, 0, true, -1, text, 0));
    int chosen = encoder->mask;
    int scores[8];
    for (int m = 0; m < 8; ++m) {
      auto fixed = std::make_unique<QrEncoder>();
      // Forcing each mask in turn on the same text gives the scores that the automatic choice had
      // to compare.
      ASSERT_TRUE(fixed->EncodeData(2, 0, true, m, text, 0));
      scores[m] = fixed->Score();
    }
    for (int m = 0; m < 8; ++m) {
      // Lower masks must score strictly worse, higher ones may tie. If masks 2 and 5 shared the
      // lowest score, choosing 5 would fail here at mask 2.
      if (m < chosen) {
        EXPECT_GT(scores[m], scores[chosen]) << m;
      } else {
        EXPECT_GE(scores[m], scores[chosen]) << m;
      }
    }
  }
}

TEST(QrEncoder, TheScoreCountsRunsSquaresFindersAndBalance) {
  // An all-light 21 x 21 square: 21 runs of 21 in each direction (19 each),
  // 400 squares (3 each), and a light share of 100 % (100 points).
  auto encoder = std::make_unique<QrEncoder>();
  // Size and modules are set by hand, without encoding, so that each penalty can be counted. A run
  // of n modules, from five up, costs n - 2.
  encoder->size = 21;
  std::memset(encoder->matrix, 0, sizeof encoder->matrix);
  EXPECT_EQ(encoder->Score(), 2 * 21 * 19 + 400 * 3 + 100);
  // Row 10 reads dark, light, dark x 3, light, dark from its left edge and is
  // light after: rows 20 x 19 + 12 (its run of 14); columns 16 x 19 + 5 x
  // (8 + 8); squares 400 - 14 (those of rows 9 to 11 over a dark module);
  // one finder-like place (40); light share 98 % (90).
  const int pattern[7] = {1, 0, 1, 1, 1, 0, 1};
  // The matrix is indexed by column first, then row. Five dark modules leave 436 of 441 light,
  // which counts as 98 %.
  for (int x = 0; x < 7; ++x) encoder->matrix[x][10] = pattern[x] ? kQrDataDark : 0;
  EXPECT_EQ(encoder->Score(), 392 + 384 + 386 * 3 + 40 + 90);
  // Moved one module right (one light module before it, the edge beyond):
  // rows 380 + 11, squares 400 - 16, still one finder-like place.
  for (int x = 0; x < 21; ++x) encoder->matrix[x][10] = 0;
  for (int x = 0; x < 7; ++x) encoder->matrix[x + 1][10] = pattern[x] ? kQrDataDark : 0;
  EXPECT_EQ(encoder->Score(), 380 + 11 + 384 + 384 * 3 + 40 + 90);
  // A dark module just after it takes the finder-like place away: rows
  // 380 + 10, columns 15 x 19 + 6 x 16, squares 400 - 18.
  encoder->matrix[8][10] = kQrDataDark;
  // The 1-1-3-1-1 pattern is still there, but it now has a dark module on one side and a single
  // light one on the other; the edge beyond does not count as light.
  EXPECT_EQ(encoder->Score(), 390 + 381 + 382 * 3 + 90);
}

TEST(QrBitmap, HeaderRowsAndQuietZone) {
  DibPtr plain(RenderQrMatrixToDib("A", 1, 0));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->biSize, 40u);
  EXPECT_EQ(plain->biWidth, 21);
  EXPECT_EQ(plain->biHeight, 21);
  EXPECT_EQ(plain->biPlanes, 1);
  EXPECT_EQ(plain->biBitCount, 24);
  EXPECT_EQ(plain->biCompression, 0u);
  // 64 is the padded stride of a 21-pixel row, not its 63 bytes of colour.
  EXPECT_EQ(plain->biSizeImage, static_cast<unsigned>(64 * 21));
  // Finder at the top-left as displayed: dark corner, light ring, dark core.
  EXPECT_TRUE(BlackAt(plain.get(), 0, 0));
  EXPECT_FALSE(BlackAt(plain.get(), 1, 1));
  EXPECT_TRUE(BlackAt(plain.get(), 3, 3));
  EXPECT_FALSE(BlackAt(plain.get(), 7, 7));
  // The always-dark module at column 8, row size - 8.
  EXPECT_TRUE(BlackAt(plain.get(), 8, 13));
  // The first row in memory is the bottom row: bottom-left finder's edge.
  EXPECT_EQ(Pixels(plain.get())[0], 0);

  DibPtr framed(RenderQrMatrixToDib("A", 2, 2));
  ASSERT_TRUE(framed);
  // The third argument is the margin in modules on each side: 21 + 2 * 2 = 25, and the finder's
  // corner moves to (2, 2).
  EXPECT_EQ(framed->biWidth, 25);
  EXPECT_EQ(framed->biHeight, 25);
  EXPECT_FALSE(BlackAt(framed.get(), 1, 1));
  EXPECT_TRUE(BlackAt(framed.get(), 2, 2));

  EXPECT_FALSE(RenderQrMatrixToDib("", 1, 1));
  EXPECT_FALSE(EncodeQrSymbolToDib(u"", 1, 1));
  // Level H ends at 1273 bytes in version 40, so 1300 cannot be drawn and the result is null.
  EXPECT_FALSE(RenderQrMatrixToDib(Repeat("x", 1300).c_str(), 3, 1));
}

TEST(QrBitmap, ZbarReadsWhatIsDrawn) {
  if (!ZbarAvailable()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  TestScratch scratch;
  struct Case {
    std::string bytes;
    int level;
  };
  const std::string url = "https://maps.example.org/?ll=35.681236,139.767125&z=18";
  const Case cases[] = {
      {"0123456789", 0},
      {Digits(41), 0},
      {Digits(42), 1},
      {Digits(553), 0},
      {Digits(3000), 3},
      {"HELLO WORLD $%*+-./:", 2},
      {Repeat("AB", 13), 0},
      {url, 1},
      {url, 2},
      {"caf\xc3\xa9 \xe3\x81\x82", 0},
      {Sjis(u"日本語の地図"), 2},
      {Sjis(u"測点No.12 地番1234-5"), 1},
      {Sjis(u"東京都千代田区丸の内一丁目") + Digits(30) + "ABC", 3},
      {"abc0123456789012345def", 3},
      {"12a34", 1},
      {Repeat("x", 400), 0},
      {Repeat("Z", 1000), 2},
      {Repeat("x", 2953), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 30) + " level " + std::to_string(c.level));
    DibPtr dib(RenderQrMatrixToDib(c.bytes.c_str(), c.level, 4));
    ASSERT_TRUE(dib);
    std::string read = DecodeWithZbar(dib.get(), scratch);
    // The comparison is byte for byte, so Shift_JIS and UTF-8 inputs must come back in the
    // encoding they went in with.
    EXPECT_EQ(read, c.bytes);
  }
}

TEST(QrBitmap, WideTextsGoThroughShiftJisIntoKanji) {
  if (!ZbarAvailable()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  TestScratch scratch;
  // Kanji and a space: one 8-bit run is cheaper than Kanji, alphanumeric,
  // Kanji, so this text reads back through the 8-bit mode.
  const char16_t* text = u"基準点 京都市左京区";
  DibPtr dib(EncodeQrSymbolToDib(text, 2, 2));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DecodeWithZbar(dib.get(), scratch), Sjis(text));
  const char16_t* kanji = u"京都市左京区";
  DibPtr kanjiDib(EncodeQrSymbolToDib(kanji, 2, 2));
  ASSERT_TRUE(kanjiDib);
  EXPECT_EQ(DecodeWithZbar(kanjiDib.get(), scratch), Sjis(kanji));
  auto encoder = std::make_unique<QrEncoder>();
  std::string bytes = Sjis(kanji);
  // The bitmap does not tell which mode was used, so the same bytes are encoded once more to
  // inspect the runs.
  ASSERT_TRUE(encoder->EncodeData(2, 0, true, -1, bytes.c_str(), 0));
  ASSERT_EQ(encoder->RunCount(), 1);
  EXPECT_EQ(static_cast<int>(encoder->RunMode(0)), static_cast<int>(kQrKanji));
  // Six characters: 4 + 8 + 6 x 13 bits and the terminator.
  EXPECT_EQ(encoder->StreamBits(), 4 + 8 + 78 + 4);
}
