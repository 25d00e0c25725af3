// The two oldest RenderParams layouts, written byte by byte from the stored
// layouts and read through RenderParams::ReadBinary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_logfont.h"
#include "render/symbology/old_symbol_records.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "older_symbology_writer.h"

namespace render_params_older_test {

using namespace older_symbology;

// The error starts at -1, so a later 0 or 1002 must have been written by ReadBinary and is not
// left over from an earlier read. The stream is built on the caller's bytes, which have to stay
// alive during the call.
int Read(RenderParams& params, Bytes& bytes, int* error) {
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  *error = -1;
  return params.ReadBinary(&file, error, nullptr, kRpPartAll);
}

TEST(RenderParamsOlder, DxfRenderShapedLayout400ReadsAndSavesInTheCurrentForm) {
  Bytes bytes = DxfRenderShaped();
  ASSERT_EQ(bytes.size(), 5324u);
  // The first position follows from the record sizes: 532 bytes of header, 25 pens of 160 and one
  // brush of 108 make 4640. A change to the fixture that moves the records shows up here, before
  // the reader is blamed.
  ASSERT_EQ(I32(&bytes[276]), 4640);
  ASSERT_EQ(I32(&bytes[280]), 5060);
  RenderParams params;
  int error = 0;
  ASSERT_EQ(Read(params, bytes, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(params.GetDataVersion(), 400);
  EXPECT_EQ(params.GetTitle(), u"DXF");
  ASSERT_EQ(params.GetArcPenCount(), 25);
  ASSERT_EQ(params.GetPolBrushCount(), 1);
  EXPECT_EQ(params.GetPntPatCount(), 0);
  // The values follow the index (0x70 and 0.7 for pen 7). A reader with a wrong record size would
  // drift further with each pen and find other values here.
  const ArcPen& pen = params.ArcPens()[7].Rec;
  EXPECT_EQ(std::u16string(pen.Caption), u"Layer7");
  EXPECT_EQ(pen.Range0, 7);
  EXPECT_EQ(pen.Style, 7u);
  EXPECT_EQ(pen.Color, 0x70u);
  EXPECT_FLOAT_EQ(pen.Width, 0.7f);
  EXPECT_EQ(pen.DashCount, 2);
  EXPECT_EQ(pen.Alpha, 200);
  EXPECT_FLOAT_EQ(pen.DashStyle[0], 1.5f);
  EXPECT_EQ(pen.Line2D, 1);
  EXPECT_EQ(pen.PatternDib, nullptr);
  const PolBrush& brush = params.PolBrushes()[0].Rec;
  EXPECT_EQ(std::u16string(brush.Caption), u"Fill");
  EXPECT_EQ(brush.Range1, 9);
  EXPECT_EQ(brush.Color, 0x00C0C0C0u);
  EXPECT_EQ(brush.PatternData, nullptr);
  EXPECT_EQ(brush.PatternSize, 0u);
  EXPECT_EQ(params.GetBlock().Type, 1);
  EXPECT_EQ(params.GetBlock().RectKei, 9);
  EXPECT_EQ(double(params.GetBlock().CoordZFactor), 1.0);
  PaletteWindow window;
  ASSERT_TRUE(params.GetPaletteWindow(&window));
  // The caller gets the window in the current form, whose size is 552, whatever size was stored in
  // the file.
  EXPECT_EQ(window.Size, 552);
  EXPECT_EQ(window.ShowArcPen, 1);
  EXPECT_EQ(window.ShowPolBrush, 2);
  EXPECT_EQ(window.ShowPntPat, 3);
  EXPECT_EQ(window.ShowArcArrow, 0);
  EXPECT_EQ(window.ShowCaption, 1);
  EXPECT_EQ(window.Dan, 4);
  EXPECT_EQ(window.Retsu, 2);
  EXPECT_EQ(window.Arrange, 9);
  EXPECT_EQ(window.Font.get()->lfHeight, -12);
  EXPECT_EQ(window.Font.get()->lfWeight, 700);
  EXPECT_EQ(std::u16string(window.Font.get()->lfFaceName), u"Arial");
  EXPECT_EQ(window.FontColor, 0x112233u);
  EXPECT_EQ(window.StretchText, 1);
  EXPECT_EQ(window.FrameTitle, 1);
  EXPECT_EQ(window.Frame, 1);
  EXPECT_EQ(window.FrameWidth, 0.5);
  EXPECT_EQ(window.PolFrameWidth, 0.25);
  EXPECT_EQ(window.WindowX, 10);
  EXPECT_EQ(window.WindowZoom, 100);
  EXPECT_EQ(window.NoFrame, 0);
  EXPECT_EQ(window.HideNullPen + window.HideDefPat, 0);

  // Saved, it reads back in the current form.
  QyMemFile saved;
  ASSERT_EQ(params.WriteBinary(&saved, &error, nullptr, kRpPartAll), 1);
  // Writing leaves the position at the end of the stream, so it has to be rewound before the
  // second read.
  saved.SeekToBegin();
  RenderParams again;
  ASSERT_EQ(again.ReadBinary(&saved, &error, nullptr, kRpPartAll), 1);
  // The version tells which layout the data was read from. It was 400 above and is 700 here,
  // because WriteBinary stores the current form whatever the source was.
  EXPECT_EQ(again.GetDataVersion(), 700);
  ASSERT_EQ(again.GetArcPenCount(), 25);
  EXPECT_EQ(std::u16string(again.ArcPens()[7].Rec.Caption), u"Layer7");
  EXPECT_FLOAT_EQ(again.ArcPens()[7].Rec.Width, 0.7f);
  PaletteWindow againWindow;
  ASSERT_TRUE(again.GetPaletteWindow(&againWindow));
  EXPECT_EQ(againWindow.PolFrameWidth, 0.25);
}

TEST(RenderParamsOlder, Layout400Cases) {
  // A brush of the 108-byte form with a pattern image: a DIB block, its
  // size, factor 1.
  {
    Bytes bytes = DxfRenderShaped();
    Bytes brush(108, 0);
    PutI32(brush, 92, 1);  // data flag, ExBrush 0
    const Bytes dib = Dib();
    // The cut falls directly behind the 25 pens, at 4532, and removes the original brush with all
    // that followed it. The new brush and its image take that place.
    bytes.resize(532 + 25 * 160);
    bytes.insert(bytes.end(), brush.begin(), brush.end());
    bytes.insert(bytes.end(), dib.begin(), dib.end());
    // Both positions pointed into the part just cut off. They are set to 0 so that the reader does
    // not look for those sections.
    PutI32(bytes, 276, 0);
    PutI32(bytes, 280, 0);
    RenderParams params;
    int error = 0;
    ASSERT_EQ(Read(params, bytes, &error), 1);
    const PolBrush& b = params.PolBrushes()[0].Rec;
    ASSERT_NE(b.PatternData, nullptr);
    // The brush record is zero apart from its data flag, so it names no size. The 56 bytes have to
    // be worked out from the image itself, and the factor of 1 is likewise supplied by the reader.
    EXPECT_EQ(b.PatternSize, 56u);
    EXPECT_EQ(std::memcmp(b.PatternData, dib.data(), 56), 0);
    EXPECT_EQ(b.Factor, 1.0f);
  }
  // An identifier with the old pen bit 28 and index 3 becomes the pen
  // identifier (bit 24) with index 3.
  {
    Bytes bytes = DxfRenderShaped();
    // The identifier list begins at 5060, the position stored at 280, so the file is cut there and
    // a new list and window are attached.
    bytes.resize(5060);
    Bytes palette(12, 0);
    PutI32(palette, 0, 1);
    PutI32(palette, 4, 0x10000003);
    PutI32(palette, 8, 0);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    const Bytes window = Window256();
    bytes.insert(bytes.end(), window.begin(), window.end());
    RenderParams params;
    int error = 0;
    ASSERT_EQ(Read(params, bytes, &error), 1);
    ASSERT_EQ(params.GetPaletteIdCount(), 1);
    // From 0x10000003 the old kind bit is dropped, bit 24 is set and the low part 3 is kept.
    // Without this step the entry would not name a pen in the current numbering.
    EXPECT_EQ(params.PaletteIds()[0], 0x01000003u);
  }
  // A point pattern of version 5 without data and without an extended
  // pattern number is appended like any other; the lists stand at their
  // stored positions.
  {
    Bytes bytes(532, 0);
    PutI32(bytes, 0, 532);
    PutI32(bytes, 4, 5);
    PutI32(bytes, 272, 1);
    PutI32(bytes, 348, 600);
    // The gap from 532 to 600 is filled with 0xEE. A reader that went on directly behind the
    // header instead of using the stored position would take this filler for a pattern.
    bytes.resize(600, 0xEE);
    Bytes pattern(136, 0);
    PutText(pattern, 0, "Mark");
    PutI32(pattern, 64, 5);
    pattern[132] = 77;  // zeroed by this layout's reader
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    RenderParams params;
    int error = 0;
    ASSERT_EQ(Read(params, bytes, &error), 1);
    ASSERT_EQ(params.GetPntPatCount(), 1);
    EXPECT_EQ(std::u16string(params.PntPats()[0].Rec.Caption), u"Mark");
    // The stored 77 is dropped in this layout, whereas the 500 layout keeps the byte at the same
    // offset, as its test shows with 90.
    EXPECT_EQ(params.PntPats()[0].Rec.Alpha, 0);
    EXPECT_EQ(params.PntPats()[0].Rec.PatternData, nullptr);
  }
}

TEST(RenderParamsOlder, Layout500ReadsRecordsSymbolsAndWindow) {
  Layout500 l;
  l.pens = {OldPen("Road", 1, 0x0000FF, 0.5f), OldPen("River", 2, 0xFF0000, 0.3f)};
  // The second part of the first pen's symbol has one point: the symbol
  // ends there and keeps the first part.
  const Bytes symbol = OldVSymbol({{1, 2, 0, "ABCDEFGHIJKLMNOPQ"}, {2, 1, 0, "cut"}});
  // Each pen has its own entry in the vector part, even one without a symbol. The empty second
  // entry keeps the two lists in step and leaves River with a null symbol.
  l.penVectorParts = {PenVectorPart(symbol), PenVectorPart({})};
  l.brushes = {OldBrush("Marsh", OldVSymbol({{2, 3, 0, "fill"}}))};
  Bytes pattern(136, 0);
  PutText(pattern, 0, "Tree");
  // The record names the image size, 56, and the image bytes follow directly behind its 136 bytes.
  PutI32(pattern, 108, 56);
  PutI32(pattern, 116, 1);
  pattern[132] = 90;
  const Bytes dib = Dib();
  pattern.insert(pattern.end(), dib.begin(), dib.end());
  l.patterns = {pattern};
  l.window = Window520();
  Bytes bytes = l.Write();
  RenderParams params;
  int error = 0;
  ASSERT_EQ(Read(params, bytes, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(params.GetDataVersion(), 500);
  EXPECT_EQ(params.GetTitle(), u"Old500");
  ASSERT_EQ(params.GetArcPenCount(), 2);
  const ArcPen& road = params.ArcPens()[0].Rec;
  EXPECT_EQ(std::u16string(road.Caption), u"Road");
  EXPECT_EQ(road.Factor, 2.0f);
  EXPECT_EQ(road.VpatFlags, 5u);
  EXPECT_EQ(road.FixSize, 1);
  EXPECT_EQ(road.Color2, 0x00ABCDEFu);
  ASSERT_NE(road.VSymbol, nullptr);
  // A converted symbol takes 56 bytes of header, 116 for each part and 24 for each point. One part
  // with two points gives 56 + 116 + 48 = 220.
  EXPECT_EQ(road.VSymbolSize, 56u + 116u + 48u);
  // Offset 44 holds the number of parts and offset 48 the bytes behind the header. Both must
  // describe what was kept: one part and 164 bytes, not the two parts that were stored.
  EXPECT_EQ(I32(road.VSymbol + 44), 1);
  EXPECT_EQ(I32(road.VSymbol + 48), 116 + 48);
  const std::vector<VSymbolPart> parts = VSymbolParts(road.VSymbol, road.VSymbolSize);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].count, 2);
  EXPECT_EQ(parts[0].X(1), 1.5);
  std::u16string styleCaption;
  // Just the low byte of each character is read, which is enough for the plain letters used here.
  // The field has 16 places, so of the 17 stored letters 15 remain and the last place is the
  // terminator.
  for (int i = 0; i < 16 && parts[0].style[2 * i]; ++i) styleCaption.push_back(static_cast<char16_t>(parts[0].style[2 * i]));
  EXPECT_EQ(styleCaption, u"ABCDEFGHIJKLMNO");  // 15 characters
  EXPECT_EQ(I32(parts[0].style + 32), 11);          // Range0
  EXPECT_EQ(parts[0].style[56], 3);                 // DashCount
  EXPECT_EQ(params.ArcPens()[1].Rec.VSymbol, nullptr);
  const PolBrush& marsh = params.PolBrushes()[0].Rec;
  EXPECT_EQ(marsh.Pattern, 9);
  EXPECT_EQ(marsh.Alpha, 128);
  EXPECT_FLOAT_EQ(marsh.Factor, 1.25f);
  ASSERT_NE(marsh.PatternData, nullptr);
  // Three points take 72 bytes, so the brush symbol measures 244. It is held in PatternData, the
  // same field that holds an image.
  EXPECT_EQ(marsh.PatternSize, 56u + 116u + 72u);
  const PntPat& tree = params.PntPats()[0].Rec;
  ASSERT_NE(tree.PatternData, nullptr);
  EXPECT_EQ(tree.PatternSize, 56u);
  EXPECT_EQ(tree.Factor, 1.0f);
  EXPECT_EQ(tree.Alpha, 90);
  PaletteWindow window;
  ASSERT_TRUE(params.GetPaletteWindow(&window));
  EXPECT_EQ(window.Dan, 3);
  EXPECT_EQ(window.Retsu, 5);
  EXPECT_EQ(window.Font.get()->lfHeight, -14);
  EXPECT_EQ(std::u16string(window.Font.get()->lfFaceName), u"Courier");
  EXPECT_EQ(window.FontColor, 0x445566u);
  EXPECT_EQ(window.FrameWidth, 0.75);
  EXPECT_EQ(window.PolFrameWidth, 0.125);
  EXPECT_EQ(window.WindowX, 7);
  EXPECT_EQ(window.WindowZoom, 90);
  EXPECT_EQ(window.NoFrame, 1);
  EXPECT_EQ(window.HideNullPen, 1);
  EXPECT_EQ(window.HideNullPat, 1);
  EXPECT_EQ(window.HideDefPen, 1);
  EXPECT_EQ(window.HideDefPat, 1);
  EXPECT_EQ(params.GetStoredValue1(), 34);
  EXPECT_EQ(params.GetStoredValue2(), 12);
}

// Each case spoils one thing in a valid file, and the read must still return 1: damage costs the
// symbol or window concerned, while the records stay. The 64-letter caption fills its stored field
// completely, so the reader has to add the terminator itself for the comparison to stop after 64
// letters.
TEST(RenderParamsOlder, Layout500DamageAndEdgeCases) {
  struct Case {
    const char* what;
    std::function<void(Layout500&)> edit;
    std::function<void(const RenderParams&)> check;
  } cases[] = {
      {"vector part one short: every pen, no symbol",
       [](Layout500& l) { l.vectorCount = 1; },
       [](const RenderParams& p) {
         ASSERT_EQ(p.GetArcPenCount(), 2);
         EXPECT_EQ(p.ArcPens()[0].Rec.VSymbol, nullptr);
         // The intact file gives this pen a factor of 2. A 0 here means that the whole vector part
         // was passed over, including the entry of the first pen, which was present.
         EXPECT_EQ(p.ArcPens()[0].Rec.Factor, 0.0f);
       }},
      {"a part of byte length 0 is rejected",
       [](Layout500& l) { l.brushes = {OldBrush("z", OldVSymbol({{2, 3, -1, "x"}}))}; },
       [](const RenderParams& p) {
         // The brush itself is kept. Pointer and size are cleared together, so no size is left
         // standing beside a null pointer.
         EXPECT_EQ(p.PolBrushes()[0].Rec.PatternData, nullptr);
         EXPECT_EQ(p.PolBrushes()[0].Rec.PatternSize, 0u);
       }},
      {"a part running past its block is rejected",
       [](Layout500& l) { l.brushes = {OldBrush("z", OldVSymbol({{2, 3, 100000, "x"}}))}; },
       [](const RenderParams& p) { EXPECT_EQ(p.PolBrushes()[0].Rec.PatternData, nullptr); }},
      {"a brush block claiming more than the file holds is not read",
       [](Layout500& l) { l.brushes = {OldBrush("z", {}, true, 0x7FFFFFF0)}; },
       [](const RenderParams& p) {
         // The claimed size is just under 2 GiB. It has to be compared with what the file still
         // holds before anything is allocated or read, and the brush still counts as a record.
         ASSERT_EQ(p.GetPolBrushCount(), 1);
         EXPECT_EQ(p.PolBrushes()[0].Rec.PatternData, nullptr);
         EXPECT_EQ(p.PolBrushes()[0].Rec.PatternSize, 0u);
       }},
      {"a caption of 64 bytes without a terminator",
       [](Layout500& l) { l.pens[0] = OldPen(std::string(64, 'W'), 1, 0, 1.0f); },
       [](const RenderParams& p) { EXPECT_EQ(std::u16string(p.ArcPens()[0].Rec.Caption), std::u16string(64, u'W')); }},
      {"a 520-byte window of another size field is not taken",
       [](Layout500& l) { PutI32(l.window, 0, 521); },
       [](const RenderParams& p) {
         PaletteWindow w;
         p.GetPaletteWindow(&w);
         // The intact window has Dan 3, so any other value shows that the block was refused
         // because of its size field.
         EXPECT_NE(w.Dan, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The edits change the layout in place, so each case starts from a fresh one. The edit must
    // also come before Write, which turns the layout into bytes.
    Layout500 l;
    l.pens = {OldPen("Road", 1, 0x0000FF, 0.5f), OldPen("River", 2, 0xFF0000, 0.3f)};
    l.penVectorParts = {PenVectorPart(OldVSymbol({{1, 2, 0, "p"}})), PenVectorPart({})};
    l.window = Window520();
    c.edit(l);
    Bytes bytes = l.Write();
    RenderParams params;
    int error = 0;
    ASSERT_EQ(Read(params, bytes, &error), 1);
    c.check(params);
  }
  // Cut at every length, the file never reads outside what arrived.
  Layout500 l;
  l.pens = {OldPen("Road", 1, 0x0000FF, 0.5f)};
  l.penVectorParts = {PenVectorPart(OldVSymbol({{1, 2, 0, "p"}}))};
  l.brushes = {OldBrush("Marsh", OldVSymbol({{2, 3, 0, "fill"}}))};
  l.window = Window520();
  const Bytes whole = l.Write();
  // Thirteen is odd, so the cuts also fall inside four-byte fields and not just between them, and
  // the first file is empty. The result is left unchecked, since a shortened file may or may not
  // be accepted; the reader just has to come back.
  for (size_t n = 0; n < whole.size(); n += 13) {
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    RenderParams params;
    int error = 0;
    Read(params, cut, &error);
  }
}

TEST(RenderParamsOlder, Layout600ReadsCompactRecordsAndConvertsTheirSymbols) {
  const Bytes pens[] = {Pen600(u"Road", 1, VSymbol600({{1, 2}}, u"ABCDEFGHIJKLMNOP")),
                        Pen600(u"Cut", 2, VSymbol600({{1, 2}, {2, 1}}, u"x"))};
  const Bytes brushes[] = {Brush600(u"Marsh", VSymbol600({{2, 3}}, u"fill")), Brush600(u"Photo", Dib())};
  Bytes bytes = Layout600({pens[0], pens[1]}, {brushes[0], brushes[1]});
  RenderParams params;
  int error = -1;
  ASSERT_EQ(Read(params, bytes, &error), 1) << error;
  EXPECT_EQ(params.GetDataVersion(), 600);
  EXPECT_EQ(params.GetTitle(), u"版6記号");
  ASSERT_EQ(params.GetArcPenCount(), 2);
  const ArcPen& road = params.ArcPens()[0].Rec;
  EXPECT_EQ(std::u16string(road.Caption), u"Road");
  EXPECT_EQ(road.Color, 0x00FF00u);
  EXPECT_FLOAT_EQ(road.Width, 0.35f);
  EXPECT_EQ(road.Color2, 0x123456u);
  EXPECT_EQ(road.DashOptions, 0);
  EXPECT_EQ(road.StackOrder, 0);
  ASSERT_NE(road.VSymbol, nullptr);
  EXPECT_EQ(road.VSymbolSize, 56u + 116u + 48u);
  // The stored length leaves out the 56-byte header, so it is 116 + 48 = 164 against a block of
  // 220.
  EXPECT_EQ(I32(road.VSymbol + 48), 116 + 48);
  const std::vector<VSymbolPart> parts = VSymbolParts(road.VSymbol, road.VSymbolSize);
  ASSERT_EQ(parts.size(), 1u);
  std::u16string caption;
  // Both bytes of each character are joined, low byte first, and the loop stops where both are 0.
  // The sixteenth stored letter, P, gives way to the terminator.
  for (int i = 0; i < 16 && (parts[0].style[2 * i] | parts[0].style[2 * i + 1]); ++i)
    caption.push_back(static_cast<char16_t>(parts[0].style[2 * i] | parts[0].style[2 * i + 1] << 8));
  EXPECT_EQ(caption, u"ABCDEFGHIJKLMNO");
  EXPECT_EQ(I32(parts[0].style + 32), 21);
  EXPECT_EQ(parts[0].style[56], 2);
  EXPECT_EQ(parts[0].X(1), 2.0);
  // A part of one point makes the whole symbol unusable.
  const ArcPen& cut = params.ArcPens()[1].Rec;
  // This differs from the 500 layout, where the parts before the bad one are kept. Here the valid
  // first part is lost as well, and the size goes back to 0 with the pointer.
  EXPECT_EQ(cut.VSymbol, nullptr);
  EXPECT_EQ(cut.VSymbolSize, 0u);
  ASSERT_EQ(params.GetPolBrushCount(), 2);
  const PolBrush& marsh = params.PolBrushes()[0].Rec;
  EXPECT_EQ(marsh.AuxFlag, 0);
  EXPECT_EQ(marsh.BitmapFill, 0);
  EXPECT_EQ(marsh.Winding, 0);
  ASSERT_NE(marsh.PatternData, nullptr);
  EXPECT_EQ(marsh.PatternSize, 56u + 116u + 72u);
  const std::vector<VSymbolPart> brushParts = VSymbolParts(marsh.PatternData, marsh.PatternSize);
  ASSERT_EQ(brushParts.size(), 1u);
  EXPECT_EQ(brushParts[0].style[48], 4);   // Pattern
  EXPECT_EQ(brushParts[0].style[49], 55);  // Alpha
  const PolBrush& photo = params.PolBrushes()[1].Rec;
  ASSERT_NE(photo.PatternData, nullptr);
  EXPECT_EQ(photo.PatternSize, 56u);
  // The same field can carry a vector symbol or an image. The symbol of the first brush is
  // converted to the current form, while the image must arrive byte for byte.
  EXPECT_EQ(std::memcmp(photo.PatternData, Dib().data(), 56), 0);

  // Cut at every length, the file never reads outside what arrived.
  for (size_t n = 0; n < bytes.size(); n += 17) {
    Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    RenderParams cutParams;
    Read(cutParams, part, &error);
  }
}

TEST(RenderParamsOlder, StreamsOfNoLayoutAnswer1002) {
  // The loop takes each stream by value because the elements of the list are constant and Read
  // needs a modifiable one. Ten bytes are too short for a header, and 600 bytes of 0x41 make each
  // four-byte field 0x41414141.
  for (Bytes bytes : {Bytes(10, 0), Bytes(600, 0x41), legacy_fixture::Header(2, 5)}) {
    RenderParams params;
    int error = 0;
    EXPECT_EQ(Read(params, bytes, &error), 0);
    EXPECT_EQ(error, 1002);
  }
}

}  // namespace render_params_older_test
