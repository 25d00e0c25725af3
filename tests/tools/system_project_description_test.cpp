// The system project's text description: the shipped one reads without a
// fault and is the copy the program carries, bad lines are reported by
// number, the objects are added where the project lacks them, and the point
// symbols are drawn as their shapes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "tools/project_def_template.h"
#include "tools/system_project_description.h"

namespace {

// Binary mode keeps the line ends as they are in the file, so the comparison with the built-in
// text is byte for byte. A file that can't be opened gives an empty string, which the first test
// checks before it compares anything.
std::string ShippedText() {
  std::ifstream in(VELUNOR_SOURCE_DIR "/resources/system_project.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pixel (column, row from the top) as blue, green, red, alpha.
const uint8_t* Pixel(const PackedDib* dib, int column, int row) {
  const int height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
  // A positive biHeight means that the rows are stored bottom up, a negative one top down. In a
  // bottom-up bitmap 17 rows high, row 0 from the top is stored row 16 and row 16 is stored row 0.
  const int stored = dib->biHeight > 0 ? height - 1 - row : row;
  // Four bytes per column hold for 32-bit bitmaps only. The symbols that DrawDescribedSymbol
  // returns are checked for that depth before their pixels are read; the flattened 24-bit pattern
  // of a project can't be read this way.
  return QyDibBits(dib) + static_cast<size_t>(stored) * QyDibHeaderStride(*dib) + 4 * column;
}

TEST(SystemProjectDescription, TheShippedDescriptionIsTheBuiltInOne) {
  const std::string text = ShippedText();
  // Stops here when the resource file could not be read, so that a wrong path does not show up as
  // a difference between two descriptions.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(BuiltInSystemProjectText(), text) << "the program carries the description it was built with";
  std::u16string errors;
  const SystemProjectDescription description = ReadSystemProjectDescription(text, &errors);
  EXPECT_EQ(errors, u"");
  EXPECT_EQ(description.title, u"システムプロジェクト");
  ASSERT_EQ(description.layers.size(), 1u);
  EXPECT_EQ(description.layers[0].title, u"Survey");
}

TEST(SystemProjectDescription, BadLinesAreReportedByNumberAndPassedOver) {
  struct Case {
    const char* text;
    const char16_t* error;  // empty: read without a fault
  };
  const Case cases[] = {
      {"# a comment\n\nproject P\n", u""},
      {"layer L plane 9 JGD2011\nfield A Integer renderkey\ninitial A 3\n", u""},
      {"layer L plane 20 JGD2011\n", u"line 1: a plane layer needs a zone of 1 to 19 and a datum\r\n"},
      {"layer L plane 9 Bessel\n", u"line 1: a plane layer needs a zone of 1 to 19 and a datum\r\n"},
      {"layer L mercator\n", u"line 1: unknown coordinate system\r\n"},
      {"field A Integer\n", u"line 1: not understood\r\n"},
      {"layer L paper\nfield A Integr\n", u"line 2: unknown field type Integr\r\n"},
      {"layer L paper\ninitial B 1\n", u"line 2: no field B\r\n"},
      {"table T\nfield A Integer renderkey\n", u"line 2: not understood\r\n"},
      {"layer L paper\nfield A Integer renderkey link T Code Name\n", u""},
      {"layer L paper\nfield A Integer link T Code\n",
       u"line 2: a link names its table, the key field and the value field\r\n"},
      {"layer L paper\nfield A Integer link T Code Name extra\n",
       u"line 2: a link names its table, the key field and the value field\r\n"},
      {"layer L paper\nfield A Integer Name\n", u"line 2: not understood\r\n"},
      {"table T\nfield A Integer\nrecord 1 x\n", u"line 3: a record needs one value per field\r\n"},
      {"symbols S grey\n", u"line 1: the colour around symbols is magenta or white\r\n"},
      {"symbols S white\npoint 1 A star 9 0 0 0\n",
       u"line 2: a point needs a code, a caption, a shape, a size of 3 to 256 pixels and a colour\r\n"},
      {"symbols S white\r\npoint x A circle 9 0 0 0\r\n",
       u"line 2: a point needs a code, a caption, a shape, a size of 3 to 256 pixels and a colour\r\n"},
      {"point 1 A circle 9 0 0 0\n", u"line 1: not understood\r\n"},
  };
  for (const Case& c : cases) {
    std::u16string errors;
    ReadSystemProjectDescription(c.text, &errors);
    // The whole error text is compared, so a second message caused by the same bad line would fail
    // the case too.
    EXPECT_EQ(errors, c.error) << c.text;
  }
}

TEST(SystemProjectDescription, AddsWhatTheProjectLacks) {
  std::u16string errors;
  // One object of each kind: layer L, table T and symbols S. The layer names S for its points, and
  // E is the render key with an initial value.
  const SystemProjectDescription description = ReadSystemProjectDescription(
      "layer L plane 9 JGD2011\npoints S\nfield N Integer64\nfield E Integer renderkey\ninitial E 0\n"
      "table T\nfield Code Integer\nfield Name String\nrecord 7 七\n"
      "symbols S magenta\npoint 2 二 square 9 255 0 0 two.png\n",
      &errors);
  ASSERT_EQ(errors, u"");
  OrvMgr project(1);
  // An empty table that shares only its title with the described one. It has neither the described
  // fields nor the record 7, so the title alone decides that T is already there.
  auto* own = new OrvDb;
  own->SetTitle(u"T");
  project.AddDb(own);
  // Of the three described objects only L and S are added and counted. The same pointer coming
  // back for T shows that the table was neither replaced nor copied.
  EXPECT_EQ(AddDescribedObjects(description, project), 2) << "the project's own table T stays";
  EXPECT_EQ(project.FindDb(u"T"), own);
  // Now all three titles are present, so a second call adds nothing; the description can be
  // applied again to a project that already has its objects.
  EXPECT_EQ(AddDescribedObjects(description, project), 0);

  OrvLayer* layer = project.FindLayer(u"L");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetBlock().Type, kCoordPlane);
  EXPECT_EQ(layer->GetRectKei(), 9);
  EXPECT_EQ(*layer->GetKindTitle(kOrvKindPoint), u"S");
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetFieldCount(), 2);
  EXPECT_EQ(table->GetField(0)->Type, kOrvFieldInteger64);
  EXPECT_EQ(table->GetField(1)->RenderKey, 1);
  // Field 1 is E and record 0 is the initial record, the one before the numbered records that
  // start at 1.
  EXPECT_EQ(table->GetCellInt(1, 0, 0), 0) << "the initial record holds 0";

  RenderParams* symbols = project.FindRenderParams(u"S");
  ASSERT_TRUE(symbols);
  ASSERT_EQ(symbols->GetPntPatCount(), 1);
  const PntPat& pattern = symbols->GetPntPatAt(0)->Rec;
  // Code 2 becomes a range that starts and ends at 2, so the symbol stands for that single value
  // of the render key.
  EXPECT_EQ(pattern.Range0, 2);
  EXPECT_EQ(pattern.Range1, 2);
  EXPECT_EQ(std::u16string(pattern.Caption), u"二");
  EXPECT_EQ(GetPntPatKind(&pattern), 1) << "a bitmap symbol";
  EXPECT_EQ(pattern.tpMode, 1);
  // Magenta has equal red and blue bytes, so this value reads the same in either byte order and
  // does not test the order.
  EXPECT_EQ(pattern.ColorTP, 0xFF00FFu);
  // The hot spot of a symbol 9 pixels wide is its middle column: columns run from 0 to 8, which
  // puts it at 4.
  EXPECT_EQ(pattern.Spot.x, 4);
  // The bitmap is flattened as symbol files are: 24 bits, the transparent
  // colour around the shape.
  const auto* dib = reinterpret_cast<const PackedDib*>(pattern.PatternData);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(dib->biWidth, 9);
}

TEST(SystemProjectDescription, SymbolsAreDrawnAsTheirShapes) {
  struct Case {
    int shape;
    int column, row;  // a pixel outside the shape
  };
  // The shapes are drawn 17 pixels wide, so columns and rows run from 0 to 16 and the middle is 8.
  // The cross leaves the middle of its top edge free, which means that its arms run along the
  // diagonals; its corners would be the wrong place to look for a transparent pixel.
  const Case cases[] = {
      {kShapeCircle, 0, 0},
      {kShapeTriangle, 0, 0},
      {kShapeCross, 8, 0},
      {kShapeSquare, -1, -1},  // fills its box
  };
  for (const Case& c : cases) {
    DescribedSymbol symbol;
    symbol.shape = c.shape;
    symbol.size = 17;
    symbol.color = 0x3060C0;  // red 0xC0, green 0x60, blue 0x30
    PackedDib* dib = DrawDescribedSymbol(symbol);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, 32);
    // The middle pixel belongs to every shape in the table, so it must be opaque and carry the
    // plain colour, without the darkening of a rim.
    const uint8_t* centre = Pixel(dib, 8, 8);
    EXPECT_EQ(centre[3], 255) << c.shape;
    EXPECT_EQ(centre[2], 0xC0) << c.shape;
    EXPECT_EQ(centre[1], 0x60) << c.shape;
    EXPECT_EQ(centre[0], 0x30) << c.shape;
    // A column of -1 marks a shape without an outside pixel, and the check is skipped for it.
    if (c.column >= 0) EXPECT_EQ(Pixel(dib, c.column, c.row)[3], 0) << c.shape;
    // The bitmap belongs to the caller and is released with free, not delete.
    std::free(dib);
  }
  // The circle's rim is darker than its inside.
  DescribedSymbol circle;
  // The shape is left unset here: the test relies on a new DescribedSymbol being a circle.
  circle.size = 17;
  circle.color = 0x3060C0;
  PackedDib* dib = DrawDescribedSymbol(circle);
  ASSERT_TRUE(dib);
  // Column 8 of row 0 is the topmost point of the circle. Its alpha only has to be above 0, while
  // its red must stay below the 0xC0 found at the centre.
  const uint8_t* rim = Pixel(dib, 8, 0);
  EXPECT_GT(rim[3], 0);
  EXPECT_LT(rim[2], 0xC0);
  std::free(dib);
}

TEST(SystemProjectDescription, TheBuiltInTemplateCarriesTheStandardFields) {
  OrvMgr project(1);
  // The count matches the four objects looked up below: the layer Survey, the symbols Survey and
  // @Velunor, and the table M_Staff.
  EXPECT_EQ(AddSurveyTemplate(project), 4);
  OrvLayer* survey = project.FindLayer(u"Survey");
  ASSERT_TRUE(survey);
  OrvDb* table = survey->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(table);
  const char16_t* expected[] = {u"UIDNo", u"UIDSub", u"UID", u"StaffID", u"EndFlg", u"FriendlyName"};
  // Must stop the test on a mismatch, since the loop below uses the table's field count to index
  // the expected names.
  ASSERT_EQ(table->GetFieldCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < table->GetFieldCount(); ++i) EXPECT_EQ(std::u16string(table->GetFieldName(i)), expected[i]);
  EXPECT_EQ(table->GetField(table->FindField(u"EndFlg"))->RenderKey, 1) << "the symbols follow the survey status";
  RenderParams* symbols = project.FindRenderParams(u"Survey");
  ASSERT_TRUE(symbols);
  ASSERT_EQ(symbols->GetPntPatCount(), 3);
  // The symbols are stored in the order of their codes, so index and code agree: 0, 1 and 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(symbols->GetPntPatAt(i)->Rec.Range0, i) << "one symbol per EndFlg value";
  EXPECT_TRUE(project.FindRenderParams(u"@Velunor"));
  OrvDb* staff = project.FindDb(u"M_Staff");
  ASSERT_TRUE(staff);
  EXPECT_EQ(staff->GetFieldCount(), 2);
  EXPECT_EQ(staff->GetField(0)->Type, kOrvFieldInteger);
  // StaffID keeps the code and shows the staff's name: its own value is
  // the key of M_Staff's Code, shown as its Name.
  const OrvDbField* staffId = table->GetField(table->FindField(u"StaffID"));
  EXPECT_EQ(staffId->Type, kOrvFieldInteger);
  EXPECT_NE(staffId->DbLinkStatus, 0);
  EXPECT_EQ(staffId->DbLinkMode & 1, 0) << "the field's own value is the key";
  EXPECT_EQ(std::u16string(staffId->DbName), u"M_Staff");
  // The link is compared with the names M_Staff really has, field 0 as the key and field 1 as the
  // shown value. Renaming a field in the table without changing the link fails here.
  EXPECT_EQ(std::u16string(staffId->KeyField), std::u16string(staff->GetFieldName(0)));
  EXPECT_EQ(std::u16string(staffId->MapField), std::u16string(staff->GetFieldName(1)));
}

}  // namespace
