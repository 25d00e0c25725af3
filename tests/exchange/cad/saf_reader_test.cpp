// The attribute file of SXF drawings: a ".saf" written by the test (checked
// well-formed by xmllint) fills the tables of the attribute figures' layers;
// a file cut short anywhere is reported and what came before it is kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "crs/coord_info.h"
#include "exchange/cad/saf_reader.h"
#include "exchange/cad/sxf_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "../ogr_table.h"
#include "../../support/test_scratch.h"

namespace {

// The tests write SAF text to a scratch file, parse it with SafReader::Read and carry the result
// into a project with ApplyToProject, which needs the figures that Read has collected. The fixture
// builds a project with one layer of four points, whose 複合図形 cells hold figure names; the number
// after $$ATRF$$ ties a point to the Figure element of that id. Expected values are then read back
// as table cells, field descriptions and parameters. kSaf is the shared input, and its repeated
// set number 2 and repeated figure 17 are deliberate: tests check that the first of each wins.
const char kSaf[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SxfAttributeXML date="2024-05-01" sxfFile="plan.sfc" version="1.0" application="CAD-X">
  <AttributeSet name="道路台帳" version="2" designedBy="国土交通省">2</AttributeSet>
  <AttributeSet name="later" version="9" designedBy="nobody">2</AttributeSet>
  <Figure id="17" name="橋梁">
    <AttrSetRef id="2" name="not this">
      <Attr name="径間" type="INN" unit="m">12</Attr>
      <AttrGroup name="構造">
        <Attr name="形式" type="STR">PC桁</Attr>
        <Attr name="番号" type="inn">012</Attr>
        <Attr name="幅員" type="RNN" unit="m">7.5</Attr>
        <Attr name="空欄" type="STR"/>
      </AttrGroup>
    </AttrSetRef>
    <AttributeSet name="B" version="1" designedBy="x">
      <Attr name="備考">second set &amp; more</Attr>
    </AttributeSet>
  </Figure>
  <Figure id="17" name="ignored"><AttributeSet name="Z"><Attr name="形式">no</Attr></AttributeSet></Figure>
  <Figure id="5" name="側溝">
    <AttributeSet name="A" version="3" designedBy="y">
      <AttrGroup name="G"><Attr name="材質">コンクリート</Attr></AttrGroup>
    </AttributeSet>
  </Figure>
</SxfAttributeXML>
)";

// Builds the drawing side anew for every test. layer and table are plain pointers to what project
// was given, so a test must use them while project lives.
class SafReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saf = scratch.Write("plan.saf", kSaf);
    SxfImport reader;
    CoordInfo info;
    layer = reader.CreateLayer(info.GetBlock(), u"L");
    project.AddLayer(layer);
    // Points whose figure names name figures 17 and 5, none and an unknown one.
    const char16_t* figures[] = {u"$$ATRF$$17$橋梁$ZZ", u"$$ATRF$$5", u"plain", u"$$ATRF$$99$"};
    // The point table of a layer made by CreateLayer already has the 複合図形 field, so the loop below
    // can fill it without adding one.
    table = layer->GetKindDb(kOrvKindPoint);
    figureField = table->FindField(u"複合図形");
    for (const char16_t* figure : figures) {
      _FPOINT at(1, 2);
      // The tests address these points by number: records 1 to 4 follow the order of figures, so a
      // new entry belongs at the end of that array.
      const int n = layer->AddPoint(1, &at, 0);
      table->SetCellParsed(figureField, n, figure, 0);
    }
  }
  std::u16string Cell(int record, const char16_t* field) {
    const int index = table->FindField(field);
    return index < 0 ? u"<none>" : table->CellText(index, record);
  }

  TestScratch scratch;
  std::string saf;
  OrvMgr project;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  int figureField = -1;
};

TEST_F(SafReaderTest, TheFileIsWellFormedXml) {
  int status = -1;
  // The redirection puts xmllint's complaints into said, which is printed when the status is not
  // 0.
  const std::string said = RunCommand("xmllint --noout '" + saf + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
}

TEST_F(SafReaderTest, FiguresFillTheRecordsThatNameThem) {
  SafReader reader;
  ASSERT_EQ(reader.Read(plat::FromUtf8(saf), nullptr), kSafRead);
  // kSaf has three Figure elements but two distinct ids, 17 and 5.
  EXPECT_EQ(reader.figures.size(), 2u);
  EXPECT_EQ(reader.figures.at(u"17").name, u"橋梁") << "a second figure of an id is ignored";
  reader.ApplyToProject(&project);

  // The attributes of the SxfAttributeXML element are stored under that prefix on the project, the
  // layer and the table alike; one of them is checked at each place.
  EXPECT_EQ(project.GetParam(u"SxfAttributeXML_application"), u"CAD-X");
  EXPECT_EQ(layer->GetParam(u"SxfAttributeXML_date"), u"2024-05-01");
  EXPECT_EQ(table->GetParam(u"SxfAttributeXML_sxfFile"), u"plan.sfc");

  // Figure 17: the set by reference takes the first definition of number 2.
  EXPECT_EQ(Cell(1, u"Name"), u"橋梁");
  // Figure 17 has three groups: 構造, the loose 径間 of the first set and the loose 備考 of the second.
  // They take GName, GName2 and GName3, and the loose ones stay empty.
  EXPECT_EQ(Cell(1, u"GName"), u"構造");
  EXPECT_EQ(Cell(1, u"GName2"), u"") << "the loose attributes' group comes after the named one";
  EXPECT_EQ(Cell(1, u"径間"), u"12");
  EXPECT_EQ(Cell(1, u"形式"), u"PC桁");
  // The leading zero survives because the lower-case type "inn" makes a field of type 0, as "STR"
  // does; with "INN" the field would have type 1.
  EXPECT_EQ(Cell(1, u"番号"), u"012");
  EXPECT_EQ(Cell(1, u"備考"), u"second set & more") << "the figure's second set";
  EXPECT_EQ(Cell(1, u"GName3"), u"");
  EXPECT_EQ(Cell(2, u"材質"), u"コンクリート");
  EXPECT_EQ(Cell(2, u"GName"), u"G");
  EXPECT_EQ(Cell(3, u"Name"), u"") << "a record of no attribute figure";
  EXPECT_EQ(Cell(4, u"Name"), u"") << "an unknown figure";
  EXPECT_EQ(Cell(1, u"GName2"), u"");

  struct FieldCase {
    const char16_t* name;
    int32_t type;
    const char16_t* head;
    const char16_t* tail;
  };
  // Head repeats the type attribute as the file spells it and Tail the unit, empty when there is
  // none.
  const FieldCase fields[] = {
      {u"径間", 1, u"INN", u"m"}, {u"番号", 0, u"inn", u""}, {u"幅員", 9, u"RNN", u"m"}, {u"形式", 0, u"STR", u""},
  };
  for (const FieldCase& f : fields) {
    const OrvDbField* field = table->GetField(table->FindField(f.name));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Type, f.type) << plat::ToUtf8(f.name);
    EXPECT_EQ(std::u16string(field->Head), f.head) << plat::ToUtf8(f.name);
    EXPECT_EQ(std::u16string(field->Tail), f.tail) << plat::ToUtf8(f.name);
  }
  EXPECT_EQ(table->GetCellInt(table->FindField(u"径間"), 1, 0), 12);

  // The last set and group in the order of their names.
  EXPECT_EQ(table->GetParam(u"AttributeSetName"), u"道路台帳");
  // Version and designer belong to the set just named: 2, not the 9 of the second definition of
  // number 2, nor the 1 and 3 of the sets B and A.
  EXPECT_EQ(table->GetParam(u"AttributeSetVersion"), u"2");
  EXPECT_EQ(table->GetParam(u"AttributeSetDesignedBy"), u"国土交通省");
  // Of the group names G and 構造, the latter sorts last.
  EXPECT_EQ(table->GetParam(u"AttrGroupName"), u"構造");
}

// Figures and set definitions inside elements of other names, at the top
// or inside the root, are read as well.
TEST_F(SafReaderTest, FiguresInsideOtherElementsAreRead) {
  // Here SxfAttributeXML is not the root, the definition and figure 17 lie one element deeper, and
  // figure 5 stands outside SxfAttributeXML. The reference id 7 is matched with the text of the
  // AttributeSet element.
  const std::string wrapped = scratch.Write("wrapped.saf", R"(<?xml version="1.0" encoding="UTF-8"?>
<Export>
  <SxfAttributeXML date="2024-06-01" sxfFile="w.sfc" version="1.0" application="W">
    <Definitions><AttributeSet name="包まれた定義" version="4" designedBy="z">7</AttributeSet></Definitions>
    <Figures>
      <Figure id="17" name="中の図形"><AttrSetRef id="7"><Attr name="形式">箱桁</Attr></AttrSetRef></Figure>
    </Figures>
  </SxfAttributeXML>
  <Other><Figure id="5" name="外の図形"><AttributeSet name="A"><Attr name="材質">鋼</Attr></AttributeSet></Figure></Other>
</Export>
)");
  int status = -1;
  const std::string said = RunCommand("xmllint --noout '" + wrapped + "' 2>&1", &status);
  // Stops here on a malformed literal, so that a typing slip in it does not show up as a failure
  // of the reader.
  ASSERT_EQ(status, 0) << said;
  SafReader reader;
  ASSERT_EQ(reader.Read(plat::FromUtf8(wrapped), nullptr), kSafRead);
  ASSERT_EQ(reader.figures.size(), 2u);
  reader.ApplyToProject(&project);
  EXPECT_EQ(project.GetParam(u"SxfAttributeXML_application"), u"W");
  EXPECT_EQ(Cell(1, u"Name"), u"中の図形");
  EXPECT_EQ(Cell(1, u"形式"), u"箱桁");
  EXPECT_EQ(Cell(2, u"Name"), u"外の図形");
  EXPECT_EQ(Cell(2, u"材質"), u"鋼");
  EXPECT_EQ(table->GetParam(u"AttributeSetName"), u"包まれた定義");
}

// A file that does not exist gives kSafNotRead, while one that exists but holds no markup gives
// kSafIncomplete with an error text.
TEST_F(SafReaderTest, MissingAndBrokenFiles) {
  SafReader missing;
  EXPECT_EQ(missing.Read(scratch.Wide("none.saf"), nullptr), kSafNotRead);
  SafReader text;
  EXPECT_EQ(text.Read(plat::FromUtf8(scratch.Write("text.saf", "no markup at all")), nullptr), kSafIncomplete);
  EXPECT_FALSE(text.ErrorText().empty());
}

TEST_F(SafReaderTest, AFileCutShortAnywhereIsReportedAndKeepsWhatCameBefore) {
  const std::string whole = kSaf;
  // The first figure 17 is complete before this offset, so a longer cut must have kept it. The
  // search text has to match kSaf: if it were not found, the offset would be the largest size_t
  // and the check in the loop would never run.
  const size_t figure17End = whole.find("<Figure id=\"17\" name=\"ignored\"");
  // Lengths are bytes: 0, 100, 200 and so on, so a cut may fall inside a tag or a multi-byte
  // character. Length 0 is an empty file, which is also reported as incomplete.
  for (size_t length = 0; length < whole.size(); length += 100) {
    const std::string cut = scratch.Write("cut.saf", whole.substr(0, length));
    SafReader reader;
    EXPECT_EQ(reader.Read(plat::FromUtf8(cut), nullptr), kSafIncomplete) << length;
    EXPECT_FALSE(reader.ErrorText().empty()) << length;
    if (length > figure17End) EXPECT_EQ(reader.figures.count(u"17"), 1u) << length;
    // Applying a partly read file must work too; the same project takes the results of the
    // successive cuts.
    reader.ApplyToProject(&project);
  }
  // The uncut text under the same file name reads fully, which shows that the cuts caused the
  // failures above.
  SafReader reader;
  EXPECT_EQ(reader.Read(plat::FromUtf8(scratch.Write("cut.saf", whole)), nullptr), kSafRead);
}

}  // namespace
