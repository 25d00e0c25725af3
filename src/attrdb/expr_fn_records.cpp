// The $ variables of the table and its records, and the functions over
// fields, linked values, named parameters and other tables of the project.
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_evaluator.h"
#include "attrdb/expr_project_services.h"
#include "attrdb/expr_table.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_lookup.h"
#include "core/orv_base.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_tidy_round.h"

namespace {
// Null until OrvCalcSetProjects installs a service. The code below tests it before calling through
// it, so with no service the variables give 0 or empty text. The pointer is not owned or deleted
// here, so the object has to outlive its installation.
OrvCalcProjects* project_service = nullptr;
}  // namespace

// Hands back the service that was set before, so a caller can install its own for a while and then
// restore the old one. Passing null uninstalls.
OrvCalcProjects* OrvCalcSetProjects(OrvCalcProjects* projects) {
  OrvCalcProjects* previous = project_service;
  project_service = projects;
  return previous;
}

namespace expr_fn {
namespace {

OrvDb* Db(const OrvCalcContext& c) { return c.Table().GetCalcDb(); }
// A layer that is not null implies a database that is not null. RenderCaption relies on this when
// it calls Db(c)->GetObjectKind() after testing just the layer.
OrvBase* Layer(const OrvCalcContext& c) { return Db(c) != nullptr ? Db(c)->GetOwnerLayer() : nullptr; }
OrvBase* Project(const OrvCalcContext& c) { return Db(c) != nullptr ? OrvOwnerProjectOf(Db(c)) : nullptr; }

// Table variables.
void IsInData(OrvCalcContext& c, double& n, std::u16string&) { n = Layer(c) != nullptr ? 1 : 0; }
void NumOfField(OrvCalcContext& c, double& n, std::u16string&) { n = c.Table().GetFieldCount(); }
void NumOfRec(OrvCalcContext& c, double& n, std::u16string&) { n = Db(c) != nullptr ? Db(c)->GetCount(2) : 0; }
void FieldIndex(OrvCalcContext& c, double& n, std::u16string&) { n = c.Field(); }
// Uses VariableRecord(), as IsSelected does, while SelRecIndex and the field functions use
// Record(). The two are separate calls on the context, so keep them apart when editing. Serves
// both $RecIndex and $ID.
void RecIndex(OrvCalcContext& c, double& n, std::u16string&) { n = c.VariableRecord(); }
void LayerType(OrvCalcContext& c, double& n, std::u16string&) {
  const int kind = Db(c) != nullptr ? Db(c)->GetObjectKind() : 0;
  // Kinds outside 1 to 4 count as no layer type: kind 3 gives 3, kind 5 gives 0, and so does any
  // kind when the table has no owner layer.
  n = Layer(c) != nullptr && kind >= 1 && kind <= 4 ? kind : 0;
}
void Pi(OrvCalcContext&, double& n, std::u16string&) { n = kQyPi; }

// The clock.
double Now() { return OrvDateFromTimeT(OrvCurrentTime()); }
void DateTimeNow(OrvCalcContext&, double& n, std::u16string&) { n = Now(); }
// The clock is a day serial, with whole days before the point and the time of day after it. A
// serial of 45000.75 gives 45000 here and 0.75, which is 18:00, in TimeNow.
void DateNow(OrvCalcContext&, double& n, std::u16string&) { n = QyFloorTidy(Now()); }
void TimeNow(OrvCalcContext&, double& n, std::u16string&) { n = std::fmod(Now(), 1.0); }

// The selection.
void IsSelected(OrvCalcContext& c, double& n, std::u16string&) {
  n = Db(c) != nullptr && Db(c)->IsRecordSelected(c.VariableRecord()) ? 1 : 0;
}
void SelRecNum(OrvCalcContext& c, double& n, std::u16string&) { n = Db(c) != nullptr ? Db(c)->CountValidSelected() : 0; }
void SelRecIndex(OrvCalcContext& c, double& n, std::u16string&) {
  int32_t position = 0;
  // FindSelected reports a position counted from 0. Adding 1 keeps 0 free to mean "not selected",
  // so the first selected record gives 1. The position is read only after the search has
  // succeeded.
  n = Db(c) != nullptr && Db(c)->FindSelected(c.Record(), &position) ? position + 1 : 0;
}

// Names and paths; a text variable's number is its text read as a number.
void Named(const std::u16string& value, double& n, std::u16string& text) {
  text = value;
  n = QyParseNumber(text.c_str());
}
void DbPath(OrvCalcContext& c, double& n, std::u16string& text) {
  // The table's own file comes first and the layer's file is asked for only when that path is
  // empty. If both are empty, the text is empty too.
  std::u16string path = c.Table().GetCalcFilePath(kOrvParamTable);
  if (path.empty()) path = c.Table().GetCalcFilePath(kOrvParamLayer);
  Named(path, n, text);
}
void PrjPath(OrvCalcContext& c, double& n, std::u16string& text) {
  Named(c.Table().GetCalcFilePath(kOrvParamProject), n, text);
}
void PrjFolder(OrvCalcContext& c, double& n, std::u16string& text) {
  const std::u16string path = c.Table().GetCalcFilePath(kOrvParamProject);
  // An empty project path is passed through as it is, so the folder is split only from a real
  // path.
  Named(path.empty() ? path : QySplitPath(path).GetFolder(), n, text);
}
void DbTitle(OrvCalcContext& c, double& n, std::u16string& text) { Named(Db(c) ? Db(c)->GetTitle() : u"", n, text); }
void LayerTitle(OrvCalcContext& c, double& n, std::u16string& text) {
  Named(Layer(c) ? Layer(c)->GetTitle() : u"", n, text);
}
void PrjTitle(OrvCalcContext& c, double& n, std::u16string& text) {
  Named(Project(c) ? Project(c)->GetTitle() : u"", n, text);
}
void DbFullTitle(OrvCalcContext& c, double& n, std::u16string& text) {
  OrvDbNameContext* names = OrvGetDbNameContext();
  // The name context can be null, so it is tested together with the table before the full name is
  // asked for; either one missing gives empty text.
  Named(names != nullptr && Db(c) != nullptr ? names->TableFullName(Db(c)) : u"", n, text);
}
void LayerFullTitle(OrvCalcContext& c, double& n, std::u16string& text) {
  OrvDbNameContext* names = OrvGetDbNameContext();
  Named(names != nullptr && Layer(c) != nullptr ? names->LayerFullName(Layer(c)) : u"", n, text);
}

// The project's view and folders.
void IsForeground(OrvCalcContext& c, double& n, std::u16string&) {
  // The project and the layer are passed on even when they are null, unlike in DispScale and
  // ViewRotation, which test the project first.
  n = project_service != nullptr && project_service->IsCurrentLayer(Project(c), Layer(c)) ? 1 : 0;
}
void DispScale(OrvCalcContext& c, double& n, std::u16string&) {
  n = project_service != nullptr && Project(c) != nullptr ? project_service->DisplayScale(Project(c)) : 0;
}
void ViewRotation(OrvCalcContext& c, double& n, std::u16string&) {
  n = project_service != nullptr && Project(c) != nullptr ? project_service->ViewRotation(Project(c)) : 0;
}
void DbFolder(OrvCalcContext& c, double& n, std::u16string& text) {
  // The last argument tells the service what the object beside it is: true goes with the table
  // here, false with the layer in LayerFolder.
  Named(project_service != nullptr ? project_service->FolderTitle(Project(c), Db(c), true) : u"", n, text);
}
void LayerFolder(OrvCalcContext& c, double& n, std::u16string& text) {
  Named(project_service != nullptr ? project_service->FolderTitle(Project(c), Layer(c), false) : u"", n, text);
}

// The third value is true exactly for the handlers that fill the text argument and false for those
// that set just the number. Keep it in step with the handler when adding an entry.
constexpr OrvCalcVariableEntry kVariables[] = {
    {u"$IsForeground", 0, false, IsForeground},
    {u"$DispScaleDenomi", 0, false, DispScale},
    {u"$ViewRot", 0, false, ViewRotation},
    {u"$DBFolder", 0, true, DbFolder},
    {u"$LayerFolder", 0, true, LayerFolder},
    {u"$IsInData", 0, false, IsInData},
    {u"$NumOfField", 0, false, NumOfField},
    {u"$NumOfRec", 0, false, NumOfRec},
    {u"$FieldIndex", 0, false, FieldIndex},
    {u"$RecIndex", 0, false, RecIndex},
    {u"$ID", 0, false, RecIndex},
    {u"$Time", 0, false, TimeNow},
    {u"$Date", 0, false, DateNow},
    {u"$DateTime", 0, false, DateTimeNow},
    {u"$IsSelected", 0, false, IsSelected},
    {u"$SelRecNum", 0, false, SelRecNum},
    {u"$SelRecIndex", 0, false, SelRecIndex},
    {u"$LayerType", 0, false, LayerType},
    {u"$PI", 0, false, Pi},
    {u"$DBPath", 0, true, DbPath},
    {u"$PrjPath", 0, true, PrjPath},
    {u"$PrjFolder", 0, true, PrjFolder},
    {u"$DBTitle", 0, true, DbTitle},
    {u"$LayerTitle", 0, true, LayerTitle},
    {u"$PrjTitle", 0, true, PrjTitle},
    {u"$DBFullTitle", 0, true, DbFullTitle},
    {u"$LayerFullTitle", 0, true, LayerFullTitle},
};

// Field arguments arrive as doubles and are rounded, not cut, so a computed 2.9999999 still means
// field 3. No range is checked here; the users of the index do that.
int FieldOf(double x) { return Rounded(x); }

int SearchField(OrvCalcContext& c) {
  // An unknown name gives a negative index, the same sign LookUp tests for. FieldData and the link
  // functions reject negative indexes, so the result can be passed straight on to them.
  return Number(c, 1, c.Table().FindField(std::u16string(c.Text(c.Top())).c_str()));
}

// The cell of a field as display text in an access mode; the number read
// from the text.
int FieldData(OrvCalcContext& c) {
  // With too few operands the function returns 0 before it reads a single one. The other functions
  // here that take several arguments begin the same way, with their own count.
  if (c.Size() < 2) return 0;
  const int field = FieldOf(Num(c, 2, 0));
  const int mode = Rounded(Num(c, 2, 1));
  std::u16string text;
  if (field >= 0 && field < c.Table().GetFieldCount()) {
    std::vector<char16_t> buffer(c.TextLength(), 0);
    // A mode of 0 or less is read as 1, so -3 becomes 1 while 2 stays 2. The buffer is taken over
    // only when the call reports success; otherwise the text stays empty.
    if (c.Table().GetCellLinkedText(field, c.Record(), buffer.data(), c.TextLength(), mode > 0 ? mode : 1, 0))
      text = buffer.data();
  }
  return Text(c, 2, text, QyParseNumber(text.c_str()), true);
}

// The n-th linked value of a field (from the end when asked), with its
// number.
int LinkedValue(OrvCalcContext& c, int n, int field, int index, int fromEnd) {
  // The buffer starts zeroed and the number starts at 0, so a field out of range yields empty text
  // and 0 without a fetch. Unlike in FieldData, the number comes from the fetch itself and is not
  // parsed from the text.
  std::vector<char16_t> buffer(c.TextLength(), 0);
  double number = 0;
  if (field >= 0 && field < c.Table().GetFieldCount())
    OrvCalcFetchLinked(c.Table(), field, c.Record(), buffer.data(), c.TextLength(), &number, 10, index, fromEnd);
  return Text(c, n, buffer.data(), number);
}

int MultiLink(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return LinkedValue(c, 2, FieldOf(Num(c, 2, 0)), Rounded(Num(c, 2, 1)), 0);
}

int MultiLinkEx(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  // Only a third argument that rounds to exactly 1 counts from the end: 1.2 does, while 0 and 2
  // count from the start as MultiLink does.
  return LinkedValue(c, 3, FieldOf(Num(c, 3, 0)), Rounded(Num(c, 3, 1)), Rounded(Num(c, 3, 2)) == 1 ? 1 : 0);
}

// The linked values of a link field for the evaluated record; none for a
// field that takes its value from the table itself.
std::vector<OrvCalcCellValue> LinkedValues(OrvCalcContext& c, int field) {
  std::vector<OrvCalcCellValue> values;
  // This also catches the negative index of an unknown field name, so MultiLinkNum and
  // MultiLinkSum need no test of their own and give 0.
  if (field < 0 || field >= c.Table().GetFieldCount()) return values;
  // Only link status 2 goes on to the fetch. Without a database there is no status to ask for, and
  // the table is queried directly.
  if (Db(c) != nullptr && Db(c)->GetFieldLinkStatus(field) != 2) return values;
  c.Table().GetCalcLinkedValues(field, c.Record(), 10, values);
  return values;
}

int NumOfMultiLink(OrvCalcContext& c) {
  return Number(c, 1, static_cast<double>(LinkedValues(c, FieldOf(c.Number(c.Top()))).size()));
}

int MultiLinkNum(OrvCalcContext& c) {
  // Counts like NumOfMultiLink, but the argument is the field's name instead of its index.
  const int field = c.Table().FindField(std::u16string(c.Text(c.Top())).c_str());
  return Number(c, 1, static_cast<double>(LinkedValues(c, field).size()));
}

int MultiLinkSum(OrvCalcContext& c) {
  // At most this many units of each value are parsed for the sum; the rest of a longer text is
  // ignored. Values "12" and "3.5" add up to 15.5, and no linked values give 0.
  constexpr size_t kReadUnits = 99;
  const int field = c.Table().FindField(std::u16string(c.Text(c.Top())).c_str());
  double sum = 0;
  for (const OrvCalcCellValue& value : LinkedValues(c, field))
    sum += QyParseNumber(value.text.substr(0, kReadUnits).c_str());
  return Number(c, 1, sum);
}

// A named parameter; its number is its text read as an integer.
template <int Level>
int KeyPair(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string key = c.Text(i);
  // A table that has a database but no owner layer has no layer parameters: the key comes back as
  // the result, with its number unchanged. Without a database the test does not apply and the
  // parameter is still asked for.
  if (Level == kOrvParamLayer && Layer(c) == nullptr && Db(c) != nullptr) {
    const std::u16string unchanged = key;
    return Text(c, 1, unchanged, c.Number(i));
  }
  const std::u16string value = c.Table().GetCalcParameter(Level, key.c_str());
  // Only the number is cut to an integer, towards zero: the text "12.9" stays whole and gets the
  // number 12, and "-3.7" gets -3.
  return Text(c, 1, value, std::trunc(QyParseNumber(value.c_str())));
}

// Lookups that are active at once, across threads; the eleventh is refused.
std::atomic<int> active_lookups{0};
constexpr int kMostLookups = 10;

// The result field's text of the first live record of the table whose key
// field matches the key: integer keys by value, other keys by exact text.
std::u16string LookUp(OrvDb* table, const std::u16string& keyField, const std::u16string& resultField,
                      const std::u16string& key) {
  if (table == nullptr || OrvOwnerProjectOf(table) == nullptr) return {};
  // Ties the count to the scope, so each return below, and an exception as well, gives the slot
  // back. The null test above comes earlier and takes no slot.
  struct Guard {
    Guard() { ++active_lookups; }
    ~Guard() { --active_lookups; }
  } guard;
  // The guard has already counted this call, hence "greater than": the tenth lookup sees 10 and
  // runs, the eleventh sees 11 and returns. The refused call also lowers the count again on its
  // way out.
  if (active_lookups > kMostLookups) return {};
  // A table still to be loaded is loaded first.
  table->LoadDeferred(0, nullptr);
  const int keyIndex = table->FindField(keyField.c_str());
  const int resultIndex = table->FindField(resultField.c_str());
  if (keyIndex < 0 || resultIndex < 0) return {};
  const int type = table->GetCellType(keyIndex, 1, 1);
  if (type < 0) return {};
  constexpr int kKeyUnits = 4000;
  const bool integerKey = type == 1;
  // For an integer key the text is parsed once and its fraction dropped, so a key of "12.7" looks
  // for 12.
  const int32_t wanted = integerKey ? static_cast<int32_t>(QyParseNumber(key.c_str())) : 0;
  std::vector<char16_t> cell(kKeyUnits, 0);
  // Records are numbered from 1, and the upper bound is included. The scan stops at the first
  // match, so of duplicate keys the lowest live record wins: with keys 5, 7, 7, a search for 7
  // reads record 2.
  for (int32_t record = 1; record <= table->GetCount(0); ++record) {
    if (!table->IsRecordLive(record)) continue;
    bool match = false;
    if (integerKey) {
      match = table->GetCellInt(keyIndex, record, 1) == wanted;
    } else {
      // The buffer is shared by all passes. Emptying it first keeps the previous record's text
      // from being compared again if the read writes nothing.
      cell[0] = 0;
      table->GetCellTextAtDepth(keyIndex, record, cell.data(), kKeyUnits, 1);
      match = key == cell.data();
    }
    if (match) return table->CellText(resultIndex, record);
  }
  // No match gives the same empty text as a refused lookup, a missing field or a matching record
  // whose result cell is empty; callers cannot tell these apart.
  return {};
}

int DbLookup(OrvCalcContext& c) {
  if (c.Size() < 4) return 0;
  OrvDb* table = nullptr;
  OrvBase* project = Project(c);
  OrvDbProjectTables* tables = OrvGetDbProjectTables();
  const std::u16string name = Txt(c, 4, 0);
  if (project != nullptr && tables != nullptr) {
    // The folder search has priority, and the plain search by name runs only when it finds
    // nothing. A table still null after both is turned away by LookUp, which yields empty text.
    table = tables->FindDbInFolders(project, name.c_str());
    if (table == nullptr) table = tables->FindDb(project, name.c_str());
  }
  const std::u16string found = LookUp(table, Txt(c, 4, 1), Txt(c, 4, 2), Txt(c, 4, 3));
  return Text(c, 4, found, QyParseNumber(found.c_str()), true);
}

// The same in the attribute table of an object kind of a layer of the
// table's project.
int LayerDbLookup(OrvCalcContext& c) {
  if (c.Size() < 5) return 0;
  // The object kind is truncated, while field indexes are rounded: 2.9 means kind 2 here.
  OrvDb* table = project_service != nullptr && Project(c) != nullptr
                     ? project_service->LayerTable(Project(c), Txt(c, 5, 0).c_str(), Truncated(Num(c, 5, 1)))
                     : nullptr;
  const std::u16string found = LookUp(table, Txt(c, 5, 2), Txt(c, 5, 3), Txt(c, 5, 4));
  return Text(c, 5, found, QyParseNumber(found.c_str()), true);
}

// The same in a layer of any open project, found by its exact title.
int ProjectLayerDbLookup(OrvCalcContext& c) {
  if (c.Size() < 6) return 0;
  OrvBase* project = project_service != nullptr ? project_service->OpenProject(Txt(c, 6, 0).c_str()) : nullptr;
  // A project that is not null can only have come from the service, so testing the project covers
  // the service too. The evaluated table's own project plays no part in this lookup.
  OrvDb* table =
      project != nullptr ? project_service->LayerTable(project, Txt(c, 6, 1).c_str(), Truncated(Num(c, 6, 2))) : nullptr;
  const std::u16string found = LookUp(table, Txt(c, 6, 3), Txt(c, 6, 4), Txt(c, 6, 5));
  return Text(c, 6, found, QyParseNumber(found.c_str()), true);
}

// The caption of a class code in the rendering parameters the owner layer
// names for the table's kind; the number stays the code's.
int RenderCaption(OrvCalcContext& c) {
  if (c.Size() < 1) return 0;
  const double code = Num(c, 1, 0);
  std::u16string caption;
  // The code is rounded only for the search. A code of 2.4 finds the caption of class 2, while the
  // number returned stays 2.4.
  if (project_service != nullptr && Layer(c) != nullptr)
    caption = project_service->LayerRenderCaption(Project(c), Layer(c), Db(c)->GetObjectKind(), Rounded(code));
  return Text(c, 1, caption, code);
}

// The same in the rendering parameters of a title, for the given kind; the
// number stays the first argument's.
int RenderCaptionEx(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  // The first argument is read both ways: its text is the title to search by, and its number is
  // passed through to the result.
  const double first = Num(c, 3, 0);
  const std::u16string caption =
      project_service != nullptr
          ? project_service->RenderCaption(Project(c), Txt(c, 3, 0).c_str(), Rounded(Num(c, 3, 1)), Rounded(Num(c, 3, 2)))
          : std::u16string();
  return Text(c, 3, caption, first);
}

// The handlers are local to this file, so a function can be reached from outside only through its
// entry here. The three KeyPair entries share one body and differ just in the parameter level.
constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"RenderCaption", 0, RenderCaption},
    {u"RenderCaptionEx", 0, RenderCaptionEx},
    {u"LDBLookup", 0, LayerDbLookup},
    {u"PLDBLookup", 0, ProjectLayerDbLookup},
    {u"SearchField", 0, SearchField},
    {u"FieldData", 0, FieldData},
    {u"MultiLink", 0, MultiLink},
    {u"MultiLinkEx", 0, MultiLinkEx},
    {u"NumOfMultiLink", 0, NumOfMultiLink},
    {u"MultiLinkNum", 0, MultiLinkNum},
    {u"MultiLinkSum", 0, MultiLinkSum},
    {u"KeyPair", 0, KeyPair<kOrvParamTable>},
    {u"LayerKeyPair", 0, KeyPair<kOrvParamLayer>},
    {u"PrjKeyPair", 0, KeyPair<kOrvParamProject>},
    {u"DBLookup", 0, DbLookup},
};

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it without
// copying.
std::span<const OrvCalcVariableEntry> RecordVariables() { return kVariables; }
std::span<const OrvCalcFunctionEntry> RecordFunctions() { return kFunctions; }

}  // namespace expr_fn
