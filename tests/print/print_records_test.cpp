// The block forms of the print records, byte for byte: every head is
// compared whole against an image the test fills from the stored layout,
// every entry is followed to the bytes it locates, and each record read back
// keeps every field.
#include <gtest/gtest.h>

#include "core/orv_logfont_bytes.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_logfont.h"
#include "platform/plat_wformat.h"
#include "print/image_print_info.h"
#include "print/orv_print_info.h"
#include "print_block_fixture.h"
#include "print/print_frame_ex.h"
#include "print/print_frame_info.h"
#include "print/printer_info.h"
#include "print/win_print_info.h"
#include "raster/orv_image.h"
#include "render/symbology/symbol_file_records.h"

using namespace print_test;

namespace {

// Copying stops after 31 characters, so the 32-character lfFaceName keeps the zero terminator it
// gets from the value-initialised struct, and a longer face name is cut rather than overrun.
plat::LOGFONTW FontNamed(const char16_t* face, int height) {
  plat::LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = 700;
  for (int i = 0; face[i] && i < 31; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// A stored LOGFONTW takes 92 bytes: five 4-byte numbers, eight single bytes and 32 two-byte
// characters, 20 + 8 + 64. The same form serves two uses here: as the expected bytes of a font
// inside a record, and to compare two fonts in one step.
std::vector<uint8_t> FontBytes(const plat::LOGFONTW& font) {
  std::vector<uint8_t> bytes(92);
  OrvStoreLogFont(bytes.data(), font);
  return bytes;
}

// The index goes into the font height, the colour and the last letter, so a frame whose texts are
// stored or read in the wrong order fails. Text 0 has height -12, colour 0x00112233 and ends in A;
// text 11 has height -23, colour 0x0011223E and ends in L.
PrintFrameText SampleText(int i) {
  PrintFrameText text;
  text.Disp = 1;
  text.Font = FontNamed(u"IPAGothic", -12 - i);
  text.Color = 0x00112233u + static_cast<uint32_t>(i);
  text.FontEx.FontFlag = 3;
  text.FontEx.FontHeight = 4.5;
  text.Text = u"図郭 %TITLE% " + std::u16string(1, static_cast<char16_t>(u'A' + i));
  return text;
}

// The values differ from the defaults that PrintFrameInfoDefaults checks, for example InFlag 0
// against 1, pen widths 0.3 and 0.7 against 0.25 and 0.5, and Mantissa 3 against 2. A field the
// reader skips therefore shows as a mismatch instead of passing by luck.
PrintFrameInfo SampleFrame() {
  PrintFrameInfo frame;
  frame.Title = u"標準図郭";
  for (int i = 0; i < PrintFrameInfo::kTextCount; ++i) frame.Texts[static_cast<size_t>(i)] = SampleText(i);
  // Text 4 is the one text given a position. Any z other than 0 marks a position as set, and
  // reading turns the 7 into 1.0, so the round trip has to check this member apart from
  // ExpectSameText.
  frame.Texts[4].Position = {12.5, 30.25, 7};
  frame.InFlag = 0;
  frame.InPen.Color = 0x000000FF;
  frame.InPen.Width = 0.3f;
  frame.InSpace = {1, 2, 3, 4};
  frame.OutFlag = 1;
  frame.OutPen.Style = 2;
  frame.OutPen.Width = 0.7f;
  frame.OutSpace = {5, 6, 7, 8};
  frame.CoordFlag = 0;
  frame.CoordSpace = 4.25;
  frame.CoordFont = FontNamed(u"DejaVu Sans", -9);
  frame.Mantissa = 3;
  frame.CoordFontColor = 0x00405060;
  frame.Km = 1;
  frame.F3 = 1;
  return frame;
}

// Position is left out on purpose: its z comes back as 1.0 whatever non-zero value was written, so
// comparing it with the source would fail. The callers check positions themselves.
void ExpectSameText(const PrintFrameText& a, const PrintFrameText& b) {
  EXPECT_EQ(a.Disp, b.Disp);
  EXPECT_EQ(FontBytes(a.Font), FontBytes(b.Font));
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.FontEx.size, b.FontEx.size);
  EXPECT_EQ(a.FontEx.FontFlag, b.FontEx.FontFlag);
  EXPECT_EQ(a.FontEx.FontHeight, b.FontEx.FontHeight);
  EXPECT_EQ(a.FontEx.FontWidth, b.FontEx.FontWidth);
  EXPECT_EQ(a.Text, b.Text);
}

// Takes one member of each space as a sample. The other members are covered on the writing side,
// where the frame's head is compared with the full lists of four numbers.
void ExpectSameFrame(const PrintFrameInfo& a, const PrintFrameInfo& b) {
  EXPECT_EQ(a.Title, b.Title);
  for (size_t i = 0; i < a.Texts.size(); ++i) ExpectSameText(a.Texts[i], b.Texts[i]);
  EXPECT_EQ(a.InFlag, b.InFlag);
  EXPECT_EQ(a.InPen.Color, b.InPen.Color);
  EXPECT_EQ(a.InPen.Width, b.InPen.Width);
  EXPECT_EQ(a.OutPen.Style, b.OutPen.Style);
  EXPECT_EQ(a.OutPen.Width, b.OutPen.Width);
  EXPECT_EQ(a.InSpace.x2, b.InSpace.x2);
  EXPECT_EQ(a.OutSpace.y2, b.OutSpace.y2);
  EXPECT_EQ(a.OutFlag, b.OutFlag);
  EXPECT_EQ(a.CoordFlag, b.CoordFlag);
  EXPECT_EQ(a.CoordSpace, b.CoordSpace);
  EXPECT_EQ(FontBytes(a.CoordFont), FontBytes(b.CoordFont));
  EXPECT_EQ(a.Mantissa, b.Mantissa);
  EXPECT_EQ(a.CoordFontColor, b.CoordFontColor);
  EXPECT_EQ(a.Km, b.Km);
  EXPECT_EQ(a.F3, b.F3);
}

}  // namespace

TEST(PrintFrameTextBlock, HeadHoldsEveryFieldAndThePositionOnlyWhenSet) {
  for (const bool withPosition : {false, true}) {
    // Both runs start from the same text, whose z is 0 by default, so the position entry is the
    // only intended difference between the two blocks.
    PrintFrameText text = SampleText(0);
    if (withPosition) text.Position = {100.5, -20.25, 3};
    const std::vector<uint8_t> bytes = Written(text);
    std::vector<uint8_t> fontEx(40);
    StoreExtFont(fontEx.data(), text.FontEx);
    HeadImage expected(220);
    // The fields follow one another: the 40-byte extended font fills 24 to 63, the 92-byte font 64
    // to 155, and the two 16-byte entries start at 156 and 172. Bytes 188 to 219 are given no
    // value here, so stray data written there breaks the head comparison.
    expected.U8(16, 1).U32(20, text.Color).Raw(24, fontEx.data(), 40).Raw(64, FontBytes(text.Font).data(), 92);
    const OrvBlockEntry16 textEntry = EntryAt(bytes, 156);
    EXPECT_EQ(textEntry.offset, 220);
    EXPECT_EQ(textEntry.count, static_cast<int32_t>(text.Text.size()));
    // The length counts bytes and the count counts characters. The sample text has 12 UTF-16
    // units, so the count is 12 and the length 4 + 2 * 12 = 28.
    EXPECT_EQ(textEntry.length, 4 + 2 * static_cast<int32_t>(text.Text.size()));
    EXPECT_EQ(TextAt(bytes, textEntry), text.Text);
    // The entry is taken over from the written bytes, so the head comparison can't prove it right.
    // That is why its offset, count, length and target are checked before this.
    expected.EntryFrom(bytes, 156);
    const OrvBlockEntry16 position = EntryAt(bytes, 172);
    if (withPosition) {
      // A position is stored as three doubles, x, y and z, which makes count 3 and length 24. The
      // z goes into the file as given, 3.0 here, and becomes 1.0 only on reading.
      EXPECT_EQ(position.length, 24);
      EXPECT_EQ(position.count, 3);
      EXPECT_EQ(orv_le::GetF64(bytes.data() + position.offset), 100.5);
      EXPECT_EQ(orv_le::GetF64(bytes.data() + position.offset + 8), -20.25);
      EXPECT_EQ(orv_le::GetF64(bytes.data() + position.offset + 16), 3.0);
      expected.EntryFrom(bytes, 172);
    } else {
      // Without a position the entry must be empty and is not copied into the expected image, so
      // the head comparison also requires that nothing was written to it.
      EXPECT_TRUE(position.IsEmpty());
    }
    EXPECT_EQ(Head(bytes, 220), expected.Bytes());

    // The target starts with a position of its own, x 1 and y 2, because a missing entry must
    // leave the old value alone. With a fresh target, a reader that cleared the position could not
    // be told from one that left it.
    PrintFrameText back;
    back.Position = {1, 2, 0};
    ASSERT_EQ(ReadFrom(bytes, back), 1);
    ExpectSameText(back, text);
    if (withPosition) {
      EXPECT_EQ(back.Position.x, 100.5);
      EXPECT_EQ(back.Position.z, 1.0);  // set
    } else {
      EXPECT_EQ(back.Position.x, 1);  // unchanged
      EXPECT_EQ(back.Position.z, 0);
    }
  }
}

// Title, texts and pens lie in that order right behind the 388-byte head with no gaps. The offsets
// are checked as a chain, each start being the former start plus its length, and the end of the
// pens must be the end of the block.
TEST(PrintFrameInfoBlock, HeadTextsAndPensRoundTrip) {
  const PrintFrameInfo frame = SampleFrame();
  const std::vector<uint8_t> bytes = Written(frame);
  HeadImage expected(388);
  // The three flags are single bytes at 16 to 18 and the first space starts at 20, so byte 19 is a
  // gap. Two spaces of 32 bytes each reach 84, and the 8-byte CoordSpace brings the font to 92.
  expected.U8(16, 0).U8(17, 1).U8(18, 0).F64s(20, {1, 2, 3, 4}).F64s(52, {5, 6, 7, 8}).F64(84, 4.25);
  expected.Raw(92, FontBytes(frame.CoordFont).data(), 92).I32(184, 3).U32(188, 0x00405060).U8(192, 1).U8(193, 1);
  const OrvBlockEntry16 title = EntryAt(bytes, 260), texts = EntryAt(bytes, 276), pens = EntryAt(bytes, 292);
  EXPECT_EQ(title.offset, 388);
  EXPECT_EQ(TextAt(bytes, title), u"標準図郭");
  EXPECT_EQ(texts.count, 12);
  EXPECT_EQ(texts.offset, title.offset + title.length);
  // The text list starts directly with the first record, whose first word is its head size of 220.
  // This differs from the lists of PrintFrameEx, which start with a table of 64-bit positions.
  EXPECT_EQ(orv_le::GetI32(bytes.data() + texts.offset), 220);  // the first text's head
  // Both pens share one entry in compact form. The reader insists on this count of 2, as the next
  // test shows.
  EXPECT_EQ(pens.count, 2);
  EXPECT_EQ(pens.offset, texts.offset + texts.length);
  EXPECT_EQ(pens.length, 2 * kArcPenCompactSize);
  EXPECT_EQ(static_cast<size_t>(pens.offset + pens.length), bytes.size());
  expected.EntryFrom(bytes, 260).EntryFrom(bytes, 276).EntryFrom(bytes, 292);
  EXPECT_EQ(Head(bytes, 388), expected.Bytes());

  PrintFrameInfo back;
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  ExpectSameFrame(back, frame);
  // The 7 written for text 4 returns as 1.0, while text 3, which had no position, stays at 0.0.
  // Together they show that the mark belongs to the single text and does not spread to its
  // neighbours.
  EXPECT_EQ(back.Texts[4].Position.z, 1.0);
  EXPECT_EQ(back.Texts[4].Position.y, 30.25);
  EXPECT_EQ(back.Texts[3].Position.z, 0.0);
}

TEST(PrintFrameInfoBlock, APenEntryWhoseCountIsNotTwoLeavesBothPens) {
  std::vector<uint8_t> bytes = Written(SampleFrame());
  // The count is the second 4-byte word of an entry, so this changes the pen count at 296 from 2
  // to 1 and leaves length and offset as they were.
  orv_le::PutI32(bytes.data() + 292 + 4, 1);
  PrintFrameInfo back;
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  // The block still holds widths 0.3 and 0.7, so 0.25 and 0.5 prove that neither pen was taken
  // from it. The title shows that the refused entry does not stop the rest of the read, which
  // still returns 1.
  EXPECT_EQ(back.InPen.Width, 0.25f);
  EXPECT_EQ(back.OutPen.Width, 0.5f);
  EXPECT_EQ(back.Title, u"標準図郭");
}

// Reading leaves a field untouched when its entry is missing or refused, so these defaults are
// what a user sees in that case. Changing one also changes the values the pen test expects.
TEST(PrintFrameInfoDefaults, AsAFreshFrameHasThem) {
  const PrintFrameInfo frame;
  EXPECT_EQ(frame.InFlag, 1);
  EXPECT_EQ(frame.InPen.Width, 0.25f);
  EXPECT_EQ(frame.OutPen.Width, 0.5f);
  EXPECT_EQ(frame.InSpace.x1, 10);
  EXPECT_EQ(frame.OutSpace.y2, 20);
  EXPECT_EQ(frame.CoordSpace, 3.0);
  EXPECT_EQ(frame.Mantissa, 2);
  EXPECT_EQ(frame.Texts[0].FontEx.size, 40);
  EXPECT_EQ(frame.Texts[0].FontEx.FontHeight, 3.0);
  EXPECT_EQ(frame.Texts[0].FontEx.FontWidth, 1.5);
}

namespace {

// Fills the record with values that mostly differ from one another, so that a swap of two
// neighbouring numbers is noticed. The texts hold Japanese characters to exercise real UTF-16
// content, and all eight data entries get something to store.
WinPrintInfo SampleMap() {
  WinPrintInfo map;
  map.ScaleDenomi = 5000;
  map.SizeX = 420;
  map.SizeY = 297;
  map.ImageOut = 1, map.ImageMode = 2, map.CenterMode = 3, map.FileOut = 1, map.ReadyView = 1;
  map.PrintView = {-1200.5, 3400.25, 840, 594, 12.5};
  map.MenuCenterMode = 4, map.NextMenu = 5;
  map.LocalRect = {1, 2, 3, 4, 5};
  map.LockScale = 1, map.LockSize = 1, map.PrinterSizeX = 4960, map.PrinterSizeY = 7016, map.PrinterReso = 600;
  map.DataPrintSizeX = 410.5, map.DataPrintSizeY = 287.25;
  map.FrameMode = 2, map.TempDbRec = 17;
  map.Title = 1, map.Date = 1, map.Time = 0, map.Scale = 1, map.Comment = 0, map.Conditional = 1;
  map.pt = 10.5;
  map.PathName = u"/home/測量/出力";
  map.FileName = u"frame.orv";
  map.TempMgrFileName = u"temp.orv";
  map.TempDbFileName = u"台帳.orvdb";
  map.sz = u"フッター";
  map.OverPrint = 6;
  map.ArcOverPrintLen = 0.5f, map.PolOverPrintLen = 1.5f, map.SymOverPrintLen = 2.5f;
  map.TextOverPrintLen = 3.5f, map.BkPicOverPrintLen = 4.5f, map.BkImageOverPrintLen = 5.5f;
  map.FtScaleBar = 1, map.FtCompassBar = 1, map.PrintFrame = 1, map.QRCode = 1, map.FrameEx = 1, map.WorldFile = 1;
  map.StrictClip = 1;
  map.PrintFramePenWidth = 0.35f;
  map.PrintFrameColor = 0x000080FF;
  map.Frame = SampleFrame();
  map.Printer.dx = 210;
  map.Printer.dy = 297;
  map.Printer.Default = 1;
  map.Printer.DevNames = PlatMakeDevNames(u"cups", u"PDF", u"cups-pdf:/");
  map.Printer.DevMode.assign(220, 0);
  // Offset 68 is dmSize in a DEVMODEW, which is 220 bytes long. Without this word the zero-filled
  // block would not count as a valid wide one, and the printer type would not become kTypeDevice
  // on reading.
  orv_le::PutU16(map.Printer.DevMode.data() + 68, 220);
  map.FrameExtended.Space = {1, 2, 3, 4};
  return map;
}

}  // namespace

TEST(WinPrintInfoBlock, HeadHoldsEveryFieldAtItsOffset) {
  const WinPrintInfo map = SampleMap();
  const std::vector<uint8_t> bytes = Written(map);
  HeadImage expected(804);
  // The rectangles are five doubles each, 40 bytes, so PrintView at 64 ends at 104 and LocalRect
  // at 112 ends at 152. The word at 56 is expected to be 0 although SampleMap never sets
  // BitmapPrinter; PrinterTypeRuleAfterReading covers how it relates to the printer type.
  expected.F64(16, 5000).F64(24, 420).F64(32, 297).I32(40, 1).I32(44, 2).I32(48, 3).I32(52, 1).I32(56, 0);
  expected.I32(60, 1).F64s(64, {-1200.5, 3400.25, 840, 594, 12.5}).I32(104, 4).I32(108, 5);
  expected.F64s(112, {1, 2, 3, 4, 5}).I32(152, 1).I32(156, 1).I32(160, 4960).I32(164, 7016).I32(168, 600);
  expected.F64(172, 410.5).F64(180, 287.25).I32(188, 2).I32(192, 17);
  expected.I32(196, 1).I32(200, 1).I32(204, 0).I32(208, 1).I32(212, 0).I32(216, 1).F64(220, 10.5);
  // The overprint lengths are not stored in the order SampleMap sets them: the text length 3.5 at
  // 500 comes before the symbol length 2.5 at 504, and the background image length 5.5 sits apart
  // at 524. Their different values make a wrong order visible.
  expected.I32(484, 6).F32(488, 0.5f).I32(492, 1).F32(496, 1.5f).F32(500, 3.5f).F32(504, 2.5f).F32(508, 4.5f);
  expected.I32(512, 1).I32(516, 1).I32(520, 1).F32(524, 5.5f).I32(528, 1).F32(532, 0.35f).U32(536, 0x000080FF);
  expected.I32(540, 1).I32(544, 1);
  // The data in their order: printer, frame, four texts, sz, extended frame.
  const size_t order[] = {292, 308, 228, 244, 260, 276, 324, 340};
  // Runs along the data part as a cursor. It starts at the end of the 804-byte head and moves to
  // the end of each entry in turn, so a gap, an overlap or a changed order fails at the entry
  // where it happens.
  int64_t at = 804;
  for (size_t entry : order) {
    const OrvBlockEntry16 e = EntryAt(bytes, entry);
    EXPECT_EQ(e.offset, at) << entry;
    // A zero length would let the cursor stand still and the offset checks pass, so an entry that
    // stored nothing is caught here.
    EXPECT_GT(e.length, 0) << entry;
    at = e.offset + e.length;
    expected.EntryFrom(bytes, entry);
  }
  EXPECT_EQ(static_cast<size_t>(at), bytes.size());
  EXPECT_EQ(TextAt(bytes, EntryAt(bytes, 228)), u"/home/測量/出力");
  EXPECT_EQ(TextAt(bytes, EntryAt(bytes, 276)), u"台帳.orvdb");
  EXPECT_EQ(TextAt(bytes, EntryAt(bytes, 324)), u"フッター");
  // The nested frame and extended frame are complete blocks of their own, recognised by the head
  // sizes 388 and 528 in their first words.
  EXPECT_EQ(orv_le::GetI32(bytes.data() + EntryAt(bytes, 308).offset), 388);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + EntryAt(bytes, 340).offset), 528);
  const OrvBlockEntry16 printer = EntryAt(bytes, 292);
  // The printer is stored as an XML document inside the binary block. It contains a "Generated on"
  // comment, so the test looks for the declaration at the very start and for that comment instead
  // of comparing the whole text.
  const std::string document(bytes.begin() + printer.offset, bytes.begin() + printer.offset + printer.length);
  EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  EXPECT_NE(document.find("<!-- Generated on "), std::string::npos);
  EXPECT_EQ(Head(bytes, 804), expected.Bytes());
}

// Samples fields from different regions of the head and compares the nested parts as a whole. The
// writing side is pinned down byte by byte in the test before, so a mismatch here points at the
// reader.
TEST(WinPrintInfoBlock, ReadBackKeepsEveryField) {
  const WinPrintInfo map = SampleMap();
  WinPrintInfo back;
  ASSERT_EQ(ReadFrom(Written(map), back), 1);
  EXPECT_EQ(back.ScaleDenomi, 5000);
  EXPECT_EQ(back.SizeY, 297);
  EXPECT_EQ(back.PrintView.angle, 12.5);
  EXPECT_EQ(back.LocalRect.height, 4);
  EXPECT_EQ(back.PrinterReso, 600);
  EXPECT_EQ(back.DataPrintSizeX, 410.5);
  EXPECT_EQ(back.TempDbRec, 17);
  EXPECT_EQ(back.Conditional, 1);
  EXPECT_EQ(back.pt, 10.5);
  EXPECT_EQ(back.PathName, map.PathName);
  EXPECT_EQ(back.TempMgrFileName, u"temp.orv");
  EXPECT_EQ(back.TempDbFileName, map.TempDbFileName);
  EXPECT_EQ(back.sz, u"フッター");
  EXPECT_EQ(back.BkImageOverPrintLen, 5.5f);
  EXPECT_EQ(back.PrintFrameColor, 0x000080FFu);
  EXPECT_EQ(back.WorldFile, 1);
  EXPECT_EQ(back.StrictClip, 1);
  EXPECT_EQ(back.FrameExtended.Space.y2, 4);
  ExpectSameFrame(back.Frame, map.Frame);
  EXPECT_EQ(back.Printer.DevNames, map.Printer.DevNames);
  EXPECT_EQ(back.Printer.DevMode, map.Printer.DevMode);
  EXPECT_EQ(back.Printer.dx, 210);
  EXPECT_EQ(back.Printer.Default, 1);
  // Valid printer blocks make the type a device printer.
  EXPECT_EQ(back.Printer.Type, PrinterInfo::kTypeDevice);
  EXPECT_EQ(back.BitmapPrinter, 0);
}

// The stored word follows the printer type and not the BitmapPrinter field: kTypeNone with the
// field at 1 reads back 0, and kTypeBitmap with the field at 0 reads back 1. Valid printer blocks
// raise kTypeNone to kTypeDevice.
TEST(WinPrintInfoBlock, PrinterTypeRuleAfterReading) {
  const struct {
    int type;
    int bitmapPrinter;
    bool blocks;
    int typeAfter;
    int bitmapAfter;
  } cases[] = {
      {PrinterInfo::kTypeNone, 1, false, PrinterInfo::kTypeNone, 0},   // the word is written as 0
      {PrinterInfo::kTypeNone, 1, true, PrinterInfo::kTypeDevice, 0},
      {PrinterInfo::kTypeBitmap, 0, false, PrinterInfo::kTypeBitmap, 1},
      {PrinterInfo::kTypeDevice, 0, false, PrinterInfo::kTypeDevice, 0},
  };
  for (const auto& c : cases) {
    WinPrintInfo map;
    map.Printer.Type = c.type;
    map.BitmapPrinter = c.bitmapPrinter;
    // The comma keeps both assignments under the condition. The type has to be set again because
    // copying the whole sample printer has just overwritten it.
    if (c.blocks) map.Printer = SampleMap().Printer, map.Printer.Type = c.type;
    WinPrintInfo back;
    ASSERT_EQ(ReadFrom(Written(map), back), 1);
    EXPECT_EQ(back.Printer.Type, c.typeAfter) << c.type << " " << c.bitmapPrinter;
    EXPECT_EQ(back.BitmapPrinter, c.bitmapAfter) << c.type << " " << c.bitmapPrinter;
  }
}

TEST(ImagePrintInfoBlock, HeadClickMapAndExtraBlock) {
  ImagePrintInfo image;
  image.SizeX = 1200, image.SizeY = 900, image.Int3 = 3, image.Int4 = 4, image.Int5 = 5, image.Int6 = 6;
  image.PrintArea = {10, 20, 30, 40, 50};
  image.Int7 = 7, image.Int8 = 8, image.Int9 = 9, image.Int10 = 10, image.Int11 = 11;
  image.Rect2 = {1, 2, 3, 4, 5};
  image.Text1 = u"一", image.Text2 = u"二", image.Text3 = u"三";
  image.ClickMap.Int1 = 21, image.ClickMap.Int14 = 34;
  for (int i = 0; i < 12; ++i) image.ClickMap.Ints[i] = 100 + i;
  image.Extra1 = 41, image.Extra2 = 42, image.Extra3 = 43, image.Extra4 = 44, image.Extra5 = 45;
  image.Extra6 = 0x00A0B0C0, image.Extra7 = 47, image.Extra8 = 48;
  const std::vector<uint8_t> bytes = Written(image);
  HeadImage expected(652);
  // The two rectangles split the numbers: PrintArea fills 40 to 79 and Rect2 88 to 127, with Int7
  // and Int8 between them and Int9 and Int10 after. Setting Int11 to 11 above is what makes its
  // absence from the block testable.
  expected.I32(16, 1200).I32(20, 900).I32(24, 3).I32(28, 4).I32(32, 5).I32(36, 6).F64s(40, {10, 20, 30, 40, 50});
  expected.I32(80, 7).I32(84, 8).F64s(88, {1, 2, 3, 4, 5}).I32(128, 9).I32(132, 10);
  const size_t order[] = {188, 140, 156, 172, 204, 220};  // Frame, Text1-3, ClickMap, extra
  // Walks the data as in the map test, in the order of the data and not of the entries: the entry
  // at 188 comes first although those at 140, 156 and 172 lie before it in the head.
  int64_t at = 652;
  for (size_t entry : order) {
    EXPECT_EQ(EntryAt(bytes, entry).offset, at) << entry;
    at += EntryAt(bytes, entry).length;
    expected.EntryFrom(bytes, entry);
  }
  EXPECT_EQ(Head(bytes, 652), expected.Bytes());  // Int11 is not stored
  const OrvBlockEntry16 click = EntryAt(bytes, 204), extra = EntryAt(bytes, 220);
  EXPECT_EQ(click.length, 128);
  HeadImage clickExpected(128);
  clickExpected.I32(4, 21).I32(8, 34);
  // The twelve words start at 16, so Ints[11], with value 111, is at 16 + 44 = 60. Int14 sits at
  // 8, right after Int1, and what lies past byte 63 has no expected value set here.
  for (int i = 0; i < 12; ++i) clickExpected.I32(16 + 4 * static_cast<size_t>(i), 100 + i);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + click.offset, bytes.begin() + click.offset + 128), clickExpected.Bytes());
  EXPECT_EQ(extra.length, 96);
  EXPECT_EQ(extra.count, 1);
  HeadImage extraExpected(96);
  // The eight extra values follow the first word without gaps, from 4 to 35. Extra6 is a
  // colour-like unsigned value and is compared as such.
  extraExpected.I32(4, 41).I32(8, 42).I32(12, 43).I32(16, 44).I32(20, 45).U32(24, 0x00A0B0C0).I32(28, 47).I32(32, 48);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + extra.offset, bytes.begin() + extra.offset + 96), extraExpected.Bytes());

  ImagePrintInfo back;
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  EXPECT_EQ(back.SizeY, 900);
  EXPECT_EQ(back.PrintArea.height, 40);
  EXPECT_EQ(back.Text3, u"三");
  EXPECT_EQ(back.Int11, 0);
  EXPECT_EQ(back.ClickMap.Ints[11], 111);
  EXPECT_EQ(back.ClickMap.Int14, 34);
  EXPECT_EQ(back.Extra6, 0x00A0B0C0u);
  EXPECT_EQ(back.Extra8, 48);

  // Without the extra block, or a click map of another length, the defaults stay.
  std::vector<uint8_t> cut = bytes;
  // Clearing all 16 bytes makes the entry empty, as if the block had no extra part. The click map
  // keeps its offset but claims 127 bytes instead of 128, which the reader must refuse even though
  // the data is still there.
  std::memset(cut.data() + 220, 0, 16);
  orv_le::PutI32(cut.data() + 204, 127);
  ImagePrintInfo defaults;
  ASSERT_EQ(ReadFrom(cut, defaults), 1);
  // The block holds 43 and 0x00A0B0C0 for these two, and 102 for Ints[2], so the values here can
  // only be the defaults of a fresh record.
  EXPECT_EQ(defaults.Extra3, 20);
  EXPECT_EQ(defaults.Extra6, 0x00C0C0C0u);
  EXPECT_EQ(defaults.ClickMap.Ints[2], 1);
  EXPECT_EQ(defaults.ClickMap.Int14, 0);
}

// Int12 and Int13 are stored at 452 and 456, far behind Int11 at 192, with the five data entries
// at 196 to 275 in between. The entry at 260 again owns the first data, before the four texts.
TEST(AuxPrintInfoBlock, HeadAndRoundTrip) {
  AuxPrintInfo aux;
  aux.Real1 = 1, aux.Real2 = 2, aux.Real3 = 3, aux.Real4 = 4, aux.Real5 = 5, aux.Real6 = 6, aux.Real7 = 7;
  aux.Int1 = 11, aux.Int2 = 12, aux.Int3 = 13, aux.Int4 = 14, aux.Int5 = 15, aux.Int6 = 16;
  aux.PrintArea = {1, 1, 2, 2, 3};
  aux.Int7 = 17, aux.Int8 = 18, aux.Int9 = 19, aux.Int10 = 20, aux.Int11 = 21, aux.Int12 = 22, aux.Int13 = 23;
  aux.Rect2 = {9, 8, 7, 6, 5};
  // The four texts have lengths from 1 to 4, so exchanging two of them changes the offsets and
  // breaks the chain below.
  aux.Text1 = u"a", aux.Text2 = u"bb", aux.Text3 = u"ccc", aux.Text4 = u"dddd";
  const std::vector<uint8_t> bytes = Written(aux);
  HeadImage expected(772);
  expected.F64s(16, {1, 2, 3, 4, 5, 6, 7}).I32(72, 11).I32(76, 12).I32(80, 13).I32(84, 14).I32(88, 15).I32(92, 16);
  expected.F64s(96, {1, 1, 2, 2, 3}).I32(136, 17).I32(140, 18).F64s(144, {9, 8, 7, 6, 5}).I32(184, 19).I32(188, 20);
  expected.I32(192, 21).I32(452, 22).I32(456, 23);
  int64_t at = 772;
  for (size_t entry : {260, 196, 212, 228, 244}) {
    EXPECT_EQ(EntryAt(bytes, entry).offset, at) << entry;
    at += EntryAt(bytes, entry).length;
    expected.EntryFrom(bytes, entry);
  }
  EXPECT_EQ(Head(bytes, 772), expected.Bytes());
  AuxPrintInfo back;
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  EXPECT_EQ(back.Real7, 7);
  EXPECT_EQ(back.Int11, 21);
  EXPECT_EQ(back.Int13, 23);
  EXPECT_EQ(back.Rect2.cx, 9);
  EXPECT_EQ(back.Text4, u"dddd");
}

namespace {

// The caller owns the returned picture; the tests hand it straight to an item's Image with reset.
// The width of 3 is what the round trip later looks for.
OrvImage* SmallPicture() {
  auto* image = new OrvImage();
  image->CreateDib(3, 2, 24, 0, nullptr, 0);
  return image;
}

}  // namespace

// Empty lists write empty entries, but the four settings sections are written even for a fresh
// frame. They start at 528 and shrink by 8 bytes each, 128 + 120 + 112 + 104 = 464, so the whole
// block is 992 bytes.
TEST(PrintFrameExBlock, AnEmptyFrameWritesZeroListsAndFourSections) {
  const std::vector<uint8_t> bytes = Written(PrintFrameEx());
  EXPECT_TRUE(EntryAt(bytes, 16).IsEmpty());
  EXPECT_TRUE(EntryAt(bytes, 32).IsEmpty());
  const struct {
    size_t entry;
    int size;
  } sections[] = {{48, 128}, {64, 120}, {80, 112}, {96, 104}};
  int64_t at = 528;
  HeadImage expected(528);
  for (const auto& s : sections) {
    const OrvBlockEntry16 e = EntryAt(bytes, s.entry);
    EXPECT_EQ(e.length, s.size);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.offset, at);
    // A section repeats its own length in its first word, so that word and the entry's length must
    // agree.
    EXPECT_EQ(orv_le::GetI32(bytes.data() + e.offset), s.size);
    at += s.size;
    expected.EntryFrom(bytes, s.entry);
  }
  EXPECT_EQ(Head(bytes, 528), expected.Bytes());
  EXPECT_EQ(static_cast<size_t>(at), bytes.size());
}

TEST(PrintFrameExBlock, ItemsAndSettingsRoundTripWithTheirValues) {
  PrintFrameEx frame;
  PrintFrameEx::ImageItem picture;
  picture.Kind = 0;
  picture.Value = 77;
  picture.Image.reset(SmallPicture());
  picture.Rect = {1, 2, 3, 4};
  // The item holds the owner of its picture, so it is moved into the list; picture must not be
  // used after this line.
  frame.ImageItems.push_back(std::move(picture));
  PrintFrameEx::ImageItem labelled;
  labelled.Kind = 1;
  labelled.Value = 5;
  labelled.Text = u"凡例";
  labelled.Rect = {5, 6, 7, 8};
  frame.ImageItems.push_back(std::move(labelled));
  PrintFrameEx::TextItem empty;
  empty.T1 = 1, empty.T2 = 2, empty.T3 = 0x00010203, empty.T4 = 4, empty.T5 = 5;
  empty.Rect = {9, 9, 10, 10};
  // The item has no text on purpose: its Text stays empty while the other members are set, which
  // tests that an empty text still gets its terminator.
  frame.TextItems.push_back(empty);
  PrintFrameEx::TextItem named;
  named.Text = u"作成者";
  frame.TextItems.push_back(named);
  frame.A1 = 1, frame.A2 = 2, frame.A3 = 3, frame.A4 = 4, frame.A5 = 5, frame.A6 = 6, frame.ARect = {1, 1, 2, 2};
  frame.B1 = 7, frame.B2 = 8, frame.B3 = 9, frame.B4 = 0.75f;
  frame.C1 = 10, frame.C2 = 11, frame.CRect = {3, 3, 4, 4};
  frame.Space = {12, 13, 14, 15};
  const std::vector<uint8_t> bytes = Written(frame);

  const OrvBlockEntry16 images = EntryAt(bytes, 16), texts = EntryAt(bytes, 32);
  ASSERT_EQ(images.count, 2);
  // The entry leads to a table of 64-bit positions counted from the start of the block, 8 bytes
  // per item. Items have different sizes because of their pictures and texts, so the second can't
  // be found by stepping over the first.
  const uint8_t* first = bytes.data() + orv_le::GetI64(bytes.data() + images.offset);
  EXPECT_EQ(orv_le::GetI32(first), 120);
  EXPECT_EQ(orv_le::GetI32(first + 8), 0);
  EXPECT_EQ(orv_le::GetI32(first + 12), 77);
  // The word at 16 is the picture's byte length and the word at 20 the text's character count. The
  // first item has a picture and no text, the second has no picture and a text of 2.
  EXPECT_GT(orv_le::GetI32(first + 16), 0);
  EXPECT_EQ(orv_le::GetI32(first + 20), 0);
  EXPECT_EQ(orv_le::GetF64(first + 24 + 24), 4.0);
  const uint8_t* second = bytes.data() + orv_le::GetI64(bytes.data() + images.offset + 8);
  EXPECT_EQ(orv_le::GetI32(second + 16), 0);
  EXPECT_EQ(orv_le::GetI32(second + 20), 2);
  // With no picture, the text follows the 120-byte item head at once. Two characters take 120 to
  // 123, so the zero character is at 124.
  EXPECT_EQ(orv_le::GetU16(second + 120 + 4), 0);  // T + 1 characters
  ASSERT_EQ(texts.count, 2);
  const uint8_t* text = bytes.data() + orv_le::GetI64(bytes.data() + texts.offset);
  EXPECT_EQ(orv_le::GetI32(text), 240);
  EXPECT_EQ(orv_le::GetI32(text + 8), 0);
  EXPECT_EQ(orv_le::GetI32(text + 112), 2);
  EXPECT_EQ(orv_le::GetU32(text + 116), 0x00010203u);
  EXPECT_EQ(orv_le::GetI32(text + 128), 5);
  EXPECT_EQ(orv_le::GetF64(text + 144), 9.0);
  EXPECT_EQ(orv_le::GetU16(text + 240), 0);  // one zero character for an empty text
  // The empty first text takes its 240-byte head plus the one zero character of 2 bytes, and the
  // second item must start exactly there.
  EXPECT_EQ(orv_le::GetI64(bytes.data() + texts.offset + 8), (text - bytes.data()) + 240 + 2);
  const uint8_t* s1 = bytes.data() + EntryAt(bytes, 48).offset;
  // A2 is stored before A1, and A3 only at 28. The offsets in these sections don't follow the
  // order of the names, so adding or moving a field by its number would break existing blocks.
  EXPECT_EQ(orv_le::GetI32(s1 + 8), 2);   // A2
  EXPECT_EQ(orv_le::GetI32(s1 + 12), 1);  // A1
  EXPECT_EQ(orv_le::GetI32(s1 + 28), 3);  // A3
  const uint8_t* s2 = bytes.data() + EntryAt(bytes, 64).offset;
  EXPECT_EQ(orv_le::GetI32(s2 + 12), 9);  // B3
  EXPECT_EQ(orv_le::GetF32(s2 + 20), 0.75f);
  const uint8_t* s3 = bytes.data() + EntryAt(bytes, 80).offset;
  EXPECT_EQ(orv_le::GetI32(s3 + 8), 11);  // C2
  EXPECT_EQ(orv_le::GetF64(s3 + 16), 3.0);
  EXPECT_EQ(orv_le::GetF64(bytes.data() + EntryAt(bytes, 96).offset + 8 + 24), 15.0);

  PrintFrameEx back;
  back.TextItems.resize(3);  // reading replaces, never appends
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  ASSERT_EQ(back.ImageItems.size(), 2u);
  ASSERT_TRUE(back.ImageItems[0].Image);
  EXPECT_EQ(back.ImageItems[0].Image->GetWidth(), 3);
  EXPECT_EQ(back.ImageItems[0].Value, 77);  // kept although the layout's reader dropped it
  EXPECT_EQ(back.ImageItems[0].Rect.y2, 4);
  EXPECT_EQ(back.ImageItems[1].Text, u"凡例");
  ASSERT_EQ(back.TextItems.size(), 2u);
  EXPECT_EQ(back.TextItems[0].T3, 0x00010203u);
  EXPECT_EQ(back.TextItems[1].Text, u"作成者");
  EXPECT_EQ(back.A6, 6);
  EXPECT_EQ(back.B4, 0.75f);
  EXPECT_EQ(back.C1, 10);
  EXPECT_EQ(back.Space.x2, 14);

  // Copy must give the new frame a picture of its own. Two items owning the same object would
  // destroy it twice.
  PrintFrameEx copy;
  copy.Copy(back);
  ASSERT_TRUE(copy.ImageItems[0].Image);
  EXPECT_NE(copy.ImageItems[0].Image.get(), back.ImageItems[0].Image.get());
}

TEST(PrintFrameExBlock, APictureThatDoesNotLoadIsLeftOut) {
  PrintFrameEx frame;
  PrintFrameEx::ImageItem picture;
  picture.Image.reset(SmallPicture());
  frame.ImageItems.push_back(std::move(picture));
  PrintFrameEx::ImageItem labelled;
  labelled.Kind = 1;
  labelled.Text = u"x";
  frame.ImageItems.push_back(std::move(labelled));
  std::vector<uint8_t> bytes = Written(frame);
  const uint8_t* first = bytes.data() + orv_le::GetI64(bytes.data() + EntryAt(bytes, 16).offset);
  // The picture's bytes begin right after the 120-byte item head. Overwriting its first 16 bytes
  // spoils the picture while the item, its length and the position table stay intact.
  const size_t pictureAt = static_cast<size_t>(first - bytes.data()) + 120;
  std::memset(bytes.data() + pictureAt, 0xEE, 16);  // the picture's own head
  PrintFrameEx back;
  ASSERT_EQ(ReadFrom(bytes, back), 1);
  // The broken picture takes its whole item with it, but the read still returns 1 and goes on with
  // the item after it.
  ASSERT_EQ(back.ImageItems.size(), 1u);
  EXPECT_EQ(back.ImageItems[0].Text, u"x");
}

TEST(OrvPrintInfoBlock, HeadFlagsTitleAndRecordsInOrder) {
  OrvPrintInfo setting;
  setting.SetTitle(u"A3 横");
  setting.PrintView = 0x1FF;
  setting.CurType = 2;
  // Written as a lambda so that the result can be const. EXPECT is used inside because ASSERT
  // returns without a value, which does not compile in a function that returns one.
  const std::vector<uint8_t> bytes = [&] {
    QyMemFile file;
    EXPECT_EQ(setting.SaveBinary(&file, nullptr, nullptr), 1);
    return FileBytes(file);
  }();
  HeadImage expected(420);
  // PrintView is stored as one byte, so 0x1FF goes in as 0xFF and the ninth bit is lost. The XML
  // form keeps larger values, as its own test shows with 256.
  expected.U8(16, 0xFF).I32(20, 2);
  int64_t at = 420;
  for (size_t entry : {84, 36, 52, 68}) {
    EXPECT_EQ(EntryAt(bytes, entry).offset, at) << entry;
    at += EntryAt(bytes, entry).length;
    expected.EntryFrom(bytes, entry);
  }
  EXPECT_EQ(TextAt(bytes, EntryAt(bytes, 84)), u"A3 横");
  // The three records are complete blocks behind the title: the map with head 804, the image with
  // 652 and the auxiliary one with 772.
  EXPECT_EQ(orv_le::GetI32(bytes.data() + EntryAt(bytes, 36).offset), 804);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + EntryAt(bytes, 52).offset), 652);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + EntryAt(bytes, 68).offset), 772);
  EXPECT_EQ(Head(bytes, 420), expected.Bytes());

  std::vector<uint8_t> copy = bytes;
  QyMemFile file(copy.data(), copy.size(), 0, false);
  OrvPrintInfo back;
  ASSERT_EQ(back.LoadBinary(&file, nullptr, nullptr), 1);
  // The loader has to leave the file at the end of the block, since whatever follows in a larger
  // file is read from there. Loading must also not mark the setting as modified.
  EXPECT_EQ(file.GetPosition(), copy.size());
  EXPECT_EQ(back.GetTitle(), u"A3 横");
  EXPECT_EQ(back.PrintView, 0xFF);  // only the low byte
  EXPECT_EQ(back.CurType, 2);
  EXPECT_EQ(back.IsModified(), 0);
}

// Object numbers come from one running count, so b, made right after a, has the next one, and the
// default title is built from that number. The tests can't expect fixed numbers because earlier
// tests also create objects.
TEST(OrvPrintInfo, TitlesCountUpAndPaperAndAreaFollowTheKind) {
  OrvPrintInfo a, b;
  EXPECT_EQ(b.GetObjectId(), a.GetObjectId() + 1);
  EXPECT_EQ(a.GetTitle(), plat::Format(u"PrintInfo-%d", a.GetObjectId()));
  const struct {
    int kind;
    int result;
    double width, height;
    const QyRotRect* area;
  } cases[] = {{0, 0, -1, -1, nullptr},
               {1, 1, 800, 600, &a.Map.PrintView},
               {2, 1, 800, 600, &a.Image.PrintArea},
               {3, 1, 800, 600, &a.Aux.PrintArea},
               {4, 0, -1, -1, nullptr}};
  for (const auto& c : cases) {
    a.CurType = c.kind;
    // Starting at -1 shows whether GetPaperSize wrote anything. For kinds 0 and 4 it returns 0 and
    // must leave both values alone, and GetPrintArea gives null.
    double width = -1, height = -1;
    EXPECT_EQ(a.GetPaperSize(&width, &height), c.result) << c.kind;
    EXPECT_EQ(width, c.width) << c.kind;
    EXPECT_EQ(height, c.height) << c.kind;
    // The expected areas are addresses inside a, so this requires a pointer to the live member and
    // not to a copy.
    EXPECT_EQ(a.GetPrintArea(), c.area) << c.kind;
  }
  // For kind 3 the paper width comes from Real6, so changing that field alone must change the
  // result from 800 to 297.
  a.Aux.Real6 = 297;
  a.CurType = 3;
  double width = 0, height = 0;
  a.GetPaperSize(&width, &height);
  EXPECT_EQ(width, 297);
}
