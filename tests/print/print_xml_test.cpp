// The XML forms of the print settings, checked by xmllint and read back,
// with the edge cases of their readers; the conversions of older printer
// blocks and the older project record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_utf8.h"
#include "print/orv_print_info.h"
#include "print_block_fixture.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "../project/legacy_project_writer.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

using namespace print_test;

namespace {

// The setting's XML object file, its text and xmllint's verdict.
struct XmlFile {
  std::string path;
  std::string text;
  // Stays false unless xmllint ran and had nothing to report, so a missing tool also shows as a
  // failure.
  bool wellFormed = false;
};

// Saves the setting under the scratch directory, reads the file back unchanged in binary mode and
// runs xmllint on it. The checks use EXPECT because the function returns a value; after a failed
// save the text is empty or incomplete and the caller's own checks fail too.
XmlFile SaveXml(OrvPrintInfo& setting, const TestScratch& scratch, const char* name) {
  XmlFile file;
  file.path = scratch.Path() + "/" + name;
  int code = 0;
  EXPECT_EQ(setting.SaveXmlFile(plat::FromUtf8(file.path), &code, 0, 0), 1) << code;
  std::ifstream in(file.path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  file.text = all.str();
  // Error output is merged into the result and the comparison is exact, so even a warning from
  // xmllint, printed before the OK, makes the file count as not well-formed.
  file.wellFormed = RunCommand("xmllint --noout '" + file.path + "' 2>&1 && echo OK") == "OK\n";
  return file;
}

// The memory file works on the bytes of this local copy, which lives until the reader returns. The
// result of ReadXmlFile is passed on for the caller to check.
int ReadXmlText(OrvPrintInfo& setting, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  return setting.ReadXmlFile(&file, static_cast<uint32_t>(bytes.size()), 0, nullptr);
}

// Replaces the first match only. A missing pattern fails the test but returns the text unchanged,
// so a test can't go on silently with a file that was never altered.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Builds a DEVMODEA: 156 bytes with dmSize at 36 and dmDriverExtra at 38, followed by the driver's
// extra bytes. The field mask names orientation, paper size and copies, the three values set after
// it. The extra bytes count up from 0xA0, so their order and number can be checked after
// conversion.
std::vector<uint8_t> NarrowDevMode(uint16_t extra) {
  std::vector<uint8_t> mode(156 + extra, 0);
  std::memcpy(mode.data(), "Office Printer", 14);
  orv_le::PutU16(mode.data() + 32, 0x401);
  orv_le::PutU16(mode.data() + 36, 156);
  orv_le::PutU16(mode.data() + 38, extra);
  orv_le::PutU32(mode.data() + 40, 0x1 | 0x2 | 0x100);
  orv_le::PutU16(mode.data() + 44, 2);   // landscape
  orv_le::PutU16(mode.data() + 46, 8);   // A3
  orv_le::PutU16(mode.data() + 54, 3);   // copies
  std::memcpy(mode.data() + 70, "A3", 2);
  orv_le::PutU16(mode.data() + 102, 600);
  for (uint16_t i = 0; i < extra; ++i) mode[156 + i] = static_cast<uint8_t>(0xA0 + i);
  return mode;
}

// Builds a narrow DEVNAMES: four 16-bit words, then the names with their terminators. An offset is
// the block's size before its name is appended. For winspool, Office Printer and USB001 the
// offsets are 8, 8 + 9 = 17 and 17 + 15 = 32.
std::vector<uint8_t> NarrowDevNames(const char* driver, const char* device, const char* port) {
  std::vector<uint8_t> block(8, 0);
  auto add = [&](const char* name, int slot) {
    orv_le::PutU16(block.data() + 2 * slot, static_cast<uint16_t>(block.size()));
    block.insert(block.end(), name, name + std::strlen(name));
    block.push_back(0);
  };
  add(driver, 0);
  add(device, 1);
  add(port, 2);
  return block;
}

}  // namespace

TEST(PrintInfoXml, WholeSettingIsWellFormedAndReadsBack) {
  TestScratch scratch;
  OrvPrintInfo setting;
  // The angle brackets here and the quotes and ampersand in sz below must be escaped on writing
  // and restored on reading; otherwise xmllint rejects the file or the texts come back changed.
  setting.SetTitle(u"A4 縦 <社内>");
  setting.PrintView = 256;
  setting.CurType = 1;
  WinPrintInfo& map = setting.Map;
  map.ScaleDenomi = 1250;
  map.PrintView = {100.5, 200.25, 300, 400, 15};
  map.ArcOverPrintLen = 0.126f;
  map.PrintFrameColor = 0x00336699;
  map.sz = u"\"作成\" & 確認";
  map.Frame.Title = u"図郭";
  map.Frame.Texts[2].Text = u"%DATE%";
  map.Frame.Texts[2].Disp = 1;
  map.Frame.InSpace = {1, 2, 3, 4};
  map.Frame.OutPen.Width = 0.8f;
  map.Printer.Type = PrinterInfo::kTypeBitmap;
  map.Printer.BitmapPrinterDPI = 300;
  map.Printer.FormName = u"A4";
  map.Printer.DevNames = PlatMakeDevNames(u"cups", u"Office", u"ipp://office");
  map.Printer.DevMode.assign(220 + 4, 0);
  orv_le::PutU16(map.Printer.DevMode.data() + 68, 220);
  orv_le::PutU16(map.Printer.DevMode.data() + 70, 4);
  // The last of the 4 driver bytes behind the 220-byte structure. It survives only if the writer
  // stores dmSize plus dmDriverExtra, 224 bytes, and not just the structure.
  map.Printer.DevMode[223] = 0x5A;
  setting.Image.SizeX = 1234;
  const XmlFile file = SaveXml(setting, scratch, "setting.xml");
  EXPECT_TRUE(file.wellFormed) << file.text;
  EXPECT_NE(file.text.find("<Flags PrintView=\"256\" CurType=\"1\" />"), std::string::npos);
  // Overprint lengths are written with two decimals, so 0.126 becomes 0.13 and that is also what
  // comes back. A value saved this way is rounded once and then stays stable.
  EXPECT_NE(file.text.find("ArcOverPrintLen=\"0.13\""), std::string::npos);
  // Colours are written with the lowest byte first: 0x00336699 gives 0x99 = 153, 0x66 = 102 and
  // 0x33 = 51.
  EXPECT_NE(file.text.find("PrintFrameColor=\"153,102,51\""), std::string::npos);
  EXPECT_NE(file.text.find("<OrvPrinter Type=\"2\" BitmapPrinterDPI=\"300\""), std::string::npos);
  EXPECT_NE(file.text.find("<DevMode Wide=\"1\">"), std::string::npos);
  EXPECT_NE(file.text.find("<Form Name=\"A4\" />"), std::string::npos);
  EXPECT_NE(file.text.find("PrinterSizeX=\"0\"  PrinterSizeY"), std::string::npos);

  OrvPrintInfo back;
  back.Map.Printer.FormName = u"Letter";
  ASSERT_EQ(ReadXmlText(back, file.text), 1);
  EXPECT_EQ(back.GetTitle(), u"A4 縦 <社内>");
  EXPECT_EQ(back.PrintView, 256);
  EXPECT_EQ(back.CurType, 1);
  EXPECT_EQ(back.Map.ScaleDenomi, 1250);
  EXPECT_EQ(back.Map.PrintView.angle, 15);
  EXPECT_EQ(back.Map.ArcOverPrintLen, 0.13f);
  EXPECT_EQ(back.Map.PrintFrameColor, 0x00336699u);
  EXPECT_EQ(back.Map.sz, u"\"作成\" & 確認");
  EXPECT_EQ(back.Map.Frame.Title, u"図郭");
  EXPECT_EQ(back.Map.Frame.Texts[2].Text, u"%DATE%");
  EXPECT_EQ(back.Map.Frame.InSpace.y2, 4);
  EXPECT_EQ(back.Map.Frame.OutPen.Width, 0.8f);
  EXPECT_EQ(back.Map.Printer.Type, PrinterInfo::kTypeBitmap);
  EXPECT_EQ(back.Map.Printer.BitmapPrinterDPI, 300);
  EXPECT_EQ(back.Map.Printer.DevNames, map.Printer.DevNames);
  EXPECT_EQ(back.Map.Printer.DevMode, map.Printer.DevMode);
  EXPECT_EQ(back.Map.Printer.FormName, u"Letter");  // the form is not read back
  EXPECT_EQ(back.Image.SizeX, 800);                   // the image record has no XML form
}

// The rows show in turn that names match in any letter case, that Flags counts only directly under
// the root, that TextOverPrint fills OverPrint, that OverPrint wins when both are present, that a
// rectangle with three numbers gets zeros for the rest, and that blanks, tabs and commas all
// separate numbers.
TEST(PrintInfoXml, ReaderEdgeCases) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  const struct {
    const char* xml;
    int curType, overPrint;
    double height, angle;
  } cases[] = {
      {"<OrvPrintInfo><flags printview=\"1\" curtype=\"2\" /></OrvPrintInfo>", 2, 0, 0, 0},
      {"<OrvPrintInfo><Deeper><Flags CurType=\"2\" /></Deeper></OrvPrintInfo>", 0, 0, 0, 0},
      {"<OrvPrintInfo><WinPrintInfo><FrameInfo TextOverPrint=\"1\" /></WinPrintInfo></OrvPrintInfo>", 0, 1, 0, 0},
      {"<OrvPrintInfo><WinPrintInfo><FrameInfo TextOverPrint=\"1\" OverPrint=\"6\" /></WinPrintInfo>"
       "</OrvPrintInfo>", 0, 6, 0, 0},
      {"<OrvPrintInfo><WinPrintInfo><PrintView QRect=\"1,2,3\" /></WinPrintInfo></OrvPrintInfo>", 0, 0, 0, 0},
      {"<OrvPrintInfo><WinPrintInfo><PrintView QRect=\"1 2\t3,4,5\" /></WinPrintInfo></OrvPrintInfo>", 0, 0, 4, 5},
  };
  for (const auto& c : cases) {
    OrvPrintInfo setting;
    // Starting from 9 in all five members proves that the zeros after a short QRect come from the
    // reader. Had it kept the old values for missing numbers, height and angle would still be 9.
    setting.Map.PrintView = {9, 9, 9, 9, 9};
    ASSERT_EQ(ReadXmlText(setting, head + c.xml), 1) << c.xml;
    EXPECT_EQ(setting.CurType, c.curType) << c.xml;
    EXPECT_EQ(setting.Map.OverPrint, c.overPrint) << c.xml;
    // Only the rows with a QRect look at the area. In the others the area keeps its 9s, and the
    // zeros in their height and angle columns mean nothing.
    if (std::string(c.xml).find("QRect") != std::string::npos) {
      EXPECT_EQ(setting.Map.PrintView.height, c.height) << c.xml;
      EXPECT_EQ(setting.Map.PrintView.angle, c.angle) << c.xml;
    }
  }
  // Frame texts outside 1 to 12 are ignored.
  OrvPrintInfo setting;
  ASSERT_EQ(ReadXmlText(setting, head +
                                     "<OrvPrintInfo><WinPrintInfo><FrameInfo><PrintFrameInfo>"
                                     "<FrameText Index=\"0\" Text=\"zero\"/><FrameText Index=\"13\" Text=\"x\"/>"
                                     "<FrameText Index=\"12\" Disp=\"1\" Text=\"last\"/>"
                                     "</PrintFrameInfo></FrameInfo></WinPrintInfo></OrvPrintInfo>"),
            1);
  // The index in the file counts from 1, so 12 is the last slot, Texts[11]. The loop after it
  // shows that index 0 was dropped and not put into the first slot.
  EXPECT_EQ(setting.Map.Frame.Texts[11].Text, u"last");
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(setting.Map.Frame.Texts[static_cast<size_t>(i)].Text.empty());
}

TEST(PrinterInfoXml, NarrowDevModeAndDevNamesBecomeWide) {
  TestScratch scratch;
  OrvPrintInfo setting;
  const std::vector<uint8_t> narrowMode = NarrowDevMode(6);
  const std::vector<uint8_t> narrowNames = NarrowDevNames("winspool", "Office Printer", "USB001");
  setting.Map.Printer.DevMode = narrowMode;
  setting.Map.Printer.DevNames = narrowNames;
  const XmlFile file = SaveXml(setting, scratch, "narrow.xml");
  ASSERT_TRUE(file.wellFormed);
  OrvPrintInfo back;
  // A DEVNAMES block carries no size by which its character width could be told, so the reader
  // depends on the Wide attribute, which the test sets to 0 here. A DEVMODE needs no such change,
  // as its dmSize of 156 or 220 tells the two forms apart.
  ASSERT_EQ(ReadXmlText(back, Replace(file.text, "<DevNames Wide=\"1\">", "<DevNames Wide=\"0\">")), 1);
  const std::vector<uint8_t>& mode = back.Map.Printer.DevMode;
  ASSERT_EQ(mode.size(), 226u);
  // Widening the 32-character device name adds 32 bytes, so the fields behind it move from 36 to
  // 68, 44 to 76, 46 to 78 and 54 to 86. The form name, moved from 70 to 102, adds another 32,
  // which takes 102 to 166. The extra bytes are copied unwidened, 220 + 6 = 226, and the last is
  // 0xA0 + 5.
  EXPECT_EQ(orv_le::GetU16(mode.data() + 68), 220);
  EXPECT_EQ(orv_le::GetU16(mode.data() + 70), 6);
  EXPECT_EQ(orv_le::GetU16(mode.data() + 64), 0x401);
  EXPECT_EQ(orv_le::GetU16(mode.data() + 76), 2);   // orientation
  EXPECT_EQ(orv_le::GetU16(mode.data() + 78), 8);   // paper size
  EXPECT_EQ(orv_le::GetU16(mode.data() + 86), 3);   // copies
  EXPECT_EQ(orv_le::GetU16(mode.data() + 102), u'A');
  EXPECT_EQ(orv_le::GetU16(mode.data() + 166), 600);
  EXPECT_EQ(orv_le::GetU16(mode.data()), u'O');
  EXPECT_EQ(mode[225], 0xA5);
  const std::vector<uint8_t>& names = back.Map.Printer.DevNames;
  // Wide offsets count characters, not bytes. The four head words take the place of 4 characters,
  // so the driver is at 4 and the device at 4 + 8 + 1 = 13, after winspool and its terminator.
  EXPECT_EQ(orv_le::GetU16(names.data()), 4);
  EXPECT_EQ(orv_le::GetU16(names.data() + 2), 4 + 8 + 1);
  std::u16string driver, device, port;
  ASSERT_TRUE(PlatReadDevNames(names, &driver, &device, &port));
  EXPECT_EQ(driver, u"winspool");
  EXPECT_EQ(device, u"Office Printer");
  EXPECT_EQ(port, u"USB001");
}

// A block is accepted only if it holds dmSize plus dmDriverExtra in full: one byte less than 230
// in the wide form or 196 in the narrow one gives an empty result. The full narrow block grows to
// 220 + 40 = 260.
TEST(PrinterInfoBlocks, ShortOrUnknownBlocksAreRefused) {
  std::vector<uint8_t> wide(220 + 10, 0);
  orv_le::PutU16(wide.data() + 68, 220);
  orv_le::PutU16(wide.data() + 70, 10);
  EXPECT_EQ(PrinterWideDevMode(wide.data(), wide.size()).size(), 230u);
  EXPECT_TRUE(PrinterWideDevMode(wide.data(), wide.size() - 1).empty());  // shorter than its own size
  std::vector<uint8_t> narrow = NarrowDevMode(40);
  EXPECT_TRUE(PrinterWideDevMode(narrow.data(), 156 + 39).empty());
  EXPECT_EQ(PrinterWideDevMode(narrow.data(), narrow.size()).size(), 260u);
  // A zero-filled block has no known structure size in either place and is refused despite its 300
  // bytes. With only 3 bytes, neither size word is present at all.
  std::vector<uint8_t> other(300, 0);
  EXPECT_TRUE(PrinterWideDevMode(other.data(), other.size()).empty());
  EXPECT_TRUE(PrinterWideDevMode(other.data(), 3).empty());
  // Names: an offset past the end gives an empty name, a name without its
  // terminator ends at the block's end.
  std::vector<uint8_t> names = NarrowDevNames("drv", "dev", "port");
  // Changes the device offset to a place beyond the block, while the pop_back after it takes away
  // the port's terminator. One bad name must not cost the others: driver and port are still read.
  orv_le::PutU16(names.data() + 2, 500);
  names.pop_back();
  std::u16string driver, device, port;
  ASSERT_TRUE(PlatReadDevNames(PrinterWideDevNamesFromNarrow(names.data(), names.size()), &driver, &device, &port));
  EXPECT_EQ(driver, u"drv");
  EXPECT_EQ(device, u"");
  EXPECT_EQ(port, u"port");
}

namespace {

// An older project block: the 208-byte head, the 30784-byte record, then
// the title, DEVMODE and DEVNAMES the pairs locate.
std::vector<uint8_t> OldBlock(int frameMode, bool withNames) {
  std::vector<uint8_t> block(208 + 30784, 0);
  orv_le::PutI32(block.data(), 208);
  // Valid only until the first call of add, whose insert may move the vector's storage. All writes
  // to the record therefore have to come before it.
  uint8_t* r = block.data() + 208;
  orv_le::PutI32(r, 30784);
  orv_le::PutI32(r + 4, 3);
  orv_le::PutI32(r + 8, 7);
  orv_le::PutF64(r + 280, 10000);
  orv_le::PutF64(r + 288, 594);
  orv_le::PutF64(r + 296, 420);
  std::memcpy(r + 316, "C:\\out", 6);
  // The print view is five doubles from 580, and the angle is the fifth, at 580 + 4 * 8.
  orv_le::PutF64(r + 580 + 32, 33.5);  // print view angle
  orv_le::PutI32(r + 628, frameMode);
  std::memcpy(r + 632, "frame.orv", 9);
  // The map's older frame record: its title, outer pen caption and a text.
  orv_le::PutI32(r + 892, 5128);
  std::memcpy(r + 892 + 4, "old frame", 9);
  // The two pens are 160 bytes apart, at 276 and 436 in the frame record. The different captions
  // and the width set on the outer one alone reveal a reader that mixes them up.
  std::memcpy(r + 892 + 276, "in", 2);
  std::memcpy(r + 892 + 436, "out", 3);
  orv_le::PutF32(r + 892 + 436 + 84, 0.9f);
  orv_le::PutF64(r + 892 + 632, 21);  // outer space x1
  orv_le::PutI32(r + 892 + 744, 1);
  std::memcpy(r + 892 + 744 + 8, "first text", 10);
  // The older extended font gives its size as 32. After reading, the size must be the present 40
  // with the height of 5.5 kept.
  orv_le::PutI32(r + 892 + 744 + 328, 32);
  orv_le::PutF64(r + 892 + 744 + 328 + 8, 5.5);
  orv_le::PutI32(r + 892 + 5064, 1);
  orv_le::PutI32(r + 6096, 1);
  orv_le::PutI32(r + 6100, 5);
  orv_le::PutI32(r + 10468, 640);
  orv_le::PutI32(r + 16452, 99);
  orv_le::PutF64(r + 20640, 297);
  std::memcpy(r + 20992, "aux text", 8);
  orv_le::PutI32(r + 26684, 4);
  auto add = [&](int pair, const std::vector<uint8_t>& bytes) {
    orv_le::PutI32(block.data() + 16 + 8 * pair, static_cast<int32_t>(bytes.size()));
    orv_le::PutI32(block.data() + 20 + 8 * pair, static_cast<int32_t>(block.size()));
    block.insert(block.end(), bytes.begin(), bytes.end());
  };
  add(0, {'O', 'l', 'd', 0});
  add(1, NarrowDevMode(0));
  if (withNames) add(2, NarrowDevNames("winspool", "Office Printer", "LPT1"));
  return block;
}

// The block is taken by value, so the reader works on a private copy that lives as long as the
// memory file.
int ReadOld(OrvPrintInfo& setting, std::vector<uint8_t> bytes, int* error) {
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  return setting.ReadOldBlock(&file, error);
}

}  // namespace

TEST(OrvPrintInfoOldBlock, FieldsOfTheThirtyKilobyteRecord) {
  // The frame mode decides where two texts go. With 4, frame.orv becomes TempMgrFileName, FileName
  // keeps its old value, and the auxiliary text lands in Text3; with 0 they go to FileName and
  // Text2.
  for (const int frameMode : {0, 4}) {
    OrvPrintInfo setting;
    setting.Map.FileName = u"kept";
    int error = 0;
    ASSERT_EQ(ReadOld(setting, OldBlock(frameMode, true), &error), 1);
    EXPECT_EQ(setting.GetTitle(), u"Old");
    EXPECT_EQ(setting.CurType, 3);
    EXPECT_EQ(setting.PrintView, 7);
    EXPECT_EQ(setting.Map.ScaleDenomi, 10000);
    EXPECT_EQ(setting.Map.SizeY, 420);
    EXPECT_EQ(setting.Map.PathName, u"C:\\out");
    EXPECT_EQ(setting.Map.PrintView.angle, 33.5);
    EXPECT_EQ(setting.Map.BitmapPrinter, 1);
    EXPECT_EQ(setting.Map.FileOut, 0);  // only a word of 1 sets it
    EXPECT_EQ(setting.Map.Frame.Title, u"old frame");
    EXPECT_EQ(setting.Map.Frame.OutPen.Width, 0.9f);
    EXPECT_EQ(setting.Map.Frame.OutPen.Caption[0], u'o');
    EXPECT_EQ(setting.Map.Frame.InPen.Caption[0], u'i');
    EXPECT_EQ(setting.Map.Frame.OutSpace.x1, 21);
    EXPECT_EQ(setting.Map.Frame.Texts[0].Text, u"first text");
    EXPECT_EQ(setting.Map.Frame.Texts[0].FontEx.size, 40);
    EXPECT_EQ(setting.Map.Frame.Texts[0].FontEx.FontHeight, 5.5);
    EXPECT_EQ(setting.Map.Frame.Km, 1);
    EXPECT_EQ(setting.Image.SizeX, 640);
    EXPECT_EQ(setting.Image.Int11, 99);
    EXPECT_EQ(setting.Aux.Real6, 297);
    EXPECT_EQ(setting.Aux.Int9, 4);
    if (frameMode == 4) {
      EXPECT_EQ(setting.Map.TempMgrFileName, u"frame.orv");
      EXPECT_EQ(setting.Map.FileName, u"kept");
      EXPECT_EQ(setting.Aux.Text3, u"aux text");
      EXPECT_EQ(setting.Aux.Text2, u"");
    } else {
      EXPECT_EQ(setting.Map.FileName, u"frame.orv");
      EXPECT_EQ(setting.Aux.Text2, u"aux text");
    }
    // The narrow 156-byte DEVMODE of the block has been widened on reading, so the paper size 8 is
    // now at 78 and no longer at 46.
    ASSERT_EQ(setting.Map.Printer.DevMode.size(), 220u);
    EXPECT_EQ(orv_le::GetU16(setting.Map.Printer.DevMode.data() + 78), 8);
    std::u16string driver, device, port;
    ASSERT_TRUE(PlatReadDevNames(setting.Map.Printer.DevNames, &driver, &device, &port));
    EXPECT_EQ(device, u"Office Printer");
  }
}

// A legacy project's print settings are read in their older block: the
// first becomes the project's current setting, the second goes into the
// print-setting folder.
TEST(OrvPrintInfoOldBlock, ALegacyProjectKeepsItsPrintSettings) {
  // Installs the maker that creates OrvPrintInfo objects, the type the casts below need. The
  // setting is global, so the maker found here is put back at the end for the tests that follow.
  const OrvPrintInfoMaker previous = OrvSetPrintInfoMaker(&OrvMakePrintInfo);
  legacy_project::Project p;
  p.title = u"印刷の旧計画";
  std::vector<uint8_t> second = OldBlock(0, false);
  // Changes PrintView from 7 to 9 in the second block, so the two settings can be told apart after
  // loading.
  orv_le::PutI32(second.data() + 208 + 8, 9);  // PrintView
  p.printInfos = {OldBlock(4, true), second};
  std::vector<uint8_t> bytes = legacy_project::Write(p);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.ReadLegacySections(&file, &code, nullptr, 0x20000), 1) << code;
  auto* current = dynamic_cast<OrvPrintInfo*>(project.GetPrintInfo());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetTitle(), u"Old");
  EXPECT_EQ(current->PrintView, 7);
  EXPECT_EQ(current->Map.TempMgrFileName, u"frame.orv");
  EXPECT_EQ(current->Map.Frame.Title, u"old frame");
  // One item in the folder, although the project held two settings, shows that the current one is
  // not also filed there.
  ASSERT_EQ(project.GetPrintInfoFolder()->CountItems(9999), 1);
  auto* kept = dynamic_cast<OrvPrintInfo*>(project.GetPrintInfoFolder()->GetItemAt(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->PrintView, 9);
  EXPECT_EQ(kept->Map.FileName, u"frame.orv");
  EXPECT_EQ(project.GetPrintInfoFolder()->GetTitle(), u"印刷の旧計画");
  OrvSetPrintInfoMaker(previous);
}

TEST(OrvPrintInfoOldBlock, WrongHeadsAndMissingNames) {
  OrvPrintInfo setting;
  int error = 0;
  std::vector<uint8_t> bytes = OldBlock(0, true);
  // The two size checks fail differently: a head size other than 208 returns 0 with error 102,
  // while a record size other than 30784 returns 0 and leaves the error at 0. Callers can't rely
  // on the error code alone to notice a failure.
  orv_le::PutI32(bytes.data(), 209);
  EXPECT_EQ(ReadOld(setting, bytes, &error), 0);
  EXPECT_EQ(error, 102);
  error = 0;
  bytes = OldBlock(0, true);
  orv_le::PutI32(bytes.data() + 208, 30783);
  EXPECT_EQ(ReadOld(setting, bytes, &error), 0);
  EXPECT_EQ(error, 0);
  // The refused block holds 3 here, so 0 shows that nothing was taken from its record before the
  // size was checked.
  EXPECT_EQ(setting.CurType, 0);
  // A DEVMODE without DEVNAMES leaves the printer blocks as they were.
  setting.Map.Printer.DevNames = {1, 2, 3};
  // The DEVMODE is present and valid in this block, yet it is not taken: the two printer blocks
  // are replaced together or not at all.
  ASSERT_EQ(ReadOld(setting, OldBlock(0, false), &error), 1);
  EXPECT_EQ(setting.Map.Printer.DevNames, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(setting.Map.Printer.DevMode.empty());
  // A title length far beyond the file is refused, not allocated.
  bytes = OldBlock(0, true);
  // This is the length word of pair 0, the title. The read still returns 1, and the setting keeps
  // the default title it was created with.
  orv_le::PutI32(bytes.data() + 16, 0x7FFFFFF0);
  OrvPrintInfo other;
  ASSERT_EQ(ReadOld(other, bytes, &error), 1);
  EXPECT_EQ(other.GetTitle().rfind(u"PrintInfo-", 0), 0u);
}
