// The system environment record: its binary form (header, slot table, slot
// order and widths, conditional slots, short and older forms), copying, the
// unit tables, and the <SystemEnvParams> form with what it takes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "core/orv_sys_env.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// Writes the record to memory and returns the complete form. The other tests patch this form or
// compare it.
std::vector<uint8_t> Form(const OrvSysEnv& env) {
  QyMemFile memory;
  env.Write(&memory);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  // Write leaves the position at the end, so the file has to be rewound before it is read.
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

int ReadForm(OrvSysEnv* env, const std::vector<uint8_t>& bytes) {
  QyMemFile memory;
  // An empty vector may have a null data pointer, so nothing is written and the reader gets an
  // empty file.
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  memory.Seek(0, CFile::begin);
  return env->Read(&memory, bytes.size());
}

// The table starts behind the 32-byte header with 4 bytes for each slot. Its offsets count from
// the start of the form, and 0 marks a slot without a value.
uint32_t SlotOffset(const std::vector<uint8_t>& form, int slot) { return orv_le::GetU32(form.data() + 32 + 4 * slot); }

// Sets values away from the defaults, such as MinTextSize 1.5 against 1.0 and creditPlace 0x12
// against 1, so that a slot skipped in reading or copying is noticed.
OrvSysEnv Filled() {
  OrvSysEnv e;
  e.CrossHair1 = 3, e.CrossHair2 = 4, e.MinTextSize = 1.5, e.MaxTextSize = 40, e.MinTextFix = 1, e.MaxTextFix = 1;
  // The first 4 bytes of the sub-record hold its size of 96 and must stay as they are, or the
  // reader replaces the whole sub-record with zeros. Byte 8 lies behind them.
  e.subRecord[8] = 0x55;
  e.Separator = u" / ";
  e.AttrInqMode = 2, e.MinScaleDenomi = 250, e.MinScaleRate = 0.5, e.ApertureMode = 1, e.DispAperture = 1;
  e.ApertureSize = 6, e.RotSymbol = 0, e.RotText = 0;
  // Sizes run from 1 to 16 and patterns from 100, so a value tells its own index: size 4 is entry
  // 3, pattern 104 is entry 4.
  for (int i = 0; i < OrvSysEnv::kMarkCount; ++i) e.markSizes[i] = 1 + i, e.markPatterns[i] = 100 + i;
  e.LengthDecimal = 4, e.LengthRound = 1, e.LengthUnitText = u"(km)", e.LengthUnit = 0.001;
  e.AreaDecimal = 1, e.AreaRound = 2, e.AreaUnitText = u"(ha)", e.AreaUnit = 0.0001;
  e.HeightDecimal = 1, e.HeightRound = 2, e.HeightUnitText = u"(cm)", e.HeightUnit = 100;
  e.StatusBar1 = 5, e.StatusBar2 = 6, e.StatusBar3 = 7, e.StatusBar1_Decimal = 1, e.StatusBar2_Decimal = 0;
  e.StatusBar3_Decimal = 3, e.valueH = 11, e.valueI = 12, e.SnapFlag = 0xDEADBEEF;
  e.ImageDrawMode = 0, e.DrawAttrWnd = 1, e.LupeWnd = 1, e.AttrTip = 0, e.AttrTipBk = 0, e.AttrTipQShape = 1;
  e.tips[0] = 9, e.tips[3] = 8;
  e.tipFont->lfHeight = -20, e.tipFontColor = 0x123456;
  e.MinViewScaleDenomi = 500, e.MaxViewScaleDenomi = 2e6, e.valueJ = 13;
  e.creditText = u"© %TITLE%", e.creditFlags = 0x23, e.creditPlace = 0x12;
  e.creditFont->lfHeight = -15, e.creditFont->lfWeight = 700;
  e.creditTextColor = 0x0000FF, e.creditBackColor = 0x00FF00, e.valueP = 14, e.valueQ = 15;
  return e;
}

// Two records count as the same when they write the same bytes, so a new slot is compared as soon
// as Write stores it.
void ExpectSame(const OrvSysEnv& a, const OrvSysEnv& b) {
  EXPECT_EQ(Form(a), Form(b)) << "every slot";
}

TEST(OrvSysEnvForm, TheHeaderSlotTableAndValuesAtTheirPlaces) {
  const OrvSysEnv env = Filled();
  const std::vector<uint8_t> form = Form(env);
  EXPECT_EQ(32, orv_le::GetI32(form.data()));
  // The stored length covers the header and the table as well as the values. The reader needs it
  // to recognise a form that has been cut short.
  EXPECT_EQ(static_cast<int32_t>(form.size()), orv_le::GetI32(form.data() + 4));
  EXPECT_EQ(64, orv_le::GetI32(form.data() + 8));
  EXPECT_EQ(0x6000, orv_le::GetI32(form.data() + 12));
  for (int i = 16; i < 32; ++i) EXPECT_EQ(0, form[i]);
  for (int slot : {0, 36, 57, 58, 63}) EXPECT_EQ(0u, SlotOffset(form, slot)) << slot;
  // The table has 64 entries, so it ends at 32 + 4 * 64 = 288.
  EXPECT_EQ(288u, SlotOffset(form, 1)) << "the values start after the table";
  // Values follow one another in slot order, 36 passed over.
  const int order[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39,
                       40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
  // Strictly rising offsets also prove that none of the listed slots is empty, since an empty one
  // would have offset 0.
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(SlotOffset(form, order[i - 1]), SlotOffset(form, order[i]));
  auto at = [&](int slot) { return form.data() + SlotOffset(form, slot); };
  EXPECT_EQ(4, orv_le::GetI32(at(2)));
  EXPECT_EQ(1.5, orv_le::GetF64(at(3)));
  EXPECT_EQ(3, orv_le::GetI32(at(7))) << "counted text";
  // Behind the 4-byte count, the second character of " / " stands at 4 + 2 = 6.
  EXPECT_EQ(u'/', orv_le::GetU16(at(7) + 6));
  // Offsets of neighbouring slots give a slot's width: 16 doubles of 8 bytes are 128.
  EXPECT_EQ(128u, SlotOffset(form, 17) - SlotOffset(form, 16));
  EXPECT_EQ(16.0, orv_le::GetF64(at(16) + 8 * 15));
  EXPECT_EQ(0x100u, orv_le::GetU32(at(34))) << "tip background in bit 0, quick shapes in bit 8";
  // Slot 36 takes no room, so this distance is the width of slot 35 alone.
  EXPECT_EQ(16u, SlotOffset(form, 37) - SlotOffset(form, 35));
  // The width of the stored font: five 32-bit numbers, eight single bytes and 32 UTF-16 characters
  // make 20 + 8 + 64 = 92. The height comes first, which is why -15 is found at the start of the
  // slot.
  EXPECT_EQ(92u, SlotOffset(form, 46) - SlotOffset(form, 45));
  EXPECT_EQ(-15, orv_le::GetI32(at(45)));
  // Slot 46 packs four 32-bit values: flags, place, text colour and back colour.
  EXPECT_EQ(0x23, orv_le::GetI32(at(46)));
  EXPECT_EQ(0x12, orv_le::GetI32(at(46) + 4));
  EXPECT_EQ(0x0000FFu, orv_le::GetU32(at(46) + 8));
  EXPECT_EQ(0x00FF00u, orv_le::GetU32(at(46) + 12));
  EXPECT_EQ(16u, SlotOffset(form, 47) - SlotOffset(form, 46));
  EXPECT_EQ(64u, SlotOffset(form, 50) - SlotOffset(form, 49));
  // The sub-record begins with its own size and is the last value, so the form ends 96 bytes after
  // its start.
  EXPECT_EQ(96, orv_le::GetI32(at(56)));
  EXPECT_EQ(form.size(), SlotOffset(form, 56) + 96u);
}

// Other tests use these defaults as the sign that a slot was not taken. Changing one here means
// changing the expectations for older, damaged and refused forms too.
TEST(OrvSysEnvForm, ANewRecordHasTheDefaults) {
  OrvSysEnv e;
  EXPECT_EQ(1.0, e.MinTextSize);
  EXPECT_EQ(50.0, e.MaxTextSize);
  EXPECT_EQ(u" ", e.Separator);
  EXPECT_EQ(100.0, e.MinScaleDenomi);
  EXPECT_EQ(2.5, e.markSizes[4]);
  EXPECT_EQ(0.0, e.markSizes[5]);
  EXPECT_EQ(96, orv_le::GetI32(e.subRecord));
  EXPECT_EQ(0, e.creditFlags);
  EXPECT_EQ(1, e.creditPlace);
  EXPECT_EQ(0x800000u, e.creditTextColor);
  EXPECT_EQ(0xFFFFFFu, e.creditBackColor);
  EXPECT_TRUE(e.creditText.empty());
  EXPECT_EQ(8, e.valueP);
  EXPECT_EQ(4, e.tips[0]);
  EXPECT_EQ(3, e.tips[3]);
}

TEST(OrvSysEnvForm, EverySlotReadsBackAndCopies) {
  OrvSysEnv read;
  ASSERT_EQ(1, ReadForm(&read, Form(Filled())));
  ExpectSame(Filled(), read);
  // These checks use literal values because ExpectSame goes through Write on both sides and would
  // not notice a field that Write leaves out.
  EXPECT_EQ(u"© %TITLE%", read.creditText);
  EXPECT_EQ(700, read.creditFont->lfWeight);
  OrvSysEnv copy;
  ASSERT_EQ(1, copy.CopyFrom(Filled()));
  ExpectSame(Filled(), copy);
  EXPECT_EQ(13, copy.valueJ);
  EXPECT_EQ(0x55, copy.subRecord[8]);
}

TEST(OrvSysEnvForm, ConditionalSlots) {
  const OrvSysEnv source = Filled();
  {
    std::vector<uint8_t> form = Form(source);
    // Clearing the table entry is enough to remove a slot. Its bytes stay in the body, so the
    // stored length remains correct.
    orv_le::PutU32(form.data() + 32 + 4 * 45, 0);  // no credit font
    OrvSysEnv e;
    // -33 is neither the stored -15 nor a value the reader could supply, so finding it again
    // proves that the font was left alone.
    e.creditFont->lfHeight = -33;
    ASSERT_EQ(1, ReadForm(&e, form));
    EXPECT_EQ(-33, e.creditFont->lfHeight) << "slot 45 empty keeps the font";
    EXPECT_EQ(0x23, e.creditFlags);
  }
  {
    std::vector<uint8_t> form = Form(source);
    // The size has to be exactly 96. One less gives zeros throughout, not the default sub-record,
    // which would begin with 96.
    orv_le::PutI32(form.data() + SlotOffset(form, 56), 95);
    OrvSysEnv e;
    ASSERT_EQ(1, ReadForm(&e, form));
    for (uint8_t b : e.subRecord) ASSERT_EQ(0, b) << "a sub-record without its 96 becomes zeros";
  }
  {
    // The tip font's slot pointing 50 bytes before the end: the font and its
    // colour are not taken.
    std::vector<uint8_t> form = Form(source);
    // A font needs 92 bytes, so the 50 that are left cannot hold one.
    orv_le::PutU32(form.data() + 32 + 4 * 47, static_cast<uint32_t>(form.size() - 50));
    OrvSysEnv e;
    ASSERT_EQ(1, ReadForm(&e, form));
    OrvSysEnv fresh;
    EXPECT_EQ(0, std::memcmp(&fresh.tipFont, &e.tipFont, sizeof e.tipFont));
    EXPECT_EQ(0u, e.tipFontColor);
  }
  {
    // Slot 46 with fewer than 16 bytes left keeps all four values.
    std::vector<uint8_t> form = Form(source);
    // Three of the four values would fit in the 12 bytes, yet none is taken: the slot counts only
    // as a whole.
    orv_le::PutU32(form.data() + 32 + 4 * 46, static_cast<uint32_t>(form.size() - 12));
    OrvSysEnv e;
    ASSERT_EQ(1, ReadForm(&e, form));
    EXPECT_EQ(0, e.creditFlags);
    EXPECT_EQ(1, e.creditPlace);
    EXPECT_EQ(0x800000u, e.creditTextColor);
  }
}

TEST(OrvSysEnvForm, AnOlderFormWithFewerSlotsKeepsTheRestAtDefaults) {
  std::vector<uint8_t> form = Form(Filled());
  // An older form is imitated by clearing the entries from 37 on. The values themselves stay in
  // the body, but the reader goes by the table and must not find them.
  for (int slot = 37; slot < 64; ++slot) orv_le::PutU32(form.data() + 32 + 4 * slot, 0);
  OrvSysEnv e;
  ASSERT_EQ(1, ReadForm(&e, form));
  EXPECT_EQ(3, e.CrossHair1);
  EXPECT_EQ(u"(km)", e.LengthUnitText);
  EXPECT_EQ(0.001, e.LengthUnit);
  EXPECT_TRUE(e.creditText.empty());
  EXPECT_EQ(0x800000u, e.creditTextColor);
  // The source has 1 here, so 3 shows that the default was kept.
  EXPECT_EQ(3, e.HeightDecimal);
}

TEST(OrvSysEnvForm, ShortOrForeignFormsAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = Form(Filled());
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 20));  // short header
  bad.push_back(good);
  orv_le::PutI32(bad.back().data(), 40);  // another header size
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // short body
  bad.push_back(good);
  // The announced length has to be compared with what is available before anything is read by it.
  orv_le::PutI32(bad.back().data() + 4, 0x7FFFFFF0);  // a body far beyond the file
  for (size_t i = 0; i < bad.size(); ++i) {
    // Each form gets a new record, which afterwards must still write the same bytes as an
    // untouched one.
    OrvSysEnv e;
    EXPECT_EQ(0, ReadForm(&e, bad[i])) << i;
    ExpectSame(OrvSysEnv(), e);
  }
}

TEST(OrvSysEnvUnits, UnitTextsSetTheirFactors) {
  OrvSysEnv e;
  // The capitals show that unit texts are matched without regard to case. The factor of 1 has to
  // give way to the table's 0.001.
  e.LengthUnitText = u"(KM)", e.LengthUnit = 1;
  e.AreaUnitText = u"(坪)";
  e.HeightUnitText = u"(nm)";
  e.UpdateUnitFactors();
  EXPECT_EQ(0.001, e.LengthUnit);
  // Factors turn metres, or square metres, into the unit. This one is 1 / 3.30579, the size of the
  // unit being 3.30579 square metres.
  EXPECT_DOUBLE_EQ(0.30249955381315813, e.AreaUnit);
  EXPECT_DOUBLE_EQ(1 / 1852.0, e.HeightUnit);
  e.LengthUnitText = u"(furlong)", e.LengthUnit = 7;
  e.UpdateUnitFactors();
  EXPECT_EQ(7, e.LengthUnit) << "an unknown unit keeps its factor";
}

// ---- the XML form ----

class OrvSysEnvXml : public ::testing::Test {
 protected:
  std::string Write(const OrvSysEnv& env) {
    const std::string path = dir.Path("env.xml");
    std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(path)));
    OrvXmlWrite writer;
    writer.SetIndentChar(u' ');
    writer.SetFile(file.get());
    writer.SetEncoding(2);
    writer.WriteDeclaration();
    env.WriteXml(&writer, 0);
    // The file has to be closed before it is read back, so that buffered text reaches the disk.
    file->Close();
    return TestScratch::ReadFile(path);
  }
  // Reads the first element of the text into the record; answers ReadXml's result.
  int Read(OrvSysEnv* env, const std::u16string& text) {
    // The parser is a member because the record is read from its nodes, which have to outlive the
    // search for the root element. A second call replaces the parser and with it the earlier
    // nodes.
    parser = std::make_unique<QyXmlParser>();
    EXPECT_EQ(1, parser->ParseText(text.c_str()));
    const COXParserElement* root = parser->GetRoot();
    for (int i = 0; i < root->NumObjects(); ++i)
      if (root->GetObject(i)->GetType() == QyXmlNodeElement)
        return env->ReadXml(static_cast<const COXParserElement*>(root->GetObject(i)));
    // Without an element the answer is -1, which cannot be confused with the 0 or 1 of ReadXml.
    return -1;
  }
  TestScratch dir;
  std::unique_ptr<QyXmlParser> parser;
};

TEST_F(OrvSysEnvXml, ANewRecordWritesItsDefaults) {
  const std::string text = Write(OrvSysEnv());
  EXPECT_NE(std::string::npos, text.find("<ENV1 MinViewScaleDenomi=\"0\" MaxViewScaleDenomi=\"0\""));
  EXPECT_NE(std::string::npos, text.find("      Separator=\" \" />"));
  EXPECT_NE(std::string::npos, text.find("SnapFlag=\"00000000\" />"));
  // The check by the outside tool runs only where it is installed. It reads the file that Write
  // left in the scratch directory.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("env.xml") + "'").c_str()));
}

TEST_F(OrvSysEnvXml, TheNamedValuesComeBack) {
  const OrvSysEnv original = Filled();
  const std::string text = Write(original);
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("env.xml") + "'").c_str()));
  OrvSysEnv e;
  // The text is cut at the root element, which drops the declaration, and is converted because the
  // parser takes UTF-16.
  ASSERT_EQ(1, Read(&e, plat::FromUtf8(text.substr(text.find("<SystemEnvParams>")))));
  EXPECT_EQ(500, e.MinViewScaleDenomi);
  EXPECT_EQ(2e6, e.MaxViewScaleDenomi);
  EXPECT_EQ(3, e.CrossHair1);
  EXPECT_EQ(1.5, e.MinTextSize);
  EXPECT_EQ(u" / ", e.Separator);
  EXPECT_EQ(0, e.RotSymbol);
  EXPECT_EQ(4.0, e.markSizes[3]);
  EXPECT_EQ(2.5, e.markSizes[4]) << "only four sizes have names";
  EXPECT_EQ(104, e.markPatterns[4]);
  // Five patterns come back, entries 0 to 4. The source has 105 in this entry, so 0 is the
  // default.
  EXPECT_EQ(0, e.markPatterns[5]);
  EXPECT_EQ(u"(km)", e.LengthUnitText);
  EXPECT_EQ(0.001, e.LengthUnit);
  EXPECT_EQ(0.0001, e.AreaUnit);
  EXPECT_EQ(2, e.AreaRound);
  EXPECT_EQ(7, e.StatusBar3);
  EXPECT_EQ(3, e.StatusBar3_Decimal);
  EXPECT_EQ(0xDEADBEEFu, e.SnapFlag);
  EXPECT_EQ(1, e.LupeWnd);
  EXPECT_EQ(0, e.AttrTip);
  EXPECT_EQ(9, e.tips[0]);
  EXPECT_EQ(0x123456u, e.tipFontColor);
  // Written for others, not read back.
  EXPECT_EQ(100, e.MinScaleDenomi);
  // The source has 2, 250 and 6 for these three values, so the defaults found here show that the
  // attributes were ignored.
  EXPECT_EQ(0, e.AttrInqMode);
  EXPECT_EQ(3.0, e.ApertureSize);
  // No XML form.
  EXPECT_TRUE(e.creditText.empty());
  EXPECT_EQ(3, e.HeightDecimal);
}

TEST_F(OrvSysEnvXml, WhatTheReaderTakesAndLeaves) {
  OrvSysEnv e;
  // The input has a root name in small letters, ENV2 ahead of ENV1, and attributes left out, none
  // of which may stop the reader.
  ASSERT_EQ(1, Read(&e, u"<systemenvparams><ENV2 LengthUnitText=\"(km)\" LengthUnit=\"1\" MinScaleDenomi=\"500\" "
                        u"StatusBar1=\"2.9\"/><ENV1 DisplayDPI=\"144\" MaxTextSize=\"20\"/>"
                        u"<ENV3><Font Name=\"A\" Height=\"12\" Color=\"255\"/><Font Name=\"B\" Color=\"7\"/></ENV3>"
                        u"</systemenvparams>"));
  EXPECT_EQ(0.001, e.LengthUnit) << "the unit table wins over the stored factor";
  EXPECT_EQ(100, e.MinScaleDenomi);
  // An integer value with a fraction is cut, not rounded: 2.9 becomes 2.
  EXPECT_EQ(2, e.StatusBar1);
  EXPECT_EQ(20, e.MaxTextSize);
  EXPECT_EQ(u'A', e.tipFont->lfFaceName[0]) << "the first Font";
  EXPECT_NE(7u, e.tipFontColor);
  OrvSysEnv other;
  // The same element without its SystemEnvParams root is refused, and StatusBar1 keeps its default
  // of 1.
  EXPECT_EQ(0, Read(&other, u"<ENV2 StatusBar1=\"4\"/>"));
  EXPECT_EQ(1, other.StatusBar1);
  // A Font without Color gives colour 0.
  other.tipFontColor = 99;
  ASSERT_EQ(1, Read(&other, u"<SystemEnvParams><ENV3><Font Name=\"C\"/></ENV3></SystemEnvParams>"));
  EXPECT_EQ(0u, other.tipFontColor);
}

}  // namespace
