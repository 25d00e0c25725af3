/*
 * Checks that chart and note definitions keep their values through a binary record, through XML
 * (notes) and inside a table field's saved bytes. Written turns a definition into bytes, the tests
 * look at fixed offsets in them, and ReadBack feeds them, whole or damaged, to a second object.
 * Expected offsets are literal numbers, so a changed layout fails here even if writer and reader
 * still agree with each other. The later tests put the definitions into OrvDbField and OrvDb,
 * where field names are resolved to indices, and the last one reads randomly changed records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_chart_def.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_note_def.h"
#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"

namespace {

// Writing leaves the file position at the end, so the file is rewound before its bytes are copied
// out.
std::vector<uint8_t> Written(const OrvBlockData& record) {
  QyMemFile file;
  record.Write(&file);
  std::vector<uint8_t> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

template <typename Def>
int ReadBack(Def* def, std::vector<uint8_t> bytes) {
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  return def->Read(&file, bytes.size());
}

// The caller owns the returned chart. It has three names and three colours but no field indices.
// Only the middle colour's alpha, its top byte, differs between tests.
OrvChartDef* ThreeSlices(uint32_t middleColour) {
  auto* chart = new OrvChartDef;
  chart->ChartType = 1;
  chart->FieldNames = {u"稲", u"Wheat", u"Corn"};
  chart->Colors = {0xFF0000FF, middleColour, 0xFFFF0000};
  return chart;
}

}  // namespace

// With every list empty the record is just its fixed 552 bytes. The words from 424 to 444 include
// the name table's offset (424) and the colours' offset and count (440, 444), and stay 0.
TEST(OrvChartDef, DefaultsSurviveRoundTrip) {
  OrvChartDef fresh;
  std::vector<uint8_t> b = Written(fresh);
  ASSERT_EQ(b.size(), 552u);
  for (int at : {424, 428, 432, 436, 440, 444}) EXPECT_EQ(orv_le::GetI32(&b[at]), 0) << at;
  OrvChartDef back;
  // A leftover name shows that Read replaces the lists and does not add to them.
  back.FieldNames = {u"stale"};
  ASSERT_EQ(ReadBack(&back, b), 1);
  EXPECT_TRUE(back.FieldNames.empty() && back.FieldIndices.empty() && back.Colors.empty());
  EXPECT_EQ(back.LineScale, 1.0);
  EXPECT_EQ(back.Ratio, 0.7);
  EXPECT_EQ(back.TextSize, 0.2);
  EXPECT_EQ(back.PieAngle1, 90.0);
  EXPECT_EQ(back.PieAngle2, 60.0);
  EXPECT_EQ(back.BarDimension1, 5.0);
  EXPECT_EQ(back.BarDimension2, 1.0);
  EXPECT_EQ(back.BarOption1, 0);
  EXPECT_EQ(back.BarOption2, 1);
  EXPECT_EQ(back.BarOption3, 1);
}

// When each colour has alpha 0xFF, the flag at 168 is 0 and the alphas are dropped: 0xFF0000FF is
// stored as 0x0000FF. Reading must put 0xFF back for the colours to compare equal.
TEST(OrvChartDef, OpaqueColoursStoredWithoutAlpha) {
  std::unique_ptr<OrvChartDef> chart(ThreeSlices(0xFF00FF00));
  chart->FieldIndices = {4, 5, 6};
  chart->PiePair1 = 1.5;
  chart->PiePair2 = 2.5;
  std::vector<uint8_t> b = Written(*chart);
  EXPECT_EQ(b[168], 0);
  const int32_t colours = orv_le::GetI32(&b[440]);
  ASSERT_EQ(orv_le::GetI32(&b[444]), 3);
  EXPECT_EQ(orv_le::GetU32(&b[colours]), 0x0000FFu);
  // The pair is stored in reverse order: PiePair2 at 176, PiePair1 at 184.
  EXPECT_EQ(orv_le::GetF64(&b[176]), 2.5);
  EXPECT_EQ(orv_le::GetF64(&b[184]), 1.5);
  // Name offsets count from the start of the offset table.
  const int32_t table = orv_le::GetI32(&b[424]);
  EXPECT_EQ(table, 552);
  // Three 4-byte offsets come first, so the first name starts at 12. It takes 4 bytes plus 2 for
  // its single UTF-16 unit, so the second starts at 18, with no padding between them.
  EXPECT_EQ(orv_le::GetI32(&b[table]), 12);
  EXPECT_EQ(orv_le::GetI32(&b[table + 4]), 12 + 4 + 2);

  OrvChartDef back;
  ASSERT_EQ(ReadBack(&back, b), 1);
  EXPECT_EQ(back.FieldNames, chart->FieldNames);
  EXPECT_EQ(back.FieldIndices, chart->FieldIndices);
  EXPECT_EQ(back.Colors, chart->Colors);
  EXPECT_EQ(back.PiePair1, 1.5);
  EXPECT_EQ(Written(back), b);
}

// One colour with alpha 0x80 sets the flag for the whole record, and the opaque colours must then
// keep their 0xFF as well.
TEST(OrvChartDef, TranslucentColourKeepsEveryAlpha) {
  std::unique_ptr<OrvChartDef> chart(ThreeSlices(0x8000FF00));
  std::vector<uint8_t> b = Written(*chart);
  EXPECT_EQ(b[168], 1);
  OrvChartDef back;
  ASSERT_EQ(ReadBack(&back, b), 1);
  EXPECT_EQ(back.Colors, chart->Colors);
}

// The result is 1 when names and colours match but no indices are set, 2 once the indices are
// there too, and 0 for an unusable chart.
TEST(OrvChartDef, CheckDefinition) {
  std::unique_ptr<OrvChartDef> chart(ThreeSlices(0xFF00FF00));
  EXPECT_EQ(chart->CheckDefinition(), 1);
  chart->FieldIndices = {0, 1, 2};
  EXPECT_EQ(chart->CheckDefinition(), 2);
  chart->ChartType = 3;
  EXPECT_EQ(chart->CheckDefinition(), 0);
  // Type 2 is accepted, so the 0 below comes from two names standing against three colours.
  chart->ChartType = 2;
  chart->FieldNames.pop_back();
  EXPECT_EQ(chart->CheckDefinition(), 0);
}

TEST(OrvChartDef, BadRecordsRefused) {
  std::unique_ptr<OrvChartDef> chart(ThreeSlices(0xFF00FF00));
  std::vector<uint8_t> b = Written(*chart);
  OrvChartDef back;
  // One byte less than the fixed record.
  EXPECT_EQ(ReadBack(&back, std::vector<uint8_t>(b.begin(), b.begin() + 551)), 0);
  std::vector<uint8_t> wrong = b;
  // The size word 552 is 0x228, so clearing its low byte leaves 0x200, or 512.
  wrong[0] = 0;
  EXPECT_EQ(ReadBack(&back, wrong), 0);
  std::vector<uint8_t> huge = b;
  // At four bytes a colour, this count multiplied in 32 bits would wrap to -4 and pass a careless
  // length check.
  orv_le::PutI32(&huge[444], 0x7FFFFFFF);  // more colours than the bytes hold
  EXPECT_EQ(ReadBack(&back, huge), 0);
}

// Index[0] and its two-character name add 4 + 4 bytes after the fixed 992. NoteTextMask keeps its
// low byte only (257 is 0x101 and reads back as 1), and NoteValue10 is not stored at all: Read
// sets it to 1.1.
TEST(OrvNoteDef, RecordRoundTrip) {
  OrvNoteDef note;
  EXPECT_FALSE(note.HasField());
  note.Index[0] = 1;
  note.Name[0] = u"注記";
  note.Index[3] = -2;
  note.NoteTextMask = 257;
  note.NoteDispHide = 3;
  note.NoteRot = 45.5;
  note.NoteTextColor = 0x0080FF;
  note.NoteValue10 = 7;
  std::vector<uint8_t> b = Written(note);
  ASSERT_EQ(b.size(), 992u + 4 + 4);
  EXPECT_EQ(orv_le::GetI32(&b[0]), 992);
  EXPECT_EQ(orv_le::GetI32(&b[604]), 2);   // character count
  EXPECT_EQ(orv_le::GetI64(&b[612]), 8);   // bytes
  EXPECT_EQ(orv_le::GetI64(&b[620]), 992); // offset from the record
  // The name directory has eleven 24-byte entries from 604. The ten after the first cover 628 to
  // 867 and stay zero, because those bindings have no name.
  for (int i = 628; i < 868; ++i) ASSERT_EQ(b[i], 0) << i;

  OrvNoteDef back;
  back.NoteValue10 = 0;
  ASSERT_EQ(ReadBack(&back, b), 1);
  EXPECT_TRUE(back.HasField());
  EXPECT_EQ(back.Name[0], u"注記");
  EXPECT_EQ(back.Index[3], -2);
  EXPECT_EQ(back.NoteTextMask, 1);
  EXPECT_EQ(back.NoteDispHide, 3);
  EXPECT_EQ(back.NoteRot, 45.5);
  EXPECT_EQ(back.NoteValue10, 1.1);
  EXPECT_EQ(Written(back), b);

  EXPECT_EQ(ReadBack(&back, std::vector<uint8_t>(b.begin(), b.begin() + 991)), 0);
}

// The older record is 864 bytes with 16-byte name entries, and it holds the text mask as a full
// word, so 0x10203 is not cut to one byte here. ReadOld gets no length and has to take it from the
// file.
TEST(OrvNoteDef, OlderForm) {
  std::vector<uint8_t> b(864 + 6, 0);
  orv_le::PutI32(&b[0], 864);
  orv_le::PutI32(&b[4], 2);
  orv_le::PutI32(&b[228], 0x10203);
  // Binding 0's name in a 16-byte entry: length, count, offset.
  orv_le::PutI32(&b[604], 6);
  orv_le::PutI32(&b[608], 1);
  orv_le::PutI64(&b[612], 864);
  orv_le::PutI32(&b[864], 1);
  // The next byte is already 0, which completes the UTF-16 unit.
  b[868] = 'N';
  OrvNoteDef note;
  QyMemFile file(b.data(), b.size(), 0, false);
  ASSERT_EQ(note.ReadOld(&file), 1);
  EXPECT_EQ(note.Index[0], 2);
  EXPECT_EQ(note.Name[0], u"N");
  EXPECT_EQ(note.NoteTextMask, 0x10203);
  EXPECT_EQ(note.NoteValue10, 1.1);
  QyMemFile wrong(b.data(), 863, 0, false);
  EXPECT_EQ(note.ReadOld(&wrong), 0);
}

// The name decides and the stored index gives way: "Size" moves from 5 to 2. A named binding whose
// field is missing gets -3, one without a name gets -1, and -2 is left alone even though no field
// is called "Font".
TEST(OrvNoteDef, ResolveFields) {
  OrvDb table;
  table.AddFieldNamed(1, u"Id", 0, 16);
  table.AddFieldNamed(1, u"Other", 0, 16);
  table.AddFieldNamed(1, u"Size", 0, 16);
  OrvNoteDef note;
  EXPECT_EQ(note.ResolveFields(nullptr), 0);
  note.Index[1] = -2;
  note.Name[1] = u"Font";
  note.Index[3] = 5;
  note.Name[3] = u"Size";
  note.Index[7] = 0;
  note.Name[7] = u"Gone";
  note.Index[8] = 1;  // no name
  note.Name[0] = u"Name";
  EXPECT_EQ(note.ResolveFields(&table), 0);
  EXPECT_EQ(note.Index[0], -1);
  EXPECT_EQ(note.Index[1], -2);
  EXPECT_EQ(note.Index[3], 2);
  EXPECT_EQ(note.Index[7], -3);
  EXPECT_EQ(note.Index[8], -1);
  // Only binding 0 changes before the second call, and binding 7 is still unresolved, so the
  // result of 1 depends on binding 0.
  note.Name[0] = u"Other";
  EXPECT_EQ(note.ResolveFields(&table), 1);
  EXPECT_EQ(note.Index[0], 1);
}

namespace {

std::string XmlOf(const OrvNoteDef& note) {
  QyMemFile file;
  OrvXmlWrite writer;
  writer.SetFile(&file);
  writer.SetEncoding(2);
  note.WriteXml(&writer, 0);
  std::string text(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}

// The result points into the parser's tree, so the caller's parser must outlive its use. The text
// is copied because ParseBuffer takes a non-const buffer. Null comes back when the root has no
// element child.
const COXParserElement* FirstElement(QyXmlParser& parser, const std::string& xml) {
  std::string copy = xml;
  EXPECT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(copy.data()), copy.size()), 1);
  COXParserElement* root = parser.GetRoot();
  for (int i = 0; root && i < root->NumObjects(); ++i)
    if (root->GetObject(i)->IsElement()) return static_cast<const COXParserElement*>(root->GetObject(i));
  return nullptr;
}

}  // namespace

// All eleven bindings are written, even unset ones, with ids 0 to 10. The doubled spaces belong to
// the expected text.
TEST(OrvNoteDef, XmlForm) {
  OrvNoteDef fresh;
  std::string xml = XmlOf(fresh);
  EXPECT_EQ(xml.find("<NoteDef  N=\"11\">"), 0u) << xml;
  EXPECT_NE(xml.find("<NoteField  id=\"10\" Index=\"-1\" Name=\"\" />"), std::string::npos) << xml;

  OrvNoteDef note;
  note.Index[0] = 0;
  note.Name[0] = u"A&B \"q\"";
  // XML keeps one decimal, so 12.34 comes back as 12.3. Colours hold red in the low byte: 0x0080FF
  // becomes RGB(255,128,0).
  note.NoteRot = 12.34;
  note.NoteTextColor = 0x0080FF;
  note.NoteTextAlign = 6;
  xml = XmlOf(note);
  EXPECT_NE(xml.find("<NoteRot>12.3</NoteRot>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<NoteTextColor>RGB(255,128,0)</NoteTextColor>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("A&amp;B"), std::string::npos) << xml;

  QyXmlParser parser;
  OrvNoteDef back;
  ASSERT_EQ(back.ReadXml(FirstElement(parser, xml)), 1);
  EXPECT_EQ(back.Name[0], note.Name[0]);
  EXPECT_EQ(back.Index[0], 0);
  EXPECT_EQ(back.Index[5], -1);
  EXPECT_EQ(back.NoteTextColor, 0x0080FFu);
  EXPECT_DOUBLE_EQ(back.NoteRot, 12.3);
  EXPECT_EQ(back.NoteTextAlign, 6);
}

// The element name matches in lower case too, and a binding without an id goes to binding 0. Id 11
// is one past the last binding and must be ignored, which the loop checks.
TEST(OrvNoteDef, XmlBindingIds) {
  QyXmlParser parser;
  OrvNoteDef note;
  ASSERT_EQ(note.ReadXml(FirstElement(parser,
                                      "<notedef N=\"3\"><NoteField Index=\"4\" Name=\"X\"/>"
                                      "<NoteField id=\"11\" Index=\"7\" Name=\"Y\"/></notedef>")),
            1);
  EXPECT_EQ(note.Index[0], 4);
  EXPECT_EQ(note.Name[0], u"X");
  for (int i = 1; i < 11; ++i) EXPECT_EQ(note.Index[i], -1) << i;
  QyXmlParser other;
  EXPECT_EQ(note.ReadXml(FirstElement(other, "<ChartDef/>")), 0);
}

TEST(OrvDbFieldDefs, SectionsReadBackAndBadOnesFailTheField) {
  OrvDbField f(27);
  f.noteDef = std::make_unique<OrvNoteDef>();
  f.noteDef->Index[0] = 0;
  f.noteDef->Name[0] = u"Label";
  // The field takes ownership of the chart.
  f.chartDef.reset(ThreeSlices(0xFF00FF00));
  uint32_t length = 0;
  uint8_t* bytes = f.SaveToBuffer(&length);
  OrvDbField g;
  ASSERT_EQ(g.LoadFromBuffer(bytes, length), 1);
  ASSERT_TRUE(g.GetNoteDef() && g.GetChartDef());
  EXPECT_EQ(g.GetNoteDef()->Name[0], u"Label");
  EXPECT_EQ(g.GetChartDef()->FieldNames.size(), 3u);
  // A broken chart section (its length word) fails the field: a silently
  // dropped chart would be gone after the next save.
  const int32_t chartAt = orv_le::GetI32(bytes + 2948 + 16 + 4);
  // The section starts with its size word, and 7 cannot be a chart record's size.
  orv_le::PutI32(bytes + chartAt, 7);
  OrvDbField h;
  EXPECT_EQ(h.LoadFromBuffer(bytes, length), 0);
  std::free(bytes);

  // Definitions that are not usable are not stored.
  f.chartDef->ChartType = 0;
  // The name "Label" is still set, but without a field index the note is not usable.
  f.noteDef->Index[0] = -1;
  bytes = f.SaveToBuffer(&length);
  EXPECT_EQ(orv_le::GetI32(bytes + 2948 + 16), 0);
  EXPECT_EQ(orv_le::GetI32(bytes + 2948 + 24), 0);
  std::free(bytes);

  f.SetNoteDef(nullptr);
  EXPECT_EQ(f.GetNoteDef(), nullptr);
  QyXmlParser parser;
  f.SetNoteDef(FirstElement(parser, "<NoteDef N=\"11\"><NoteField id=\"0\" Index=\"2\" Name=\"Z\"/></NoteDef>"));
  ASSERT_NE(f.GetNoteDef(), nullptr);
  EXPECT_EQ(f.GetNoteDef()->Index[0], 2);
  f.SetChartDef(FirstElement(parser, "<ChartDef/>"));
  ASSERT_NE(f.GetChartDef(), nullptr);
  EXPECT_EQ(f.GetChartDef()->CheckDefinition(), 0);
}

// Refreshing looks names up in the table: "Corn" is field 1 and "Rice" field 0. The missing "Gone"
// stays in the list as -1, so the indices still line up with names and colours and the chart still
// checks as 2.
TEST(OrvDbFieldDefs, FieldStatesIndexChartAndNoteFields) {
  OrvDb table;
  table.AddFieldNamed(4, u"Rice", 0, 16);
  table.AddFieldNamed(4, u"Corn", 0, 16);
  table.AddFieldNamed(26, u"Chart", 0, 16);
  table.AddFieldNamed(27, u"Note", 0, 16);
  const int chartField = 2, noteField = 3;
  OrvDbField* chart = table.GetField(chartField);
  chart->chartDef = std::make_unique<OrvChartDef>();
  chart->chartDef->ChartType = 2;
  chart->chartDef->FieldNames = {u"Corn", u"Gone", u"Rice"};
  chart->chartDef->Colors = {1, 2, 3};
  OrvDbField* note = table.GetField(noteField);
  note->noteDef = std::make_unique<OrvNoteDef>();
  note->noteDef->Name[0] = u"Rice";
  table.RefreshFieldStates(0xFFFF);
  EXPECT_EQ(chart->chartDef->FieldIndices, (std::vector<int32_t>{1, -1, 0}));
  EXPECT_EQ(chart->chartDef->CheckDefinition(), 2);
  EXPECT_EQ(note->noteDef->Index[0], 0);
}

TEST(OrvDbFieldDefs, MangledDefinitionBytesNeverCrash) {
  std::unique_ptr<OrvChartDef> chart(ThreeSlices(0x8000FF00));
  chart->FieldIndices = {1, 2, 3};
  OrvNoteDef note;
  note.Index[0] = 0;
  note.Name[0] = u"Label";
  note.Name[4] = u"Align";
  const std::vector<uint8_t> images[] = {Written(*chart), Written(note)};
  uint32_t seed = 12345;
  // A fixed seed with wrapping 32-bit arithmetic gives the same changes on every run, so a failing
  // round can be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> b = images[round % 2];
    // Directory words and counts are where a bad record hurts: change them most.
    const int changes = 1 + next() % 4;
    for (int c = 0; c < changes; ++c) {
      // About a third of the changes go to the 40 bytes from 604 (note) or 424 (chart), where the
      // offsets and counts are.
      const size_t at = (next() % 3 == 0) ? (round % 2 ? 604 : 424) + next() % 40 : next() % b.size();
      b[at] = static_cast<uint8_t>(next() >> 16);
    }
    const bool cut = next() % 5 == 0;
    if (cut) b.resize(next() % b.size());
    if (round % 2 == 0) {
      // A chart needs its whole image: a cut one, or one whose size field
      // changed, is refused.
      OrvChartDef back;
      const int result = ReadBack(&back, b);
      // The size is tested before the size word is read, since a cut record may have fewer than
      // four bytes. An uncut chart with other damage may load or not, so nothing is asserted for
      // it.
      if (cut || b.size() < OrvChartDef::kRecordSize || orv_le::GetI32(b.data()) != OrvChartDef::kRecordSize) {
        EXPECT_EQ(result, 0) << round;
      }
    } else {
      // A note stands on its fixed record alone; a name that does not read
      // is left empty.
      OrvNoteDef back;
      const bool whole = b.size() >= OrvNoteDef::kRecordSize && orv_le::GetI32(b.data()) == OrvNoteDef::kRecordSize;
      EXPECT_EQ(ReadBack(&back, b), whole ? 1 : 0) << round;
    }
  }
}
