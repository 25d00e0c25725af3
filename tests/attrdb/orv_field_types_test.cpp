#include "attrdb/orv_field_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrdb/orv_db_field.h"

TEST(OrvFieldTypes, TableLookups) {
  EXPECT_EQ(std::u16string(OrvFieldTypeName(2)), u"整数型(先行ゼロ）");
  EXPECT_EQ(std::u16string(OrvFieldTypeKeyword(27)), u"TextAttrib-B");
  EXPECT_EQ(OrvFieldTypeFromKeyword(u"integer64"), 3);
  EXPECT_EQ(OrvFieldTypeFromKeyword(u"NoSuchType"), 0);
  EXPECT_EQ(OrvFieldStorageType(23), 4);
  EXPECT_EQ(OrvFieldStorageType(32), 1);
  EXPECT_EQ(OrvFieldStorageType(9), 0);
  // Fraction (7) has no entry.
  EXPECT_EQ(OrvFieldStorageType(7), 0);
  EXPECT_EQ(std::u16string(OrvFieldTypeName(7)), u"");
  EXPECT_EQ(std::u16string(OrvFieldTypeEntry(99).keyword), u"");
  EXPECT_EQ(OrvFieldTypeTable()[kOrvFieldTypeCount].displayName[0], 0);
}

TEST(OrvFieldTypes, TextAlignLabels) {
  EXPECT_EQ(std::u16string(OrvTextAlignLabel(3)), u"左上");
  EXPECT_EQ(std::u16string(OrvTextAlignLabel(10)), u"右下");
  EXPECT_EQ(std::u16string(OrvTextAlignLabel(32)), u"特殊整列4");
}

TEST(OrvDbField, ValueWidthsByType) {
  struct Case {
    int type;
    int storage;
    int width;
  } cases[] = {{0, 0, 4},    {2, 1, 4},    {3, 3, 8},    {5, 5, 1},     {14, 5, 1},  {23, 4, 8},
               {10, 4, 8},   {8, 8, 16},   {11, 11, 108}, {13, 13, 40}, {17, 17, 1528}, {18, 18, 140},
               {22, 22, 104}, {26, 26, 104}, {24, 24, 12}, {25, 25, 316}, {27, 27, 0}, {30, 30, 4},
               {31, 31, 4},  {32, 1, 4},   {7, 0, 4}};
  for (const Case& c : cases) {
    OrvDbField f(c.type);
    EXPECT_EQ(f.GetStorageType(), c.storage) << c.type;
    EXPECT_EQ(f.GetValueSize(), c.width) << c.type;
  }
}

TEST(OrvDbField, CalculatedRankAndLinkFields) {
  OrvDbField f(4);
  f.CalcMode = 1;
  EXPECT_EQ(f.GetStorageType(), 98);
  EXPECT_EQ(f.GetValueSize(), 0);
  f.Stored = 1;
  EXPECT_EQ(f.GetValueSize(), 8);
  EXPECT_EQ(f.GetSetterType(), 4);
  f.CalcMode = 2;
  EXPECT_EQ(f.GetStorageType(), 97);
  EXPECT_EQ(f.GetSetterType(), 97);

  OrvDbField codeText(0), codeInt(4), lookup(4);
  codeText.DbLinkStatus = codeInt.DbLinkStatus = lookup.DbLinkStatus = 2;
  lookup.DbLinkMode = 1;
  EXPECT_EQ(codeText.GetStorageType(), 0);
  EXPECT_EQ(codeText.GetValueSize(), 4);
  EXPECT_EQ(codeInt.GetStorageType(), 1);
  EXPECT_EQ(codeInt.GetSetterType(), 1);
  EXPECT_EQ(lookup.GetStorageType(), 99);
  EXPECT_EQ(lookup.GetValueSize(), 0);
  EXPECT_EQ(lookup.IsDbLinkField(), 2);
  EXPECT_EQ(codeInt.GetLinkBlockKind(), 2);
}

TEST(OrvDbField, LegacyWidths) {
  OrvDbField text(0);
  text.CharSize = 10;
  EXPECT_EQ(text.GetLegacyValueSizeNarrow(), 12);
  EXPECT_EQ(text.GetLegacyValueSizeWide(), 24);
  OrvDbField circle(17);
  EXPECT_EQ(circle.GetLegacyValueSizeNarrow(), 320);
  EXPECT_EQ(circle.GetLegacyValueSizeWide(), 1528);
  circle.CalcMode = 3;
  circle.Stored = 1;
  EXPECT_EQ(circle.GetLegacyValueSizeWide(), 0);
}

TEST(OrvDbField, CellsSpareRowsNullFlagsAndStores) {
  OrvDbField f(1);
  f.fieldFlags = 1;
  ASSERT_TRUE(f.AllocateStorage(4));
  EXPECT_NE(f.CellWordPtr(-1), nullptr);
  EXPECT_NE(f.CellWordPtr(-20), nullptr);
  EXPECT_EQ(f.CellWordPtr(-21), nullptr);
  EXPECT_EQ(f.CellWordPtr(4), nullptr);
  EXPECT_NE(f.CellWordPtr(0), f.CellWordPtr(-1));
  f.SetNullFlag(-3, 1);
  EXPECT_EQ(f.IsNull(-3), 1);
  EXPECT_EQ(f.IsNull(3), 0);

  OrvDbField t(0);
  ASSERT_TRUE(t.AllocateStorage(3));
  EXPECT_EQ(t.GetCellSize(1), 2);
  ASSERT_EQ(t.SetText(1, u"abc"), 1);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(t.CellPtr(1))), u"abc");
  EXPECT_EQ(t.GetCellSize(1), 8);
  EXPECT_EQ(t.IsNull(1), 0);  // no null flags kept

  OrvDbField b(30);
  ASSERT_TRUE(b.AllocateStorage(2));
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(b.SetBlob(-2, bytes, 5), 1);
  uint32_t length = 0;
  const void* p = b.CellPtr(-2, &length);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(b.GetCellSize(-2), 5);
}

TEST(OrvDbField, FractionsAccessAndDefaults) {
  OrvFraction fr;
  OrvSetFraction(&fr, 7, 2);
  EXPECT_DOUBLE_EQ(OrvDbField::GetFractionValue(fr), 3.5);
  OrvSetFraction(&fr, 3, -4);
  EXPECT_EQ(fr.numerator, -3);
  EXPECT_EQ(fr.denominator, 4);
  OrvSetFraction(&fr, 1, 0);
  EXPECT_EQ(OrvDbField::GetFractionValue(fr), 0.0);
  OrvSetFractionDouble(&fr, 2.0);
  EXPECT_EQ(fr.numerator, 2000);
  EXPECT_EQ(fr.denominator, 1000);

  OrvDbField f;
  EXPECT_EQ(f.CharSize, 16);
  EXPECT_EQ(f.FieldSize, 64);
  EXPECT_EQ(f.DateTimeType, 18);
  EXPECT_EQ(std::u16string(f.BoolLabel(1)), u"On");
  EXPECT_EQ(std::u16string(f.BoolLabel(7)), u"***");
  EXPECT_TRUE(f.MeetsAccessLevel(0));
  f.ViewLevel = 3;
  EXPECT_FALSE(f.MeetsAccessLevel(0x102));
  EXPECT_TRUE(f.MeetsAccessLevel(3));
}

TEST(OrvDbField, CreationRecord) {
  _DBFIELD_DATA d;
  d.name = u"高さ";
  d.head = u"H=";
  d.type = 4;
  d.renderKey = 2;
  d.calcText = u"[a]+1";
  OrvDbField f;
  f.FromFieldData(d);
  EXPECT_EQ(std::u16string(f.Name), u"高さ");
  EXPECT_EQ(f.HeadHide, 0);
  EXPECT_EQ(f.TailHide, 1);
  EXPECT_EQ(f.RenderKey, 0);
  EXPECT_EQ(f.RenderSubKey, 1);
  EXPECT_EQ(f.CalcMode, 1);
  EXPECT_EQ(std::u16string(f.GetCalcText()), u"[a]+1");
  EXPECT_FALSE(f.IsCalcReady());
}

TEST(OrvDbField, DefinitionFromAnotherField) {
  OrvDbField d(12);
  std::memcpy(d.Name, u"色", 2);
  d.Disp1 = 4;
  d.RenderSubKey = 1;
  d.SetFieldCalc(u"RGB(1,2,3)");
  d.Hide[3] = 1;
  OrvDbField f;
  f.FromFieldDef(d);
  EXPECT_EQ(std::u16string(f.Name), u"色");
  EXPECT_EQ(f.Type, 12);
  EXPECT_EQ(f.Disp1, 4);
  EXPECT_EQ(f.RenderSubKey, 1);
  EXPECT_EQ(f.Hide[3], 1);
  EXPECT_EQ(f.CalcMode, 1);
  EXPECT_EQ(f.HeadHide, 1);
}
