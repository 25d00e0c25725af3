// The stored form of a screen overlay: every field at its offset in the
// 636-byte record, the texts and the deflated picture behind their entries,
// the round trip, and damaged or short records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "core/orv_screen_overlay.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_zlib_stream.h"
#include "../support/test_dib.h"
#include "../support/test_scratch.h"

namespace {

using orv_le::GetF32;
using orv_le::GetF64;
using orv_le::GetI32;
using orv_le::GetI64;
using orv_le::GetU32;

// A w by h picture whose colours are a pattern of their position.
PackedDib* Picture(int w, int h, int colours = 0) {
  // The colour changes with both column and row, (1, 0) giving 0x010305 and (0, 1) giving
  // 0x070003, so shifted or exchanged rows show up in a byte comparison.
  return test_support::MakeDib24(w, h, [](int x, int top) { return static_cast<uint32_t>(x * 0x10305 + top * 0x70003); },
                                 colours);
}

using test_support::DibBytes;

// Returns all that Write puts out: the 636-byte record plus the texts and picture data behind it.
// A size of exactly 636 therefore means that nothing follows the record.
std::vector<uint8_t> Stored(const OrvScreenOverlay& overlay) {
  QyMemFile memory;
  overlay.Write(&memory);
  std::vector<uint8_t> bytes(memory.GetLength());
  // Writing leaves the position at the end of the file, so without this step the read would find
  // no bytes.
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Reads bytes into the overlay with the given available length.
int ReadBack(std::vector<uint8_t> bytes, OrvScreenOverlay* overlay, uint64_t length) {
  // The file works on the by-value copy of the bytes, which outlives it. The length is passed
  // separately so that a caller can announce more or less than the file really holds.
  QyMemFile memory(bytes.data(), bytes.size(), 0, false);
  return overlay->Read(&memory, length);
}

// Follows one 16-byte text entry: byte length, character count, then a 64-bit offset counted from
// the start of the record. The entry must not be empty, because its zero offset would lead back to
// the record's own first bytes.
std::u16string Text(const std::vector<uint8_t>& bytes, size_t entryAt) {
  // The byte length includes the 4-byte count in front of the characters, so a text of 6
  // characters has length 4 + 2 * 6 = 16.
  const int32_t length = GetI32(&bytes[entryAt]), count = GetI32(&bytes[entryAt + 4]);
  const int64_t offset = GetI64(&bytes[entryAt + 8]);
  EXPECT_EQ(length, 4 + 2 * count);
  EXPECT_EQ(GetI32(&bytes[offset]), count) << "the plain counted form";
  std::u16string text;
  // Characters are UTF-16 units with the low byte first: the bytes ED 30 give U+30ED.
  for (int i = 0; i < count; ++i) text += static_cast<char16_t>(bytes[offset + 4 + 2 * i] | bytes[offset + 5 + 2 * i] << 8);
  return text;
}

// One set of values that Fill puts into an overlay and the field test expects in the bytes. The
// rows are initialised by position, so a member moved or inserted here must move in each row too.
struct FieldValues {
  const char* what;
  int32_t shown;
  double imageX, imageY;
  int32_t imageXUnits, imageYUnits;
  double screenX, screenY;
  int32_t screenXUnits, screenYUnits;
  double sizeX, sizeY;
  int32_t sizeXUnits, sizeYUnits;
  double rotation;
  uint32_t key;
  int32_t opacity;
  ScaleDispControl scale;
  std::u16string name, path;
};

void Fill(OrvScreenOverlay* overlay, const FieldValues& v) {
  overlay->SetShown(v.shown);
  overlay->SetImageAnchor(v.imageX, v.imageY);
  overlay->SetImageAnchorUnits(v.imageXUnits, v.imageYUnits);
  overlay->SetScreenAnchor(v.screenX, v.screenY);
  overlay->SetScreenAnchorUnits(v.screenXUnits, v.screenYUnits);
  // Sizes have to be above 0 in the rows, since SetSize replaces others with 1.0 in fractions and
  // the record would then differ from the row.
  overlay->SetSize(v.sizeX, v.sizeY, v.sizeXUnits, v.sizeYUnits);
  overlay->SetRotation(v.rotation);
  // The picture is the same for each row: 5 pixels of 3 bytes are 15, padded to a stride of 16, so
  // its whole size is 40 + 16 * 3 = 88 bytes.
  overlay->SetImage(Picture(5, 3), v.key, v.opacity);
  overlay->GetScaleDispControl() = v.scale;
  overlay->SetName(v.name);
  overlay->SetImagePath(v.path);
}

// Checks the bytes at literal offsets first and the read-back second. A round trip alone would
// still pass if writer and reader moved a field together, while existing records became
// unreadable.
TEST(OrvScreenOverlayRecord, EveryFieldStandsAtItsOffsetAndReadsBack) {
  // X and Y mostly differ within a row so that exchanged fields are noticed. The last row also has
  // units of 7 and -1, which have to be stored and read back as they are.
  const FieldValues table[] = {
      {"a logo in the lower left", 1, 0.25, 0.75, 0, 1, 10, 12, 1, 1, 64, 32, 1, 1, 0, 0x80FF00FF, 128,
       {1, 50000.0f, 1000.0f}, u"ロゴ", u"files/logo.png"},
      {"inset units and a turn", 1, 3, 4, 2, 2, 5, 6, 2, 0, 0.5, 2, 0, 0, -33.5, 0x00123456, 0, {0, 0, 0},
       u"credit", u"http://example.org/c.png?x=1&y=2"},
      {"hidden, no texts", 0, 0, 0, 7, -1, 0, 0, 0, 0, 1, 1, 0, 0, 90, 0, 255, {2, 0, 25000.0f}, u"", u""},
  };
  for (const FieldValues& v : table) {
    SCOPED_TRACE(v.what);
    OrvScreenOverlay overlay;
    Fill(&overlay, v);
    const std::vector<uint8_t> bytes = Stored(overlay);
    // The checks below index up to byte 635 without a bounds check, so a shorter result has to end
    // the test here.
    ASSERT_GE(bytes.size(), 636u);
    EXPECT_EQ(GetI32(&bytes[0]), 636);
    EXPECT_EQ(GetI32(&bytes[4]), v.shown);
    EXPECT_EQ(GetI64(&bytes[8]), 0);
    EXPECT_EQ(GetF64(&bytes[16]), v.imageX);
    EXPECT_EQ(GetF64(&bytes[24]), v.imageY);
    EXPECT_EQ(GetI32(&bytes[32]), v.imageXUnits);
    EXPECT_EQ(GetI32(&bytes[36]), v.imageYUnits);
    EXPECT_EQ(GetF64(&bytes[40]), v.screenX);
    EXPECT_EQ(GetF64(&bytes[48]), v.screenY);
    EXPECT_EQ(GetI32(&bytes[56]), v.screenXUnits);
    EXPECT_EQ(GetI32(&bytes[60]), v.screenYUnits);
    EXPECT_EQ(GetF64(&bytes[64]), v.sizeX);
    EXPECT_EQ(GetF64(&bytes[72]), v.sizeY);
    EXPECT_EQ(GetI32(&bytes[80]), v.sizeXUnits);
    EXPECT_EQ(GetI32(&bytes[84]), v.sizeYUnits);
    EXPECT_EQ(GetU32(&bytes[88]), v.key);
    EXPECT_EQ(GetI32(&bytes[92]), v.opacity);
    EXPECT_EQ(GetI32(&bytes[96]), v.scale.Ctrl);
    EXPECT_EQ(GetF32(&bytes[100]), v.scale.MinDenomi);
    EXPECT_EQ(GetF32(&bytes[104]), v.scale.MaxDenomi);
    EXPECT_EQ(GetF64(&bytes[108]), v.rotation);
    // The reserved bytes are 116 to 315 and 364 to 635. Between them stand three entries of 16
    // bytes: name at 316, picture at 332 and path at 348.
    for (size_t at : {116u, 364u}) {
      const size_t end = at == 116 ? 316 : 636;
      for (size_t i = at; i < end; ++i) ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
    }
    // The texts: an empty one leaves its entry all zero.
    for (auto [at, text] : {std::pair<size_t, const std::u16string*>{316, &v.name}, {348, &v.path}}) {
      if (text->empty()) {
        for (size_t i = at; i < at + 16; ++i) EXPECT_EQ(bytes[i], 0);
      } else {
        EXPECT_EQ(Text(bytes, at), *text);
      }
    }
    // The picture entry: deflated count, whole count, offset after the name.
    EXPECT_EQ(GetI32(&bytes[336]), 40 + 16 * 3);
    // The deflated size depends on the compressor, so only its being above 0 is checked.
    EXPECT_GT(GetI32(&bytes[332]), 0);
    const int64_t pictureAt = GetI64(&bytes[340]);
    // The picture follows the name directly: after a name of two characters it starts at 636 + 4 +
    // 4 = 644, and without a name at 636. The path's text can therefore only come after the
    // picture.
    EXPECT_EQ(pictureAt, v.name.empty() ? 636 : 636 + 4 + 2 * static_cast<int64_t>(v.name.size()));
    EXPECT_EQ(bytes[pictureAt] & 0x0F, 8) << "a zlib stream (deflate method)";

    OrvScreenOverlay back;
    ASSERT_EQ(ReadBack(bytes, &back, bytes.size()), 1);
    // The number belongs to the object and is not restored from the record.
    EXPECT_NE(back.Number(), overlay.Number());
    EXPECT_EQ(back.Shown(), v.shown);
    EXPECT_EQ(back.ImageXUnits(), v.imageXUnits);
    EXPECT_EQ(back.ImageYUnits(), v.imageYUnits);
    EXPECT_EQ(back.ScreenYUnits(), v.screenYUnits);
    EXPECT_EQ(back.Rotation(), v.rotation);
    EXPECT_EQ(back.TransparentColor(), v.key);
    EXPECT_EQ(back.Opacity(), v.opacity);
    EXPECT_EQ(back.GetName(), v.name);
    EXPECT_EQ(back.ImagePath(), v.path);
    ASSERT_NE(back.GetImage(), nullptr);
    EXPECT_EQ(std::memcmp(back.GetImage(), overlay.GetImage(), DibBytes(overlay.GetImage())), 0);
    // Writing again also covers the stored fields that have no getter check above, such as the
    // anchors, the sizes and the scale control.
    EXPECT_EQ(Stored(back), bytes) << "written again byte for byte";
  }
}

// The whole size has to count the colour table between header and pixels. Otherwise the stored
// picture would lose its last bytes.
TEST(OrvScreenOverlayRecord, APictureWithAColourTableKeepsItsTable) {
  OrvScreenOverlay overlay;
  overlay.SetShown(1);
  PackedDib* picture = Picture(3, 2, 4);
  // Turns the 24-bit block into an 8-bit one. The rows shrink from a stride of 12 to one of 4, so
  // the pixels still fit in the memory allocated for them.
  picture->biBitCount = 8;
  // The length is given as 16 because the table of four 4-byte colours contains zero bytes.
  std::memcpy(QyDibColorTable(picture), "\x01\x02\x03\x00\x10\x20\x30\x00\xAA\xBB\xCC\x00\xFF\xEE\xDD\x00", 16);
  overlay.SetImage(picture, 0, 0);
  const std::vector<uint8_t> bytes = Stored(overlay);
  // Only the 4 colours in use are counted, not the 256 that 8 bits allow: 40 + 16 + 4 * 2 = 64.
  EXPECT_EQ(GetI32(&bytes[336]), 40 + 16 + 4 * 2);
  OrvScreenOverlay back;
  ASSERT_EQ(ReadBack(bytes, &back, bytes.size()), 1);
  ASSERT_NE(back.GetImage(), nullptr);
  EXPECT_EQ(std::memcmp(back.GetImage(), picture, 40 + 16 + 8), 0);
}

// The picture's bytes are a zlib stream that a zlib of its own inflates to
// the whole picture.
TEST(OrvScreenOverlayRecord, ThePictureInflatesWithPythonsZlib) {
  OrvScreenOverlay overlay;
  overlay.SetShown(1);
  overlay.SetImage(Picture(17, 9), 0, 0);
  const std::vector<uint8_t> bytes = Stored(overlay);
  TestScratch dir;
  const std::string path = dir.Path("overlay.bin");
  // The temporary stream is closed at the end of this statement, so the data is on disk before the
  // command opens the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The script unpacks the picture entry at 332 as two 32-bit counts and a 64-bit offset, inflates
  // that slice, and compares the length with the whole count. From the picture's header it prints
  // size, width, height and, skipping the planes in h[3], the bit count.
  const std::string command =
      "/usr/bin/python3 -c \"import sys,struct,zlib; b=open(sys.argv[1],'rb').read(); "
      "n,u,o=struct.unpack_from('<iiq',b,332); p=zlib.decompress(b[o:o+n]); "
      "h=struct.unpack_from('<IiiHHI',p); print(len(p)==u, h[0], h[1], h[2], h[4])\" " + path;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  // The pipe is closed before the result is asserted, so a command without output does not leave
  // it open.
  pclose(pipe);
  ASSERT_TRUE(got);
  EXPECT_STREQ(line, "True 40 17 9 24\n");
}

TEST(OrvScreenOverlayRecord, ShortOrForeignRecordsAreRefusedAndChangeNothing) {
  OrvScreenOverlay source;
  source.SetShown(1);
  source.SetName(u"stored");
  std::vector<uint8_t> bytes = Stored(source);

  // The same target goes through all three refusals, so a field changed by one of them would still
  // show at the end.
  OrvScreenOverlay target;
  target.SetName(u"kept");
  target.SetRotation(12);
  EXPECT_EQ(ReadBack(bytes, &target, 635), 0) << "less than a record available";
  // Here the announced length is sufficient but the file holds only 600 bytes, so the reader also
  // has to notice a read that comes up short.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 600);
  EXPECT_EQ(ReadBack(cut, &target, 636), 0) << "the file ends inside the record";
  std::vector<uint8_t> foreign = bytes;
  orv_le::PutI32(foreign.data(), 640);
  EXPECT_EQ(ReadBack(foreign, &target, foreign.size()), 0) << "another record size";
  EXPECT_EQ(target.GetName(), u"kept");
  EXPECT_EQ(target.Rotation(), 12);
}

// A named change to the stored bytes. The functions patch the picture entry or the data behind it,
// and may shorten the vector.
struct Damage {
  const char* what;
  void (*apply)(std::vector<uint8_t>& bytes);
};

TEST(OrvScreenOverlayRecord, APictureThatDoesNotInflateWholeIsDropped) {
  // The functions use the entry's fields: deflated count at 332, whole count at 336, offset at
  // 340. For this 8 by 8 picture the whole count is 40 + 24 * 8 = 232, so the changed counts are
  // 233 and 228. Cutting the data also removes the path's text behind it, and the read still has
  // to answer 1.
  const Damage damages[] = {
      {"data cut short", [](std::vector<uint8_t>& b) { b.resize(GetI64(&b[340]) + GetI32(&b[332]) / 2); }},
      {"a larger whole count",
       [](std::vector<uint8_t>& b) { orv_le::PutI32(&b[336], GetI32(&b[336]) + 1); }},
      {"a smaller whole count",
       [](std::vector<uint8_t>& b) { orv_le::PutI32(&b[336], GetI32(&b[336]) - 4); }},
      {"bytes that are no zlib stream",
       [](std::vector<uint8_t>& b) { std::memset(&b[GetI64(&b[340])], 0x5A, GetI32(&b[332])); }},
      {"an offset beyond the record",
       [](std::vector<uint8_t>& b) { orv_le::PutI64(&b[340], static_cast<int64_t>(b.size()) + 100); }},
      {"a negative offset", [](std::vector<uint8_t>& b) { orv_le::PutI64(&b[340], -700); }},
      // (No picture of 2 GB is allocated for it: under the fuzzer's
      // allocation limit that was a finding.)
      {"a whole count its packed bytes cannot hold",
       [](std::vector<uint8_t>& b) { orv_le::PutI32(&b[336], INT32_MAX); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    OrvScreenOverlay source;
    source.SetShown(1);
    source.SetImage(Picture(8, 8), 0, 0);
    source.SetImagePath(u"p.png");
    std::vector<uint8_t> bytes = Stored(source);
    d.apply(bytes);
    OrvScreenOverlay back;
    // The overlay already has a picture, so a null image afterwards shows that the old one was
    // dropped as well, not kept in place of the damaged one.
    back.SetImage(Picture(2, 2), 0, 0);
    ASSERT_EQ(ReadBack(bytes, &back, bytes.size()), 1) << "the rest of the record still counts";
    EXPECT_EQ(back.GetImage(), nullptr);
    // The overlay is shown, so it is the absent picture that makes it invalid.
    EXPECT_FALSE(back.IsValid());
    EXPECT_EQ(back.Shown(), 1);
  }
}

// A picture whose own header claims more rows than the block holds would
// make drawing read past the block.
TEST(OrvScreenOverlayRecord, APictureWhoseHeaderClaimsMoreThanItsBlockIsDropped) {
  OrvScreenOverlay source;
  source.SetShown(1);
  PackedDib* picture = Picture(4, 4);
  source.SetImage(picture, 0, 0);
  std::vector<uint8_t> bytes = Stored(source);
  // The picture's block with a header that says 400 rows, deflated in the
  // place of the stored picture (its whole count still that of 4 rows).
  std::vector<uint8_t> block(DibBytes(picture));
  std::memcpy(block.data(), picture, block.size());
  // Byte 8 of the header is the height. With a stride of 12, 400 rows would need 40 + 4800 bytes,
  // while the block has 40 + 48 = 88.
  orv_le::PutI32(&block[8], 400);
  // Deflate can make a small block larger than its input, hence the spare room.
  std::vector<uint8_t> packed(block.size() + 256);
  int status = 0;
  const int64_t packedBytes = QyDeflateBuffer(block.data(), static_cast<int64_t>(block.size()), packed.data(),
                                              static_cast<int64_t>(packed.size()), nullptr, &status);
  ASSERT_EQ(status, 0);
  // Cuts the record where the picture starts and appends the new stream there, so the entry's
  // offset stays right and only the deflated count has to change. The stream still inflates to the
  // stored whole count, which leaves the header as the only reason to refuse it.
  bytes.resize(static_cast<size_t>(GetI64(&bytes[340])));
  bytes.insert(bytes.end(), packed.begin(), packed.begin() + packedBytes);
  orv_le::PutI32(&bytes[332], static_cast<int32_t>(packedBytes));
  OrvScreenOverlay back;
  ASSERT_EQ(ReadBack(bytes, &back, bytes.size()), 1);
  EXPECT_EQ(back.GetImage(), nullptr);
}

TEST(OrvScreenOverlayRecord, WithoutAValidPictureThePictureEntryIsEmpty) {
  OrvScreenOverlay none;
  none.SetShown(1);
  OrvScreenOverlay foreign;
  PackedDib* picture = Picture(2, 2);
  // The block is a normal picture except for its announced header size, which is not the 40 that a
  // valid picture has.
  picture->biSize = 108;
  foreign.SetImage(picture, 0, 0);
  for (const OrvScreenOverlay* overlay : {&none, &foreign}) {
    const std::vector<uint8_t> bytes = Stored(*overlay);
    EXPECT_EQ(bytes.size(), 636u);
    for (size_t i = 332; i < 348; ++i) EXPECT_EQ(bytes[i], 0);
  }
}

TEST(OrvScreenOverlayRecord, CopyFromCarriesTheWholeOverlay) {
  OrvScreenOverlay source;
  Fill(&source, {"copy", 1, 1, 2, 1, 1, 3, 4, 2, 2, 10, 20, 1, 1, 45, 0x80FFFFFF, 100, {1, 9000, 10},
                 u"名前", u"c.png"});
  OrvScreenOverlay copy;
  ASSERT_EQ(copy.CopyFrom(source), 1);
  // Comparing the stored forms covers each stored field, texts and picture included, without a
  // getter for each.
  EXPECT_EQ(Stored(copy), Stored(source));
}

}  // namespace
