// The XML form of a display mode: the exact lines written for one mode, a
// round trip of every attribute and per-layer record field through a file
// that xmllint accepts, and what the reader does with partial, differently
// cased, out-of-range and unknown input. Also the per-layer record form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"
#include "../support/xml_generated_stamp.h"

namespace {

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

// The document's lines without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The saved text ends its lines with CR LF and getline removes only the LF. A document ending
    // in two line ends gives one empty last line, which the expected list below includes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Gives each test its own scratch directory and two ways through it: Save writes a mode and
// returns the file's text, Load writes a text and has the mode read it. Their default file names
// differ, so a Load does not overwrite what an earlier Save left.
class DispModeXml : public ::testing::Test {
 protected:
  // Writes the mode as an XML object file; answers its text.
  std::string Save(OrvDispMode& mode, const std::string& name = "mode.xml") {
    EXPECT_EQ(1, mode.SaveXmlFile(dir.Wide(name), nullptr, 0, 0));
    return TestScratch::ReadFile(dir.Path(name));
  }
  // Reads a document into the mode.
  int Load(OrvDispMode& mode, const std::string& xml, const std::string& name = "in.xml") {
    dir.Write(name, xml);
    return mode.ReadXmlPath(dir.Wide(name), 0, 0, nullptr);
  }
  // Wraps a body in the declaration and the root element, so that a test spells out only the
  // elements it is about.
  static std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvDispMode>\n" + body + "\n</OrvDispMode>\n";
  }
  TestScratch dir;
};

TEST_F(DispModeXml, TheLinesOfOneModeAsWritten) {
  OrvDispMode mode;
  mode.SetTitle(u"道路 & <A>");
  uint8_t* b = mode.GetSwitches().bytes;
  b[kDmScaleBar2] = 2;
  b[kDmGridType] = 200;
  // The grid spacing is held as doubles inside the switch block: x at byte 48, y at 56 and z at
  // 64. Only x and y appear in the written GridSpace attribute.
  orv_le::PutF64(b + 48, 0.05);
  orv_le::PutF64(b + 56, 100);
  mode.GetDrawOrder().push_back({0, 0, 42});
  // A skip byte of 5 is written as Skip="1": the document tells only zero from non-zero.
  mode.GetDrawOrder().push_back({5, 0, 8101});
  const std::vector<std::string> lines = Lines(Save(mode));
  const std::string space = Utf8(QyFormatDoubleCompact(0.05));
  // Makes sure that 0.05 really is written with an exponent. The expected line below uses the same
  // formatter, so it alone would not notice a change of notation.
  ASSERT_NE(std::string::npos, space.find('e')) << space;
  const std::vector<std::string> expected = {
      "<OrvDispMode>",
      " <Title>道路 &amp; &lt;A&gt;</Title>",
      " <Mode ",
      "     Grid=\"0\" GridCross=\"0\" GridCoord=\"1\" WaLine=\"1\" Wai=\"1\" BkPicture=\"1\" ChukiAlign=\"0\"",
      "     BkColor=\"0\" IndirectDraw=\"0\" Union=\"1\" SemiCoordConv=\"1\" HideBpos=\"0\" InScreenText=\"0\" "
      "QuickShape=\"1\" BackProject=\"0\" ScaleBar2=\"2\"",
      "     GridAuto=\"1\" GridType=\"200\" GridSpace=\"" + space + ",100\"",
      "     DrawLayerMode=\"0\">",
      "  <Foreground ",
      "      ArcLine=\"1\" ArcVertex=\"0\" ArcArrow=\"0\" ArcAttrib=\"0\"",
      "      TNode=\"1\" JNode=\"1\"  NodeAttrib=\"0\"",
      "      PolFill=\"1\" PolAttrib=\"0\"",
      "      Pnt=\"1\" PntAttrib=\"0\"",
      "      Frame=\"1\" Image=\"1\"  ScaleCtrl=\"1\" />",
      "  <Background ",
      "      ArcLine=\"1\" ArcVertex=\"0\" ArcArrow=\"0\" ArcAttrib=\"0\"",
      "      TNode=\"0\" JNode=\"0\"  NodeAttrib=\"0\"",
      "      PolFill=\"0\" PolAttrib=\"0\"",
      "      Pnt=\"1\" PntAttrib=\"0\"",
      "      Frame=\"1\" Image=\"1\"  ScaleCtrl=\"1\" />",
      " </Mode>",
      " <DrawOrder>",
      "  <DOE ID=\"42\" Skip=\"0\"/>",
      "  <DOE ID=\"8101\" Skip=\"1\"/>",
      " </DrawOrder>",
      "</OrvDispMode>",
      "",
  };
  // Passes over whatever the file holds before its root element, so the comparison starts at the
  // root.
  size_t first = 0;
  while (first < lines.size() && lines[first] != "<OrvDispMode>") ++first;
  // Keeps the comparison inside the vector: the expected lines must all fit between the root and
  // the end, and a root that was not found fails here too.
  ASSERT_LT(first + expected.size(), lines.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], lines[first + i]) << "line " << i;
}

// The two lists are treated differently when empty: the per-layer element is left out altogether,
// while the draw order is still written as an open and a close tag.
TEST_F(DispModeXml, NoPerLayerRecordsNoLayerElementAndAnEmptyDrawOrder) {
  OrvDispMode mode;
  const std::string text = Save(mode);
  EXPECT_EQ(std::string::npos, text.find("LayerDispModes"));
  EXPECT_NE(std::string::npos, text.find(" <DrawOrder>\r\n </DrawOrder>\r\n</OrvDispMode>\r\n\r\n"));
  // The outside check runs only where xmllint is installed; elsewhere it is passed over without
  // failing the test.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("mode.xml") + "'").c_str()));
}

// Every switch that has an XML name, distinct values for each.
const int kNamedSwitches[] = {kDmGrid,      kDmGridCross,   kDmBkColor,     kDmIndirectDraw, kDmWai,
                              kDmWaLine,    kDmBkPicture,   kDmChukiAlign,  kDmGridCoord,    kDmGridAuto,
                              kDmSemiCoordConv, kDmHideBpos, kDmUnion,      kDmInScreenText, kDmQuickShape,
                              kDmBackProject, kDmScaleBar2, kDmGridType,    kDmDrawLayerMode};
// Places within a 19-byte kind-flag group that have an XML attribute, fourteen in all. The places
// left out, such as 6 and 9, are not written, so they cannot be expected back.
const int kKindBytes[] = {0, 1, 2, 3, 4, 5, 7, 8, 11, 12, 15, 16, 17, 18};

// Builds a record with nearly every field away from its default. The same n gives an equal record,
// so tests call it again for the expected value instead of keeping a copy. n must be a single
// digit, because it is added to the character '0' in the title.
LayerDispMode FullRecord(int n) {
  LayerDispMode r;
  r.LayerTitle = u"Base\\道路" + std::u16string(1, static_cast<char16_t>(u'0' + n));
  r.LayerStatus = 1 + n;
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot)
    r.renderTitles[slot] = u"R" + std::u16string(1, static_cast<char16_t>(u'0' + slot)) + u"&<>";
  // Two display records for each slot, ten in all, with values that depend on the index, so that
  // records exchanged on the way are noticed.
  for (int i = 0; i < 2 * kLayerDispSlotCount; ++i) {
    r.displays[i].LDShape[0] = static_cast<uint8_t>(10 + i + n);
    r.displays[i].LDAttrib[7] = static_cast<uint8_t>(200 - i);
    r.displays[i].NoMark = static_cast<uint8_t>(i);
    r.displays[i].FontColor = 0x102030u + static_cast<uint32_t>(i);
  }
  r.backgroundImage.Disp = 3;
  r.backgroundImage.Level = 250;
  r.PolFillLevel = 7;
  r.NoTextAlign = 1;
  r.TextInScreen = 2;
  r.fourthValue = 9;
  r.scaleControl.Ctrl = 1;
  // The minimum is larger than the maximum on purpose of the check: both must come back as given,
  // neither sorted nor exchanged.
  r.scaleControl.MinDenomi = 50000;
  r.scaleControl.MaxDenomi = 500;
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot)
    for (int k = 0; k <= slot; ++k) {
      // Slot s gets s + 1 fields, so the counts run from 1 to 5 and no two slots can be mistaken
      // for each other. The quote in the name has to survive the XML form.
      LayerDispField f;
      f.Name = u"F\"" + std::u16string(1, static_cast<char16_t>(u'a' + k));
      f.DispKeyF = static_cast<uint8_t>(1 + k), f.DispKeyB = static_cast<uint8_t>(2 + k);
      f.RenderKey = static_cast<uint8_t>(slot), f.RenderSubKey = 255;
      f.Type = 3 + slot, f.Order = k;
      r.fields[slot].push_back(f);
    }
  return r;
}

// The size check is fatal only to this helper: it prevents reading past the shorter vector, but
// the calling test goes on.
void ExpectFieldsEqual(const std::vector<LayerDispField>& a, const std::vector<LayerDispField>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(a[i].DispKeyF, b[i].DispKeyF);
    EXPECT_EQ(a[i].DispKeyB, b[i].DispKeyB);
    EXPECT_EQ(a[i].RenderKey, b[i].RenderKey);
    EXPECT_EQ(a[i].RenderSubKey, b[i].RenderSubKey);
    EXPECT_EQ(a[i].Type, b[i].Type);
    EXPECT_EQ(a[i].Order, b[i].Order);
  }
}

TEST_F(DispModeXml, EveryAttributeAndRecordFieldComesBack) {
  OrvDispMode original;
  original.SetTitle(u"夜間\t表示");
  uint8_t* b = original.GetSwitches().bytes;
  int value = 2;
  // The nineteen switches receive 14, 21 and so on up to 140, all different and all within a byte.
  for (int at : kNamedSwitches) b[at] = static_cast<uint8_t>(value++ * 7);
  for (int at : kKindBytes) {
    // The value moves on twice in each round, so the foreground gets 21, 23 up to 47 and the
    // background 233, 231 down to 207. The two ranges do not meet, and a mix-up of the groups
    // would show.
    b[kDmForeground + at] = static_cast<uint8_t>(value++);
    b[kDmBackground + at] = static_cast<uint8_t>(255 - value++);
  }
  orv_le::PutF64(b + 48, 12.5);
  orv_le::PutF64(b + 56, 1e13);
  orv_le::PutF64(b + 64, 3);  // z has no XML form
  original.AppendLayerDispMode(FullRecord(1));
  original.AppendLayerDispMode(FullRecord(2));
  original.GetDrawOrder().push_back({0, 0, 1});
  original.GetDrawOrder().push_back({1, 0, 8101});
  // The largest code that fits into the two bytes of a draw step.
  original.GetDrawOrder().push_back({0, 0, 65535});
  Save(original);
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(0, std::system(("xmllint --noout '" + dir.Path("mode.xml") + "'").c_str()));

  OrvDispMode copy;
  // Set beforehand to show that a successful read clears the flag.
  copy.SetModified(1);
  ASSERT_EQ(1, copy.ReadXmlPath(dir.Wide("mode.xml"), 0, 0, nullptr));
  EXPECT_EQ(0, copy.IsModified());
  EXPECT_EQ(u"夜間\t表示", copy.GetTitle());
  const uint8_t* c = copy.GetSwitches().bytes;
  for (int at : kNamedSwitches) EXPECT_EQ(b[at], c[at]) << "switch " << at;
  for (int at : kKindBytes) {
    EXPECT_EQ(b[kDmForeground + at], c[kDmForeground + at]) << "foreground " << at;
    EXPECT_EQ(b[kDmBackground + at], c[kDmBackground + at]) << "background " << at;
  }
  EXPECT_EQ(12.5, orv_le::GetF64(c + 48));
  EXPECT_EQ(1e13, orv_le::GetF64(c + 56));
  EXPECT_EQ(0, orv_le::GetF64(c + 64));
  ASSERT_EQ(3u, copy.GetDrawOrder().size());
  EXPECT_EQ(8101, copy.GetDrawOrder()[1].code);
  EXPECT_EQ(1, copy.GetDrawOrder()[1].skip);
  EXPECT_EQ(65535, copy.GetDrawOrder()[2].code);

  ASSERT_EQ(2, copy.GetLayerRecordCount());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const LayerDispMode want = FullRecord(i + 1);
    LayerDispMode got;
    ASSERT_EQ(1, copy.GetLayerDispMode(i, &got));
    EXPECT_EQ(want.LayerTitle, got.LayerTitle);
    EXPECT_EQ(want.LayerStatus, got.LayerStatus);
    // Stops before the grid-cell slot, which the XML form does not carry. For the same reason only
    // eight of the ten display records are compared further down.
    for (int slot = 0; slot < kSlotGridCell; ++slot) EXPECT_EQ(want.renderTitles[slot], got.renderTitles[slot]);
    EXPECT_EQ(u"", got.renderTitles[kSlotGridCell]) << "the grid-cell slot has no XML form";
    for (int d = 0; d < 8; ++d) EXPECT_TRUE(want.displays[d].Equals(got.displays[d])) << "LayerDisp " << d;
    EXPECT_EQ(3, got.backgroundImage.Disp);
    EXPECT_EQ(250, got.backgroundImage.Level);
    EXPECT_EQ(7, got.PolFillLevel);
    EXPECT_EQ(1, got.NoTextAlign);
    EXPECT_EQ(2, got.TextInScreen);
    EXPECT_EQ(0, got.fourthValue) << "no XML form";
    EXPECT_EQ(1, got.scaleControl.Ctrl);
    EXPECT_EQ(50000, got.scaleControl.MinDenomi);
    EXPECT_EQ(500, got.scaleControl.MaxDenomi);
    for (int slot = 0; slot < kSlotGridCell; ++slot) ExpectFieldsEqual(want.fields[slot], got.fields[slot]);
    EXPECT_TRUE(got.fields[kSlotGridCell].empty());
  }
  // Written again, the copy gives the same document (but for the minute
  // each was written in).
  EXPECT_EQ(WithoutGeneratedStamp(TestScratch::ReadFile(dir.Path("mode.xml"))),
            WithoutGeneratedStamp(Save(copy, "again.xml")));
}

TEST_F(DispModeXml, OneAttributeChangesOneSwitchAndTheRestKeepTheirValues) {
  OrvDispMode fresh, mode;
  ASSERT_EQ(1, Load(mode, Doc("<Mode Grid=\"1\"/>")));
  // Compares the whole block, reserved bytes included, with an untouched mode. A reader that reset
  // the switches missing from the document would fail here.
  for (int i = 0; i < OrvDispModeSwitches::kSize; ++i)
    EXPECT_EQ(i == kDmGrid ? 1 : fresh.GetSwitches().Get(i), mode.GetSwitches().Get(i)) << "byte " << i;
}

TEST_F(DispModeXml, NamesCompareWithoutCaseAndValuesKeepTheirLowByte) {
  // Numbers keep their low byte: 258 is 0x102 and gives 2, and -1 gives 255. Text that is no
  // number counts as 0, which is visible because Wai starts at 1. The last case places Foreground
  // directly under the root, without a Mode around it.
  struct Case {
    const char* what;
    const char* body;
    int offset;
    int value;
  } cases[] = {
      {"a kind-flag element in capitals", "<Mode><BACKGROUND Pnt=\"0\"/></Mode>", kDmBackground + 8, 0},
      {"an attribute in small letters", "<Mode scalebar2=\"2\"/>", kDmScaleBar2, 2},
      {"a value above 255", "<Mode ScaleBar2=\"258\"/>", kDmScaleBar2, 2},
      {"a negative value", "<Mode GridType=\"-1\"/>", kDmGridType, 255},
      {"a value that is no number", "<Mode Wai=\"yes\"/>", kDmWai, 0},
      {"an unknown attribute passes", "<Mode Colour=\"3\" Grid=\"1\"/>", kDmGrid, 1},
      {"the switch without XML name is kept", "<Mode WebTileMode=\"20\"/>", kDmWebTileMode, 0},
      {"a flag of the foreground", "<Foreground ArcVertex=\"1\"/>", kDmForeground + 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvDispMode mode;
    ASSERT_EQ(1, Load(mode, Doc(c.body)));
    EXPECT_EQ(c.value, mode.GetSwitches().Get(c.offset));
  }
}

TEST_F(DispModeXml, GridSpaceTakesUpToThreeValues) {
  struct Case {
    const char* value;
    double x, y, z;
  } cases[] = {{"100,200", 100, 200, 0}, {"1.5,2.5,3.5", 1.5, 2.5, 3.5}, {"5e-02,0", 0.05, 0, 0},
               {"7", 1, 2, 9}, {"", 1, 2, 9}};  // fewer than two numbers keep the spacing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    OrvDispMode mode;
    // Starting values that no complete input produces, so a kept spacing can be told from a
    // written one. With two numbers given, z does not keep its 9 but becomes 0; with one or none,
    // all three stay.
    orv_le::PutF64(mode.GetSwitches().bytes + 48, 1);
    orv_le::PutF64(mode.GetSwitches().bytes + 56, 2);
    orv_le::PutF64(mode.GetSwitches().bytes + 64, 9);
    ASSERT_EQ(1, Load(mode, Doc(std::string("<Mode GridSpace=\"") + c.value + "\"/>")));
    EXPECT_DOUBLE_EQ(c.x, orv_le::GetF64(mode.GetSwitches().bytes + 48));
    EXPECT_DOUBLE_EQ(c.y, orv_le::GetF64(mode.GetSwitches().bytes + 56));
    EXPECT_DOUBLE_EQ(c.z, orv_le::GetF64(mode.GetSwitches().bytes + 64));
  }
}

// Reading a DrawOrder element drops the steps the mode already had. The code is cut to 16 bits, so
// 70000 becomes 70000 - 65536 = 4464. A foreign element adds no step, while a DOE without
// attributes adds one of zeros.
TEST_F(DispModeXml, TheDrawOrderIsReplacedAndItsValuesCut) {
  OrvDispMode mode;
  mode.GetDrawOrder().push_back({0, 0, 1});
  ASSERT_EQ(1, Load(mode, Doc("<DrawOrder><DOE ID=\"70000\" Skip=\"2\"/><Other ID=\"5\"/><DOE/></DrawOrder>")));
  ASSERT_EQ(2u, mode.GetDrawOrder().size());
  EXPECT_EQ(4464, mode.GetDrawOrder()[0].code);
  EXPECT_EQ(2, mode.GetDrawOrder()[0].skip);
  EXPECT_EQ(0, mode.GetDrawOrder()[1].code);
  EXPECT_EQ(0, mode.GetDrawOrder()[1].skip);
  // In memory the skip byte is still 2; only writing reduces it to 1.
  EXPECT_NE(std::string::npos, Save(mode).find("<DOE ID=\"4464\" Skip=\"1\"/>"));
}

// Unlike the draw order, records already present stay in front and those read are added behind
// them: 1 + 2 = 3. Reading twice into the same mode therefore doubles its records.
TEST_F(DispModeXml, PerLayerRecordsAreAppendedNeverEmptied) {
  const std::string record =
      "<LayerDispMode><LayerTitle>L</LayerTitle><PntField><Field DispKeyF=\"3\"/><Other/></PntField>"
      "<Unknown>1</Unknown></LayerDispMode>";
  OrvDispMode mode;
  mode.AppendLayerDispMode(FullRecord(1));
  ASSERT_EQ(1, Load(mode, Doc("<LayerDispModes>" + record + record + "</LayerDispModes>")));
  ASSERT_EQ(3, mode.GetLayerRecordCount());
  LayerDispMode first, added;
  ASSERT_EQ(1, mode.GetLayerDispMode(0, &first));
  EXPECT_EQ(FullRecord(1).LayerTitle, first.LayerTitle);
  ASSERT_EQ(1, mode.GetLayerDispMode(2, &added));
  EXPECT_EQ(u"L", added.LayerTitle);
  // The foreign element inside PntField adds no field, so the count stays at 1.
  ASSERT_EQ(1u, added.fields[kSlotPoint].size());
  EXPECT_EQ(u"", added.fields[kSlotPoint][0].Name) << "a field without Name";
  EXPECT_EQ(3, added.fields[kSlotPoint][0].DispKeyF);
  EXPECT_EQ(0, added.fields[kSlotPoint][0].Type);
  // A fresh record's LayerDisp records keep their defaults.
  EXPECT_TRUE(LayerDisp().Equals(added.displays[0]));
}

TEST_F(DispModeXml, ATitleLosesItsControlCharacters) {
  OrvDispMode mode;
  // The literal is split after each hex escape, because a following b would otherwise be read as
  // another hex digit. The characters 0x01 and 0x1F are dropped on writing, while the tab is
  // allowed in XML and stays.
  mode.SetTitle(u"a\x01" u"b\x1F" u"c\td");
  const std::string text = Save(mode);
  EXPECT_NE(std::string::npos, text.find("<Title>abc\td</Title>")) << text;
  OrvDispMode copy;
  ASSERT_EQ(1, copy.ReadXmlPath(dir.Wide("mode.xml"), 0, 0, nullptr));
  EXPECT_EQ(u"abc\td", copy.GetTitle());
}

TEST_F(DispModeXml, InsideAnObjectFileRootAndBesideUnknownElements) {
  OrvDispMode mode;
  // Grid comes from a Mode inside a foreign element and ScaleBar2 from the mode's own. The second
  // Mode has no Grid attribute and so leaves the 5 alone.
  ASSERT_EQ(1, Load(mode,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ORV><Other><Mode Grid=\"5\"/></Other>"
                    "<OrvDispMode><Title>T</Title><Mode ScaleBar2=\"2\"/><Extra/></OrvDispMode></ORV>"));
  EXPECT_EQ(u"T", mode.GetTitle());
  EXPECT_EQ(2, mode.GetSwitches().Get(kDmScaleBar2));
  EXPECT_EQ(5, mode.GetSwitches().Get(kDmGrid)) << "elements are taken by their names wherever they stand";
  // The reader knows its own names only: every other element stays where it is.
  QyXmlParser parser;
  ASSERT_EQ(1, parser.ParseText(u"<Foo Grid=\"1\"/>"));
  // (Grid stays 5.)
  const COXParserElement* root = parser.GetRoot();
  // The parser's root is a container around the document element, so Foo is its first object. The
  // check must come before the cast, which needs an object to be there.
  ASSERT_GT(root->NumObjects(), 0);
  auto* foo = static_cast<COXParserElement*>(root->GetObject(0));
  // An element whose name the reader does not know is answered with 0.
  EXPECT_EQ(0, mode.ReadXml(foo, nullptr));
  EXPECT_EQ(5, mode.GetSwitches().Get(kDmGrid)) << "nor is its attribute taken";
}

// ---- the per-layer record form ----

TEST(LayerDispModeRecord, TheHeadHoldsItsValuesAtTheirPlacesAndReadsBack) {
  const LayerDispMode original = FullRecord(4);
  QyMemFile memory;
  original.Write(&memory);
  const uint64_t length = memory.GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  ASSERT_GT(bytes.size(), 672u);
  EXPECT_EQ(672, orv_le::GetI32(bytes.data()));
  EXPECT_EQ(7, orv_le::GetI32(bytes.data() + 4));
  // The status is 1 + n, so 5 for n = 4.
  EXPECT_EQ(5, orv_le::GetI32(bytes.data() + 16));
  EXPECT_EQ(7, orv_le::GetI32(bytes.data() + 32));
  EXPECT_EQ(9, bytes[44]);
  EXPECT_EQ(1, bytes[50]);
  EXPECT_EQ(2, bytes[51]);
  EXPECT_EQ(1, orv_le::GetI32(bytes.data() + 52));
  EXPECT_EQ(50000.0f, orv_le::GetF32(bytes.data() + 56));
  // The entry counts pairs, but its length covers the single records: 5 pairs are 10 times
  // kRecordSize bytes.
  EXPECT_EQ(5, orv_le::GetI32(bytes.data() + 160 + 4)) << "five LayerDisp pairs";
  EXPECT_EQ(10 * LayerDisp::kRecordSize, orv_le::GetI32(bytes.data() + 160));
  // The field entries start at 320 and take 16 bytes each, so five of them end at 400, where the
  // reserved rest of the head begins.
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot)
    EXPECT_EQ(slot + 1, orv_le::GetI32(bytes.data() + 320 + 16 * slot + 4)) << "field count of slot " << slot;
  for (int at = 192; at < 320; ++at) ASSERT_EQ(0, bytes[at]) << "reserved byte " << at;
  for (int at = 400; at < 672; ++at) ASSERT_EQ(0, bytes[at]) << "reserved byte " << at;
  // The layer title is the first text after the head.
  EXPECT_EQ(672, orv_le::GetI64(bytes.data() + 64 + 8));

  memory.Seek(0, CFile::begin);
  LayerDispMode copy;
  ASSERT_EQ(1, copy.Read(&memory, length));
  EXPECT_EQ(original.LayerTitle, copy.LayerTitle);
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    EXPECT_EQ(original.renderTitles[slot], copy.renderTitles[slot]);
    ExpectFieldsEqual(original.fields[slot], copy.fields[slot]);
  }
  // The block form carries all ten display records as well as the fourth value, including those
  // that the XML form leaves out.
  for (int d = 0; d < 10; ++d) EXPECT_TRUE(original.displays[d].Equals(copy.displays[d]));
  EXPECT_EQ(9, copy.fourthValue);
  EXPECT_EQ(3, copy.backgroundImage.Disp);

  // A length field of 640 is the previous generation's head; any other
  // length, or a short head, does not read.
  orv_le::PutI32(bytes.data(), 640);
  QyMemFile previous;
  previous.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  previous.Seek(0, CFile::begin);
  LayerDispMode older;
  // Only acceptance is checked here, since the bytes behind the changed length are still laid out
  // for a 672-byte head.
  EXPECT_EQ(1, older.Read(&previous, bytes.size()));
  orv_le::PutI32(bytes.data(), 600);
  QyMemFile other;
  other.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  other.Seek(0, CFile::begin);
  LayerDispMode refused;
  EXPECT_EQ(0, refused.Read(&other, bytes.size()));
  QyMemFile shortFile;
  shortFile.Write(bytes.data(), 100);
  shortFile.Seek(0, CFile::begin);
  EXPECT_EQ(0, refused.Read(&shortFile, 100));
}

// The records ride through the display mode's block form unchanged.
TEST(LayerDispModeRecord, AppendedRecordsSurviveTheBlockForm) {
  OrvDispMode mode;
  mode.AppendLayerDispMode(FullRecord(1));
  // A record of defaults, to show that one without title and fields still keeps its place in the
  // list.
  mode.AppendLayerDispMode(LayerDispMode());
  OrvDispMode copy;
  ASSERT_EQ(1, copy.CopyFrom(&mode));
  ASSERT_EQ(2, copy.GetLayerRecordCount());
  LayerDispMode got;
  ASSERT_EQ(1, copy.GetLayerDispMode(0, &got));
  EXPECT_EQ(FullRecord(1).LayerTitle, got.LayerTitle);
  ExpectFieldsEqual(FullRecord(1).fields[kSlotArc], got.fields[kSlotArc]);
  // The same object is filled a second time, so the empty title and field list below also prove
  // that nothing of record 0 remains in it.
  ASSERT_EQ(1, copy.GetLayerDispMode(1, &got));
  EXPECT_EQ(u"", got.LayerTitle);
  EXPECT_TRUE(got.fields[kSlotArc].empty());
  // Valid indexes run from 0 to count - 1; the count itself and a negative index both give 0.
  EXPECT_EQ(0, copy.GetLayerDispMode(2, &got));
  EXPECT_EQ(0, copy.GetLayerDispMode(-1, &got));
}

}  // namespace
