// The WMF translator's text and bitmap records, record by record: texts of
// the font's code page become UTF-16 with one advance a character, bitmaps
// keep their header, colours and rows, and the pattern forms without a
// bitmap fail the translation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "raster/orv_wmf_to_emf.h"

namespace {

// A Windows metafile put together word by word.
class WmfBuilder {
 public:
  // The size counts 16-bit words, not bytes, and includes the three words of size and function: a
  // record with one parameter is 4 words long. It is stored low word first.
  void Record(uint16_t function, const std::vector<uint16_t>& params) {
    const uint32_t words = static_cast<uint32_t>(3 + params.size());
    records_.push_back(static_cast<uint16_t>(words & 0xFFFF));
    records_.push_back(static_cast<uint16_t>(words >> 16));
    records_.push_back(function);
    records_.insert(records_.end(), params.begin(), params.end());
  }
  // Packs two bytes to a word, the earlier one in the low half, so that Finish writes them back in
  // their original order. An odd last byte gets a zero above it, since records are whole words.
  static void Bytes(std::vector<uint16_t>* params, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i += 2)
      params->push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                              (i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0)));
  }
  // Appends the end record, a bare 3-word record of function 0, and puts the 9-word header in
  // front. Call it once, after the last Record: it adds to records_, so a second call would add
  // another end record.
  std::vector<uint8_t> Finish() {
    Record(0, {});
    std::vector<uint16_t> words = {1, 9, 0x0300, 0, 0, 4, 0, 0, 0};
    const uint32_t total = static_cast<uint32_t>(words.size() + records_.size());
    // The file size is also in words and covers the header, so it can only be filled in once all
    // records are there.
    words[3] = static_cast<uint16_t>(total & 0xFFFF), words[4] = static_cast<uint16_t>(total >> 16);
    words.insert(words.end(), records_.begin(), records_.end());
    std::vector<uint8_t> bytes(2 * words.size());
    for (size_t i = 0; i < words.size(); ++i) orv_le::PutU16(bytes.data() + 2 * i, words[i]);
    return bytes;
  }

 private:
  std::vector<uint16_t> records_;
};

// One record cut out of the EMF. Offsets count from the record's first byte, its type and size
// included, which is also how the offsets stored inside a record count. Reads are not checked
// against the length.
struct EmfRecord {
  uint32_t type;
  std::vector<uint8_t> bytes;
  uint32_t U32(size_t at) const { return orv_le::GetU32(bytes.data() + at); }
  std::u16string Text(size_t at, size_t chars) const {
    std::u16string text;
    for (size_t i = 0; i < chars; ++i) text.push_back(static_cast<char16_t>(orv_le::GetU16(bytes.data() + at + 2 * i)));
    return text;
  }
};

// Splits the EMF by the byte size in the second word of each record. The bytes are copied, so the
// result does not depend on emf afterwards.
std::vector<EmfRecord> Records(const std::vector<uint8_t>& emf) {
  std::vector<EmfRecord> records;
  for (size_t at = 0; at + 8 <= emf.size();) {
    const uint32_t size = orv_le::GetU32(emf.data() + at + 4);
    // A size under 8 could not hold its own type and size, and 0 would loop forever. The walk ends
    // there or at a record that runs past the end, keeping what it has read.
    if (size < 8 || at + size > emf.size()) break;
    records.push_back({orv_le::GetU32(emf.data() + at), {emf.begin() + at, emf.begin() + at + size}});
    at += size;
  }
  return records;
}

// The pointers lead into records, which must stay alive and unchanged while they are used.
std::vector<const EmfRecord*> OfType(const std::vector<EmfRecord>& records, uint32_t type) {
  std::vector<const EmfRecord*> found;
  for (const EmfRecord& r : records)
    if (r.type == type) found.push_back(&r);
  return found;
}

// A 40-byte header of a 24-bit 2 x 1 bitmap and its one row.
std::string TinyDib() {
  // Two pixels of 3 bytes make 6, and rows are padded to a multiple of 4, hence 8. Header fields
  // not set below stay zero.
  std::string dib(40 + 8, '\0');
  auto* d = reinterpret_cast<uint8_t*>(dib.data());
  orv_le::PutU32(d, 40), orv_le::PutI32(d + 4, 2), orv_le::PutI32(d + 8, 1);
  orv_le::PutU16(d + 12, 1), orv_le::PutU16(d + 14, 24);
  const uint8_t row[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, green (blue first), padding
  std::memcpy(d + 40, row, 8);
  return dib;
}

TEST(WmfToEmf, TextsOfTheFontsCodePageBecomeUnicodeWithAnAdvanceAChar) {
  const std::string face = QyWideToMultiByteStr(u"ＭＳ ゴシック", 932);
  const std::string text = QyWideToMultiByteStr(u"測量点", 932);
  ASSERT_EQ(text.size(), 6u);
  WmfBuilder wmf;
  // Height, width, escapement, orientation and weight take a word each, then come byte pairs. The
  // character set is the high byte of its pair, hence the shift; 128 is the one that goes with
  // code page 932.
  std::vector<uint16_t> font = {static_cast<uint16_t>(-20), 0, 0, 0, 400, 0, 128 << 8, 0, 0};
  // The face name is filled up with zeros to its fixed 32 bytes.
  WmfBuilder::Bytes(&font, face + std::string(32 - face.size(), '\0'));
  wmf.Record(0x02FB, font);
  // Selects object 0, the font just created, so both texts below are read in its code page.
  wmf.Record(0x012D, {0});
  // In order: y, x, the byte count, the options and the clip rectangle as left, top, right,
  // bottom.
  std::vector<uint16_t> ext = {50, 10, 6, 4, 0, 0, 100, 60};
  WmfBuilder::Bytes(&ext, text);
  // The WMF has one advance for each byte, so a two-byte character takes two: 10 and 0 must come
  // out as a single 10.
  for (uint16_t dx : {10, 0, 12, 0, 14, 0}) ext.push_back(dx);
  wmf.Record(0x0A32, ext);
  std::vector<uint16_t> plain = {2};
  WmfBuilder::Bytes(&plain, "AB");
  plain.push_back(7), plain.push_back(5);  // y, x
  wmf.Record(0x0521, plain);
  const std::vector<uint8_t> bytes = wmf.Finish();
  const std::vector<uint8_t> emf = OrvWmfBytesToEmf(bytes.data(), bytes.size());
  ASSERT_FALSE(emf.empty());
  const std::vector<EmfRecord> records = Records(emf);
  const auto fonts = OfType(records, 82);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->bytes[8 + 4 + 20 + 3], 128) << "the character set";
  EXPECT_EQ(fonts[0]->Text(8 + 4 + 28, 7), u"ＭＳ ゴシック");
  const auto texts = OfType(records, 84);
  ASSERT_EQ(texts.size(), 2u);
  const EmfRecord& first = *texts[0];
  EXPECT_EQ(static_cast<int32_t>(first.U32(36)), 10);
  EXPECT_EQ(static_cast<int32_t>(first.U32(40)), 50);
  // Six bytes in, three characters out: the count is of UTF-16 units.
  ASSERT_EQ(first.U32(44), 3u);
  EXPECT_EQ(first.U32(52), 4u) << "clipped";
  EXPECT_EQ(first.U32(64), 100u);
  EXPECT_EQ(first.U32(68), 60u);
  EXPECT_EQ(first.Text(first.U32(48), 3), u"測量点");
  const uint32_t dx = first.U32(72);
  EXPECT_EQ(first.U32(dx), 10u);
  EXPECT_EQ(first.U32(dx + 4), 12u);
  EXPECT_EQ(first.U32(dx + 8), 14u);
  const EmfRecord& second = *texts[1];
  EXPECT_EQ(static_cast<int32_t>(second.U32(36)), 5);
  EXPECT_EQ(static_cast<int32_t>(second.U32(40)), 7);
  EXPECT_EQ(second.Text(second.U32(48), 2), u"AB");
}

TEST(WmfToEmf, BitmapsKeepTheirHeaderColoursAndRows) {
  const std::string dib = TinyDib();
  struct Case {
    uint16_t function;
    std::vector<uint16_t> head;  // the parameters before the bitmap
    int dest[4];                 // x, y, width, height
    int source[4];
  } cases[] = {
      {0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 30, 40, 20, 10}, {10, 20, 40, 30}, {0, 0, 2, 1}},  // STRETCHDIB
      {0x0B41, {0x0020, 0x00CC, 1, 2, 0, 0, 30, 40, 20, 10}, {10, 20, 40, 30}, {0, 0, 2, 1}},     // DIBSTRETCHBLT
      {0x0940, {0x0020, 0x00CC, 0, 0, 1, 2, 20, 10}, {10, 20, 2, 1}, {0, 0, 2, 1}},              // DIBBITBLT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    WmfBuilder wmf;
    std::vector<uint16_t> params = c.head;
    WmfBuilder::Bytes(&params, dib);
    // The parameters run backwards, from raster operation to destination x, and the bitmap follows
    // them.
    wmf.Record(c.function, params);
    const std::vector<uint8_t> bytes = wmf.Finish();
    const std::vector<uint8_t> emf = OrvWmfBytesToEmf(bytes.data(), bytes.size());
    ASSERT_FALSE(emf.empty());
    const std::vector<EmfRecord> records = Records(emf);
    const auto blits = OfType(records, 81);
    // Stops the whole test on failure, since blits[0] is read next.
    ASSERT_EQ(blits.size(), 1u);
    const EmfRecord& r = *blits[0];
    EXPECT_EQ(static_cast<int32_t>(r.U32(24)), c.dest[0]);
    EXPECT_EQ(static_cast<int32_t>(r.U32(28)), c.dest[1]);
    EXPECT_EQ(static_cast<int32_t>(r.U32(72)), c.dest[2]);
    EXPECT_EQ(static_cast<int32_t>(r.U32(76)), c.dest[3]);
    EXPECT_EQ(static_cast<int32_t>(r.U32(40)), c.source[2]);
    EXPECT_EQ(static_cast<int32_t>(r.U32(44)), c.source[3]);
    EXPECT_EQ(r.U32(68), 0x00CC0020u) << "the raster operation";
    ASSERT_EQ(r.U32(52), 40u);
    EXPECT_EQ(std::string(r.bytes.begin() + r.U32(48), r.bytes.begin() + r.U32(48) + 40), dib.substr(0, 40));
    ASSERT_EQ(r.U32(60), 8u);
    EXPECT_EQ(std::string(r.bytes.begin() + r.U32(56), r.bytes.begin() + r.U32(56) + 8), dib.substr(40));
    // The EMF header's bounds take the bitmap's place.
    EXPECT_EQ(orv_le::GetI32(emf.data() + 8), c.dest[0]);
    // For the stretched cases this is 10 + 40 = 50, for the unstretched one 10 + 2 = 12.
    EXPECT_EQ(orv_le::GetI32(emf.data() + 16), c.dest[0] + c.dest[2]);
  }
  // The forms without a bitmap, and a bitmap cut short, fail.
  for (const auto& [function, params] :
       {std::pair<uint16_t, std::vector<uint16_t>>{0x0940, {0x0020, 0x00CC, 0, 0, 0, 1, 2, 20, 10}},
        {0x0B41, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 30, 40, 20, 10}},
        {0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 30, 40, 20, 10, 40, 0}}}) {
    SCOPED_TRACE(function);
    WmfBuilder wmf;
    wmf.Record(function, params);
    const std::vector<uint8_t> bytes = wmf.Finish();
    // An empty result is how the translator reports failure. The last case holds just the first 4
    // bytes of a bitmap header that claims 40.
    EXPECT_TRUE(OrvWmfBytesToEmf(bytes.data(), bytes.size()).empty());
  }
}

}  // namespace
