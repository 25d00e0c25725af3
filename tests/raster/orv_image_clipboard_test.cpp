// Images on the clipboard: the program's own forms and the packed bitmap,
// what each copy places, and what pasting them gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "platform/plat_clipboard.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"

namespace {

using raster_test::SampleDib;

// Each test starts from an empty in-process clipboard.
class ImageClipboard : public ::testing::Test {
 protected:
  // A null backend selects the in-process clipboard. The backend in use before is kept and put
  // back by the destructor, so the tests leave no trace in later ones.
  ImageClipboard() { previous_ = plat::SetClipboardBackend(nullptr); }
  ~ImageClipboard() override { plat::SetClipboardBackend(std::move(previous_)); }

  // Opens and closes the clipboard itself, so the caller must not hold it open; a clipboard that
  // can't be opened also answers false.
  static bool Holds(unsigned format) {
    plat::ClipboardBlock block;
    if (!plat::OpenClipboard()) return false;
    const bool found = plat::GetClipboardData(format, block);
    plat::CloseClipboard();
    return found;
  }
  static void Put(unsigned format, plat::ClipboardBlock block) {
    ASSERT_TRUE(plat::OpenClipboard());
    plat::EmptyClipboard();
    plat::SetClipboardData(format, std::move(block));
    plat::CloseClipboard();
  }
  // A titled 24-bit image on plane zone 9 with a control point.
  static std::unique_ptr<OrvImage> Georeferenced() {
    auto image = std::make_unique<OrvImage>();
    image->SetDib(SampleDib(6, 4, 24));
    image->SetTitle(u"現場写真");
    raster_test::PlaceOnZone9(*image);
    OrvControlPoint point{};
    point.used = 1;
    // 2.5 and -77.25 are exact in binary, so the tests can compare them with EXPECT_EQ.
    point.pixel[0] = 2.5;
    point.map[1] = -77.25;
    // EXPECT and not ASSERT: a fatal assertion can't be used in a function that returns a value.
    EXPECT_EQ(image->AddControlPoint(point), 1);
    image->SetResolution(300);
    return image;
  }

 private:
  std::unique_ptr<plat::ClipboardBackend> previous_;
};

TEST_F(ImageClipboard, FormatsAreRegisteredOncePerName) {
  EXPECT_GE(OrvImageClipboardFormat(), plat::kCfFirstRegistered);
  EXPECT_NE(OrvImageClipboardFormat(), OrvImageInfoClipboardFormat());
  // Registering a name a second time gives the same number back; an empty name gives 0, and the
  // predefined bitmap format has no name.
  EXPECT_EQ(plat::RegisterClipboardFormat(u"ORV7-Image"), OrvImageClipboardFormat());
  EXPECT_EQ(plat::GetClipboardFormatName(OrvImageInfoClipboardFormat()), u"ORV7-Image-Info");
  EXPECT_EQ(plat::RegisterClipboardFormat(u""), 0u);
  EXPECT_EQ(plat::GetClipboardFormatName(plat::kCfDib), u"");
}

TEST_F(ImageClipboard, CopyPlacesTheFormatsItsFlagsAskFor) {
  struct Case {
    int flags;
    // The flags are bits: 1 asks for the info block, 2 for the packed bitmap, 8 for the whole
    // image, so 11 = 8 + 2 + 1 places all three.
    bool info, dib, whole;
  } cases[] = {{1, true, false, false}, {2, false, true, false}, {3, true, true, false}, {8, false, false, true},
               {11, true, true, true}};
  for (const Case& c : cases) {
    Put(plat::kCfUnicodeText, {'a', 0, 0, 0});
    auto image = Georeferenced();
    EXPECT_EQ(image->CopyToClipboard(c.flags, nullptr), 1) << c.flags;
    EXPECT_EQ(Holds(OrvImageInfoClipboardFormat()), c.info) << c.flags;
    EXPECT_EQ(Holds(plat::kCfDib), c.dib) << c.flags;
    EXPECT_EQ(Holds(OrvImageClipboardFormat()), c.whole) << c.flags;
    EXPECT_FALSE(Holds(plat::kCfUnicodeText)) << "the clipboard is emptied first";
  }
  // The packed bitmap is the picture's own bytes, its density from the
  // resolution.
  auto image = Georeferenced();
  // With the density in the picture cleared, the copy's value has to come from the image's
  // resolution: 300 / 0.0254 = 11811.02, stored as 11811.
  image->GetDib()->biXPelsPerMeter = 0;
  ASSERT_EQ(image->CopyToClipboard(2, nullptr), 1);
  plat::ClipboardBlock block;
  ASSERT_TRUE(plat::OpenClipboard());
  ASSERT_TRUE(plat::GetClipboardData(plat::kCfDib, block));
  plat::CloseClipboard();
  ASSERT_EQ(block.size(), image->GetDibByteSize());
  const auto* copied = reinterpret_cast<const PackedDib*>(block.data());
  EXPECT_EQ(copied->biXPelsPerMeter, 11811);  // 300 dpi
  // The 40 header bytes are left out because the density differs there; the pixels after them must
  // match byte for byte.
  EXPECT_EQ(std::memcmp(block.data() + 40, reinterpret_cast<const uint8_t*>(image->GetDib()) + 40, block.size() - 40),
            0);
}

TEST_F(ImageClipboard, NothingIsCopiedWithoutAPictureFlagsOrClipboard) {
  Put(plat::kCfUnicodeText, {'a', 0, 0, 0});
  OrvImage empty;
  EXPECT_EQ(empty.CopyToClipboard(3, nullptr), 0);
  auto image = Georeferenced();
  EXPECT_EQ(image->CopyToClipboard(0, nullptr), 0);
  ASSERT_TRUE(plat::OpenClipboard());  // held open by someone else
  EXPECT_EQ(image->CopyToClipboard(3, nullptr), 0);
  // Must be closed before Holds, which opens the clipboard itself.
  plat::CloseClipboard();
  EXPECT_TRUE(Holds(plat::kCfUnicodeText)) << "the clipboard stays as it was";
}

TEST_F(ImageClipboard, TheWholeFormPastesTheSameImageWithItsMaskOnWhite) {
  auto image = Georeferenced();
  ASSERT_EQ(image->CopyToClipboard(8, nullptr), 1);
  OrvImage pasted;
  ASSERT_EQ(pasted.PasteFromClipboard(), 8);
  EXPECT_EQ(pasted.GetTitle(), u"現場写真");
  EXPECT_EQ(pasted.GetBlock().RectKei, 9);
  EXPECT_EQ(double(pasted.GetBlock().RectQP[2].y), 2300.25);
  ASSERT_EQ(pasted.GetControlPointCount(), image->GetControlPointCount());
  EXPECT_EQ(double(pasted.GetControlPoint(image->GetControlPointCount() - 1)->map[1]), -77.25);
  EXPECT_EQ(pasted.GetResolutionDpi(), 300);
  raster_test::ExpectSamePicture(image->GetDib(), pasted.GetDib());

  // A mask that shows only the top row: the rest is white after pasting.
  const int rowBytes = ((6 + 15) >> 4) * 2;
  std::vector<uint8_t> mask(static_cast<size_t>(rowBytes) * 4, 0);
  // A mask row is padded to 16 bits, so 6 pixels take 2 bytes. 0xFC is 11111100: its six high bits
  // show the six pixels of the top row.
  mask[0] = 0xFC;
  image->SetMask(mask);
  ASSERT_EQ(image->CopyToClipboard(8, nullptr), 1);
  OrvImage masked;
  ASSERT_EQ(masked.PasteFromClipboard(), 8);
  // The mask has been worked into the pixels, so the pasted image carries none.
  EXPECT_TRUE(masked.GetMask().empty());
  int white = 0, kept = 0;
  const uint8_t* from = image->GetBits();
  const uint8_t* to = masked.GetBits();
  const int stride = image->GetRowBytes();
  for (int row = 0; row < 4; ++row) {
    for (int x = 0; x < 6; ++x) {
      const uint8_t* p = to + row * stride + 3 * x;
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
      if (std::memcmp(p, from + row * stride + 3 * x, 3) == 0) ++kept;
    }
  }
  // Three hidden rows of 6 pixels are white, and the 6 of the top row still equal the source. The
  // counts also show that copying left the source's own pixels alone, since whitened ones would
  // count as kept.
  EXPECT_EQ(white, 18);
  EXPECT_EQ(kept, 6);
}

TEST_F(ImageClipboard, ABitmapWithItsInfoBlockGetsTitleAndGeoreference) {
  auto image = Georeferenced();
  ASSERT_EQ(image->CopyToClipboard(3, nullptr), 1);
  OrvImage pasted;
  ASSERT_EQ(pasted.PasteFromClipboard(), 3);
  raster_test::ExpectSamePicture(image->GetDib(), pasted.GetDib());
  EXPECT_EQ(pasted.GetTitle(), u"現場写真");
  EXPECT_EQ(pasted.GetBlock().RectKei, 9);
  EXPECT_EQ(pasted.GetControlPointCount(), image->GetControlPointCount());

  // A bitmap another program copied: the picture alone.
  ASSERT_EQ(image->CopyToClipboard(2, nullptr), 1);
  OrvImage plain;
  // The result tells which form was read, and it is not the copy flag: a lone bitmap copied with 2
  // pastes as 1, while a bitmap with its info block gives 3.
  ASSERT_EQ(plain.PasteFromClipboard(), 1);
  raster_test::ExpectSamePicture(image->GetDib(), plain.GetDib());
  EXPECT_NE(plain.GetTitle(), u"現場写真");
  EXPECT_NE(double(plain.GetBlock().RectQP[2].y), 2300.25);
}

TEST_F(ImageClipboard, WhatDoesNotReadPastesNothing) {
  auto image = Georeferenced();
  const PackedDib* before = image->GetDib();
  Put(plat::kCfUnicodeText, {'a', 0, 0, 0});
  EXPECT_EQ(image->PasteFromClipboard(), 0);
  // A bitmap block shorter than its header says, and a broken own form.
  plat::ClipboardBlock cut(reinterpret_cast<const uint8_t*>(before), reinterpret_cast<const uint8_t*>(before) + 60);
  // 60 bytes are the 40-byte header and 20 bytes of pixels, one row of the four.
  Put(plat::kCfDib, cut);
  EXPECT_EQ(image->PasteFromClipboard(), 0);
  Put(OrvImageClipboardFormat(), plat::ClipboardBlock(64, 0x5A));
  EXPECT_EQ(image->PasteFromClipboard(), 0);
  // The same pointer, not just equal pixels: a failed paste must not replace the picture.
  EXPECT_EQ(image->GetDib(), before);
  EXPECT_EQ(image->GetTitle(), u"現場写真");
}

}  // namespace
