// Older image layouts built byte by byte from their layout tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_zlib_stream.h"
#include "raster/orv_image.h"
#include "raster/orv_image_block.h"
#include "../core/core_test_util.h"
#include "../support/test_scratch.h"
#include "image_block_test_util.h"
#include "raster_test_util.h"

using core_test::Bytes;
using namespace raster_test;

namespace {

// These take a byte offset into a vector that must already be large enough, since they write in
// place and never grow it. They look up the vector's data pointer on each call, so offsets stay
// good after the vector has been appended to.
void PutF64(std::vector<uint8_t>& b, size_t at, double v) { orv_le::PutF64(b.data() + at, v); }
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { orv_le::PutI32(b.data() + at, v); }
void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) { orv_le::PutI64(b.data() + at, v); }

// Copies header, colour table and pixel rows as one run, so the DIB has to be one contiguous block
// of DibTotalSize bytes.
std::vector<uint8_t> DibBytes(const PackedDib* dib) {
  const auto* p = reinterpret_cast<const uint8_t*>(dib);
  return std::vector<uint8_t>(p, p + DibTotalSize(dib));
}

// An older control point (64 bytes): pixel position as integers.
std::vector<uint8_t> OldControlPoint(int column, int row, double mapX, double mapY, double weight) {
  // Starting from zeroes keeps the gaps between the fields (bytes 8, 20, 40 and 56 on) defined.
  // The 7 at byte 4 is what the reader hands back as kept[0]. Column and row are 32-bit integers
  // here, while the image answers them as floating point positions.
  std::vector<uint8_t> b(64, 0);
  b[0] = 1;
  b[1] = 1;
  PutI32(b, 4, 7);
  PutI32(b, 12, column);
  PutI32(b, 16, row);
  PutF64(b, 24, mapX);
  PutF64(b, 32, mapY);
  PutF64(b, 48, weight);
  return b;
}

// What the tests vary in an older block. The two pixel settings are independent: kind is only the
// number written for entry 31, deflate decides whether the bytes really are packed, so a caller
// has to set a matching pair.
struct OlderBlockSpec {
  std::u16string title = u"older";
  int32_t kind = 3;  // entry 31's storage kind
  bool deflate = false;
  std::vector<std::vector<uint8_t>> nested;  // whole blocks of sub-images
};

// An older block: older header (kind 4, version 1536), the 1416-byte record
// and its entries, offsets from the block's start.
std::vector<uint8_t> OlderBlock(const PackedDib* dib, const OlderBlockSpec& spec) {
  // The record starts right behind the header, and all record offsets below are added to this
  // position. As the vector begins with the header, a position in it is also the offset from the
  // block's start.
  std::vector<uint8_t> out = core_test::OlderHeader(4, 1536);
  const size_t record = out.size();
  out.resize(record + 1416, 0);
  std::vector<uint8_t> pixels = DibBytes(dib);
  PutI32(out, record, 1416);
  // The 40 bytes are the bitmap header, which puts the width at record + 8 and the height at
  // record + 12.
  std::memcpy(out.data() + record + 4, dib, 40);
  // This is the unpacked size, with header and colour table. The stored size at record + 48 stays
  // 0 unless the pixels are deflated below.
  PutI32(out, record + 44, static_cast<int32_t>(pixels.size()));
  PutI32(out, record + 52, 0x00112233);
  PutI32(out, record + 56, 1);
  PutI32(out, record + 60, 144);
  PutI32(out, record + 64, 1);
  PutI32(out, record + 68, 9);
  PutI32(out, record + 72, 2);
  PutI32(out, record + 76, 61);
  out[record + 80] = 0x5C;
  out[record + 84] = 1;                  // coordinate type: plane
  PutF64(out, record + 84 + 56, 321.5);  // the upper right corner's x
  PutF64(out, record + 1288, -0.5);
  PutI32(out, record + 1296, 12);
  // An entry is 16 bytes: a 32-bit length, a 32-bit count and a 64-bit offset. Entry 31 therefore
  // stands at 776 + 16 * 31 = 1272 and ends at 1288, exactly where the rotation begins.
  auto entry = [&](int index, int32_t length, int32_t count, int64_t offset) {
    const size_t at = record + 776 + 16 * static_cast<size_t>(index);
    PutI32(out, at, length);
    PutI32(out, at + 4, count);
    PutI64(out, at + 8, offset);
  };
  // Returns where the bytes begin. Used as an argument of entry, it has already grown the vector
  // by the time entry writes, so the record is patched in its final storage.
  auto append = [&](const std::vector<uint8_t>& bytes) {
    const size_t at = out.size();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return static_cast<int64_t>(at);
  };
  Bytes title;
  title.Counted(spec.title);
  // The length counts the bytes of the counted string as stored, the count its characters: 5 for
  // "older".
  entry(0, static_cast<int32_t>(title.size()), static_cast<int32_t>(spec.title.size()), append(title.data));
  std::vector<uint8_t> points = OldControlPoint(3, 4, 100.5, 200.25, 0.5);
  // The negative column shows that the position is read as a signed number.
  const std::vector<uint8_t> second = OldControlPoint(-1, 9, 1, 2, 1);
  points.insert(points.end(), second.begin(), second.end());
  entry(1, 128, 2, append(points));
  // Mask rows are padded to 16 pixels: for a 6 x 4 picture ((6 + 15) >> 4) * 2 * 4 = 8 bytes. The
  // entry deliberately says length 4 and count 1, so a reader that trusted the length would return
  // half the mask.
  entry(2, 4, 1, append(std::vector<uint8_t>(((dib->biWidth + 15) >> 4) * 2 * dib->biHeight, 0xC3)));
  Bytes memo;
  memo.Counted(u"old memo");
  entry(7, static_cast<int32_t>(memo.size()), 8, append(memo.data));
  // The table is laid down as zeroes first and its slots are filled as the sub-images are appended
  // behind it. A slot is 16 bytes with the offset in the last 8. The nested blocks need no
  // patching, because their own offsets count from their own start.
  if (!spec.nested.empty()) {
    std::vector<uint8_t> table(16 * spec.nested.size(), 0);
    const int64_t tableAt = append(table);
    for (size_t i = 0; i < spec.nested.size(); ++i) PutI64(out, static_cast<size_t>(tableAt) + 16 * i + 8, append(spec.nested[i]));
    entry(4, static_cast<int32_t>(table.size()), static_cast<int32_t>(spec.nested.size()), tableAt);
  }
  // The whole DIB is deflated, header and colour table included. The stored size goes to record +
  // 48, while record + 44 keeps the unpacked size written earlier.
  if (spec.deflate) {
    std::vector<uint8_t> packed(pixels.size() + 256);
    const int64_t n = QyDeflateBytes(packed.data(), pixels.data(), static_cast<int64_t>(pixels.size()), nullptr);
    packed.resize(static_cast<size_t>(n));
    PutI32(out, record + 48, static_cast<int32_t>(n));
    pixels = packed;
  }
  // The pixels go in last, so shortening the block cuts into the pixel stream and nothing else;
  // the truncation test relies on this.
  entry(31, static_cast<int32_t>(pixels.size()), spec.kind, append(pixels));
  return out;
}

// The 496-byte legacy head of an image (kind 3) with its checksum.
std::vector<uint8_t> LegacyHead(int version) {
  // The version byte at 32 lies inside the 480 summed bytes, so it has to be set before the
  // checksum is taken. The checksum itself sits at byte 8, outside the range it covers.
  std::vector<uint8_t> head(496, 0);
  PutI32(head, 0, 496);
  PutI32(head, 4, 3);
  std::memcpy(head.data() + 16, "Orvista Ver5", 12);
  head[32] = static_cast<uint8_t>(version);
  PutI32(head, 8, static_cast<int32_t>(OrvLegacyHeaderSum(head.data() + 16, 480)));
  return head;
}

// A legacy file with the 888-byte record: the pixels raw right after the
// record (storage kind 0, or kind 1 with a stored size of 0 and entry 31
// pointing at them), a narrow title, one control point, nested images in
// block form.
std::vector<uint8_t> Legacy888(const PackedDib* dib, const std::vector<std::vector<uint8_t>>& nested, int kind = 0) {
  // The head is 496 bytes, so the record starts at 496 and the pixels at 496 + 888 = 1384.
  std::vector<uint8_t> out = LegacyHead(5);
  const size_t record = out.size();
  out.resize(record + 888, 0);
  const std::vector<uint8_t> pixels = DibBytes(dib);
  PutI32(out, record, 888);
  std::memcpy(out.data() + record + 4, dib, 40);
  PutI32(out, record + 44, static_cast<int32_t>(pixels.size()));
  PutI32(out, record + 52, 0x00445566);
  PutI32(out, record + 56, 1);
  PutI32(out, record + 60, 200);
  PutI32(out, record + 68, 2);
  PutI32(out, record + 72, 3);
  // This value stands where the 1416-byte record keeps its JPEG mode. The legacy reader is
  // expected not to take it over: the test finds mode 0.
  PutI32(out, record + 76, 55);
  out[record + 80] = 7;
  out[record + 84] = 1;
  // The pixels have to follow the record before anything else is appended, because storage kind 0
  // gives no offset for them.
  out.insert(out.end(), pixels.begin(), pixels.end());
  // Entries are only 8 bytes here, a 32-bit number and a 32-bit offset, with no separate count.
  // The first number is a byte length for the title, points and memo, but the number of images for
  // entry 4 and the storage kind for entry 31.
  auto entry = [&](int index, int32_t length, int64_t offset) {
    PutI32(out, record + 504 + 8 * static_cast<size_t>(index), length);
    PutI32(out, record + 504 + 8 * static_cast<size_t>(index) + 4, static_cast<int32_t>(offset));
  };
  auto append = [&](const std::vector<uint8_t>& bytes) {
    const size_t at = out.size();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return static_cast<int64_t>(at);
  };
  entry(0, 4, append({'S', 'i', 't', 'e'}));
  entry(1, 64, append(OldControlPoint(5, 6, 7.5, 8.5, 1)));
  entry(7, 3, append({'m', 'e', 'm'}));
  // The table holds bare 32-bit offsets, 4 bytes per image, counted from the start of the file.
  if (!nested.empty()) {
    std::vector<uint8_t> table(4 * nested.size(), 0);
    const int64_t tableAt = append(table);
    for (size_t i = 0; i < nested.size(); ++i) PutI32(out, static_cast<size_t>(tableAt) + 4 * i, static_cast<int32_t>(append(nested[i])));
    entry(4, static_cast<int32_t>(nested.size()), tableAt);
  }
  // Kind 0 leaves the offset 0; otherwise it points at the same raw pixels, at 1384. The stored
  // size at record + 48 is never written, so it reads as 0.
  entry(31, kind, kind == 0 ? 0 : static_cast<int64_t>(record + 888));
  return out;
}

// A legacy file with the 684-byte record behind a head of the given version.
std::vector<uint8_t> Legacy684(const PackedDib* dib, int headVersion, bool withPixels) {
  // The head's version and the record's size are chosen separately, which allows a version 5 head
  // in front of the 684-byte record.
  std::vector<uint8_t> out = LegacyHead(headVersion);
  const size_t record = out.size();
  out.resize(record + 684, 0);
  const std::vector<uint8_t> pixels = DibBytes(dib);
  PutI32(out, record, 684);
  std::memcpy(out.data() + record + 4, dib, 40);
  // A size of 0 here is how a file says that it carries no picture.
  PutI32(out, record + 44, withPixels ? static_cast<int32_t>(pixels.size()) : 0);
  PutI32(out, record + 60, 96);
  out[record + 68] = 3;
  if (withPixels) out.insert(out.end(), pixels.begin(), pixels.end());
  const size_t titleAt = out.size();
  out.insert(out.end(), {'v', '4'});
  // The title's length and offset stand in the record at 492 and 496, as a pair of 32-bit numbers.
  PutI32(out, record + 492, 2);
  PutI32(out, record + 496, static_cast<int32_t>(titleAt));
  return out;
}

// Returns ReadBlock's answer. The memory file lives only for this call, so what the tests look at
// afterwards has to be held by the image itself.
int Load(OrvImage* image, const std::vector<uint8_t>& bytes, int page, int* error) {
  auto file = MemoryFile(bytes);
  return image->ReadBlock(file.get(), page, error, nullptr);
}

}  // namespace

TEST(OlderImageLayouts, OlderBlockFieldsAndEntries) {
  // The test keeps and frees this DIB itself; pictures given to ExchangeDib belong to the image
  // instead.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> dib(SampleDib(6, 4, 24), QyDibFree);
  for (bool deflate : {false, true}) {
    SCOPED_TRACE(deflate);
    OlderBlockSpec spec;
    spec.kind = deflate ? 1 : 3;
    spec.deflate = deflate;
    OrvImage image;
    // Starting at -1 shows that a successful read really writes 0.
    int error = -1;
    ASSERT_EQ(Load(&image, OlderBlock(dib.get(), spec), 0, &error), 1);
    EXPECT_EQ(error, 0);
    ExpectSamePicture(dib.get(), image.GetDib());
    EXPECT_EQ(image.GetTitle(), u"older");
    EXPECT_EQ(image.GetMemo(), u"old memo");
    EXPECT_EQ(image.GetTransparentColor(), 0x00112233u);
    EXPECT_EQ(image.IsTransparent(), 1);
    EXPECT_EQ(image.GetResolutionDpi(), 144);
    EXPECT_EQ(image.GetJpegQuality(), 61);
    EXPECT_EQ(image.GetJpegMode(), 2);
    EXPECT_EQ(image.GetLegacyByte(), 0x5C);
    EXPECT_EQ(image.GetRotation(), -0.5);
    EXPECT_EQ(image.GetWaveletRatio(), 12);
    EXPECT_EQ(image.GetBlock().Type, 1);
    EXPECT_EQ(double(image.GetBlock().RectQP[2].x), 321.5);
    // The raw block of kind 3 comes back as 2 (NONE), the deflated one of kind 1 as 6 (ZLIB).
    EXPECT_EQ(image.GetCompress(), deflate ? 6 : 2);
    // The reported version goes with the record form: 600 for the 1416-byte record, 500 for the
    // 888-byte one and 400 for the 684-byte one.
    EXPECT_EQ(image.GetDataVersion(), 600);
    // Two control points read, the count at least four.
    ASSERT_EQ(image.GetControlPointCount(), 4);
    const OrvControlPoint* first = image.GetControlPoint(0);
    EXPECT_EQ(first->used, 1);
    EXPECT_EQ(first->kept[0], 7);
    EXPECT_EQ(double(first->pixel[0]), 3.0);
    EXPECT_EQ(double(first->pixel[1]), 4.0);  // copied out of the packed record
    EXPECT_EQ(double(first->map[0]), 100.5);
    EXPECT_EQ(double(first->map[1]), 200.25);
    EXPECT_EQ(double(first->weight), 0.5);
    EXPECT_EQ(double(image.GetControlPoint(1)->pixel[0]), -1.0);
    // Slots 2 and 3 only fill the list up to four and stay unused.
    EXPECT_EQ(image.GetControlPoint(2)->used, 0);
    // A mask entry of count 1 is read raw though its length is smaller.
    EXPECT_EQ(image.GetMask(), std::vector<uint8_t>(8, 0xC3));
    EXPECT_EQ(image.IsModified(), 0);
  }
}

TEST(OlderImageLayouts, OlderBlockSubImages) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> outer(SampleDib(6, 4, 24), QyDibFree);
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> small(SampleDib(3, 2, 8), QyDibFree);
  OlderBlockSpec a, b, spec;
  a.title = u"sub0";
  b.title = u"sub1";
  // Page n of 2 and above reads sub-image n - 2, so page 3 below is index 1, "sub1".
  spec.nested = {OlderBlock(small.get(), a), OlderBlock(small.get(), b)};
  const std::vector<uint8_t> bytes = OlderBlock(outer.get(), spec);
  // Counts the sub-images only; the outer picture is not included.
  EXPECT_EQ(ImageBlockPageCount(MemoryFile(bytes).get()), 2);
  OrvImage image;
  int error = 0;
  ASSERT_EQ(Load(&image, bytes, 3, &error), 1);
  EXPECT_EQ(image.GetTitle(), u"sub1");
  ExpectSamePicture(small.get(), image.GetDib());
  // Sub-image 4 (index 2) of two: nothing changes.
  OrvImage other;
  // The title is set beforehand so that a failed read which cleared or replaced it would show.
  other.SetTitle(u"kept");
  EXPECT_EQ(Load(&other, bytes, 4, &error), 0);
  EXPECT_EQ(other.GetTitle(), u"kept");
  EXPECT_EQ(other.GetDib(), nullptr);
  // A cut pixel stream answers 1003.
  std::vector<uint8_t> cut = OlderBlock(outer.get(), OlderBlockSpec{});
  // The lost 10 bytes belong to raw pixels. This older form answers kOrvErrorMalformed for them,
  // where the newer block answers kOrvErrorShortRead.
  cut.resize(cut.size() - 10);
  EXPECT_EQ(Load(&image, cut, 0, &error), 0);
  EXPECT_EQ(error, kOrvErrorMalformed);
}

TEST(OlderImageLayouts, LegacyFileWithNestedImages) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> dib(SampleDib(7, 5, 8), QyDibFree);
  OrvImage nestedImage;
  nestedImage.ExchangeDib(SampleDib(4, 4, 24));
  nestedImage.SetTitle(u"nested");
  // The nested image is stored in the newer block form inside the legacy file, so one file takes
  // both readers.
  const std::vector<uint8_t> bytes = Legacy888(dib.get(), {SavedBlock(nestedImage)});
  OrvImage image;
  // Set to a value other than the expected 0, to prove that loading resets the mode.
  image.SetJpegMode(1);
  int error = -1;
  ASSERT_EQ(Load(&image, bytes, 0, &error), 1);
  EXPECT_EQ(error, 0);
  ExpectSamePicture(dib.get(), image.GetDib());
  EXPECT_EQ(image.GetTitle(), u"Site");
  EXPECT_EQ(image.GetMemo(), u"mem");
  EXPECT_EQ(image.GetTransparentColor(), 0x00445566u);
  EXPECT_EQ(image.GetResolutionDpi(), 200);
  EXPECT_EQ(image.GetJpegQuality(), 55);
  EXPECT_EQ(image.GetJpegMode(), 0);
  EXPECT_EQ(image.GetLegacyByte(), 7);
  EXPECT_EQ(image.GetCompress(), 0);
  EXPECT_EQ(image.GetDataVersion(), 500);
  ASSERT_EQ(image.GetControlPointCount(), 4);
  EXPECT_EQ(double(image.GetControlPoint(0)->pixel[1]), 6.0);
  EXPECT_EQ(double(image.GetControlPoint(0)->map[0]), 7.5);

  // The block count leaves out the main picture, while ImageFilePageCount further down includes
  // it: 1 against 2 for the same bytes.
  EXPECT_EQ(ImageBlockPageCount(MemoryFile(bytes).get()), 1);

  // Storage kind 1 (the picture deflated, or raw with a stored size of 0)
  // leaves the image stored as ZLIB.
  OrvImage kindOne;
  ASSERT_EQ(Load(&kindOne, Legacy888(dib.get(), {}, 1), 0, &error), 1);
  ExpectSamePicture(dib.get(), kindOne.GetDib());
  EXPECT_EQ(kindOne.GetCompress(), 6);
  OrvImage page2;
  ASSERT_EQ(Load(&page2, bytes, 2, &error), 1);
  EXPECT_EQ(page2.GetTitle(), u"nested");
  ExpectSamePicture(nestedImage.GetDib(), page2.GetDib());
  OrvImage page3;
  EXPECT_EQ(Load(&page3, bytes, 3, &error), 0);

  TestScratch dir;
  TestScratch::WriteBytes(dir.Path("a.nai"), bytes);
  EXPECT_EQ(ImageFilePageCount(dir.Wide("a.nai")), 2);
  // A file that can't be opened counts 0 pages, which differs from the 1 of a file with just its
  // main picture.
  EXPECT_EQ(ImageFilePageCount(dir.Wide("missing.nai")), 0);
  TestScratch::WriteBytes(dir.Path("plain.nai"), SavedBlock(nestedImage));
  EXPECT_EQ(ImageFilePageCount(dir.Wide("plain.nai")), 1);
  // The header reader gives the fields and the title without pixels.
  OrvImage info;
  BITMAPINFOHEADER header{};
  auto file = MemoryFile(bytes);
  // The bitmap header comes back through the argument, since the image gets no picture to ask.
  ASSERT_EQ(info.ReadBlockInfo(file.get(), &header), 1);
  EXPECT_EQ(header.biWidth, 7);
  EXPECT_EQ(info.GetTitle(), u"Site");
  EXPECT_EQ(info.GetDib(), nullptr);
  EXPECT_EQ(info.GetDataVersion(), 500);
}

TEST(OlderImageLayouts, TheSmallLegacyRecord) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> dib(SampleDib(5, 3, 4), QyDibFree);
  // A head of version 5 whose record is not 888 bytes is the 684-byte form.
  for (int version : {4, 5}) {
    SCOPED_TRACE(version);
    OrvImage image;
    int error = -1;
    ASSERT_EQ(Load(&image, Legacy684(dib.get(), version, true), 0, &error), 1);
    EXPECT_EQ(error, 0);
    ExpectSamePicture(dib.get(), image.GetDib());
    EXPECT_EQ(image.GetTitle(), u"v4");
    EXPECT_EQ(image.GetResolutionDpi(), 96);
    EXPECT_EQ(image.GetLegacyByte(), 3);
    EXPECT_EQ(image.GetDataVersion(), 400);
  }
  // Without pixels: answer 0, no status, the old picture kept.
  OrvImage image;
  // The pointer is compared afterwards, so even an equal picture put in its place would fail the
  // test.
  image.ExchangeDib(SampleDib(2, 2, 24));
  const PackedDib* old = image.GetDib();
  int error = -1;
  // Answer 0 with status 0 means that there was no picture to read, not that reading failed.
  EXPECT_EQ(Load(&image, Legacy684(dib.get(), 4, false), 0, &error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(image.GetDib(), old);
  // Not an image file at all.
  std::vector<uint8_t> other = Legacy684(dib.get(), 4, true);
  // Byte 100 lies in the summed range 16 to 495, so the sum stored at byte 8 no longer matches.
  other[100] ^= 0xFF;  // the head's checksum fails
  OrvImage none;
  EXPECT_EQ(Load(&none, other, 0, &error), 0);
  EXPECT_EQ(error, kOrvErrorNotProject);
}

// Cuts and changed bytes of every older layout read without a crash.
TEST(OlderImageLayouts, DamagedOlderFormsNeverCrash) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> dib(SampleDib(9, 6, 8), QyDibFree);
  OrvImage nestedImage;
  nestedImage.ExchangeDib(SampleDib(4, 4, 24));
  OlderBlockSpec spec;
  spec.deflate = true;
  spec.kind = 6;
  const std::vector<std::vector<uint8_t>> forms = {OlderBlock(dib.get(), spec),
                                                   Legacy888(dib.get(), {SavedBlock(nestedImage)}),
                                                   Legacy684(dib.get(), 4, true)};
  // A fixed seed makes the damage the same on each run, so a failing round can be repeated.
  uint32_t seed = 5;
  for (const auto& bytes : forms) {
    // Starts with an empty file. The answers are not looked at; reading must simply return.
    for (size_t cut = 0; cut < bytes.size(); cut += 29) {
      OrvImage image;
      int error = 0;
      Load(&image, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 0, &error);
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> changed = bytes;
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Damage starts at byte 512, past the 496-byte legacy head. Its checksum still holds and
        // the reader goes on into the changed record instead of stopping at the head.
        changed[512 + (seed >> 8) % (changed.size() - 512)] = static_cast<uint8_t>(seed >> 3);
      }
      // Page 2 also sends the damaged bytes through the lookup of nested images, which only the
      // 888-byte form here really has.
      for (int page : {0, 2}) {
        OrvImage image;
        int error = 0;
        if (Load(&image, changed, page, &error)) {
          // A read that claims success must leave a picture whose size can be worked out.
          ASSERT_GT(DibTotalSize(image.GetDib()), 0u);
        }
      }
    }
  }
}
