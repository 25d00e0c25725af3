// The XML form of a symbology table: a full table through an ".orpex" file
// that xmllint accepts and back to the same binary form, the system-palette
// and no-data forms, the reader's ID-list and attribute rules, saving by
// extension and cloning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../../support/test_scratch.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "render/symbology/palette_window.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "symbol_golden.h"
#include "symbol_test_records.h"

namespace {

ArcPen Pen(int32_t r0, int32_t r1, uint32_t color, const char16_t* caption) {
  return TestPen(r0, r1, color, caption);
}

PolBrush Brush(int32_t r0, int32_t r1, uint32_t color) {
  PolBrush b{};
  b.Range0 = r0;
  b.Range1 = r1;
  b.Color = color;
  return b;
}

PntPat Pattern(int32_t r0, int32_t r1, const char16_t* caption) {
  PntPat p{};
  SetRecordCaption(p.Caption, caption);
  p.Range0 = r0;
  p.Range1 = r1;  // no pattern data: the XML form carries no factor
  return p;
}

// The binary form after its block header (which holds the save time).
golden::Bytes Binary(RenderParams& table) {
  QyMemFile file;
  int error = 0;
  EXPECT_EQ(table.WriteBinary(&file, &error, nullptr, kRpPartAll), 1);
  golden::Bytes bytes = golden::AllBytes(file);
  uint32_t headerLength = 0;
  std::memcpy(&headerLength, &bytes[16], 4);
  return golden::Bytes(bytes.begin() + headerLength + 8, bytes.end());
}

// Where two binary forms first differ (their common length when one is the
// start of the other), or npos when they are the same.
size_t FirstDifference(const golden::Bytes& a, const golden::Bytes& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? std::string::npos : n;
}

// A table of every list with palette window settings of its own.
void Fill(RenderParams& table) {
  table.SetTitle(u"道路 & <区画>");
  ArcPen pens[] = {Pen(1, 1, 0x0000FF, u"境界"), Pen(10, 19, 0x00FF00, u"道路中心")};
  pens[1].ScaleDispControl.Ctrl = 1;
  pens[1].ScaleDispControl.MinDenomi = 500;
  pens[1].ScaleDispControl.MaxDenomi = 5000;
  table.AppendArcPens(pens, 2, 1);
  PolBrush brushes[] = {Brush(200, 200, 0xC0C0C0), Brush(201, 205, 0x8080FF)};
  table.AppendPolBrushes(brushes, 2, 1);
  PntPat patterns[] = {Pattern(301, 301, u"基準点"), Pattern(310, 320, u"街路樹")};
  table.AppendPntPats(patterns, 2, 1);
  PntPat arrow = Pattern(1, 5, u"矢印");
  table.AppendArcArrows(&arrow, 1, 1);
  PntPat box = Pattern(2, 2, u"枠");
  table.AppendTextBoxes(&box, 1, 1);
  table.RebuildPaletteIds(1);
  PaletteWindow window{};
  window.Reset();
  window.ShowArcPen = 1;
  window.ShowPolBrush = 2;
  window.ShowPntPat = 3;
  window.ShowCaption = 1;
  window.ShowRange = 1;
  window.Dan = 4;
  window.Retsu = 2;
  window.StretchText = 1;
  window.FrameTitle = 1;
  window.Frame = 1;
  window.FrameWidth = 0.35;
  window.PolFrameWidth = 1.5;
  window.WindowX = 40;
  window.WindowY = 60;
  window.WindowWidth = 320;
  window.WindowHeight = 480;
  window.WindowZoom = 150;
  window.HideNullPen = 1;
  window.HideDefPat = 1;
  window.FontColor = 0x336699;
  table.SetPaletteWindow(window);
  QyArray<int> widths;
  widths.Add(48);
  widths.Add(120);
  table.SetColumnWidths(widths);
}

class RenderParamsXml : public ::testing::Test {
 protected:
  // The table's XML form written by itself, with writer options.
  static std::string Write(RenderParams& table, const char16_t* option = nullptr) {
    QyMemFile file;
    OrvXmlWrite writer;
    writer.SetIndentChar(u' ');
    writer.SetFile(&file);
    writer.SetEncoding(2);
    if (option) writer.SetOption(option, 1);
    EXPECT_EQ(table.WriteXml(&writer, 0, 0), 1);
    golden::Bytes bytes = golden::AllBytes(file);
    return std::string(bytes.begin(), bytes.end());
  }
  int Read(RenderParams& table, const std::string& body) {
    dir.Write("in.orpex", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    return table.ReadXmlPath(dir.Wide("in.orpex"), 0, 0, nullptr);
  }
  TestScratch dir;
};

TEST_F(RenderParamsXml, AFullTableTravelsThroughAnOrpexFileToTheSameBinaryForm) {
  RenderParams table;
  Fill(table);
  ASSERT_EQ(1, table.SaveFile(dir.Wide("table.orpex"), nullptr, nullptr));
  const std::string text = TestScratch::ReadFile(dir.Path("table.orpex"));
  EXPECT_NE(std::string::npos, text.find("<Title>道路 &amp; &lt;区画&gt;</Title>"));
  EXPECT_NE(std::string::npos, text.find("<TexBoxes>"));
  EXPECT_NE(std::string::npos, text.find("Pen(0)"));
  EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("table.orpex") + "'").c_str()));

  RenderParams back;
  ASSERT_EQ(1, back.ReadXmlPath(dir.Wide("table.orpex"), 0, 0, nullptr));
  EXPECT_EQ(u"道路 & <区画>", back.GetTitle());
  EXPECT_EQ(0, back.IsModified());
  EXPECT_EQ(2, back.GetArcPenCount());
  EXPECT_EQ(1, back.GetTextBoxCount());
  EXPECT_EQ(table.GetPaletteIdCount(), back.GetPaletteIdCount());
  EXPECT_EQ(std::string::npos, FirstDifference(Binary(table), Binary(back))) << Binary(table).size();
}

TEST_F(RenderParamsXml, TheSystemPaletteAndNoDataForms) {
  RenderParams table;
  Fill(table);
  const std::string sysPal = Write(table, u"SysPal");
  for (const char* absent : {"<Title>", "<ArcArrows>", "<TexBoxes>", "<PaletteWindow>", "ScaleDispControl"})
    EXPECT_EQ(std::string::npos, sysPal.find(absent)) << absent;
  for (const char* present : {"<ArcPens>", "<PolBrushes>", "<PntPats>"})
    EXPECT_NE(std::string::npos, sysPal.find(present)) << present;
  EXPECT_NE(std::string::npos, Write(table).find("ScaleDispControl"));

  const std::string noData = Write(table, u"NoData");
  const size_t open = noData.find("<PaletteWindow>");
  ASSERT_NE(std::string::npos, open);
  const size_t close = noData.find("</PaletteWindow>", open);
  ASSERT_NE(std::string::npos, close);
  EXPECT_EQ(std::string::npos, noData.substr(open, close - open).find('<', 1)) << noData.substr(open, close - open);
}

TEST_F(RenderParamsXml, IdListsAndAttributeNamesAsTheReaderTakesThem) {
  struct Case {
    const char* ids;
    std::vector<PaletteId> expected;
  } cases[] = {
      {"Pen(3), PntPat(12), Brush(0)", {3 | kPaletteArcPen, 12 | kPalettePntPat, 0 | kPalettePolBrush}},
      {"ArcArrow[7] TextBox(2)", {7 | kPaletteArcArrow, 2 | kPaletteTextBox}},
      {"pen(4), PEN(5), Other(1), Brush(1)", {1 | kPalettePolBrush}},  // the kind words are exact
  };
  for (const Case& c : cases) {
    RenderParams table;
    ASSERT_EQ(1, Read(table, std::string("<RenderParams>\n<PaletteWindow>\n<IDList>") + c.ids +
                                 "</IDList>\n</PaletteWindow>\n</RenderParams>\n"));
    ASSERT_EQ(static_cast<int>(c.expected.size()), table.GetPaletteIdCount()) << c.ids;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.expected[i], table.GetPaletteIdAt(static_cast<int>(i))) << c.ids;
  }
  // Mode and Window attributes match ignoring case; the Hide switches keep
  // their low byte; a point pattern outside the three lists is not taken.
  RenderParams table;
  ASSERT_EQ(1, Read(table,
                    "<RenderParams>\n<PntPat Range0=\"5\" Range1=\"5\" />\n<PaletteWindow>\n"
                    "<Mode arcpen=\"2\" RETSU=\"3\" HideNullPen=\"257\" />\n"
                    "<window x=\"11\" HEIGHT=\"99\" />\n</PaletteWindow>\n</RenderParams>\n"));
  PaletteWindow window{};
  table.GetPaletteWindow(&window);
  EXPECT_EQ(2, window.ShowArcPen);
  EXPECT_EQ(3, window.Retsu);
  EXPECT_EQ(1, window.HideNullPen);
  EXPECT_EQ(11, window.WindowX);
  EXPECT_EQ(99, window.WindowHeight);
  EXPECT_EQ(0, table.GetPntPatCount());
  // The reader also takes the list name TextBoxes.
  RenderParams boxes;
  ASSERT_EQ(1, Read(boxes, "<RenderParams>\n<TextBoxes>\n<PntPat Range0=\"2\" Range1=\"2\" />\n</TextBoxes>\n"
                           "</RenderParams>\n"));
  EXPECT_EQ(1, boxes.GetTextBoxCount());
  // Only the table's own Title names it, not one inside another element.
  RenderParams titled;
  ASSERT_EQ(1, Read(titled, "<RenderParams>\n<Title>道路</Title>\n<Note><Title>別</Title></Note>\n</RenderParams>\n"));
  EXPECT_EQ(u"道路", titled.GetTitle());
}

TEST_F(RenderParamsXml, SavingByExtension) {
  RenderParams table;
  Fill(table);
  struct Case {
    const char* name;
    int result;
    const char* starts;  // nullptr: no file
  } cases[] = {
      {"legend.HTML", 0, nullptr},
      {"legend.htm", 0, nullptr},
      {"table.ORPEX", 1, "<?xml"},
      {"table.orp", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, table.SaveFile(dir.Wide(c.name), nullptr, nullptr));
    const std::string text = TestScratch::ReadFile(dir.Path(c.name));
    if (c.starts == nullptr) {
      EXPECT_TRUE(text.empty());
      continue;
    }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(0u, text.find(c.starts));
  }
  // The binary file opens back to the same table.
  RenderParams back;
  ASSERT_EQ(1, back.OpenFile(dir.Wide("table.orp"), nullptr, nullptr));
  EXPECT_EQ(std::string::npos, FirstDifference(Binary(table), Binary(back)));
  EXPECT_EQ(std::string::npos, TestScratch::ReadFile(dir.Path("table.orp")).find("<RenderParams>"));
}

TEST_F(RenderParamsXml, ACloneIsUntitledAndTheSourceStaysModified) {
  RenderParams table;
  Fill(table);
  table.SetModified(1);
  table.SetTimeStamp(1234567);
  const uint32_t changeCount = table.GetChangeCount();
  std::unique_ptr<RenderParams> clone(table.Clone());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(1, table.IsModified());
  // Copying changes nothing of the source: not its change count, not its time.
  EXPECT_EQ(changeCount, table.GetChangeCount());
  EXPECT_EQ(1234567, table.GetTimeStamp());
  EXPECT_EQ(1, clone->IsUntitled());
  EXPECT_EQ(std::string::npos, FirstDifference(Binary(table), Binary(*clone)));
  table.SetModified(0);
  std::unique_ptr<RenderParams> second(table.Clone());
  EXPECT_EQ(0, table.IsModified());
}

}  // namespace
