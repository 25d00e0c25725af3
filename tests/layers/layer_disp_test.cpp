/*
 * Pins down the binary form of two records, LayerDisp and LayerBkImage. Each is filled with
 * telling values, written to a CMemFile, compared with the bytes expected at fixed offsets, and
 * read back into a fresh object. Damaged copies of the same bytes then show what Read refuses and
 * what it leaves in the target. A LayerDisp has a fixed length, while a LayerBkImage has a fixed
 * head followed by a path of varying length and a parameter block.
 */
#include "layers/layer_disp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/orv_le.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "platform/plat_mem_file.h"

namespace {

// Reads the whole file from its start and leaves the position at the end, so a test has to seek
// again before it reads a record from the same file.
std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Neighbouring fields get different values, so two that are swapped or shifted by a byte show up
// in the layout test. Font members not set here, the face name among them, keep what the
// constructor gave them.
LayerDisp SampleDisp() {
  LayerDisp disp;
  for (int i = 0; i < 8; ++i) {
    disp.LDShape[i] = static_cast<uint8_t>(i + 1);
    disp.LDAttrib[i] = static_cast<uint8_t>(0x10 + i);
  }
  disp.Horzontal = 1;
  disp.SizeFix = 2;
  disp.NoGdiplus = 3;
  disp.NoMark = 4;
  disp.LDExtra[0] = 0xAA;
  disp.LDExtra[3] = 0xBB;
  disp.FontColor = 0x00123456;
  disp.Font->lfHeight = -13;
  disp.Font->lfWeight = 700;
  disp.LDScale.Ctrl = 1;
  disp.LDScale.MinDenomi = 25000.0f;
  disp.LDScale.MaxDenomi = 500.0f;
  return disp;
}

TEST(LayerDispTest, NewRecordCarriesTheGuiFontAndZeroSwitches) {
  LayerDisp disp;
  LOGFONTW gui{};
  plat::GetDefaultGuiFont(&gui);
  // The comparison is bytewise, so it also covers the characters behind the end of the face name.
  EXPECT_EQ(0, std::memcmp(&gui, &disp.Font, sizeof(LOGFONTW)));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(0, disp.LDShape[i]);
    EXPECT_EQ(0, disp.LDAttrib[i]);
  }
  EXPECT_EQ(0u, disp.FontColor);
  EXPECT_EQ(0, disp.LDScale.Ctrl);
}

TEST(LayerDispTest, RecordLayoutAndRoundTrip) {
  LayerDisp disp = SampleDisp();
  CMemFile file;
  disp.Write(&file);
  std::vector<uint8_t> bytes = Bytes(file);
  // The sum is 16 bytes of head, 8 of shape, 8 of attributes, 4 switches, 4 extra bytes, 4 of
  // colour, 92 of LOGFONTW, 12 of scale and 36 zero bytes, which makes 184.
  ASSERT_EQ(184u, bytes.size());
  EXPECT_EQ(184, orv_le::GetI32(bytes.data()));
  for (int i = 4; i < 16; ++i) EXPECT_EQ(0, bytes[i]) << i;
  EXPECT_EQ(1, bytes[16]);
  EXPECT_EQ(8, bytes[23]);
  EXPECT_EQ(0x10, bytes[24]);
  EXPECT_EQ(1, bytes[32]);
  EXPECT_EQ(4, bytes[35]);
  EXPECT_EQ(0xAA, bytes[36]);
  EXPECT_EQ(0xBB, bytes[39]);
  EXPECT_EQ(0x00123456u, orv_le::GetU32(bytes.data() + 40));
  EXPECT_EQ(-13, orv_le::GetI32(bytes.data() + 44));
  EXPECT_EQ(700, orv_le::GetI32(bytes.data() + 44 + 16));
  // In a LOGFONTW five 4-byte members and eight single bytes come before the face name, hence 28;
  // the weight is the fifth of the 4-byte members, hence 16 above.
  EXPECT_EQ(disp.Font->lfFaceName[0], orv_le::GetU16(bytes.data() + 44 + 28));
  EXPECT_EQ(1, orv_le::GetI32(bytes.data() + 136));
  EXPECT_EQ(25000.0f, orv_le::GetF32(bytes.data() + 140));
  EXPECT_EQ(500.0f, orv_le::GetF32(bytes.data() + 144));
  for (int i = 148; i < 184; ++i) EXPECT_EQ(0, bytes[i]) << i;

  LayerDisp back;
  file.SeekToBegin();
  ASSERT_EQ(1, back.Read(&file, 0));
  EXPECT_TRUE(back.Equals(disp));
  EXPECT_EQ(184u, file.GetPosition());
}

TEST(LayerDispTest, WrongLengthOrShortRecordIsRefusedUnchanged) {
  LayerDisp disp = SampleDisp();
  CMemFile good;
  disp.Write(&good);
  std::vector<uint8_t> bytes = Bytes(good);
  // The stored length has to be exactly 184: one less, one more and zero are all refused, though
  // the rest of the bytes are intact.
  for (int32_t length : {183, 185, 0}) {
    std::vector<uint8_t> bad = bytes;
    orv_le::PutI32(bad.data(), length);
    CMemFile file(bad.data(), bad.size());
    LayerDisp target;
    EXPECT_EQ(0, target.Read(&file, 184)) << length;
    EXPECT_TRUE(target.Equals(LayerDisp())) << length;
  }
  // Here the stored length is right and the last byte is absent, so the refusal has to come from
  // the short read. The target must still equal a new record, which means nothing may be copied
  // into it before the whole record has arrived.
  CMemFile shortFile(bytes.data(), 183);
  LayerDisp target;
  EXPECT_EQ(0, target.Read(&shortFile, 184));
  EXPECT_TRUE(target.Equals(LayerDisp()));
}

TEST(LayerDispTest, EqualityCoversEveryFieldIncludingTheFaceName) {
  const LayerDisp base = SampleDisp();
  EXPECT_TRUE(base.Equals(SampleDisp()));
  LayerDisp face = base;
  // Adding one to the character makes it differ whatever default font the platform supplies.
  face.Font->lfFaceName[1] = static_cast<char16_t>(face.Font->lfFaceName[1] + 1);
  EXPECT_TRUE(base.Differs(face));
  LayerDisp extra = base;
  extra.LDExtra[2] = 9;
  EXPECT_TRUE(base.Differs(extra));
  LayerDisp scale = base;
  scale.LDScale.MaxDenomi = 501.0f;
  EXPECT_TRUE(base.Differs(scale));
  LayerDisp mark = base;
  mark.NoMark = 0;
  EXPECT_TRUE(base.Differs(mark));
}

TEST(LayerDispTest, ValueCopyExportsAndImportsEveryField) {
  const LayerDisp disp = SampleDisp();
  LayerDispValues values{};
  disp.ExportValues(values);
  // Values can enter a record through the constructor or through ImportValues, and both have to
  // carry every field that Equals looks at.
  LayerDisp built(values);
  EXPECT_TRUE(built.Equals(disp));
  LayerDisp imported;
  imported.ImportValues(values);
  EXPECT_TRUE(imported.Equals(disp));
}

LayerBkImage SampleImage() {
  LayerBkImage image;
  image.ImagePath = u"画像/map.tif";
  image.Disp = 1;
  image.Level = 2;
  image.TransparentOn = 1;
  image.Preview = 0;
  image.AlphaOn = 1;
  image.Alpha = 128;
  image.ImageInLayer = 1;
  image.Color = 0x00102030;
  image.ColorTP = 0x00FEFDFC;
  image.DispParams.Init(0x07);
  image.DispParams.BitMaskC = 3;
  image.DispParams.colors[5] = 0x00ABCDEF;
  image.ZoomPixels = 4;
  image.NoColorOverride = 1;
  image.ColorMark = 1;
  image.TransparentEx = 0x12;
  return image;
}

// Compares member by member, so a failure names the field that was lost.
void ExpectSameImage(const LayerBkImage& a, const LayerBkImage& b) {
  EXPECT_EQ(a.ImagePath, b.ImagePath);
  EXPECT_EQ(a.Disp, b.Disp);
  EXPECT_EQ(a.Level, b.Level);
  EXPECT_EQ(a.TransparentOn, b.TransparentOn);
  EXPECT_EQ(a.Preview, b.Preview);
  EXPECT_EQ(a.AlphaOn, b.AlphaOn);
  EXPECT_EQ(a.Alpha, b.Alpha);
  EXPECT_EQ(a.ImageInLayer, b.ImageInLayer);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.ColorTP, b.ColorTP);
  EXPECT_EQ(a.DispParams.BitMask, b.DispParams.BitMask);
  EXPECT_EQ(a.DispParams.BitMaskC, b.DispParams.BitMaskC);
  EXPECT_EQ(0, std::memcmp(a.DispParams.colors, b.DispParams.colors, sizeof(a.DispParams.colors)));
  EXPECT_EQ(a.ZoomPixels, b.ZoomPixels);
  EXPECT_EQ(a.NoColorOverride, b.NoColorOverride);
  EXPECT_EQ(a.ColorMark, b.ColorMark);
  EXPECT_EQ(a.TransparentEx, b.TransparentEx);
}

TEST(LayerBkImageTest, DefaultsAndReset) {
  LayerBkImage image;
  EXPECT_EQ(1, image.Preview);
  EXPECT_EQ(1, image.ZoomPixels);
  EXPECT_EQ(0x808080u, image.Color);
  EXPECT_EQ(0xFFFFFFu, image.ColorTP);
  EXPECT_TRUE(image.ImagePath.empty());
  LayerBkImage changed = SampleImage();
  changed.Reset();
  EXPECT_TRUE(changed.ImagePath.empty());
  EXPECT_EQ(1, changed.Preview);
  EXPECT_EQ(0, changed.Alpha);
  EXPECT_EQ(0x808080u, changed.Color);
  EXPECT_EQ(0x07, changed.DispParams.BitMask);  // the parameters are kept
}

TEST(LayerBkImageTest, LayoutAndRoundTrip) {
  const LayerBkImage image = SampleImage();
  CMemFile file;
  file.Write("PRE", 3);  // the record need not start at the file's beginning
  image.Write(&file);
  std::vector<uint8_t> all = Bytes(file);
  const uint8_t* head = all.data() + 3;
  const size_t pathChars = image.ImagePath.size();
  // The path has 10 UTF-16 units, so the file holds 3 + 80 + 4 + 20 + 180 = 287 bytes: prefix,
  // head, character count, path and parameter block.
  ASSERT_EQ(3u + 80 + 4 + 2 * pathChars + 180, all.size());
  EXPECT_EQ(80, orv_le::GetI32(head));
  EXPECT_EQ(1, head[16]);
  EXPECT_EQ(2, head[17]);
  EXPECT_EQ(0x07, head[20]);
  EXPECT_EQ(128, head[22]);
  EXPECT_EQ(1, head[23]);
  EXPECT_EQ(0x00102030u, orv_le::GetU32(head + 24));
  EXPECT_EQ(0x00FEFDFCu, orv_le::GetU32(head + 28));
  EXPECT_EQ(4, head[32]);
  EXPECT_EQ(0x12, orv_le::GetI32(head + 36));
  EXPECT_EQ(180, orv_le::GetI32(head + 64));
  EXPECT_EQ(1, orv_le::GetI32(head + 68));
  // The offset of the parameter block counts from the start of the record: 80 + 4 + 20 = 104,
  // which is byte 107 of this file. A reader has to add the position where the record began.
  EXPECT_EQ(static_cast<int64_t>(80 + 4 + 2 * pathChars), orv_le::GetI64(head + 72));
  EXPECT_EQ(static_cast<int32_t>(pathChars), orv_le::GetI32(head + 80));
  EXPECT_EQ(all.size(), file.GetPosition());

  file.Seek(3, CFile::begin);
  LayerBkImage back;
  ASSERT_EQ(1, back.Read(&file, 0));
  ExpectSameImage(image, back);
  EXPECT_EQ(all.size(), file.GetPosition());
}

// Both members are wider than the single byte the head gives them: 300 is 256 + 44 and comes back
// as 44, and 257 comes back as 1.
TEST(LayerBkImageTest, OnlyTheLowBytesOfAlphaAndImageInLayerAreKept) {
  LayerBkImage image;
  image.Alpha = 300;
  image.ImageInLayer = 257;
  CMemFile file;
  image.Write(&file);
  file.SeekToBegin();
  LayerBkImage back;
  ASSERT_EQ(1, back.Read(&file, 0));
  EXPECT_EQ(44, back.Alpha);
  EXPECT_EQ(1, back.ImageInLayer);
}

// The flag is the 32-bit value at byte 68 of the head. With 0 or 2 there, the colour set
// beforehand has to survive, while the mask and the path are still read because they do not depend
// on the flag.
TEST(LayerBkImageTest, ParameterBlockIsReadOnlyWhenFlaggedExactlyOne) {
  LayerBkImage image = SampleImage();
  CMemFile good;
  image.Write(&good);
  std::vector<uint8_t> bytes = Bytes(good);
  for (int32_t flag : {0, 2}) {
    std::vector<uint8_t> changed = bytes;
    orv_le::PutI32(changed.data() + 68, flag);
    CMemFile file(changed.data(), changed.size());
    LayerBkImage back;
    back.DispParams.Init(0x01);
    back.DispParams.colors[5] = 0x55;
    ASSERT_EQ(1, back.Read(&file, 0)) << flag;
    EXPECT_EQ(0x07, back.DispParams.BitMask) << flag;  // from the head's byte 20
    EXPECT_EQ(0x55u, back.DispParams.colors[5]) << flag;
    EXPECT_EQ(image.ImagePath, back.ImagePath);
  }
}

TEST(LayerBkImageTest, EmptyPathRoundTrip) {
  LayerBkImage image = SampleImage();
  image.ImagePath.clear();
  CMemFile file;
  image.Write(&file);
  file.SeekToBegin();
  LayerBkImage back;
  // An old path in the target shows that a stored count of zero clears the string and does not
  // merely skip it.
  back.ImagePath = u"old";
  ASSERT_EQ(1, back.Read(&file, 0));
  ExpectSameImage(image, back);
}

TEST(LayerBkImageTest, BadHeadIsRefusedAndTruncatedTailStillAnswersOne) {
  LayerBkImage image = SampleImage();
  CMemFile good;
  image.Write(&good);
  std::vector<uint8_t> bytes = Bytes(good);
  {
    std::vector<uint8_t> bad = bytes;
    orv_le::PutI32(bad.data(), 81);
    CMemFile file(bad.data(), bad.size());
    LayerBkImage back;
    EXPECT_EQ(0, back.Read(&file, 0));
    EXPECT_EQ(0, back.Disp);
  }
  {
    // One byte short of the 80-byte head, so there is no complete head to accept.
    CMemFile file(bytes.data(), 79);
    LayerBkImage back;
    EXPECT_EQ(0, back.Read(&file, 0));
  }
  {
    // The 90 bytes are the head, the count and 6 bytes of path, or 3 of its 10 characters. Read
    // keeps the head's fields, drops the partial path and answers 1, so that answer vouches for
    // the head alone.
    CMemFile file(bytes.data(), 90);  // head complete, path cut short
    LayerBkImage back;
    EXPECT_EQ(1, back.Read(&file, 0));
    EXPECT_EQ(1, back.Disp);
    EXPECT_TRUE(back.ImagePath.empty());
  }
}

}  // namespace
