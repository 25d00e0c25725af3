/*
 * Pins the byte layout of a saved field record: a 3076-byte header with a directory of nine length
 * and offset pairs at 2948, then the sections back to back. The tests save a field, check values
 * at fixed offsets, load the bytes into another field and save again to compare. Fill supplies a
 * field in which all nine sections are present. Damaged, truncated and older records are then
 * given to the loaders, which must refuse them or read them by their own offsets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db_field.h"
#include "foundation/qy_mem_file.h"

namespace {

// Sections are not padded, so a word may start at an odd multiple of two, such as 3118; memcpy
// reads it without an alignment requirement. The offset is not checked: four bytes must remain
// after it.
int32_t At32(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Stops at a zero unit or after the given count, so it reads both zero-padded arrays in the header
// and counted section texts that have no terminator.
std::u16string TextAt(const std::vector<uint8_t>& b, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, b.data() + offset + 2 * i, 2);
    if (!c) break;
    text += c;
  }
  return text;
}

std::vector<uint8_t> Bytes(const OrvDbField& f) {
  uint32_t length = 0;
  // The buffer belongs to the caller and is released with free, not delete; the vector holds a
  // copy that tests can compare and alter.
  uint8_t* p = f.SaveToBuffer(&length);
  std::vector<uint8_t> out(p, p + length);
  std::free(p);
  return out;
}

void Fill(OrvDbField& f) {
  std::u16string name = u"調査番号";
  // No terminator is copied; the name ends after four units because the rest of Name is still
  // zero.
  std::memcpy(f.Name, name.data(), name.size() * 2);
  f.Head[0] = u'<';
  f.Tail[0] = u'>';
  f.HeadHide = 0;
  f.TailHide = 0;
  f.Type = 4;
  f.Align = 2;
  f.DispFlags = 0x12;
  f.ModeEx = 1;
  f.CharSize = 20;
  f.FieldSize = 30;
  f.Disp1 = 9;
  f.Disp2 = 3;
  f.DispKeyF = 1;
  f.DispKeyB = 2;
  f.RenderKey = 3;
  f.RenderSubKey = 4;
  f.AttachKey = 5;
  f.SearchKey = 6;
  f.DateTimeType = 7;
  f.ZeroNul = 2;
  f.KeySort = 8;
  f.DecorateEmpty = 1;
  for (int i = 0; i < 8; ++i) f.Hide[i] = static_cast<uint8_t>(10 + i);
  f.Lock = 21;
  f.Qdisp = 22;
  f.DateTimeTypeEx = 23;
  f.Html = 24;
  f.MarkWhite = 25;
  f.CmykColor = 1;
  f.GridOpt1 = 26;
  f.GridOpt2 = 27;
  f.DbLinkStatus = 1;
  f.DbLinkMode = 2;
  f.RefField[0] = u'r';
  f.DbName[0] = u'd';
  f.KeyField[0] = u'k';
  f.MapField[0] = u'm';
  f.CalcMode = 3;
  f.Stored = 1;
  f.ExSize = 77;
  f.ViewLevel = 31;
  f.ExOpt3 = 32;
  f.EditLevel = 33;
  f.ExOpt4 = 34;
  f.ExOpt5 = 35;
  f.ExOpt1 = 36;
  f.SpaceReplace = 1;
  f.ExOpt2 = 37;
  f.SpaceChar = u'_';
  f.fieldFlags = 1;
  f.BackColorSet = 1;
  f.BackColor = 0x123456;
  f.SetFieldCalc(u"[a]*2");
  OrvRankDef rank;
  rank.head[0] = u'a';
  rank.SetCount(2);
  rank.ranks.resize(2);
  rank.ranks[1][0] = 9;
  // The local rank ends with this function while the field is saved later, so the field must not
  // depend on its address.
  f.SetRankDef(&rank);
  f.TextA = u"text-a";
  f.Options = u"@PHOTO@";
  f.enumList = std::make_unique<OrvEnumList>();
  f.enumList->entries.resize(2);
  f.enumList->entries[0].value = 1;
  f.enumList->entries[0].text[0] = u'一';
  f.enumList->entries[1].value = 2;
  f.enumList->entries[1].text[0] = u'二';
  f.ExBlock[0] = 1;
  // The first and the last byte of the 4160-byte block are marked, so a section cut short at
  // either end shows in the saved bytes.
  f.ExBlock[4159] = 2;
  f.noteDef = std::make_unique<OrvNoteDef>();
  f.noteDef->Index[0] = 0;
  f.noteDef->Name[0] = u"名前";
  f.chartDef = std::make_unique<OrvChartDef>();
  f.chartDef->ChartType = 1;
  f.chartDef->FieldNames = {u"a", u"b"};
  f.chartDef->Colors = {0xFF0000FF, 0x8000FF00};
}

}  // namespace

TEST(OrvDbFieldRecord, MinimalRecordLength) {
  OrvDbField f(1);
  std::vector<uint8_t> b = Bytes(f);
  // The header is followed by two labels of 32 units, 64 bytes each, and the 4160-byte ExBlock;
  // these two sections are present even in a field with nothing else set.
  ASSERT_EQ(b.size(), 3076u + 128 + 4160);
  EXPECT_EQ(At32(b, 0), 3076);
  // Directory: sections 5 and 7 only; offsets run on from 3076.
  for (int i = 0; i < 9; ++i) {
    int32_t expected = i == 5 ? 128 : i == 7 ? 4160 : 0;
    EXPECT_EQ(At32(b, 2948 + 8 * i), expected) << i;
  }
  EXPECT_EQ(At32(b, 2948 + 8 * 5 + 4), 3076);
  EXPECT_EQ(At32(b, 2948 + 8 * 7 + 4), 3076 + 128);
  EXPECT_EQ(TextAt(b, 3076, 32), u"On");
  EXPECT_EQ(TextAt(b, 3076 + 64, 32), u"Off");
  EXPECT_EQ(At32(b, 4), 0xFFFFFF);  // colour unset
}

TEST(OrvDbFieldRecord, HeaderOffsetsAndSections) {
  OrvDbField f;
  Fill(f);
  std::vector<uint8_t> b = Bytes(f);
  // The colour takes the low three bytes and the BackColorSet flag the top one: 1 and 0x123456
  // give 0x01123456.
  EXPECT_EQ(static_cast<uint32_t>(At32(b, 4)), 0x01123456u);
  EXPECT_EQ(TextAt(b, 16, 256), u"調査番号");
  EXPECT_EQ(TextAt(b, 528, 32), u"<");
  EXPECT_EQ(TextAt(b, 592, 32), u">");
  const int32_t words[][2] = {{656, 4}, {660, 2}, {664, 0x12}, {668, 1}, {672, 20}, {676, 30},
                              {680, 9}, {684, 3}, {716, 1},    {720, 2}, {2796, 77}, {2820, 35},
                              {2828, u'_'}};
  for (const auto& w : words) EXPECT_EQ(At32(b, w[0]), w[1]) << w[0];
  const int bytes[][2] = {{688, 1},   {689, 2},   {690, 3},  {691, 4},  {692, 5},  {693, 0},  {694, 0},
                          {695, 6},   {696, 7},   {697, 2},  {698, 8},  {699, 1},  {700, 10}, {707, 17},
                          {708, 21},  {709, 22},  {710, 23}, {711, 24}, {712, 25}, {713, 1},  {714, 26},
                          {715, 27},  {2792, 3},  {2793, 1}, {2816, 31}, {2817, 32}, {2818, 33},
                          {2819, 34}, {2824, 36}, {2825, 1}, {2826, 37}, {2832, 1}};
  for (const auto& x : bytes) EXPECT_EQ(b[x[0]], x[1]) << x[0];
  EXPECT_EQ(TextAt(b, 724, 256), u"r");
  EXPECT_EQ(TextAt(b, 1236, 256), u"d");
  EXPECT_EQ(TextAt(b, 1748, 256), u"k");
  EXPECT_EQ(TextAt(b, 2260, 256), u"m");
  // Chart: the 552-byte record, two name offsets, two counted one-letter
  // names, two colours. Note: the 992-byte record and one counted name.
  const int32_t lengths[9] = {32 + 10, 544 + 48, 552 + 8 + 12 + 8, 992 + 8, 12, 128, 28 + 1040, 4160, 14};
  // Each offset must equal the sum of everything before it: the 42-byte calculation puts the ranks
  // at 3118, their 592 bytes put the chart at 3710, and its 580 put the note at 4290.
  int32_t offset = 3076;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(At32(b, 2948 + 8 * i), lengths[i]) << i;
    EXPECT_EQ(At32(b, 2948 + 8 * i + 4), offset) << i;
    offset += lengths[i];
  }
  EXPECT_EQ(b.size(), static_cast<size_t>(offset));
  // Calculation head: 32, then the text length at 16.
  EXPECT_EQ(At32(b, 3076), 32);
  // The length counts UTF-16 units, not bytes: five units take 10 bytes after the 32-byte head,
  // the 42 of the directory.
  EXPECT_EQ(At32(b, 3076 + 16), 5);
  EXPECT_EQ(TextAt(b, 3076 + 32, 5), u"[a]*2");
  // The sum of sections 0 to 5 gives 5430. From there a 28-byte head starts with the entry count,
  // and each entry takes 520 bytes: the value at 0 and 256 units of text at 8.
  const size_t enumAt = 3076 + 42 + 592 + 580 + 1000 + 12 + 128;
  EXPECT_EQ(At32(b, enumAt), 2);
  EXPECT_EQ(At32(b, enumAt + 28 + 520), 2);
  EXPECT_EQ(TextAt(b, enumAt + 28 + 520 + 8, 256), u"二");
  EXPECT_EQ(TextAt(b, b.size() - 14, 7), u"@PHOTO@");
}

TEST(OrvDbFieldRecord, RoundTripAndClone) {
  OrvDbField f;
  Fill(f);
  std::vector<uint8_t> b = Bytes(f);
  OrvDbField g;
  ASSERT_EQ(g.LoadFromBuffer(b.data(), static_cast<uint32_t>(b.size())), 1);
  // Saving the loaded field again and comparing all bytes covers every stored member without
  // naming each one.
  EXPECT_EQ(Bytes(g), b);
  EXPECT_EQ(g.BackColor, 0x123456u);
  EXPECT_EQ(std::u16string(g.GetCalcText()), u"[a]*2");
  ASSERT_TRUE(g.rankDef);
  EXPECT_EQ(g.rankDef->ranks[1][0], 9);
  EXPECT_EQ(g.enumList->entries.size(), 2u);
  EXPECT_EQ(g.TextA, u"text-a");

  f.runtime[0] = 5;
  f.recordWord = kOrvRecordWordMarker;
  OrvDbField* copy = f.Clone();
  // The copy carries runtime[0] as 5, yet its bytes equal those saved before that was set, so
  // runtime is not part of the record. recordWord is not taken over by a clone.
  EXPECT_EQ(Bytes(*copy), b);
  EXPECT_EQ(copy->runtime[0], 5);
  EXPECT_EQ(copy->recordWord, 0u);
  delete copy;
}

TEST(OrvDbFieldRecord, BadRecords) {
  OrvDbField f(1);
  std::vector<uint8_t> b = Bytes(f);
  OrvDbField g;
  EXPECT_EQ(g.LoadFromBuffer(b.data(), 3000), 0);  // short header
  std::vector<uint8_t> wrong = b;
  // 3076 is 0x0C04, so changing the low byte to 5 makes the size word 3077, which is no known
  // form.
  wrong[0] = 0x05;
  EXPECT_EQ(g.LoadFromBuffer(wrong.data(), static_cast<uint32_t>(wrong.size())), 0);

  OrvDbField calc(1);
  calc.SetFieldCalc(u"1+2");
  std::vector<uint8_t> c = Bytes(calc);
  c[3076] = 31;  // calculation head must start with 32
  OrvDbField h;
  EXPECT_EQ(h.LoadFromBuffer(c.data(), static_cast<uint32_t>(c.size())), 0);
  // A truncated section fails instead of reading past the end.
  std::vector<uint8_t> t = Bytes(calc);
  OrvDbField k;
  // The last section here is the 4160-byte block; the cut removes its final 100 bytes while the
  // directory still gives the full length.
  EXPECT_EQ(k.LoadFromBuffer(t.data(), static_cast<uint32_t>(t.size() - 100)), 0);
}

TEST(OrvDbFieldRecord, ShortLabelSectionStillTerminates) {
  OrvDbField f(5);
  std::vector<uint8_t> b = Bytes(f);
  // Rebuild the record with a 12-byte label section.
  std::vector<uint8_t> r(b.begin(), b.begin() + 3076);
  int32_t ten = 12, zero = 0;
  // Directory entries are 8 bytes, so 40 is the length of section 5 and 56 that of section 7. The
  // variable called ten holds 12, the byte length of six units.
  std::memcpy(r.data() + 2948 + 40, &ten, 4);
  // The rebuilt record carries no block; a length left at 4160 would point past its end.
  std::memcpy(r.data() + 2948 + 56, &zero, 4);  // no block section
  const char16_t labels[6] = {u'Y', u'e', u's', u'N', u'o', u'!'};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(labels);
  r.insert(r.end(), p, p + 12);
  OrvDbField g;
  // The 12 bytes are split into halves of three units, and the last unit of each gives way to the
  // terminator: "Yes" becomes "Ye" and "No!" becomes "No".
  ASSERT_EQ(g.LoadFromBuffer(r.data(), static_cast<uint32_t>(r.size())), 1);
  EXPECT_EQ(std::u16string(g.OnLabel), u"Ye");
  EXPECT_EQ(std::u16string(g.OffLabel), u"No");
}

TEST(OrvDbFieldRecord, OlderForms) {
  // The 3124-byte form: CalcMode and ExSize further on, four sections.
  std::vector<uint8_t> old(3124, 0);
  int32_t size = 3124, type = 1, calcMode = 1, exSize = 9, calcLength = 32 + 6;
  std::memcpy(old.data(), &size, 4);
  std::memcpy(old.data() + 656, &type, 4);
  old[713] = 5;  // not read in this form
  std::memcpy(old.data() + 2840, &calcMode, 4);
  std::memcpy(old.data() + 2844, &exSize, 4);
  // The first directory length of this form stands at 2996: a 32-byte head and three units of two
  // bytes, 38 in all.
  std::memcpy(old.data() + 2996, &calcLength, 4);
  std::vector<uint8_t> head(32, 0);
  int32_t thirtyTwo = 32, units = 3;
  std::memcpy(head.data(), &thirtyTwo, 4);
  std::memcpy(head.data() + 16, &units, 4);
  old.insert(old.end(), head.begin(), head.end());
  const char16_t text[3] = {u'1', u'+', u'1'};
  old.insert(old.end(), reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + 6);
  QyMemFile file(old.data(), old.size(), 0, false);
  OrvDbField f;
  ASSERT_EQ(f.ReadOld(&file), 1);
  EXPECT_EQ(f.Type, 1);
  EXPECT_EQ(f.CalcMode, 1);
  EXPECT_EQ(f.ExSize, 9);
  // The 5 put at 713, where the current form keeps CmykColor, must not reach the field.
  EXPECT_EQ(f.CmykColor, 0);
  EXPECT_EQ(std::u16string(f.GetCalcText()), u"1+1");

  // The 1764-byte narrow form.
  std::vector<uint8_t> narrow(1764, 0);
  int32_t narrowSize = 1764, four = 4;
  std::memcpy(narrow.data(), &narrowSize, 4);
  // Names are single bytes in this form and are widened on reading; the zero after the sixth byte
  // ends the text.
  std::memcpy(narrow.data() + 16, "Height", 6);
  std::memcpy(narrow.data() + 336, &four, 4);
  uint32_t marker = kOrvRecordWordMarker;
  std::memcpy(narrow.data() + 1436, &marker, 4);
  QyMemFile nfile(narrow.data(), narrow.size(), 0, false);
  OrvDbField n;
  ASSERT_EQ(n.ReadLegacy(&nfile), 1);
  EXPECT_EQ(std::u16string(n.Name), u"Height");
  EXPECT_EQ(n.Type, 4);
  EXPECT_EQ(n.DateTimeType, 18);  // 0 reads as 18
  EXPECT_EQ(n.recordWord, kOrvRecordWordMarker);
}

TEST(OrvDbFieldRecord, ImpossibleSectionLengths) {
  OrvDbField f(1);
  f.TextA = u"abc";
  std::vector<uint8_t> b = Bytes(f);
  // Added to an offset of 3076 in 32 bits, the first length overflows; the second does not but
  // lies far past the end. The third is one byte more than "abc" takes, so it splits a unit and
  // pushes the later sections past the end.
  for (int32_t length : {0x7FFFFFF0, 1 << 30, 6 + 1}) {
    std::vector<uint8_t> bad = b;
    std::memcpy(bad.data() + 2948 + 8 * 4, &length, 4);  // TextA section
    OrvDbField g;
    EXPECT_EQ(g.LoadFromBuffer(bad.data(), static_cast<uint32_t>(bad.size())), 0) << length;
  }
  std::vector<uint8_t> negative = b;
  int32_t minus = -8;
  std::memcpy(negative.data() + 2948 + 8 * 4, &minus, 4);  // read as absent; the rest shifts
  OrvDbField g;
  // The return value is left open, since the sections after the negative length no longer line up;
  // only the empty TextA is required.
  g.LoadFromBuffer(negative.data(), static_cast<uint32_t>(negative.size()));
  EXPECT_EQ(g.TextA, u"");
}

TEST(OrvDbFieldRecord, AChartOrNoteDefinitionThatRefusesItsBytesFailsTheField) {
  // Dropped, the definition would be gone from the file at the next save:
  // the field record fails instead (and with it the table's load, 1003).
  OrvDbField f;
  Fill(f);
  const std::vector<uint8_t> b = Bytes(f);
  // The unaltered bytes must load first, with both definitions present, so that a refusal below
  // can come only from the changed size word.
  OrvDbField whole;
  ASSERT_EQ(whole.LoadFromBuffer(b.data(), static_cast<uint32_t>(b.size())), 1);
  ASSERT_NE(whole.chartDef, nullptr);
  ASSERT_NE(whole.noteDef, nullptr);
  for (int part : {2, 3}) {
    // The start of a section is found by adding up the lengths before it: 3710 for the chart (2)
    // and 4290 for the note (3).
    size_t at = 3076;
    for (int i = 0; i < part; ++i) at += static_cast<size_t>(At32(b, 2948 + 8 * i));
    std::vector<uint8_t> bad = b;
    // The directory is left as it was, so all sections still line up and only the definition
    // itself can object to its size.
    const int32_t wrongSize = At32(b, at) - 1;  // the definition's own size word
    std::memcpy(bad.data() + at, &wrongSize, 4);
    OrvDbField g;
    EXPECT_EQ(g.LoadFromBuffer(bad.data(), static_cast<uint32_t>(bad.size())), 0) << part;
  }
}
