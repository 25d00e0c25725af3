/*
 * Checks the picture object that wraps an image or another kind of content: its defaults and
 * registry, how it takes over an image, and its binary and XML forms. Most tests write a picture
 * to memory with Save, read the bytes into a second picture with Load, and compare the two. Others
 * look at fixed offsets in the saved head, or alter or cut the bytes before loading. ReadInfo is
 * tested as the reading that takes the head and leaves the content for later. The XML tests write
 * to a scratch folder and need xmllint to be installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_xml_files.h"
#include "raster/orv_picture.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  // After a save the position is behind the last byte written, so reading has to start over from
  // the beginning. An empty file gives an empty vector without a read.
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> Save(OrvPicture& picture) {
  QyMemFile file;
  // Starts at a value other than 0, so the check below proves that the save has set it to 0.
  int error = -1;
  EXPECT_EQ(picture.SaveBinary(&file, &error, nullptr), 1);
  EXPECT_EQ(error, 0);
  return Bytes(file);
}

int Load(OrvPicture& picture, const std::vector<uint8_t>& bytes, int* error, const std::u16string& from = u"") {
  // The file works directly on the caller's bytes, which must live until the read is done. The
  // cast only serves the constructor, as nothing is written here.
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  return picture.ReadBinary(&file, error, nullptr, from);
}

// A plane placement from (x1, y1) to (x2, y2).
void Place(CoordInfo& coords, double x1, double y1, double x2, double y2) {
  // The block is changed as a copy and has to be set back. Recompute then brings the values
  // derived from it up to date. Points 0 and 2 are opposite corners.
  CoordBlock block = coords.GetBlock();
  block.Type = kCoordPlane;
  block.RectRotMode = 0;
  block.Rotated = 0;
  block.RectKei = 9;
  block.RectQP[0] = _FPOINT(x1, y1, 0);
  block.RectQP[2] = _FPOINT(x2, y2, 0);
  coords.SetBlock(block);
  coords.Recompute();
}

// The caller owns the new image until it passes it to SetImage.
OrvImage* SampleImage(int width, int height) {
  auto* image = new OrvImage();
  image->SetDib(raster_test::SampleDib(width, height, 24));
  image->SetTitle(u"sample");
  return image;
}

TEST(OrvPicture, ANewPictureHasTheDefaultsAndIsRegistered) {
  OrvPicture picture;
  EXPECT_EQ(picture.Type, kOrvPictureNone);
  EXPECT_EQ(picture.Status, 1);
  EXPECT_EQ(picture.Alpha, 128);
  EXPECT_EQ(picture.FillColor, 0x80FFFFFFu);
  EXPECT_EQ(picture.ImageColor, 0x808080u);
  EXPECT_EQ(picture.TpColor, 0xFFFFFFu);
  EXPECT_EQ(picture.SlaveLayoutFlags, 3);
  // The title ends in the object's number, so it differs from picture to picture. The words before
  // it follow the language of the user interface.
  EXPECT_EQ(picture.GetTitle(), (QyIsJapaneseUi() ? u"背景ピクチャー-" : u"BkPicture-") +
                                    plat::FromUtf8(std::to_string(picture.GetObjectId())));
  EXPECT_EQ(OrvFindPicture(picture.GetObjectId()), &picture);
  EXPECT_EQ(OrvIsLivePicture(&picture), 1);
  const int id = picture.GetObjectId();
  // Changing the number moves the registry entry: the old number must find nothing, the new one
  // the same object. The large step keeps clear of numbers other pictures may have.
  picture.SetObjectId(id + 100000);
  EXPECT_EQ(OrvFindPicture(id), nullptr);
  EXPECT_EQ(OrvFindPicture(id + 100000), &picture);
}

TEST(OrvPicture, AGoneRegistryEntryIsNoLongerLive) {
  int id = 0;
  {
    OrvPicture picture;
    id = picture.GetObjectId();
  }
  // The destructor has taken the entry out, so the number leads to null and not to an object that
  // is gone.
  EXPECT_EQ(OrvFindPicture(id), nullptr);
  EXPECT_EQ(OrvIsLivePicture(nullptr), 0);
}

TEST(OrvPicture, SetImageTakesPlacementTitleTransparencyAndHeader) {
  OrvPicture picture;
  OrvImage* image = SampleImage(8, 6);
  Place(*image, 100, 200, 180, 260);
  image->SetTransparent(1);
  image->SetTransparentColor(0x00FF00);
  image->SetRotation(0.25);
  EXPECT_EQ(picture.SetImage(image, kOrvPictureReleaseOld), nullptr);
  EXPECT_EQ(picture.Type, kOrvPictureImage);
  EXPECT_EQ(picture.GetTitle(), u"sample");
  EXPECT_EQ(picture.Transparent, 1);
  EXPECT_EQ(picture.TpColor, 0x00FF00u);
  EXPECT_DOUBLE_EQ(picture.Rotation, 0.25);
  ASSERT_NE(picture.GetCachedImageHeader(), nullptr);
  EXPECT_EQ(picture.GetCachedImageHeader()->biWidth, 8);
  QyRotRect extent;
  ASSERT_EQ(picture.GetExtent(&extent), 1);
  // The extent is given by centre and size: (100 + 180) / 2 = 140 and (200 + 260) / 2 = 230, with
  // 80 by 60 around it.
  EXPECT_DOUBLE_EQ(extent.cx, 140);
  EXPECT_DOUBLE_EQ(extent.cy, 230);
  EXPECT_DOUBLE_EQ(extent.width, 80);
  EXPECT_DOUBLE_EQ(extent.height, 60);
  // The image's rotation went into the picture's Rotation field and is not counted a second time
  // in the extent.
  EXPECT_DOUBLE_EQ(extent.angle, 0);

  // Without the release flag the old content goes back to the caller.
  OrvImage* second = SampleImage(2, 2);
  // The picture owned the first image from SetImage on. By returning it, the picture gives it up,
  // and the test has to delete it.
  EXPECT_EQ(picture.SetImage(second, 0), image);
  delete image;
  // Keeping the frame keeps the title.
  picture.SetTitle(u"kept");
  // The new image carries the title "sample", which would replace "kept" without the second flag.
  picture.SetImage(SampleImage(3, 3), kOrvPictureReleaseOld | kOrvPictureKeepFrame);
  EXPECT_EQ(picture.GetTitle(), u"kept");
}

// A picture of 16 bits a sample is taken at 8 bits a sample, stretched
// between its darkest and brightest sample with the rows' channel order.
TEST(OrvPicture, SetImageReducesDeepPicturesToEightBitsASample) {
  auto* image = new OrvImage();
  PackedDib* dib = OrvAllocDib(2, 1, 48, 0);
  ASSERT_NE(dib, nullptr);
  // Two pixels of three samples each. The darkest value 0x0100 and the brightest 0xFF00 each occur
  // twice, in different channels, so a stretch done per channel would give other numbers.
  const uint16_t samples[6] = {0x0100, 0x8000, 0xFF00, 0x4000, 0x0100, 0xFF00};
  std::memcpy(QyDibBits(dib), samples, sizeof samples);
  image->ExchangeDib(dib);
  OrvPicture picture;
  picture.SetImage(image, kOrvPictureReleaseOld);
  // The image belongs to the picture now, but the object is the same. Its block has been replaced
  // by the reduced one, so the old pointer dib must not be used any more.
  const PackedDib* taken = image->GetDib();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->biBitCount, 24);
  EXPECT_EQ(picture.GetCachedImageHeader()->biBitCount, 24);
  // (v - 256) * 255 / (65280 - 256).
  const uint8_t* pixels = QyDibBits(taken);
  // The sample 0x8000 is 32768, and (32768 - 256) * 255 / 65024 is 127.5, cut to 127. For 0x4000
  // it is 63.25, cut to 63. The ends of the range become 0 and 255.
  const std::vector<int> expected = {0, 127, 255, 63, 0, 255};
  EXPECT_EQ(std::vector<int>(pixels, pixels + 6), expected);
}

TEST(OrvPicture, RotationRuleByKind) {
  OrvPicture picture;
  picture.SuspendRotation = 1;
  // The palette kinds count as suspended even with the flag at 0, and the scale bar does not even
  // with the flag at 1. For the image and the compass cases the flag decides.
  const struct {
    int32_t kind;
    int suspend;
    int expected;
  } cases[] = {{kOrvPicturePalette, 0, 1}, {kOrvPicturePaletteSlave, 0, 1}, {kOrvPictureScaleBar, 1, 0},
               {kOrvPictureImage, 1, 1},   {kOrvPictureImage, 0, 0},        {kOrvPictureCompass, 1, 1}};
  for (const auto& c : cases) {
    picture.Type = c.kind;
    picture.SuspendRotation = c.suspend;
    EXPECT_EQ(picture.IsRotationSuspended(), c.expected) << c.kind;
  }
}

TEST(OrvPictureBlock, TheHeadHoldsTheFieldsAtTheirPlaces) {
  OrvPicture picture;
  picture.SetImage(SampleImage(4, 4), kOrvPictureReleaseOld);
  picture.Level = 2;
  picture.DrawOrder = 7;
  picture.Status = 2;
  picture.Transparent = 1;
  picture.TpColor = 0x123456;
  picture.Rotation = 0.5;
  picture.AlphaFlag = 1;
  picture.Alpha = 200;
  picture.NoGDIPlus = 1;
  picture.MemFixMode = 1;
  picture.TransparentEx = 0x30;
  picture.DispParams.BitMask = 0x5A;
  const std::vector<uint8_t> bytes = Save(picture);
  // The head must be complete before the fixed offsets are read, as a shorter vector would be read
  // past its end.
  ASSERT_GE(bytes.size(), 1268u);
  const uint8_t* h = bytes.data();
  EXPECT_EQ(orv_le::GetI32(h), 1268);
  EXPECT_EQ(orv_le::GetI32(h + 4), 1);
  EXPECT_EQ(orv_le::GetI32(h + 8), 2);
  // The fields are set to values that differ from their defaults where possible, so a field stored
  // in the wrong place shows up.
  EXPECT_EQ(orv_le::GetI32(h + 12), 7);
  EXPECT_EQ(orv_le::GetI32(h + 16), 2);
  EXPECT_EQ(orv_le::GetU32(h + 36), 0x123456u);
  EXPECT_DOUBLE_EQ(orv_le::GetF64(h + 40), 0.5);
  EXPECT_EQ(orv_le::GetI32(h + 48), 0x5A);
  EXPECT_EQ(orv_le::GetI32(h + 56), 200);
  EXPECT_EQ(h[60], 1);
  EXPECT_EQ(h[61], 1);
  EXPECT_EQ(h[62], 3);
  EXPECT_EQ(orv_le::GetU32(h + 1140), 0x30u);
  // The placement block takes 692 bytes from offset 64 and so ends at 756, where the table of
  // entries begins.
  EXPECT_EQ(std::memcmp(h + 64, &picture.GetBlock(), 692), 0);
  // The content entry (2) counts the kind; the title entry (0) is present.
  EXPECT_EQ(orv_le::GetI32(h + 756 + 2 * 24), 1);
  // An entry is 24 bytes long and has its byte count as a 64-bit value at offset 8. For entry 2
  // that is 756 + 48 + 8 = 812.
  EXPECT_GT(orv_le::GetI64(h + 756 + 2 * 24 + 8), 0);
  EXPECT_GT(orv_le::GetI32(h + 756), 0);
  // Entry 6: the 180-byte display parameters; entry 8: 12 bytes.
  EXPECT_EQ(orv_le::GetI64(h + 756 + 6 * 24 + 8), 180);
  EXPECT_EQ(orv_le::GetI64(h + 756 + 8 * 24 + 8), 12);
}

TEST(OrvPictureBlock, AnInlineImagePictureRoundTrips) {
  OrvPicture picture;
  OrvImage* image = SampleImage(5, 3);
  Place(*image, 10, 20, 60, 50);
  picture.SetImage(image, kOrvPictureReleaseOld);
  picture.SetTitle(u"付箋紙B1");
  picture.Level = 3;
  picture.Alpha = 77;
  picture.SetParamInt(u"AutoSnap", 2);
  ScaleDispControl scale;
  scale.Ctrl = 1;
  scale.MinDenomi = 5000;
  picture.SetScaleDispControl(scale);
  const std::vector<uint8_t> first = Save(picture);

  OrvPicture copy;
  int error = -1;
  ASSERT_EQ(Load(copy, first, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(copy.Type, kOrvPictureImage);
  EXPECT_EQ(copy.GetTitle(), u"付箋紙B1");
  EXPECT_EQ(copy.Level, 3);
  EXPECT_EQ(copy.Alpha, 77);
  EXPECT_EQ(copy.GetParamInt(u"AutoSnap", 0), 2);
  EXPECT_FLOAT_EQ(copy.ScaleDisp.MinDenomi, 5000);
  OrvImage* loaded = copy.GetImage();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 5);
  EXPECT_EQ(loaded->GetHeight(), 3);
  // Compares the pixels as well, since width and height alone would also match an image with wrong
  // rows.
  raster_test::ExpectSamePicture(loaded->GetDib(), picture.GetImage()->GetDib());
  // Written again, the head is the same byte for byte (the image's own
  // block carries its save time).
  const std::vector<uint8_t> again = Save(copy);
  ASSERT_EQ(again.size(), first.size());
  // Only the first 1268 bytes are compared. The equal sizes checked before show that the part
  // behind them has kept its length too.
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 1268, again.begin()));
}

TEST(OrvPictureBlock, AnImageWithAFileOfItsOwnStoresOnlyThePathAndLoadsOnDemand) {
  TestScratch dir;
  const std::u16string png = plat::FromUtf8(dir.Path("photo.png"));
  {
    // Saving leaves the image with the caller, so the pointer that owns it frees it at the end of
    // the block.
    std::unique_ptr<OrvImage> image(SampleImage(6, 4));
    int code = 0;
    ASSERT_EQ(image->SaveFile(png, &code, nullptr), 1) << code;
  }
  OrvPicture picture;
  ASSERT_EQ(picture.OpenFile(png, nullptr, nullptr), 1);
  EXPECT_EQ(picture.Type, kOrvPictureImage);
  const std::vector<uint8_t> bytes = Save(picture);
  // Entry 1 (the path) is present and entry 2 (the content) absent.
  EXPECT_GT(orv_le::GetI32(bytes.data() + 756 + 24), 0);
  EXPECT_EQ(orv_le::GetI64(bytes.data() + 756 + 2 * 24 + 8), 0);

  OrvPicture copy;
  // The last argument names a project file in the folder of the photo. That file does not exist,
  // and the read does not need it.
  ASSERT_EQ(Load(copy, bytes, nullptr, plat::FromUtf8(dir.Path("project.orv"))), 1);
  // The read succeeds with the content still missing. GetImage in the next line is what loads it
  // from the stored path.
  EXPECT_EQ(copy.GetContent(), nullptr);
  OrvImage* image = copy.GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 6);
  // With the image already loaded, the call still reports success.
  EXPECT_EQ(copy.EnsureContent(), 1);
}

TEST(OrvPictureBlock, KindsWithoutContentAndTheirValidity) {
  const struct {
    int32_t kind;
    int expected;
  } cases[] = {{kOrvPictureDb2, 1}, {kOrvPictureScaleBar, 1}, {kOrvPictureCompass, 1}, {kOrvPictureImage, 0}};
  // An image picture with neither a path nor a content is refused. Its head has been read all the
  // same by then, so the kind and the linked name are right even where the result is 0.
  for (const auto& c : cases) {
    OrvPicture picture;
    picture.Type = c.kind;
    picture.LinkedDbName = u"\\道路\\台帳";
    const std::vector<uint8_t> bytes = Save(picture);
    OrvPicture copy;
    EXPECT_EQ(Load(copy, bytes, nullptr), c.expected) << c.kind;
    EXPECT_EQ(copy.Type, c.kind);
    EXPECT_EQ(copy.LinkedDbName, u"\\道路\\台帳");
  }
}

TEST(OrvPictureBlock, TableFlagsKeepOneByteAndTheMasterNameForcesKind13) {
  OrvPicture picture;
  picture.Type = kOrvPictureDb2;
  // Needs more than one byte, of which only the low one is stored: 300 - 256 = 44 comes back.
  picture.FieldName = 300;
  picture.FrameWidth = 1.5f;
  picture.FillColor = 0x40112233;
  OrvPicture copy;
  ASSERT_EQ(Load(copy, Save(picture), nullptr), 1);
  EXPECT_EQ(copy.FieldName, 44);
  EXPECT_FLOAT_EQ(copy.FrameWidth, 1.5f);
  EXPECT_EQ(copy.FillColor, 0x40112233u);

  OrvPicture slave;
  slave.Type = kOrvPicturePaletteSlave;
  slave.MasterPaletteName = u"\\\\A\\C\\B";
  std::vector<uint8_t> bytes = Save(slave);
  // The kind is the second 32-bit value of the head. Changing it there leaves the master name in
  // the block untouched, and the reader goes by that name.
  orv_le::PutU32(bytes.data() + 4, kOrvPictureScaleBar);  // the head claims another kind
  OrvPicture read;
  ASSERT_EQ(Load(read, bytes, nullptr), 1);
  EXPECT_EQ(read.Type, kOrvPicturePaletteSlave);
  EXPECT_EQ(read.MasterPaletteName, u"\\\\A\\C\\B");
}

TEST(OrvPictureBlock, AKind201PictureCarriesItsValues) {
  OrvPicture picture;
  picture.Type = kOrvPictureKind201;
  picture.Kind201.text = u"保存値";
  picture.Kind201.values[0] = 4;
  picture.Kind201.values[1] = -9;
  picture.Kind201.rect[4] = 0.75;
  picture.Kind201.extra = 12.5;
  const std::vector<uint8_t> first = Save(picture);
  OrvPicture copy;
  ASSERT_EQ(Load(copy, first, nullptr), 1);
  EXPECT_EQ(copy.Kind201.text, u"保存値");
  EXPECT_EQ(copy.Kind201.values[1], -9);
  EXPECT_DOUBLE_EQ(copy.Kind201.rect[4], 0.75);
  EXPECT_DOUBLE_EQ(copy.Kind201.extra, 12.5);
  // The whole block can be compared here, because no image with a save time is stored in it.
  EXPECT_EQ(Save(copy), first);
}

TEST(OrvPictureBlock, AForeignContentIsCarriedUnchanged) {
  // A table picture (kind 102) whose table is stored inline: this module
  // holds no table class, so the stored bytes go back as they came.
  OrvPicture picture;
  picture.Type = kOrvPictureDb;
  picture.carriedContent = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<uint8_t> first = Save(picture);
  OrvPicture copy;
  ASSERT_EQ(Load(copy, first, nullptr), 1);
  EXPECT_EQ(copy.carriedContent, picture.carriedContent);
  // A second save gives the same bytes, so a picture can be read and written any number of times
  // without its content changing.
  EXPECT_EQ(Save(copy), first);
}

TEST(OrvPictureBlock, DamagedBlocksAreRefused) {
  OrvPicture picture;
  picture.SetImage(SampleImage(4, 4), kOrvPictureReleaseOld);
  const std::vector<uint8_t> good = Save(picture);
  int error = 0;
  // A head of another size.
  std::vector<uint8_t> bytes = good;
  // The first value of the block is the size of the head, 1268. With another number there the
  // reader stops and reports error 1002.
  orv_le::PutU32(bytes.data(), 1000);
  OrvPicture a;
  EXPECT_EQ(Load(a, bytes, &error), 0);
  EXPECT_EQ(error, 1002);
  // Cut inside the content at every few hundred bytes: never a success with
  // a partial image, never a crash.
  for (size_t cut = 0; cut < good.size(); cut += 97) {
    // The first cut leaves no byte at all, and the later ones end inside the head, the entries or
    // the image. The loop stays below the full size, so no complete block is among them.
    std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    OrvPicture b;
    EXPECT_EQ(Load(b, shorter, &error), 0) << cut;
  }
}

TEST(OrvPictureBlock, ReadInfoTakesTheHeadWithoutTheContent) {
  OrvPicture picture;
  picture.SetImage(SampleImage(4, 4), kOrvPictureReleaseOld);
  picture.Level = 1;
  const std::vector<uint8_t> bytes = Save(picture);
  OrvPicture info;
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  ASSERT_EQ(info.ReadInfo(&file), 1);
  EXPECT_EQ(info.Level, 1);
  EXPECT_EQ(info.GetContent(), nullptr);
  // The picture carries a mark of how it was read, in the form of a parameter that a full read
  // does not need.
  EXPECT_EQ(info.GetParamInt(u"@ReadInfo", 0), 1);
}

// The head-only read of the project's reader: an inline image is passed over,
// a path is taken as it was written and nothing is opened, so that a palette
// whose file is gone keeps its picture; the content of a picture by path
// loads when it is drawn. An older head is read by the older readers.
TEST(OrvPictureBlock, ReadInfoLeavesTheContentUnloadedUntilItIsDrawn) {
  TestScratch dir;
  const std::u16string png = plat::FromUtf8(dir.Path("photo.png"));
  {
    std::unique_ptr<OrvImage> image(SampleImage(6, 4));
    int code = 0;
    ASSERT_EQ(image->SaveFile(png, &code, nullptr), 1) << code;
  }
  // Wraps the head-only read and also checks where it stops. The position must be behind the whole
  // block even though the content was passed over, or whatever is read next from the same file
  // would start in the middle of it.
  auto readInfo = [](OrvPicture& picture, const std::vector<uint8_t>& bytes) {
    QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
    const int read = picture.ReadInfo(&file);
    EXPECT_EQ(file.GetPosition(), bytes.size()) << "the file is left after the block";
    return read;
  };

  // An image by path: nothing is loaded until the picture is drawn.
  OrvPicture byPath;
  ASSERT_EQ(byPath.OpenFile(png, nullptr, nullptr), 1);
  byPath.Level = 2;
  OrvPicture info;
  ASSERT_EQ(readInfo(info, Save(byPath)), 1);
  EXPECT_EQ(info.Type, kOrvPictureImage);
  EXPECT_EQ(info.Level, 2);
  EXPECT_EQ(info.GetContent(), nullptr);
  EXPECT_EQ(info.GetStoredPathName(), png);
  EXPECT_EQ(info.GetParamInt(u"@ReadInfo", 0), 1);
  // Asking for the image is what opens the file. Only after this call is the content there.
  ASSERT_NE(info.GetImage(), nullptr);
  EXPECT_EQ(info.GetImage()->GetWidth(), 6);
  EXPECT_NE(info.GetContent(), nullptr);

  // A relative path stays as written: it is not resolved against anything.
  OrvPicture relative;
  relative.Type = kOrvPictureImage;
  relative.SetPathName(u"sub/photo.png");
  OrvPicture relativeInfo;
  ASSERT_EQ(readInfo(relativeInfo, Save(relative)), 1);
  EXPECT_EQ(relativeInfo.GetStoredPathName(), u"sub/photo.png");

  // A palette whose file is missing: the head-only read opens nothing and
  // keeps it with its path.
  OrvPicture palette;
  palette.Type = kOrvPicturePalette;
  // No file of this name is ever written to the folder, so an attempt to open it would fail.
  palette.SetPathName(plat::FromUtf8(dir.Path("gone.orp")).c_str());
  palette.SetTitle(u"凡例");
  const std::vector<uint8_t> paletteBytes = Save(palette);
  OrvPicture paletteInfo;
  ASSERT_EQ(readInfo(paletteInfo, paletteBytes), 1);
  EXPECT_EQ(paletteInfo.Type, kOrvPicturePalette);
  EXPECT_EQ(paletteInfo.GetTitle(), u"凡例");
  EXPECT_EQ(paletteInfo.GetContent(), nullptr);

  // An image picture with neither path nor content passes the head-only
  // read, which makes no validity test.
  OrvPicture bare;
  bare.Type = kOrvPictureImage;
  const std::vector<uint8_t> bareBytes = Save(bare);
  OrvPicture bareRead;
  // The same bytes are refused by the full read and accepted by the head-only read below.
  EXPECT_EQ(Load(bareRead, bareBytes, nullptr), 0);
  OrvPicture bareInfo;
  EXPECT_EQ(readInfo(bareInfo, bareBytes), 1);

  // The one-byte table flag survives the head-only read as it survives the
  // whole one.
  OrvPicture table;
  table.Type = kOrvPictureDb2;
  // Stored in one byte again, so this reading has to give 44 as well.
  table.FieldName = 300;
  table.SelectedRec = 2;
  OrvPicture tableInfo;
  ASSERT_EQ(readInfo(tableInfo, Save(table)), 1);
  EXPECT_EQ(tableInfo.FieldName, 44);
  EXPECT_EQ(tableInfo.SelectedRec, 2);
}

}  // namespace

namespace {

// Reads in binary mode so that line ends arrive as they were written. A file that cannot be opened
// gives an empty text.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PictureXml : public ::testing::Test {
 protected:
  // Bitmaps of the XML forms go to image files of the raster module.
  QyScopedHook<const OrvImageFileService*> imageFiles{&OrvSetImageFileService, OrvRasterImageFileService()};
  // Inside these tests the name hides the free Save, which gives the binary form. This one writes
  // an XML file, has xmllint check that it is well formed, and returns its text for searching.
  std::string Save(OrvPicture& picture, const std::string& name) {
    int code = 0;
    EXPECT_EQ(picture.SaveXmlFile(dir.Wide(name), &code, 0, 0), 1) << code;
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.Path(name) + "'").c_str()), 0);
    return FileText(dir.Path(name));
  }
  TestScratch dir;
};

TEST_F(PictureXml, AnImagePictureRoundTripsWithItsOptionsAndImage) {
  OrvPicture picture;
  OrvImage* image = SampleImage(6, 4);
  Place(*image, 10, 20, 70, 60);
  picture.SetImage(image, kOrvPictureReleaseOld);
  picture.SetTitle(u"写真 <1>");
  picture.Level = 2;
  picture.Status = 2;
  picture.Transparent = 1;
  picture.TpColor = 0x0A141E;
  picture.ImageColor = 0x102030;
  picture.DispParams.BitMask = 0x3C;
  picture.AlphaFlag = 1;
  picture.Alpha = 90;
  const std::string text = Save(picture, "p.xml");
  EXPECT_NE(text.find("<Type>Image</Type>"), std::string::npos);
  // Colours hold red in the lowest byte and are written as red, green, blue: 0x0A141E gives 30,
  // 20, 10. The text must not follow the order of the hex digits.
  EXPECT_NE(text.find("TpColor=\"30,20,10\""), std::string::npos) << text;
  // The mask is written in hex without a prefix, while alpha in the same element is decimal.
  EXPECT_NE(text.find("BitMask=\"3C\" Alpha=\"90\""), std::string::npos) << text;
  EXPECT_NE(text.find("<OrvImage>"), std::string::npos);

  OrvPicture back;
  ASSERT_EQ(back.ReadXmlPath(dir.Wide("p.xml"), 0, 0, nullptr), 1);
  EXPECT_EQ(back.Type, kOrvPictureImage);
  EXPECT_EQ(back.GetTitle(), u"写真 <1>");
  EXPECT_EQ(back.Level, 2);
  EXPECT_EQ(back.Status, 2);
  EXPECT_EQ(back.TpColor, 0x0A141Eu);
  EXPECT_EQ(back.ImageColor, 0x102030u);
  EXPECT_EQ(back.DispParams.BitMask, 0x3C);
  EXPECT_EQ(back.AlphaFlag, 1);
  EXPECT_EQ(back.Alpha, 90);
  QyRotRect extent;
  ASSERT_EQ(back.GetExtent(&extent), 1);
  // The placement has survived as well: the centre between 10 and 70 is 40.
  EXPECT_DOUBLE_EQ(extent.cx, 40);
  ASSERT_NE(back.GetImage(), nullptr);
  raster_test::ExpectSamePicture(back.GetImage()->GetDib(), picture.GetImage()->GetDib());
}

TEST_F(PictureXml, AlphaFontHeightAndTheKindsThatWriteNothing) {
  // Alpha 0 and 255 turn blending off, 1 and 254 on; off writes 255.
  for (const auto& [alpha, flag] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {254, 1}, {255, 0}}) {
    OrvPicture picture;
    picture.SetImage(SampleImage(2, 2), kOrvPictureReleaseOld);
    // The flag is on in all four cases, so what comes back depends on the alpha value alone.
    picture.AlphaFlag = 1;
    picture.Alpha = alpha;
    Save(picture, "a.xml");
    OrvPicture back;
    ASSERT_EQ(back.ReadXmlPath(dir.Wide("a.xml"), 0, 0, nullptr), 1);
    EXPECT_EQ(back.AlphaFlag, flag) << alpha;
  }
  OrvPicture off;
  off.SetImage(SampleImage(2, 2), kOrvPictureReleaseOld);
  // A new picture has alpha 128, but its blending is off. The text therefore has 255 and not the
  // stored number.
  EXPECT_NE(Save(off, "off.xml").find("Alpha=\"255\""), std::string::npos);

  // A table picture: FontHeight 9.0 is lfHeight -12 and is written as 9.0.
  const std::string table =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvPicture>\n <Type>DB2</Type>\n"
      " <Options FontName=\"MS Gothic\" FontHeight=\"9.0\" FieldName=\"1\" FillColor=\"1,2,3\"/>\n</OrvPicture>\n";
  std::ofstream(dir.Path("t.xml"), std::ios::binary) << table;
  OrvPicture db;
  ASSERT_EQ(db.ReadXmlPath(dir.Wide("t.xml"), 0, 0, nullptr), 1);
  EXPECT_EQ(db.Type, kOrvPictureDb2);
  // The height is the first value in the font block. A size of 9 points at 96 dots per inch is 9 *
  // 96 / 72 = 12, and the minus sign marks it as character height.
  EXPECT_EQ(orv_le::GetI32(db.LogFont), -12);
  EXPECT_EQ(db.FieldName, 1);
  // The top byte is masked out because it is not part of the colour. The text 1,2,3 puts red in
  // the lowest byte and gives 0x030201.
  EXPECT_EQ(db.FillColor & 0xFFFFFF, 0x030201u);
  db.Type = kOrvPictureDb;
  const std::string written = Save(db, "db.xml");
  // Going back, 12 * 72 / 96 gives 9.0 again, so the size does not drift when a file is read and
  // written repeatedly. The kind was changed before, which shows that the other table kind writes
  // its font too.
  EXPECT_NE(written.find("FontName=\"MS Gothic\" FontHeight=\"9.0\""), std::string::npos) << written;

  // Kind names: any case, unknown names give 0; kind 0 writes nothing.
  EXPECT_EQ(OrvPictureKindFromName(u"scalebar"), kOrvPictureScaleBar);
  EXPECT_EQ(OrvPictureKindFromName(u"PaletteSlave"), kOrvPicturePaletteSlave);
  EXPECT_EQ(OrvPictureKindFromName(u"Photo"), kOrvPictureNone);
  OrvPicture empty;
  OrvXmlWrite writer;
  // A picture without a kind reports 0, so the caller can tell that there is no element for it in
  // the output.
  EXPECT_EQ(empty.WriteXml(&writer, 0, 0), 0);
}

}  // namespace
