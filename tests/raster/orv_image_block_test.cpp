/*
 * Saves images in block form, checks the stored bytes and reads them back. A test hands a DIB to
 * an OrvImage, SavedBlock turns the image into bytes, and EntryAt, I32At and I64At look at the
 * record, whose fields are counted from RecordStart(). ReadBack then loads the bytes into a fresh
 * image for comparison. Further tests patch, cut or overwrite those bytes to pin down which
 * answer, which error code and which old contents remain. Blocks are held in memory, and random
 * data comes from fixed seeds, so runs repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/orv_error_codes.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_zlib_stream.h"
#include "raster/orv_image.h"
#include "raster/orv_image_block.h"
#include "raster/orv_image_jpeg.h"
#include "image_block_test_util.h"
#include "raster_test_util.h"

using namespace raster_test;

namespace {

// This entry's count is not a number of items but the storage kind, with -1 for no picture; its
// length is the number of pixel bytes in the block.
constexpr int kPixelEntry = 31;

// An image holding a picture (owned by the image).
std::unique_ptr<OrvImage> ImageOf(PackedDib* dib) {
  // The caller's pointer stays usable only while the returned image lives and keeps this picture.
  // Tests that compare against it must hold on to the image.
  auto image = std::make_unique<OrvImage>();
  image->ExchangeDib(dib);
  return image;
}

// Returns the image even when reading fails, so that a test can check what was still filled in.
// The answer goes out through its own pointer, because 0 with error 0 is a valid outcome.
std::unique_ptr<OrvImage> ReadBack(const std::vector<uint8_t>& bytes, int* error, int* answer, int page = 0) {
  auto file = MemoryFile(bytes);
  auto image = std::make_unique<OrvImage>();
  *answer = image->ReadBlock(file.get(), page, error, nullptr);
  return image;
}

// One repeated byte makes a picture that packs very well. The row padding is filled too, and the
// colour table stays that of SampleDib.
PackedDib* FlatDib(int width, int height, int bits, uint8_t value) {
  PackedDib* dib = SampleDib(width, height, bits);
  std::memset(QyDibBits(dib), value, QyDibHeaderStride(*dib) * static_cast<size_t>(height));
  return dib;
}

// Random bytes hardly pack at all, which forces the writer to fall back to raw storage. The
// generator is created anew with the same seed, so equal sizes give equal pictures.
PackedDib* NoiseDib(int width, int height, int bits) {
  PackedDib* dib = SampleDib(width, height, bits);
  std::mt19937 random(7);
  uint8_t* rows = QyDibBits(dib);
  for (size_t i = 0; i < QyDibHeaderStride(*dib) * static_cast<size_t>(height); ++i)
    rows[i] = static_cast<uint8_t>(random());
  return dib;
}

// An 8-bit picture whose colour table holds greys only.
PackedDib* GreyDib(int width, int height) {
  // Grey means that red, green and blue are equal in the 256 table entries; that is what lets an
  // 8-bit picture be stored as JPEG. Entries are four bytes, and the fourth is left alone.
  PackedDib* dib = SampleDib(width, height, 8);
  uint8_t* table = QyDibColorTable(dib);
  for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y * QyDibHeaderStride(*dib) + x] = static_cast<uint8_t>((x * 4 + y * 2) & 0xFF);
  return dib;
}

// A 24-bit picture of slow gradients, which JPEG keeps closely.
PackedDib* SmoothDib(int width, int height) {
  // At the 64 x 32 used here no channel wraps: the highest values are 63 * 2 = 126, 31 * 3 = 93
  // and 100 + 63 + 31 = 194. From a width of 129 on the first channel would jump from 254 to 0, an
  // edge that JPEG keeps badly.
  PackedDib* dib = OrvAllocDib(width, height, 24, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = QyDibBits(dib) + y * QyDibHeaderStride(*dib);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 2);
      row[3 * x + 1] = static_cast<uint8_t>(y * 3);
      row[3 * x + 2] = static_cast<uint8_t>(100 + x + y);
    }
  }
  return dib;
}

// Compares colours rather than stored bytes, so indexed pictures are judged through their tables.
// The loops follow the size of a, so b must be at least as wide and high.
int MaxChannelDifference(const PackedDib* a, const PackedDib* b) {
  int worst = 0;
  for (int y = 0; y < a->biHeight; ++y) {
    for (int x = 0; x < a->biWidth; ++x) {
      const uint32_t p = PixelColour(a, x, y), q = PixelColour(b, x, y);
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - static_cast<int>((q >> (8 * c)) & 0xFF)));
    }
  }
  return worst;
}

}  // namespace

// The storage kind follows depth and storage compression; what is read back
// names the kind the pixels were stored with.
TEST(ImageBlock, StorageKindFollowsDepthAndCompression) {
  enum Picture { kSample, kFlat, kNoise, kGrey, kSmooth };
  struct Case {
    const char* name;
    int width, height, bits;
    Picture picture;
    int compress;
    int kind;       // entry 31's count
    bool packed;    // a stored size above 0
    int readCode;   // the storage compression after reading
    bool lossy;
  } cases[] = {
      {"24-bit JPEG", 64, 32, 24, kSmooth, 1, 1, true, 1, true},
      {"24-bit 1000 bytes LZ77 raw", 40, 8, 24, kSample, 0, 2, false, 2, false},
      {"24-bit LZ77 deflated", 64, 64, 24, kFlat, 0, 6, true, 6, false},
      {"24-bit NONE", 64, 64, 24, kFlat, 2, 2, false, 2, false},
      {"24-bit HD Photo", 64, 32, 24, kSmooth, 7, 7, true, 7, true},
      {"8-bit colours JPEG deflated", 64, 64, 8, kSample, 1, 6, true, 6, false},
      {"8-bit greys JPEG", 64, 64, 8, kGrey, 1, 1, true, 1, true},
      {"4-bit ZPPK deflated", 100, 40, 4, kFlat, 9, 6, true, 6, false},
      {"1-bit flat coded", 256, 64, 1, kFlat, 0, 5, true, 5, false},
      {"1-bit noise raw", 256, 64, 1, kNoise, 0, 5, false, 2, false},
      {"32-bit noise deflated raw", 64, 16, 32, kNoise, 6, 6, false, 6, false},
  };
  // The request is not always followed. A DIB of 40 + 120 * 8 = 1000 bytes stays raw as kind 2
  // though LZ77 was asked for, and an 8-bit picture with a colour table is deflated instead of
  // coded as JPEG. Raw 1-bit noise keeps kind 5 but reads back as 2, while raw 32-bit noise of
  // kind 6 reads back as 6.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedDib* dib = c.picture == kFlat    ? FlatDib(c.width, c.height, c.bits, 0x5A)
                     : c.picture == kNoise ? NoiseDib(c.width, c.height, c.bits)
                     : c.picture == kGrey  ? GreyDib(c.width, c.height)
                     : c.picture == kSmooth ? SmoothDib(c.width, c.height)
                                           : SampleDib(c.width, c.height, c.bits);
    auto image = ImageOf(dib);
    image->SetCompress(c.compress);
    const std::vector<uint8_t> bytes = SavedBlock(*image);
    const StoredEntry pixels = EntryAt(bytes, kPixelEntry);
    EXPECT_EQ(pixels.count, c.kind);
    // A stored size of 0 marks raw pixels; the entry's length is then the full DIB size, which
    // stands at offset 44 either way.
    const int64_t stored = I64At(bytes, RecordStart() + 52);
    EXPECT_EQ(stored > 0, c.packed);
    EXPECT_EQ(I64At(bytes, RecordStart() + 44), static_cast<int64_t>(DibTotalSize(dib)));
    EXPECT_EQ(pixels.length, c.packed ? stored : static_cast<int64_t>(DibTotalSize(dib)));
    int error = -1, answer = 0;
    auto back = ReadBack(bytes, &error, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back->GetCompress(), c.readCode);
    if (c.lossy) {
      ASSERT_NE(back->GetDib(), nullptr);
      EXPECT_EQ(back->GetBitCount(), c.bits);
      // Lossy coding can't return the exact bytes, so a difference of up to 40 in a channel is
      // accepted.
      EXPECT_LE(MaxChannelDifference(dib, back->GetDib()), 40);
    } else {
      ExpectSamePicture(dib, back->GetDib());
    }
  }
}

// A picture stored as JPEG is coded by the image's JPEG mode: bit 0
// progressive, bit 1 arithmetic; the frame marker names the coding.
TEST(ImageBlock, AJpegPictureIsCodedByTheImagesJpegMode) {
  // C0 is baseline, C2 progressive, C9 sequential with arithmetic coding and CA progressive with
  // arithmetic coding. Mode 3 sets both bits and so gives CA.
  const struct {
    int mode;
    uint8_t frame;  // the SOFn marker's second byte
  } cases[] = {{0, 0xC0}, {1, 0xC2}, {2, 0xC9}, {3, 0xCA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    PackedDib* dib = SmoothDib(64, 32);
    auto image = ImageOf(dib);
    image->SetCompress(1);
    image->SetJpegMode(c.mode);
    const std::vector<uint8_t> bytes = SavedBlock(*image);
    EXPECT_EQ(EntryAt(bytes, kPixelEntry).count, 1);
    int frame = -1;
    // Takes the first frame marker in the block. C4, C8 and CC fall in the same range but are not
    // frame headers: C4 defines Huffman tables, C8 is reserved and CC sets arithmetic
    // conditioning. If none is found, frame stays -1 and the check below fails.
    for (size_t i = 0; i + 1 < bytes.size() && frame < 0; ++i) {
      const uint8_t m = bytes[i + 1];
      if (bytes[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) frame = m;
    }
    EXPECT_EQ(frame, c.frame);
    int error = -1, answer = 0;
    auto back = ReadBack(bytes, &error, &answer);
    ASSERT_EQ(answer, 1);
    ASSERT_NE(back->GetDib(), nullptr);
    EXPECT_LE(MaxChannelDifference(dib, back->GetDib()), 40);
  }
}

// Every field of the record and every entry comes back, and the record holds
// its values at the offsets of its layout.
TEST(ImageBlock, RecordAndEntriesRoundTrip) {
  // The values set from here on differ from one another where possible, so a field written to its
  // neighbour's place shows up.
  auto image = ImageOf(SampleDib(50, 30, 8));
  image->SetTitle(u"航空写真 1");
  image->SetMemo(u"memo line\nsecond");
  image->SetParam(u"CopyRight", u"Velunor");
  image->SetTransparentColor(0x00336699);
  image->SetTransparent(1);
  image->SetResolution(300);
  image->SetTiffCompression(2);
  image->SetJpegQuality(77);
  image->SetJpegMode(3);
  image->SetLegacyByte(0x42);
  image->SetCmyk(1);
  image->SetBigTiff(1);
  image->SetRotation(0.25);
  image->SetWaveletRatio(15);
  image->SetDeepSampleMode(2);
  raster_test::PlaceOnZone9(*image);
  OrvControlPoint point{};
  point.pixel[0] = 12.5;
  point.map[1] = -77.25;
  // New points go behind the first four slots, so these two become numbers 4 and 5 and the list
  // counts 6.
  ASSERT_EQ(image->AddControlPoint(point), 1);
  ASSERT_EQ(image->AddControlPoint(point), 1);
  // A mask row is padded to 16 pixels: ((50 + 15) >> 4) * 2 = 8 bytes, and 30 rows make 240. The
  // single odd byte set next reveals a shifted or reordered mask.
  std::vector<uint8_t> mask(((50 + 15) >> 4) * 2 * 30, 0xF0);
  mask[3] = 0x0F;
  image->SetMask(mask);
  image->SetCompanionDib(SampleDib(4, 4, 24));
  image->AuxRecord()[5] = 9;
  // Set last and after all setters, so the 0 found after saving can only come from the save.
  image->SetModified(1);

  const std::vector<uint8_t> bytes = SavedBlock(*image);
  EXPECT_EQ(image->IsModified(), 0);
  const size_t r = RecordStart();
  EXPECT_EQ(I32At(bytes, r), 1692);
  // The bitmap header starts at 4, so its own size of 40 comes first and the width of 50 follows
  // at 8.
  EXPECT_EQ(I32At(bytes, r + 4), 40);
  EXPECT_EQ(I32At(bytes, r + 8), 50);
  EXPECT_EQ(static_cast<uint32_t>(I32At(bytes, r + 60)), 0x00336699u);
  EXPECT_EQ(I32At(bytes, r + 64), 1);
  EXPECT_EQ(I32At(bytes, r + 68), 300);
  EXPECT_EQ(I32At(bytes, r + 72), 2);
  EXPECT_EQ(I32At(bytes, r + 80), 3);
  EXPECT_EQ(I32At(bytes, r + 84), 77);
  EXPECT_EQ(bytes[r + 88], 0x42);
  EXPECT_EQ(bytes[r + 89], 1);
  EXPECT_EQ(bytes[r + 90], 1);
  // The coordinate block is stored byte for byte as it lies in memory. Its 692 bytes run from 92
  // to 784, where the rotation follows, so a change to the struct's layout changes the file
  // format.
  EXPECT_EQ(std::memcmp(bytes.data() + r + 92, &image->GetBlock(), 692), 0);
  EXPECT_EQ(orv_le::GetF64(bytes.data() + r + 784), 0.25);
  EXPECT_EQ(I32At(bytes, r + 792), 15);
  EXPECT_EQ(I32At(bytes, r + 796), 2);
  EXPECT_EQ(EntryAt(bytes, 1).count, 6);
  // Control points take 76 bytes in this form, against 64 in the older ones.
  EXPECT_EQ(EntryAt(bytes, 1).length, 6 * 76);
  EXPECT_EQ(EntryAt(bytes, 2).count, static_cast<int32_t>(mask.size()));
  // For the mask the count is the unpacked size, 240, and the length is what it takes up in the
  // block.
  EXPECT_LT(EntryAt(bytes, 2).length, static_cast<int64_t>(mask.size()));  // deflated
  EXPECT_EQ(EntryAt(bytes, 10).count, 1);
  EXPECT_EQ(EntryAt(bytes, 10).length, 160);
  for (int unused : {5, 6, 14, 20, 30}) EXPECT_EQ(EntryAt(bytes, unused).count, 0);
  // The auxiliary record's defaults stand at their places.
  const int64_t aux = static_cast<int64_t>(EntryAt(bytes, 10).offset);
  EXPECT_EQ(orv_le::GetF64(bytes.data() + aux + 64), 15.0);
  EXPECT_EQ(orv_le::GetF64(bytes.data() + aux + 72), 210.0);
  EXPECT_EQ(bytes[static_cast<size_t>(aux) + 5], 9);

  int error = -1, answer = 0;
  auto back = ReadBack(bytes, &error, &answer);
  ASSERT_EQ(answer, 1);
  EXPECT_EQ(back->GetTitle(), u"航空写真 1");
  EXPECT_EQ(back->GetMemo(), u"memo line\nsecond");
  EXPECT_EQ(back->GetParam(u"CopyRight", u""), u"Velunor");
  EXPECT_EQ(back->GetTransparentColor(), 0x00336699u);
  EXPECT_EQ(back->IsTransparent(), 1);
  EXPECT_EQ(back->GetResolutionDpi(), 300);
  EXPECT_EQ(back->GetTiffCompression(), 2);
  EXPECT_EQ(back->GetJpegQuality(), 77);
  EXPECT_EQ(back->GetJpegMode(), 3);
  EXPECT_EQ(back->GetLegacyByte(), 0x42);
  EXPECT_EQ(back->IsCmyk(), 1);
  EXPECT_EQ(back->IsBigTiff(), 1);
  EXPECT_EQ(back->GetRotation(), 0.25);
  EXPECT_EQ(back->GetWaveletRatio(), 15);
  EXPECT_EQ(back->GetBlock().RectKei, 9);
  EXPECT_EQ(double(back->GetBlock().RectQP[2].y), 2300.25);
  ASSERT_EQ(back->GetControlPointCount(), 6);
  EXPECT_EQ(double(back->GetControlPoint(5)->pixel[0]), 12.5);
  EXPECT_EQ(double(back->GetControlPoint(5)->map[1]), -77.25);
  EXPECT_EQ(back->GetMask(), mask);
  ExpectSamePicture(image->GetCompanionDib(), back->GetCompanionDib());
  EXPECT_EQ(back->GetAuxRecord()[5], 9);
  // Compares the whole record, so the defaults that nobody set have to survive as well.
  EXPECT_EQ(std::memcmp(back->GetAuxRecord(), image->GetAuxRecord(), 160), 0);
  EXPECT_EQ(back->IsModified(), 0);
  ExpectSamePicture(image->GetDib(), back->GetDib());
}

TEST(ImageBlock, AnImageWithoutPictureKeepsItsGeoreference) {
  OrvImage image;
  image.SetTitle(u"empty");
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(1, 2, 0);
  block.RectQP[2] = _FPOINT(30, 40, 0);
  image.SetBlock(block);
  OrvControlPoint point{};
  point.map[0] = 5;
  image.AddControlPoint(point);
  const std::vector<uint8_t> bytes = SavedBlock(image);
  // No picture is stored as kind -1, which differs from an empty pixel stream.
  EXPECT_EQ(EntryAt(bytes, kPixelEntry).count, -1);
  // The answer is preset to 1 so that the 0 below is known to come from the reader.
  int error = -1, answer = 1;
  auto back = ReadBack(bytes, &error, &answer);
  // Answer 0 alone does not mean failure. With error 0 the block was read and just holds no
  // picture, and the title, coordinates and control points are there.
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(back->GetTitle(), u"empty");
  EXPECT_EQ(double(back->GetBlock().RectQP[2].x), 30);
  // The four leading slots plus the added point, which is therefore number 4.
  EXPECT_EQ(back->GetControlPointCount(), 5);
  EXPECT_EQ(double(back->GetControlPoint(4)->map[0]), 5);
}

// A block of nested images: the table of entry 4 gives their offsets; page
// n of 2 and more reads nested image n - 2.
TEST(ImageBlock, NestedImagesArePages) {
  auto outer = ImageOf(SampleDib(8, 8, 24));
  outer->SetTitle(u"outer");
  std::vector<uint8_t> bytes = SavedBlock(*outer);
  auto inner = ImageOf(SampleDib(5, 3, 4));
  inner->SetTitle(u"inner");
  const std::vector<uint8_t> nested = SavedBlock(*inner);
  // The nested block is appended unchanged, as its offsets count from its own start. Only the
  // table's slot has to know where it landed.
  const size_t nestedAt = bytes.size();
  bytes.insert(bytes.end(), nested.begin(), nested.end());
  const size_t tableAt = bytes.size();
  // One table slot is 24 bytes with the offset in its last 8.
  bytes.resize(tableAt + 24, 0);
  orv_le::PutI64(bytes.data() + tableAt + 16, static_cast<int64_t>(nestedAt));
  // Entries are 24 bytes: count at 0, length at 8 and offset at 16. Entry 4 stands at 924 + 96 =
  // 1020 in the record, and 32 of them end at 924 + 768 = 1692, the record's size.
  const size_t entry4 = RecordStart() + 924 + 24 * 4;
  orv_le::PutI32(bytes.data() + entry4, 1);
  orv_le::PutI64(bytes.data() + entry4 + 8, 24);
  orv_le::PutI64(bytes.data() + entry4 + 16, static_cast<int64_t>(tableAt));

  EXPECT_EQ(ImageBlockPageCount(MemoryFile(bytes).get()), 1);
  int error = 0, answer = 0;
  auto page2 = ReadBack(bytes, &error, &answer, 2);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(page2->GetTitle(), u"inner");
  ExpectSamePicture(inner->GetDib(), page2->GetDib());
  auto page3 = ReadBack(bytes, &error, &answer, 3);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(page3->GetDib(), nullptr);
  // Page 1 gives the outer picture, as page 0 does; nested images begin at page 2.
  auto page1 = ReadBack(bytes, &error, &answer, 1);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(page1->GetTitle(), u"outer");
  // Without nested images the count is 0, though the block does hold a picture.
  EXPECT_EQ(ImageBlockPageCount(MemoryFile(SavedBlock(*inner)).get()), 0);
}

// A bad record, short and broken pixel data answer their codes; the image's
// old picture stays when the pixels fail.
TEST(ImageBlock, DamagedBlocksAnswerTheirCodes) {
  auto raw = ImageOf(SampleDib(64, 32, 24));
  raw->SetCompress(2);
  const std::vector<uint8_t> rawBytes = SavedBlock(*raw);
  auto deflated = ImageOf(FlatDib(64, 64, 24, 3));
  const std::vector<uint8_t> deflatedBytes = SavedBlock(*deflated);
  // Guards the truncation case below: had this picture been stored raw, the cut would answer
  // kOrvErrorShortRead instead of kOrvErrorMalformed.
  ASSERT_EQ(EntryAt(deflatedBytes, kPixelEntry).count, 6);

  std::vector<uint8_t> wrongSize = rawBytes;
  // 1416 is right for the older record, but this block's header announces the newer one, so the
  // size is refused.
  orv_le::PutI32(wrongSize.data() + RecordStart(), 1416);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"record size 1416", wrongSize, kOrvErrorNotProject},
      {"record cut", std::vector<uint8_t>(rawBytes.begin(), rawBytes.begin() + RecordStart() + 1000), kOrvErrorNotProject},
      {"raw pixels cut", std::vector<uint8_t>(rawBytes.begin(), rawBytes.end() - 100), kOrvErrorShortRead},
      {"deflated pixels cut", std::vector<uint8_t>(deflatedBytes.begin(), deflatedBytes.end() - 10), kOrvErrorMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = MemoryFile(c.bytes);
    auto image = ImageOf(SampleDib(3, 3, 8));
    // Keeping the pointer proves that the old picture was not swapped out, not even for an equal
    // one.
    const PackedDib* old = image->GetDib();
    int error = 0;
    EXPECT_EQ(image->ReadBlock(file.get(), 0, &error, nullptr), 0);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(image->GetDib(), old);
  }
  // A header claiming a picture far beyond the file is refused before
  // anything is allocated.
  std::vector<uint8_t> huge = rawBytes;
  // Width and height at 8 and 12 now ask for 60000 * 20000 = 1.2 billion bytes of rows, while the
  // block holds the pixels of a 64 x 32 picture.
  orv_le::PutI32(huge.data() + RecordStart() + 8, 20000);
  orv_le::PutI32(huge.data() + RecordStart() + 12, 20000);
  int error = 0, answer = 1;
  ReadBack(huge, &error, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(error, kOrvErrorShortRead);
}

// Every cut and many changed bytes of blocks of each storage kind read
// without a crash, answering a picture or a code.
TEST(ImageBlock, CutAndChangedBlocksNeverCrash) {
  std::vector<std::vector<uint8_t>> blocks;
  for (int compress : {0, 1, 2}) {
    // Compression 0 gets a 1-bit picture, 1 a 24-bit one and 2 an 8-bit one, which leads to the
    // two-level, JPEG and raw readers.
    auto image = ImageOf(compress == 1 ? SampleDib(24, 16, 24) : SampleDib(40, 20, compress == 0 ? 1 : 8));
    image->SetCompress(compress);
    image->SetMask(std::vector<uint8_t>(((image->GetWidth() + 15) >> 4) * 2 * image->GetHeight(), 0x77));
    blocks.push_back(SavedBlock(*image));
  }
  std::mt19937 random(11);
  for (const auto& bytes : blocks) {
    // Cuts go in steps of 37 bytes, starting with an empty file.
    for (size_t cut = 0; cut < bytes.size(); cut += 37) {
      int error = 0, answer = 0;
      ReadBack(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), &error, &answer);
      // An error code together with a success answer is not allowed.
      EXPECT_TRUE(answer == 0 || error == 0);
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> changed = bytes;
      const size_t from = RecordStart();
      // Changes start at the record, so the header in front stays valid and the damage reaches the
      // record, its entries and their data.
      for (int k = 0; k < 4; ++k) changed[from + random() % (changed.size() - from)] = static_cast<uint8_t>(random());
      int error = 0, answer = 0;
      auto image = ReadBack(changed, &error, &answer);
      if (answer) {
        ASSERT_NE(image->GetDib(), nullptr);
        EXPECT_EQ(DibTotalSize(image->GetDib()) > 0, true);
      }
    }
  }
}

TEST(ImageBlock, CompressNamesAndCodes) {
  const struct {
    int code;
    const char16_t* name;
  } names[] = {{0, u"LZ77"}, {1, u"JPEG"}, {2, u"NONE"}, {5, u"CCITTG4"}, {6, u"ZLIB"}, {9, u"ZPPK"}, {3, u""}, {7, u""}};
  // Codes 3 and 7 answer an empty name, although 7 is in use as a storage kind.
  for (const auto& n : names) EXPECT_EQ(CompressNameFromCode(n.code), n.name);
  EXPECT_EQ(CompressCodeFromName(u"zlib"), 6);
  EXPECT_EQ(CompressCodeFromName(u"Jpeg"), 1);
  // Unknown and empty names fall back to 0, which is also the code of LZ77, so the answer can't
  // tell a bad name from a real one.
  EXPECT_EQ(CompressCodeFromName(u"LZW"), 0);
  EXPECT_EQ(CompressCodeFromName(u""), 0);
  EXPECT_EQ(CompressCodeFromName(u"ccittg4"), 5);
}

// A copy through the block form: the tilde path, the untitled flag, the
// pixels, and the source's modified flag as it was.
TEST(ImageBlock, DuplicatesGoThroughTheBlockForm) {
  for (int withPixels : {1, 0}) {
    SCOPED_TRACE(withPixels);
    auto image = ImageOf(SampleDib(20, 10, 24));
    image->SetPathName(u"/d/a.tif");
    // JPEG is chosen on purpose: an exact copy below is only possible if the duplicate does not
    // pass through lossy coding.
    image->SetCompress(1);
    image->SetMask(std::vector<uint8_t>(4 * 10, 0x81));
    image->SetModified(1);
    std::unique_ptr<OrvImage> copy(image->Duplicate(withPixels));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPathName(), u"/d/a~.tif");
    EXPECT_EQ(copy->IsUntitled(), 0);
    EXPECT_EQ(copy->GetCompress(), 1);
    // Saving normally clears the modified flag, as the round trip test shows, so Duplicate has to
    // leave it as it found it. The same goes for the compression checked next.
    EXPECT_EQ(image->IsModified(), 1);
    EXPECT_EQ(image->GetCompress(), 1);
    ASSERT_NE(image->GetDib(), nullptr);
    EXPECT_EQ(image->GetMask().size(), 40u);
    if (withPixels) {
      ExpectSamePicture(image->GetDib(), copy->GetDib());  // stored raw for the copy
      EXPECT_EQ(copy->GetMask(), image->GetMask());
    } else {
      // Leaving out the pixels leaves out the mask as well, while the source keeps both.
      EXPECT_EQ(copy->GetDib(), nullptr);
      EXPECT_TRUE(copy->GetMask().empty());
    }
  }
  // Neither picture nor path: the copy is still made, and its path stays empty instead of becoming
  // a lone tilde.
  OrvImage untitled;
  untitled.SetUntitled(1);
  std::unique_ptr<OrvImage> copy(untitled.Duplicate(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->IsUntitled(), 1);
  EXPECT_EQ(copy->GetPathName(), u"");
}

// The two-level coding of 1-bit pictures reads back exactly, and damaged
// coded data is refused.
TEST(ImageBlock, TwoLevelCodingRoundTrip) {
  PackedDib* lines = FlatDib(300, 40, 1, 0xFF);
  // Breaks the white rows in every third line at a moving byte, so that the coder meets both
  // unchanged and changed lines. The index stays below 30, inside the 38 bytes that 300 pixels
  // need.
  for (int y = 0; y < 40; y += 3) QyDibBits(lines)[y * QyDibHeaderStride(*lines) + (y % 30)] = 0x0F;
  auto image = ImageOf(lines);
  const std::vector<uint8_t> bytes = SavedBlock(*image);
  ASSERT_EQ(EntryAt(bytes, kPixelEntry).count, 5);
  const int64_t stored = I64At(bytes, RecordStart() + 52);
  EXPECT_GT(stored, 0);
  // A size under a quarter shows that the coding took effect; a raw fallback would have stored 0.
  EXPECT_LT(stored, static_cast<int64_t>(DibTotalSize(lines)) / 4);
  int error = 0, answer = 0;
  auto back = ReadBack(bytes, &error, &answer);
  ASSERT_EQ(answer, 1);
  ExpectSamePicture(lines, back->GetDib());
  // A coded stream that ends early.
  std::vector<uint8_t> damaged = bytes;
  // The stored size is lowered together with the file's end, so both agree and the bytes can be
  // read in full. The failure then has to come from the decoder, hence kOrvErrorMalformed and not
  // kOrvErrorShortRead.
  orv_le::PutI64(damaged.data() + RecordStart() + 52, stored - 5);
  damaged.resize(static_cast<size_t>(EntryAt(bytes, kPixelEntry).offset + stored - 5));
  ReadBack(damaged, &error, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(error, kOrvErrorMalformed);
}
