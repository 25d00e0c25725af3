/*
 * Exercises the operations that change a table's set of fields: adding or updating one by name,
 * redefining a column while its cells are kept or converted, moving, duplicating and deleting, and
 * settling keys and visible-field lists. Each test builds a small table in memory and applies its
 * calls in sequence, so later expectations rest on the state left by earlier ones. Field indexes
 * start at 0 and records at 1, while negative record numbers reach special rows that are converted
 * and renumbered along with the records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_bytes.h"

namespace {

std::vector<std::u16string> Names(OrvDb& db) {
  std::vector<std::u16string> names;
  for (int i = 0; i < db.GetFieldCount(); ++i) names.push_back(db.GetFieldName(i));
  return names;
}

}  // namespace

TEST(OrvDbFieldManagement, EnsureField) {
  OrvDb db;
  EXPECT_EQ(db.EnsureField(u"A", -1, 0, 16), 0);
  EXPECT_EQ(db.GetField(0)->Type, 0);
  EXPECT_EQ(db.EnsureField(u"B", 4, 0, 16), 1);
  // The lower-case name finds field B at index 1 instead of appending a third field, so the match
  // ignores case.
  EXPECT_EQ(db.EnsureField(u"b", -1, 0, 16), 1);  // a negative type changes nothing
  EXPECT_EQ(db.GetField(1)->Type, 4);
  EXPECT_EQ(db.EnsureField(u"B", 1, 2, 16), 1);
  EXPECT_EQ(db.GetField(1)->Type, 1);
  EXPECT_EQ(db.GetField(1)->Align, 2);
}

TEST(OrvDbFieldManagement, RedefineKeepsOrConvertsValues) {
  OrvDb db;
  db.AddFieldNamed(1, u"N", 0, 16);
  db.SetRecordCount(3);
  db.SetCellInt(0, 1, 10);
  db.SetCellInt(0, -4, 7);
  std::unique_ptr<OrvDbField> real(db.GetField(0)->Clone());
  real->Type = 4;
  ASSERT_EQ(db.ReplaceFieldDef(0, real.get(), nullptr), 1);
  EXPECT_EQ(db.GetField(0)->Type, 4);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(0, 1, 1), 10.0);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(0, -4, 1), 7.0);  // special rows too

  std::unique_ptr<OrvDbField> wide(db.GetField(0)->Clone());
  wide->Disp1 = 12;
  // Only Disp1 differs from the current definition, so the cells must stay at the same address; a
  // rebuilt column could hold equal values and still break pointers into it.
  const void* before = db.GetField(0)->CellWordPtr(1);
  ASSERT_EQ(db.ReplaceFieldDef(0, wide.get(), nullptr), 1);
  EXPECT_EQ(db.GetField(0)->Disp1, 12);
  EXPECT_EQ(db.GetField(0)->CellWordPtr(1), before);  // the column is kept
  EXPECT_EQ(db.ReplaceFieldDef(5, wide.get(), nullptr), 0);

  OrvDb e;
  auto* en = new OrvDbField(32);
  en->enumList = std::make_unique<OrvEnumList>();
  en->enumList->entries.resize(1);
  en->enumList->entries[0].value = 2;
  std::memcpy(en->enumList->entries[0].text, u"良好", 4);
  e.AttachField(en);
  e.SetRecordCount(1);
  e.SetCellInt(0, 1, 2);
  std::unique_ptr<OrvDbField> text(e.GetField(0)->Clone());
  text->Type = 0;
  // The cell holds 2, which becomes the label of the entry with that value, not the digit as text.
  ASSERT_EQ(e.ReplaceFieldDef(0, text.get(), nullptr), 1);
  EXPECT_EQ(e.CellText(0, 1), u"良好");

  OrvDb c;
  c.AddField(12, 0, 16);
  c.SetRecordCount(1);
  c.SetCellInt(0, 1, 0xFFFFFF);
  std::unique_ptr<OrvDbField> cmyk(c.GetField(0)->Clone());
  // The type stays 12 here; the changed CmykColor flag alone makes the values convert. Both
  // conversions end in 0 for different reasons: no ink at all is white in CMYK, while 0 in RGB is
  // black.
  cmyk->CmykColor = 1;
  ASSERT_EQ(c.ReplaceFieldDef(0, cmyk.get(), nullptr), 1);
  EXPECT_EQ(c.GetCellInt(0, 1, 1), 0);  // white is C0 M0 Y0 K0
  c.SetCellInt(0, 1, 100);               // K 100
  std::unique_ptr<OrvDbField> rgb(c.GetField(0)->Clone());
  rgb->CmykColor = 0;
  ASSERT_EQ(c.ReplaceFieldDef(0, rgb.get(), nullptr), 1);
  EXPECT_EQ(c.GetCellInt(0, 1, 1), 0);  // black
}

TEST(OrvDbFieldManagement, MoveDuplicateAndDelete) {
  OrvDb db;
  db.AddFieldNamed(1, u"A", 0, 16);
  db.AddFieldNamed(1, u"B", 0, 16);
  db.AddFieldNamed(1, u"C", 0, 16);
  db.AddFieldNamed(1, u"D", 0, 16);
  db.AddFieldNamed(25, u"Note", 0, 16);
  db.SetRecordCount(2);
  uint8_t* note = db.GetField(4)->CellWordPtr(1);
  // A note cell keeps a field index at byte 8, which has to follow its field when others are
  // deleted.
  orv_value::SetI32(note, 8, 3);  // refers to field D
  uint8_t* special = db.GetField(4)->CellWordPtr(-2);
  orv_value::SetI32(special, 8, 2);  // refers to field C
  EXPECT_EQ(db.MoveField(1, 0, 0), 0);
  // The first argument is the place to insert before, the second the field moved: A goes before
  // index 2, giving B, A, C. Before index 1 it would already be in place, hence the 0 above.
  ASSERT_EQ(db.MoveField(2, 0, 0), 1);
  EXPECT_EQ(Names(db), (std::vector<std::u16string>{u"B", u"A", u"C", u"D", u"Note"}));
  ASSERT_EQ(db.DeleteField(2), 1);  // C goes; D becomes index 2
  EXPECT_EQ(Names(db), (std::vector<std::u16string>{u"B", u"A", u"D", u"Note"}));
  note = db.GetField(3)->CellWordPtr(1);
  special = db.GetField(3)->CellWordPtr(-2);
  EXPECT_EQ(orv_value::I32(note, 8), 2);
  // The reference to the deleted C also drops by one, from 2 to 1, and so now names A.
  EXPECT_EQ(orv_value::I32(special, 8), 1);
  db.SetCellInt(1, 1, 44);
  // A copy of field 1 (A) goes in at index 0 with its cells, so the 44 just written is read there.
  ASSERT_EQ(db.DuplicateField(0, 1, 0), 1);
  EXPECT_EQ(Names(db), (std::vector<std::u16string>{u"A", u"B", u"A", u"D", u"Note"}));
  EXPECT_EQ(db.GetCellInt(0, 1, 1), 44);
  EXPECT_EQ(db.DeleteAllFields(), 1);
  EXPECT_EQ(db.GetFieldCount(), 0);
}

TEST(OrvDbFieldManagement, RenderKeysAndVisibleFields) {
  OrvDb db;
  OrvBase layer;
  db.SetOwnerLayer(&layer, 1);
  db.AddFieldNamed(1, u"Class1", 0, 16);
  db.AddFieldNamed(1, u"Class2", 0, 16);
  db.AddFieldNamed(4, u"Width", 0, 16);
  db.AddFieldNamed(0, u"Name", 0, 16);
  for (int i = 0; i < 3; ++i) db.GetField(i)->RenderKey = 1;
  db.GetField(3)->RenderSubKey = 1;
  // Three fields claim the main key at once. The refresh leaves it to Class2, the later integer,
  // and turns the claim of the real Width into a sub key.
  db.RefreshFieldStates(0xFFFF);
  EXPECT_EQ(db.GetField(0)->RenderKey, 0);
  EXPECT_EQ(db.GetField(1)->RenderKey, 1);
  EXPECT_EQ(db.GetField(2)->RenderKey, 0);
  EXPECT_EQ(db.GetField(2)->RenderSubKey, 1);  // a real beside an integer key
  EXPECT_EQ(db.GetField(3)->RenderSubKey, 0);  // text may not be a sub key of arcs

  db.GetField(0)->Hide[2] = 1;
  db.GetField(1)->Hide[2] = 1;
  db.GetField(1)->SearchKey = 1;
  db.GetField(2)->ViewLevel = 5;
  std::vector<int> list;
  // Class1 and Class2 are both hidden in slot 2, yet Class2 is listed while its SearchKey is set.
  // Width is left out because its ViewLevel 5 exceeds the 1 passed.
  EXPECT_EQ(db.ListVisibleFields(2, &list, 1, 0), 2);
  EXPECT_EQ(list, (std::vector<int>{1, 3}));
  EXPECT_EQ(db.ListVisibleFields(2, &list, 5, 2), 2);
  EXPECT_EQ(list, (std::vector<int>{2, 3}));
  // Nothing but the listing calls ran since SearchKey was set to 1, so listing can change a field
  // and the order of the two calls matters.
  EXPECT_EQ(db.GetField(1)->SearchKey, 0);
}

TEST(OrvDbFieldManagement, ARebuiltFieldStaysAMainKeyOnlyForAKeyValueClass) {
  // An integer main key redefined (its column rebuilt) as each type: value
  // classes 1, 4, 7, 8, 9, 10, 12 and 16 keep the key, the others lose it.
  const struct {
    int type;
    uint8_t key;
  } cases[] = {{0, 0}, {3, 0}, {4, 1}, {6, 0}, {8, 1}, {9, 1}, {10, 1}, {12, 1}, {16, 1}, {23, 0}};
  for (const auto& c : cases) {
    OrvDb db;
    db.AddFieldNamed(1, u"K", 0, 16);
    db.SetRecordCount(2);
    db.SetCellInt(0, 1, 3);
    db.GetField(0)->RenderKey = 1;
    std::unique_ptr<OrvDbField> def(db.GetField(0)->Clone());
    def->Type = c.type;
    ASSERT_EQ(db.ReplaceFieldDef(0, def.get(), nullptr), 1);
    // A refused redefinition would leave an integer field with its key and pass the rows expecting
    // 1, so the new type is checked first.
    ASSERT_EQ(db.GetField(0)->Type, c.type);
    EXPECT_EQ(db.GetField(0)->RenderKey, c.key) << c.type;
  }
}
