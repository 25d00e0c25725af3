// The table's XML form: well formed for xmllint, and a table written and
// read back equals the original and writes the same document again.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/test_scratch.h"
#include "../support/xml_generated_stamp.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_xml.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"

namespace {


void Fill(OrvDb& t) {
  t.SetTitle(u"調査 <表> & \"記録\"");
  t.SetStatus(3);
  t.SetDispMode(2);
  t.SetLockField(1);
  t.SetMemo(u"メモ\r\n二行目");
  std::u16string face = u"ＭＳ ゴシック";
  std::fill(std::begin(t.font->lfFaceName), std::end(t.font->lfFaceName), u'\0');
  std::copy(face.begin(), face.end(), t.font->lfFaceName);
  t.font->lfHeight = -16;
  OrvDaoLink link;
  link.Mode = 2;
  link.Title = u"外部";
  link.Path = u"C:\\data\\a.mdb";
  link.Connect = u"DSN=survey;UID=ann;PWD=secret;";
  link.TableName = u"points";
  t.SetDaoLink(link, 0, 1);

  t.AddFieldNamed(kOrvFieldString, u"名前 <a>", 0, 1);
  t.AddFieldNamed(kOrvFieldInteger, u"n", 2, 1);
  t.AddFieldNamed(kOrvFieldReal, u"x", 1, 1);
  OrvDbField* x = t.GetField(2);
  x->Disp1 = 12;
  x->Disp2 = 3;
  x->DispFlags = kOrvDispExponent | kOrvDispCurrency;
  x->Hide[0] = 1;
  std::u16string head = u"約";
  std::copy(head.begin(), head.end(), x->Head);
  x->HeadHide = 0;
  t.AddFieldNamed(kOrvFieldDateTime, u"day", 0, 1);
  t.GetField(3)->DateTimeType = 0x10;
  t.GetField(3)->DateTimeTypeEx = 0x10;
  t.AddFieldNamed(kOrvFieldString, u"linked", 0, 1);
  OrvDbField* linked = t.GetField(4);
  linked->DbLinkStatus = 1;
  linked->DbLinkMode = 0;
  std::u16string db = u"other", key = u"key", map = u"value";
  std::copy(db.begin(), db.end(), linked->DbName);
  std::copy(key.begin(), key.end(), linked->KeyField);
  std::copy(map.begin(), map.end(), linked->MapField);
  auto* calc = new OrvDbField(kOrvFieldInteger);
  calc->CalcMode = 1;
  calc->SetFieldCalc(u"[n]*2+0*[名前 <a>]");
  t.AttachField(calc);
  t.SetFieldName(5, u"twice");

  t.SetRecordCount(3);
  const char16_t* names[] = {u"a, \"b\" <c> & d", u"二行\r\nの値", u""};
  for (int32_t r = 1; r <= 3; ++r) {
    t.SetCellParsed(0, r, names[r - 1], 0);
    t.SetCellInt(1, r, r * 10 - 25);
    t.SetCellDouble(2, r, r * 1.125);
    t.SetCellParsed(3, r, r == 2 ? u"" : u"2024/01/31", 0);
  }
  t.SetCellParsed(0, 0, u"初期値", 0);
  t.SetCellInt(1, -2, 7);
  t.AddSelected(2, 0);
  t.searchOptions.title = u"検索 & 条件";
}

void ExpectSame(OrvDb& a, OrvDb& b) {
  EXPECT_EQ(a.GetTitle(), b.GetTitle());
  EXPECT_EQ(a.GetStatus(), b.GetStatus());
  EXPECT_EQ(a.GetDispMode(), b.GetDispMode());
  EXPECT_EQ(a.GetLockField(), b.GetLockField());
  EXPECT_EQ(a.GetMemo(), b.GetMemo());
  EXPECT_EQ(std::u16string(a.font->lfFaceName), std::u16string(b.font->lfFaceName));
  EXPECT_EQ(a.font->lfHeight, b.font->lfHeight);
  EXPECT_EQ(a.GetDaoLink().TableName, b.GetDaoLink().TableName);
  EXPECT_EQ(a.GetDaoLink().Mode, b.GetDaoLink().Mode);
  EXPECT_EQ(a.HasDaoLinkDef(), b.HasDaoLinkDef());
  ASSERT_EQ(a.GetFieldCount(), b.GetFieldCount());
  for (int i = 0; i < a.GetFieldCount(); ++i) {
    const OrvDbField* f = a.GetField(i);
    const OrvDbField* g = b.GetField(i);
    SCOPED_TRACE(plat::ToUtf8(f->Name));
    EXPECT_EQ(std::u16string(f->Name), std::u16string(g->Name));
    EXPECT_EQ(f->Type, g->Type);
    EXPECT_EQ(f->Align, g->Align);
    EXPECT_EQ(f->DispFlags, g->DispFlags);
    EXPECT_EQ(f->Disp1, g->Disp1);
    EXPECT_EQ(f->Disp2, g->Disp2);
    EXPECT_EQ(f->Hide[0], g->Hide[0]);
    EXPECT_EQ(std::u16string(f->Head), std::u16string(g->Head));
    EXPECT_EQ(f->HeadHide, g->HeadHide);
    EXPECT_EQ(f->DbLinkStatus != 0, g->DbLinkStatus != 0);
    EXPECT_EQ(std::u16string(f->MapField), std::u16string(g->MapField));
    EXPECT_EQ(std::u16string(f->GetCalcText() ? f->GetCalcText() : u""),
              std::u16string(g->GetCalcText() ? g->GetCalcText() : u""));
    if (f->Type == kOrvFieldDateTime) EXPECT_EQ(f->DateTimeType, g->DateTimeType);
  }
  ASSERT_EQ(a.GetCount(0), b.GetCount(0));
  for (int32_t r = -2; r <= a.GetCount(0); ++r)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.CellText(i, r), b.CellText(i, r)) << i << " " << r;
  EXPECT_EQ(b.GetField(5)->CalcMode, 1);
  EXPECT_EQ(b.CellText(5, 3), a.CellText(5, 3)) << "the calculated field computes again";
  EXPECT_EQ(a.IsRecordSelected(2), b.IsRecordSelected(2));
  EXPECT_FALSE(b.IsRecordSelected(1));
  EXPECT_EQ(a.searchOptions.title, b.searchOptions.title);
}

TEST(OrvDbXml, TheFormIsWellFormedAndReadsBackEqual) {
  TestScratch scratch;
  OrvDb table;
  Fill(table);
  int code = -1;
  ASSERT_EQ(table.SaveXmlFile(scratch.Wide("t.ndvex"), &code, 0, 0), 1);
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path("t.ndvex") + "'").c_str()), 0);
  const std::string text = TestScratch::ReadFile(scratch.Path("t.ndvex"));
  EXPECT_EQ(text.find("secret"), std::string::npos) << "no password in the form";
  EXPECT_NE(text.find("<Font Name=\"ＭＳ ゴシック\" Height=\"12.0\"/>"), std::string::npos);
  EXPECT_NE(text.find("<Records Num=\"3\">"), std::string::npos);
  EXPECT_NE(text.find("<FieldDef Name=\"x\" Type=\"Real\" Align=\"CENTER\" Exponent=\"1\" Currency=\"1\""),
            std::string::npos);
  EXPECT_NE(text.find("Qdisp=\"0\"  DateTimeType=\"10\" DateTimeTypeEx=\"10\">"), std::string::npos);

  OrvDb back;
  ASSERT_EQ(back.ReadXmlPath(scratch.Wide("t.ndvex"), 0, 0, nullptr), 1);
  ExpectSame(table, back);
  ASSERT_EQ(back.SaveXmlFile(scratch.Wide("again.ndvex"), &code, 0, 0), 1);
  // The same document but for the minute each was written in.
  EXPECT_EQ(WithoutGeneratedStamp(TestScratch::ReadFile(scratch.Path("again.ndvex"))), WithoutGeneratedStamp(text))
      << "the copy writes the same document";
}

TEST(OrvDbXml, TypeAndAlignmentNames) {
  EXPECT_EQ(std::u16string(OrvDbTypeName(kOrvFieldString)), u"String");
  EXPECT_EQ(std::u16string(OrvDbTypeName(kOrvFieldEnum)), u"Enum");
  EXPECT_EQ(std::u16string(OrvDbTypeName(99)), u"");
  EXPECT_EQ(OrvDbTypeFromName(u"datetime"), kOrvFieldDateTime);
  EXPECT_EQ(OrvDbTypeFromName(u"nothing"), kOrvFieldString);
  EXPECT_EQ(std::u16string(OrvDbAlignName(2)), u"RIGHT");
  EXPECT_EQ(std::u16string(OrvDbAlignName(7)), u"LEFT");
  EXPECT_EQ(OrvDbAlignFromName(u"center"), 1);
  EXPECT_EQ(OrvDbAlignFromName(u"x"), 0);
}

// The other link form and the field parts the first table leaves out: an
// ADO link, a ranked field, a tail, the key bytes and the hidden switches.
TEST(OrvDbXml, AnAdoLinkRanksTailsAndKeysReadBackAndWriteTheSameDocument) {
  TestScratch scratch;
  OrvDb table;
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = u"DSN=survey;PWD=secret;";
  link.User = u"ann";
  link.SQL = u"SELECT * FROM p WHERE a < 3";
  link.TableName = u"p";
  link.ProcName = u"proc";
  table.SetAdoLink(link, 1, 1);
  table.AddFieldNamed(kOrvFieldReal, u"height", 1, 1);
  OrvDbField* height = table.GetField(0);
  std::u16string tail = u"m";
  std::copy(tail.begin(), tail.end(), height->Tail);
  height->TailHide = 0;
  height->DispKeyF = 1, height->DispKeyB = 2, height->RenderKey = 3;
  height->AttachKey = 5, height->SearchKey = 6, height->Qdisp = 7, height->Lock = 1;
  height->Hide[1] = 1, height->Hide[2] = 1, height->Hide[3] = 1;
  height->FieldSize = 12, height->ModeEx = 3;
  OrvRankDef rank;
  const std::u16string ref = u"class";
  std::memcpy(rank.head, ref.data(), ref.size() * sizeof(char16_t));
  for (int i = 0; i < 2; ++i) {
    std::array<uint8_t, 24> entry{};
    const int32_t value = 10 + i;
    const double from = i * 1.5, to = i * 1.5 + 1.5;
    std::memcpy(entry.data(), &value, 4);
    std::memcpy(entry.data() + 8, &from, 8);
    std::memcpy(entry.data() + 16, &to, 8);
    rank.ranks.push_back(entry);
  }
  rank.SetCount(2);
  height->SetRankDef(&rank);
  int code = -1;
  ASSERT_EQ(table.SaveXmlFile(scratch.Wide("ado.ndvex"), &code, 0, 0), 1);
  const std::string text = TestScratch::ReadFile(scratch.Path("ado.ndvex"));
  EXPECT_NE(text.find("<ADOLink"), std::string::npos);
  EXPECT_NE(text.find("<FieldRank"), std::string::npos);

  OrvDb back;
  ASSERT_EQ(back.ReadXmlPath(scratch.Wide("ado.ndvex"), 0, 0, nullptr), 1);
  EXPECT_EQ(back.GetAdoLink().Mode, 1);
  EXPECT_EQ(back.GetAdoLink().User, u"ann");
  EXPECT_EQ(back.GetAdoLink().SQL, link.SQL);
  EXPECT_EQ(back.GetAdoLink().TableName, u"p");
  EXPECT_EQ(back.GetAdoLink().ProcName, u"proc");
  ASSERT_EQ(back.GetFieldCount(), 1);
  const OrvDbField* read = back.GetField(0);
  EXPECT_EQ(std::u16string(read->Tail), u"m");
  EXPECT_EQ(read->TailHide, 0);
  EXPECT_EQ(read->SearchKey, 6);
  EXPECT_EQ(read->Hide[3], 1);
  EXPECT_EQ(read->FieldSize, 12);
  ASSERT_NE(read->rankDef, nullptr);
  EXPECT_EQ(read->rankDef->ranks.size(), 2u);
  ASSERT_EQ(back.SaveXmlFile(scratch.Wide("again.ndvex"), &code, 0, 0), 1);
  // The same document but for the minute each was written in.
  EXPECT_EQ(WithoutGeneratedStamp(TestScratch::ReadFile(scratch.Path("again.ndvex"))), WithoutGeneratedStamp(text))
      << "the copy writes the same document";
}

}  // namespace
