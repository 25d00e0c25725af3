// Links between tables: resolving a field's link against a linked table,
// finding the linked records and reading linked values at each depth, the
// link guard against cycles, and calculated fields evaluated over a table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_calc_table.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_map.h"
#include "core/orv_base.h"
#include "foundation/qy_scoped_hook.h"
#include "found_project.h"

namespace {

void Name(OrvDbField* f, const char16_t* name) {
  std::memset(f->Name, 0, sizeof f->Name);
  std::memcpy(f->Name, name, std::char_traits<char16_t>::length(name) * 2);
}
void Copy(char16_t* to, const char16_t* text) {
  std::memset(to, 0, 512);
  std::memcpy(to, text, std::char_traits<char16_t>::length(text) * 2);
}

int AddNamed(OrvDb& db, int type, const char16_t* name) {
  db.AddFieldNamed(type, name, 0, 16);
  return db.GetFieldCount() - 1;
}

// A link field of the type: own value key (mode 0) or key lookup (mode 1,
// the local key field named by refField).
int AddLink(OrvDb& db, int type, const char16_t* name, const char16_t* linkedTitle, int mode,
            const char16_t* refField = u"") {
  auto* f = new OrvDbField(type);
  Name(f, name);
  f->DbLinkStatus = 1;
  f->DbLinkMode = mode;
  Copy(f->DbName, linkedTitle);
  Copy(f->KeyField, u"code");
  Copy(f->MapField, u"label");
  Copy(f->RefField, refField);
  db.AttachField(f);
  return db.GetFieldCount() - 1;
}

// The linked table: code (integer) and label (text), records 1 to 4 with
// codes 1, 2, 2, 3 and labels one, two, deux, three.
struct Linked {
  OrvDb table;
  Linked(const char16_t* title) {
    table.SetTitle(title);
    AddNamed(table, 1, u"code");
    AddNamed(table, 0, u"label");
    const int codes[] = {1, 2, 2, 3};
    const char16_t* labels[] = {u"one", u"two", u"deux", u"three"};
    table.AppendRecords(4, -99);
    for (int r = 1; r <= 4; ++r) {
      table.SetCellInt(0, r, codes[r - 1]);
      table.SetCellParsed(1, r, labels[r - 1], 0);
    }
  }
};

std::u16string Text(OrvDb& db, int field, int record, int depth) {
  char16_t buffer[256];
  db.GetCellTextAtDepth(field, record, buffer, 256, depth);
  return buffer;
}
std::u16string Display(OrvDb& db, int field, int record, int depth) {
  char16_t buffer[256];
  db.GetCellDisplayTextAtDepth(field, record, buffer, 256, depth);
  return buffer;
}

}  // namespace

TEST(OrvDbLinks, OwnValueLinkShowsTheStoredKeyAtDepthOneAndTheLinkedValueBeyond) {
  Linked linked(u"LinkCodesA");
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesA", 0);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 2);
  EXPECT_EQ(db.GetField(key)->LinkTableId, linked.table.GetObjectId());
  db.AppendRecords(3, -99);
  db.SetCellInt(key, 1, 3);
  db.SetCellInt(key, 2, 9);  // no match
  EXPECT_EQ(Text(db, key, 1, 1), u"3");
  EXPECT_EQ(Text(db, key, 1, 10), u"three");
  OrvDbCellRef ref;
  EXPECT_EQ(db.LocateCell(key, 1, &ref, 10), 2);
  EXPECT_EQ(ref.table, &linked.table);
  EXPECT_EQ(ref.record, 4);
  // No linked record: the stored key stands, answer 1.
  EXPECT_EQ(db.LocateCell(key, 2, &ref, 10), 1);
  EXPECT_EQ(Text(db, key, 2, 10), u"9");
  // The resolved field of the values is the linked label field.
  EXPECT_EQ(db.ResolveCellField(key, &ref, 10), 2);
  EXPECT_EQ(ref.table, &linked.table);
  EXPECT_EQ(db.GetCellType(key, 0, 10), 0);
  EXPECT_EQ(db.GetCellType(key, 0, 1), 1);
}

TEST(OrvDbLinks, KeyLookupFieldShowsTheLinkedValueEvenAtDepthOne) {
  Linked linked(u"LinkCodesB");
  OrvDb db;
  const int code = AddNamed(db, 0, u"mycode");  // a text key matched against integers
  const int lookup = AddLink(db, 0, u"shown", u"LinkCodesB", 1, u"mycode");
  EXPECT_EQ(db.GetField(lookup)->DbLinkStatus, 2);
  EXPECT_EQ(db.GetField(lookup)->GetValueSize(), 0);
  db.AppendRecords(1, -99);
  db.SetCellParsed(code, 1, u"1", 0);
  EXPECT_EQ(Text(db, lookup, 1, 1), u"one");
  // The key of a key-lookup field is its local key field's cell.
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(db.GetCellString(lookup, 1, 1, nullptr))), u"1");
}

TEST(OrvDbLinks, SeveralMatchesAreJoinedByTheMultiLinkSettings) {
  Linked linked(u"LinkCodesC");
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesC", 0);
  db.AppendRecords(1, -99);
  db.SetCellInt(key, 1, 2);
  std::vector<OrvDbCellRef> refs;
  EXPECT_EQ(db.EvaluateCell(key, 1, &refs, 10), 2);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].record, 2);
  EXPECT_EQ(refs[1].record, 3);
  int32_t end = 0;
  EXPECT_EQ(db.FindLinkedRecord(key, 1, &end), 2);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(Display(db, key, 1, 10), u"two deux");
  db.GetField(key)->Options = u"MultiLinkBottom=1\r\nMultiLinkSep=\" / \"";
  EXPECT_EQ(Display(db, key, 1, 10), u"deux");
  db.GetField(key)->Options = u"MultiLinkSep=\"+\"";
  EXPECT_EQ(Display(db, key, 1, 10), u"two+deux");
  // Depth 1 reads the stored key.
  EXPECT_EQ(Text(db, key, 1, 1), u"2");
}

TEST(OrvDbLinks, LinkIndexEntriesAreTriedFirstAndStaleOnesDropped) {
  Linked linked(u"LinkCodesD");
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesD", 0);
  db.AppendRecords(2, -99);
  db.SetCellInt(key, 1, 3);
  db.SetCellInt(key, 2, 1);
  OrvDbField* f = db.GetField(key);
  f->linkIndex.assign(db.GetCapacity(), 0);
  EXPECT_EQ(db.FindLinkedRecord(key, 1, nullptr), 4);
  EXPECT_EQ(f->linkIndex[1], 4);  // the match found is kept
  f->linkIndex[2] = 3;            // stale: record 3 has code 2
  EXPECT_EQ(db.FindLinkedRecord(key, 2, nullptr), 3);  // trusted without a run end
  int32_t end = 0;
  EXPECT_EQ(db.FindLinkedRecord(key, 2, &end), 1);  // verified, dropped, searched again
  EXPECT_TRUE(f->linkIndex.empty());
  // A verified entry answers every matching record from it: code 2 is held
  // by records 2 and 3.
  db.SetCellInt(key, 1, 2);
  f->linkIndex.assign(db.GetCapacity(), 0);
  f->linkIndex[1] = 2;
  end = 0;
  EXPECT_EQ(db.FindLinkedRecord(key, 1, &end), 2);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(f->linkIndex[1], 2);
  // Deleting records clears the lookup caches.
  f->linkIndex.assign(db.GetCapacity(), 0);
  db.DeleteRecords(2, 1, 0);
  EXPECT_TRUE(f->linkIndex.empty());
}

TEST(OrvDbLinks, ATrustedLinkIndexAnswersOnlyForRowsItHasEntriesFor) {
  Linked linked(u"LinkCodesI");
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesI", 0);
  db.AppendRecords(2, -99);
  db.SetCellInt(key, 1, 3);
  db.SetCellInt(key, 2, 1);
  db.SetCellInt(key, -3, 3);
  const int saved = OrvDbLinkIndexMode();
  OrvSetDbLinkIndexMode(1);
  OrvDbField* f = db.GetField(key);
  struct Case {
    const char* what;
    bool withIndex;
    int32_t record;
    int32_t match;
  };
  const Case cases[] = {
      {"a field without a link index is searched", false, 1, 4},
      {"a special row never uses the link index", true, -3, 4},
      {"a row with an entry takes it", true, 2, 1},
      {"a row whose entry is empty has no linked record", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->linkIndex.clear();
    if (c.withIndex) {
      f->linkIndex.assign(db.GetCapacity(), 0);
      f->linkIndex[2] = 1;
    }
    EXPECT_EQ(db.FindLinkedRecord(key, c.record, nullptr), c.match);
  }
  OrvSetDbLinkIndexMode(saved);
}

TEST(OrvDbLinks, FurtherMappingEntriesNarrowTheMatches) {
  Linked linked(u"LinkCodesE");
  const int second = AddNamed(linked.table, 0, u"side");
  linked.table.SetCellParsed(second, 2, u"L", 0);
  linked.table.SetCellParsed(second, 3, u"R", 0);
  OrvDb db;
  const int code = AddNamed(db, 1, u"mycode");
  const int side = AddNamed(db, 0, u"myside");
  auto* f = new OrvDbField(0);
  Name(f, u"shown");
  f->DbLinkStatus = 1;
  f->DbLinkMode = 1;
  Copy(f->DbName, u"LinkCodesE");
  Copy(f->KeyField, u"code");
  Copy(f->MapField, u"label");
  Copy(f->RefField, u"mycode");
  OrvDbLinkMapEntry entry;
  entry.use = 1;
  entry.localName = u"myside";
  entry.linkedName = u"side";
  OrvSetLinkMapEntry(*f, 0, entry);
  db.AttachField(f);
  const int shown = db.GetFieldCount() - 1;
  EXPECT_EQ(f->DbLinkStatus, 2);
  EXPECT_EQ(OrvGetLinkMapEntry(*f, 0).localIndex, side);
  db.AppendRecords(1, -99);
  db.SetCellInt(code, 1, 2);
  db.SetCellParsed(side, 1, u"R", 0);
  EXPECT_EQ(Text(db, shown, 1, 1), u"deux");
  // A mapping entry naming a missing field leaves the link unresolved.
  entry.linkedName = u"nothing";
  OrvSetLinkMapEntry(*f, 0, entry);
  db.ResolveFieldLinks(shown);
  EXPECT_EQ(f->DbLinkStatus, 1);
}

TEST(OrvDbLinks, LinksBetweenTwoTablesStopAtTheGuard) {
  OrvDb a, b;
  a.SetTitle(u"CycleA");
  b.SetTitle(u"CycleB");
  AddNamed(a, 1, u"code");
  AddNamed(b, 1, u"code");
  // Each table's label field links back to the other table's code.
  auto link = [](OrvDb& db, const char16_t* other) {
    auto* f = new OrvDbField(1);
    Name(f, u"label");
    f->DbLinkStatus = 1;
    Copy(f->DbName, other);
    Copy(f->KeyField, u"code");
    Copy(f->MapField, u"label");
    db.AttachField(f);
  };
  link(a, u"CycleB");
  link(b, u"CycleA");
  a.ResolveFieldLinks(1);
  b.ResolveFieldLinks(1);
  ASSERT_EQ(a.GetField(1)->DbLinkStatus, 2);
  ASSERT_EQ(b.GetField(1)->DbLinkStatus, 2);
  a.AppendRecords(1, -99);
  b.AppendRecords(1, -99);
  a.SetCellInt(0, 1, 1);
  a.SetCellInt(1, 1, 1);
  b.SetCellInt(0, 1, 1);
  b.SetCellInt(1, 1, 1);
  OrvDbCellRef ref;
  EXPECT_EQ(a.LocateCell(1, 1, &ref, 10), 1);
  std::vector<OrvDbCellRef> refs;
  EXPECT_EQ(a.EvaluateCell(1, 1, &refs, 10), 1);
  EXPECT_EQ(refs.size(), 1u);
}

TEST(OrvDbLinks, TheNameLookupIsAskedOnlyWithBitZeroOfDbLinkSearchEx) {
  Linked linked(u"LinkCodesF");
  const int saved = OrvDbLinkSearchEx();
  OrvSetDbLinkSearchEx(2);
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesF", 0);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 1);
  OrvSetDbLinkSearchEx(1);
  db.ResolveFieldLinks(key);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 2);
  OrvSetDbLinkSearchEx(saved);
  // Without a linked table the link falls back to unresolved.
  EXPECT_EQ(db.ResolveLinkAgainst(nullptr, key), 0);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 1);
  EXPECT_EQ(db.GetField(key)->LinkTableId, 0);
}

namespace {

int AddCalc(OrvDb& db, int type, const char16_t* name, const char16_t* expression) {
  auto* f = new OrvDbField(type);
  Name(f, name);
  f->CalcMode = 3;
  f->SetFieldCalc(expression);
  db.AttachField(f);
  return db.GetFieldCount() - 1;
}

}  // namespace

TEST(OrvDbCalcTable, CalculatedFieldsEvaluateOverTheTable) {
  OrvDb db;
  const int height = AddNamed(db, 4, u"高さ");
  const int name = AddNamed(db, 0, u"名称");
  const int twice = AddCalc(db, 4, u"倍", u"[高さ]*2");
  const int label = AddCalc(db, 0, u"表示", u"[名称]&\"-\"&[倍]");
  const int colour = AddCalc(db, 12, u"色", u"\"RGB(255,0,0)\"");
  db.AppendRecords(2, -99);
  db.SetCellDouble(height, 1, 1.25);
  db.SetCellDouble(height, 2, -4);
  db.SetCellParsed(name, 1, u"電柱", 0);
  EXPECT_NE(db.GetField(twice)->calcBlock->tokenCount, 0);  // compiled when attached
  EXPECT_DOUBLE_EQ(db.GetCellDouble(twice, 1, 1), 2.5);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(twice, 2, 1), -8);
  // Field values enter texts in their display form.
  EXPECT_EQ(Text(db, label, 1, 1), u"電柱-" + db.CellDisplayText(twice, 1));
  EXPECT_EQ(db.GetCellInt(colour, 1, 1), 255);
  // A calculation over a linked value.
  Linked linked(u"CalcLinked");
  const int key = AddLink(db, 1, u"code", u"CalcLinked", 0);
  const int joined = AddCalc(db, 0, u"結合", u"[code]&\"!\"");
  db.SetCellInt(key, 1, 3);
  EXPECT_EQ(Text(db, joined, 1, 1), u"three!");
}

TEST(OrvDbCalcTable, RankFieldsAndSuspendedCalculationsStoreTheirValues) {
  OrvDb db;
  const int height = AddNamed(db, 4, u"高さ");
  auto* rank = new OrvDbField(1);
  Name(rank, u"ランク");
  rank->CalcMode = 2;
  OrvRankDef def;
  Copy(reinterpret_cast<char16_t*>(def.head), u"高さ");
  def.SetCount(2);
  std::array<uint8_t, 24> entry{};
  OrvCalcRank r1{1, 0, 0, 10}, r2{2, 0, 10, 100};
  std::memcpy(entry.data(), &r1, 24);
  def.ranks.push_back(entry);
  std::memcpy(entry.data(), &r2, 24);
  def.ranks.push_back(entry);
  rank->SetRankDef(&def);
  db.AttachField(rank);
  const int rankField = db.GetFieldCount() - 1;
  db.AppendRecords(2, -99);
  db.SetCellDouble(height, 1, 5);
  db.SetCellDouble(height, 2, 50);
  EXPECT_EQ(db.GetCellInt(rankField, 1, 1), 1);
  EXPECT_EQ(db.GetCellInt(rankField, 2, 1), 2);
  // A suspended calculation keeps a column that receives the values of now.
  const int stored = AddCalc(db, 4, u"保存", u"[高さ]+1");
  db.GetField(stored)->Stored = 1;
  std::unique_ptr<OrvDbField> def2(db.GetField(stored)->Clone());
  def2->Stored = 1;
  db.ReplaceFieldDef(stored, def2.get(), nullptr);
  EXPECT_EQ(db.RefreshStoredCalcField(stored, nullptr), 1);
  EXPECT_GT(db.GetField(stored)->GetValueSize(), 0);
  db.SetCellDouble(height, 1, 100);  // the stored value does not follow
  EXPECT_DOUBLE_EQ(db.GetCellDouble(stored, 1, 1), 6);
  EXPECT_EQ(db.RefreshStoredCalcField(height, nullptr), 0);
}

// The column type of a link field for an outside database: with formatting
// the linked field types it and its linked values measure it; without, its
// own type stands.
TEST(OrvDbLinks, ALinkFieldsColumnTypeFollowsTheLinkWhenFormatting) {
  Linked linked(u"LinkCodesSql");
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesSql", 0);
  linked.table.GetField(1)->FieldSize = 16;
  db.AppendRecords(1, -99);
  db.SetCellInt(key, 1, 3);
  const std::vector<int> one = {key};
  EXPECT_EQ(OrvDbSqlTypeOfWidth(&db, 0, 0, &one, 8), u"\"code\" INTEGER");
  EXPECT_EQ(OrvDbSqlTypeOfWidth(&db, 1, 0, &one, 8), u"\"code\" VARCHAR(5)");  // "three"
}

namespace {
// The project's table by name and the table in its table folders, as the
// project module answers them; the folder search counts its calls.
struct FolderTables : OrvDbProjectTables {
  OrvDb* inProject = nullptr;
  OrvDb* inFolders = nullptr;
  int folderCalls = 0;
  OrvDb* FindDb(OrvBase*, const char16_t*) override { return inProject; }
  OrvDb* FindDbInFolders(OrvBase*, const char16_t*) override {
    ++folderCalls;
    return inFolders;
  }
};
}  // namespace

TEST(OrvDbLinks, TheTableFoldersAreAskedOnlyAfterTheProjectsTableLeftTheLinkUnresolved) {
  FoundProject project(7101);
  FolderTables tables;
  QyScopedHook<OrvDbProjectTables*> hook{&OrvSetDbProjectTables, &tables};
  const int saved = OrvDbLinkSearchEx();
  OrvSetDbLinkSearchEx(1);
  Linked good(u"LinkCodesGood");
  OrvDb broken;  // the named table, without the value field: status 1
  broken.SetTitle(u"LinkCodesH");
  AddNamed(broken, 1, u"code");
  OrvDb otherBroken;
  otherBroken.SetTitle(u"LinkCodesHx");
  AddNamed(otherBroken, 1, u"code");
  tables.inFolders = &good.table;
  // A key-lookup field whose key field is itself resolves to 1 against any
  // table with the key and value fields; an own-value link to a table
  // without the value field resolves to 0.
  const struct {
    const char* what;
    OrvDb* inProject;
    int mode;
    int folderCalls;
  } cases[] = {
      {"no table in the project (result 0)", nullptr, 0, 0},
      {"the project's table lacks the value field (result 0)", &otherBroken, 0, 0},
      {"the project's table leaves the key on itself (result 1)", &good.table, 1, 1},
  };
  for (const auto& c : cases) {
    tables.inProject = c.inProject;
    tables.folderCalls = 0;
    OrvDb db;
    db.SetOwnerProject(&project);
    const int key = AddLink(db, 1, u"code", u"LinkCodesH", c.mode, c.mode ? u"code" : u"");
    EXPECT_EQ(tables.folderCalls, c.folderCalls) << c.what;
    EXPECT_EQ(db.GetField(key)->DbLinkStatus, 1) << c.what;
  }
  OrvSetDbLinkSearchEx(saved);
}

TEST(OrvDbLinks, ANegativeDbLinkSearchExWithBitZeroStillAsksTheNameLookup) {
  Linked linked(u"LinkCodesI");
  const int saved = OrvDbLinkSearchEx();
  OrvSetDbLinkSearchEx(-1);
  OrvDb db;
  const int key = AddLink(db, 1, u"code", u"LinkCodesI", 0);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 2);
  OrvSetDbLinkSearchEx(-2);
  db.ResolveFieldLinks(key);
  EXPECT_EQ(db.GetField(key)->DbLinkStatus, 1);
  OrvSetDbLinkSearchEx(saved);
}
