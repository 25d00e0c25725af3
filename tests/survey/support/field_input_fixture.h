// A survey table with one field of every kind a project definition makes,
// the record pane bound to it with its first record current, and a scripted
// stand-in for the field list's dialogs and menus.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "records_fixture.h"
#include "survey/field_check_script.h"
#include "survey/field_input.h"

namespace field_input_fixture {

// Answers each dialog as scripted (OK with the value given, else Cancel)
// and records what it was shown.
class ScriptedUi : public FieldInputUi {
 public:
  // The call and the values passed in are recorded before the answer overwrites them, so a test
  // can check both what was shown and what came back. The other dialogs follow the same order.
  int RunTenKey(const std::u16string& title, std::u16string* text, int integerOnly) override {
    calls.push_back(u"tenkey " + title);
    shownText = *text;
    shownIntegerOnly = integerOnly;
    return Answer(text);
  }
  int RunColorSel(const std::u16string& title, uint32_t* color) override {
    calls.push_back(u"color " + title);
    shownColor = *color;
    // 2 stands for Cancel and 1 for OK; on Cancel the caller's colour is left as it was.
    if (!color_) return 2;
    *color = *color_;
    return 1;
  }
  int RunDbText(const std::u16string& title, std::u16string* text, const std::u16string& folder,
                int fileAllowed) override {
    calls.push_back(u"text " + title);
    shownText = *text;
    shownFolder = folder;
    shownFileAllowed = fileAllowed;
    return Answer(text);
  }
  int RunDbDate(unsigned templateId, const std::u16string& title, double* serial) override {
    calls.push_back(u"date " + title);
    shownTemplate = templateId;
    shownSerial = *serial;
    if (!serial_) return 2;
    *serial = *serial_;
    return 1;
  }
  int RunDicKey(const std::vector<std::u16string>& entries, int* selection) override {
    calls.push_back(u"dickey");
    shownEntries = entries;
    shownSelection = *selection;
    if (!selection_) return 2;
    *selection = *selection_;
    return 1;
  }
  int TrackPopupMenu(const std::vector<FieldMenuItem>& items) override {
    calls.push_back(u"menu");
    shownMenu = items;
    return menuChoice;
  }

  // The answers.
  std::optional<std::u16string> text_;
  // An answer stays set after use, so later dialogs of the same kind get it again. text_ serves
  // both the ten-key and the text dialog.
  std::optional<uint32_t> color_;
  std::optional<double> serial_;
  std::optional<int> selection_;
  int menuChoice = 0;
  // What was shown.
  std::vector<std::u16string> calls;
  std::u16string shownText, shownFolder;
  // The starting values differ from 0 and 1, so a dialog that was never opened cannot pass for one
  // shown with a flag of 0.
  int shownIntegerOnly = -1, shownFileAllowed = -1, shownSelection = -2;
  uint32_t shownColor = 0;
  unsigned shownTemplate = 0;
  double shownSerial = -1;
  std::vector<std::u16string> shownEntries;
  std::vector<FieldMenuItem> shownMenu;

 private:
  int Answer(std::u16string* text) {
    if (!text_) return 2;
    *text = *text_;
    return 1;
  }
};

struct FieldInputRig : records_fixture::RecordsRig {
  int state, good, repair, kindGroup, kind, measure, width, count, paint, colour, dates, day, stamp, notes, note,
      attached, document, photos, photo, ticks, tickA, tickB, memo, refs, link, area;
  int record = 0;
  ScriptedUi ui;

  explicit FieldInputRig(const std::u16string& projectPath = u"/site/project.orv")
      : records_fixture::RecordsRig(projectPath) {
    // The order of these calls is the order of the fields in the table, whatever the order of the
    // declarations: area is added fourth but declared near the end. Each opening field with @@ or
    // @@@ comes directly before its members with a single @.
    state = survey.AddField(kOrvFieldString, u"@@@現況");
    good = survey.AddField(kOrvFieldBool, u"@良好");
    repair = survey.AddField(kOrvFieldBool, u"@要補修");
    area = survey.AddField(kOrvFieldString, u"地区");  // in no group
    kindGroup = survey.AddField(kOrvFieldString, u"@@種別");
    kind = survey.AddField(kOrvFieldInteger, u"@種別");
    measure = survey.AddField(kOrvFieldString, u"@@計測");
    width = survey.AddField(kOrvFieldReal, u"@幅員m");
    count = survey.AddField(kOrvFieldInteger, u"@本数");
    paint = survey.AddField(kOrvFieldString, u"@@塗装");
    colour = survey.AddField(kOrvFieldColor, u"@塗色");
    dates = survey.AddField(kOrvFieldString, u"@@日付");
    day = survey.AddField(kOrvFieldDateTime, u"@調査日");
    stamp = survey.AddField(kOrvFieldDateTime, u"@時刻");
    notes = survey.AddField(kOrvFieldString, u"@@所見");
    note = survey.AddField(kOrvFieldString, u"@所見");
    attached = survey.AddField(kOrvFieldString, u"@@資料");
    document = survey.AddField(kOrvFieldString, u"@図面");
    photos = survey.AddField(kOrvFieldString, u"@@写真");
    photo = survey.AddField(kOrvFieldString, u"@状況写真1");
    ticks = survey.AddField(kOrvFieldString, u"@@付属");
    tickA = survey.AddField(kOrvFieldBool, u"@柵");
    tickB = survey.AddField(kOrvFieldBool, u"@看板");
    memo = survey.AddField(kOrvFieldString, u"#メモ");
    refs = survey.AddField(kOrvFieldString, u"$参照");
    link = survey.AddField(kOrvFieldString, u"$台帳");
    OrvDb& t = *survey.table;
    t.GetField(day)->DateTimeType = 0x10;
    t.GetField(stamp)->DateTimeType = 0x12;
    // The flag is added with |= so that the other display flags of the field stay. photo alone
    // also gets Options, which sets it apart from the other two.
    for (int relation : {document, photo, link}) t.GetField(relation)->DispFlags |= kOrvDispRelation;
    t.GetField(photo)->Options = u"@PHOTO@";
    record = survey.AddRecord(u"U1");
    Bind();
    // The pane gets its dialogs from the host, so without this pointer GetFieldInputUi would
    // return null.
    rig.host.fieldInput = &ui;
    Pane().SetRows({record}, 0);
    // EditInt and EditText read the edit row, so it starts as a copy of the record that was just
    // made the current row.
    t.CopyRecordWithin(kEditRowRecord, record, 0);
  }
  DBListBox& List() { return *Pane().GetFieldList(); }
  OrvDb& Table() { return *survey.table; }
  // The row of a field's member row (the header row of its group for a
  // group's opening field).
  int RowOfField(int field) {
    // A row code is built from the group and a position: 0 for the header, m + 1 for member m, so
    // the second member of group 2 has position 2. The list is then searched for that code.
    const std::vector<FieldGroup>& groups = Pane().GetFieldGroups();
    for (size_t g = 0; g < groups.size(); ++g) {
      int code = -1;
      // Reference groups are left out here, so their own field is not taken for a header row.
      if (groups[g].field == field && groups[g].kind != kFieldGroupReference) code = FieldRowCode(static_cast<int>(g), 0);
      for (size_t m = 0; m < groups[g].members.size(); ++m)
        if (groups[g].members[m] == field) code = FieldRowCode(static_cast<int>(g), static_cast<int>(m + 1));
      for (int row = 0; code >= 0 && row < List().GetCount(); ++row)
        if (List().GetRowCode(row) == code) return row;
    }
    // -1 also covers a field that belongs to a group but has no row in the list at the moment.
    return -1;
  }
  int RowOfGroup(int group) {
    for (int row = 0; row < List().GetCount(); ++row)
      if (List().GetRowCode(row) == FieldRowCode(group, 0)) return row;
    return -1;
  }
  // A tap on the row.
  void Tap(int row) {
    // OnFieldListClick takes no row, so the selection has to be set first.
    List().SetCurSel(row);
    Pane().OnFieldListClick();
  }
  void TapField(int field) { Tap(RowOfField(field)); }
  int EditInt(int field) { return Table().GetCellInt(field, kEditRowRecord, 0); }
  std::u16string EditText(int field) { return Table().CellText(field, kEditRowRecord); }
};

}  // namespace field_input_fixture
