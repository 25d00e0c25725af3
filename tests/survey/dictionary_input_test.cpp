// Dictionary fields: the choice list built from the dictionary table,
// narrowed by the record's earlier fields, offered as a menu in columns or
// as the list dialog, and the chosen key stored in the edit row.
#include <gtest/gtest.h>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "survey/attribute_search.h"
#include "survey/dictionary_input.h"
#include "support/field_input_fixture.h"

namespace {

using field_input_fixture::FieldInputRig;

// The rig with a dictionary table "種別@dic" (Code, 地区, 区域, Value; texts) linked
// to its field "@種別", and the survey field "地区" before it.
struct DictionaryRig : FieldInputRig {
  // Made with new and handed to the project through AddDb; the rig keeps the pointer to fill the
  // table and rename its fields.
  OrvDb* dictionary = nullptr;
  // The order matters: the dictionary joins the project, the field gets the names of its link, the
  // link is resolved, and only then does the pane reload the layer and take its row.
  DictionaryRig() {
    dictionary = new OrvDb;
    dictionary->SetTitle(u"種別@dic");
    // The tests rely on this order of fields: Code 0, 地区 1, 区域 2, Value 3. Add writes by these
    // numbers, and the match field checks expect them.
    dictionary->AddFieldNamed(kOrvFieldString, u"Code", 0, 32);
    dictionary->AddFieldNamed(kOrvFieldString, u"地区", 0, 32);
    dictionary->AddFieldNamed(kOrvFieldString, u"区域", 0, 32);
    dictionary->AddFieldNamed(kOrvFieldString, u"Value", 0, 32);
    survey.project.AddDb(dictionary);
    OrvDbField* f = Table().GetField(kind);
    f->DbLinkStatus = 1;
    f->DbLinkMode = 0;
    std::char_traits<char16_t>::copy(f->DbName, u"種別@dic", 7);
    std::char_traits<char16_t>::copy(f->KeyField, u"Code", 5);
    std::char_traits<char16_t>::copy(f->MapField, u"Value", 6);
    Relink();
    Pane().ReloadSurveyLayer();
    Pane().SetRows({record}, 0);
  }
  // Needed again after a dictionary field is renamed, because the link was resolved against the
  // old names. A result of 2 is the one expected for a complete link.
  void Relink() { EXPECT_EQ(Table().ResolveLinkAgainst(dictionary, kind), 2); }
  // Appends a dictionary record.
  void Add(const std::u16string& code, const std::u16string& value, const std::u16string& district = u"",
           const std::u16string& zone = u"") {
    dictionary->AppendRecords(1, 0);
    // Records count from 1, so the count after appending is the number of the new record.
    const int n = dictionary->GetCount(0);
    dictionary->SetCellParsed(0, n, code.c_str(), 0);
    dictionary->SetCellParsed(1, n, district.c_str(), 0);
    dictionary->SetCellParsed(2, n, zone.c_str(), 0);
    dictionary->SetCellParsed(3, n, value.c_str(), 0);
  }
  void AddNumbered(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::u16string number = plat::FromUtf8(std::to_string(i));
      Add(number, u"v" + number);
    }
  }
  // Returns 1 when a key was stored in the edit row and 0 when nothing was. The ui answers with
  // the choice a test has set and keeps what it was shown.
  int Input() { return Pane().InputFromDictionary(&Table(), kind, kEditRowRecord, ui); }
  // A break is an item of its own in the menu, so it is not counted as an entry. With 13 entries
  // the break follows the first seven, which gives {7}.
  std::vector<int> BreakPositions() const {
    std::vector<int> positions;
    int entry = 0;
    for (const FieldMenuItem& item : ui.shownMenu) {
      if (item.columnBreak) positions.push_back(entry);
      else ++entry;
    }
    return positions;
  }
};

TEST(DictionaryInput, ColumnsFollowTheNumberOfEntries) {
  struct Case {
    int entries;
    int columns;
    int rows;
    std::vector<int> breaks;  // entry indexes that start a new column
    bool dialog;
  };
  // The rows are the entries divided by the columns, rounded up: 13 in two columns give 7, and 23
  // give 12. At 24 entries the list dialog takes the place of the menu.
  const Case cases[] = {
      {12, 1, 12, {}, false},
      {13, 2, 7, {7}, false},
      {23, 2, 12, {12}, false},
      {24, 3, 8, {}, true},
  };
  for (const Case& c : cases) {
    const DictionaryMenuShape shape = DictionaryMenuLayout(c.entries);
    EXPECT_EQ(shape.columns, c.columns) << c.entries;
    EXPECT_EQ(shape.rows, c.rows) << c.entries;
    DictionaryRig r;
    // Without this the typed-text entry would be added to the list, and 12 entries would already
    // count as 13.
    r.rig.shell.ints[u"DbListWnd/DicOther"] = 0;
    r.AddNumbered(c.entries);
    EXPECT_EQ(r.Input(), 0) << c.entries;  // nothing chosen
    if (c.dialog) {
      EXPECT_EQ(r.ui.calls, std::vector<std::u16string>{u"dickey"}) << c.entries;
      EXPECT_EQ(r.ui.shownEntries.size(), static_cast<size_t>(c.entries));
    } else {
      EXPECT_EQ(r.ui.calls, std::vector<std::u16string>{u"menu"}) << c.entries;
      EXPECT_EQ(r.BreakPositions(), c.breaks) << c.entries;
      // The menu holds the breaks besides the entries: 13 entries and one break make 14 items.
      EXPECT_EQ(r.ui.shownMenu.size(), c.entries + c.breaks.size()) << c.entries;
    }
  }
}

TEST(DictionaryInput, TheChosenEntryStoresItsKey) {
  DictionaryRig r;
  r.Add(u"1", u"道路標識");
  r.Add(u"2", u"街灯");
  // Menu ids start at the base for entry 0, so base + 1 is the second entry, whose key is 2.
  r.ui.menuChoice = kDictionaryMenuBase + 1;
  EXPECT_EQ(r.Input(), 1);
  EXPECT_EQ(r.EditInt(r.kind), 2);
  ASSERT_EQ(r.ui.shownMenu.size(), 3u);
  EXPECT_EQ(r.ui.shownMenu[0].text, u"[1] 道路標識");
  EXPECT_EQ(r.ui.shownMenu[2].text, u"その他手入力...");
  // The typed-text entry takes the id after the last dictionary entry, here base + 2.
  EXPECT_EQ(r.ui.shownMenu[2].id, kDictionaryMenuBase + 2);
  // The current value carries the check mark; the key can be hidden.
  r.rig.shell.ints[u"DbListWnd/DicHideKey"] = 1;
  r.ui.menuChoice = 0;
  EXPECT_EQ(r.Input(), 0);
  EXPECT_EQ(r.ui.shownMenu[1].text, u"街灯");
  // The edit row still holds key 2 from the first choice, so the mark falls on the second entry.
  EXPECT_TRUE(r.ui.shownMenu[1].checked);
  EXPECT_FALSE(r.ui.shownMenu[0].checked);
}

TEST(DictionaryInput, TheLastEntryTakesATypedText) {
  DictionaryRig r;
  r.Add(u"1", u"道路標識");
  r.Table().SetCellInt(r.kind, kEditRowRecord, 1);
  // With a single dictionary entry, base + 1 is already the typed-text entry. No text is set yet,
  // so the first try counts as cancelled and the old key 1 stays.
  r.ui.menuChoice = kDictionaryMenuBase + 1;
  EXPECT_EQ(r.Input(), 0);  // the text cancelled
  EXPECT_EQ(r.ui.calls.back(), u"text 種別");
  EXPECT_EQ(r.ui.shownText, u"1");
  EXPECT_EQ(r.ui.shownFileAllowed, 0);
  EXPECT_EQ(r.EditInt(r.kind), 1);
  r.ui.text_ = u"7";
  EXPECT_EQ(r.Input(), 1);
  // The typed key is stored although the dictionary has no entry 7.
  EXPECT_EQ(r.EditInt(r.kind), 7);
}

TEST(DictionaryInput, TheListDialogPreselectsTheCurrentKey) {
  DictionaryRig r;
  r.AddNumbered(30);
  r.Table().SetCellParsed(r.kind, kEditRowRecord, u"5", 0);
  // The dialog's selection counts from 0: the thirty entries are 0 to 29 and the typed text is 30.
  // Likewise key 5 is preselected as index 4, and selection 2 below stores key 3.
  r.ui.selection_ = 30;  // the typed-text entry
  r.ui.text_ = u"99";
  EXPECT_EQ(r.Input(), 1);
  EXPECT_EQ(r.ui.shownSelection, 4);
  ASSERT_EQ(r.ui.shownEntries.size(), 31u);
  EXPECT_EQ(r.ui.shownEntries[4], u"[5] v5");
  EXPECT_EQ(r.ui.shownEntries[30], u"その他手入力...");
  EXPECT_EQ(r.EditInt(r.kind), 99);
  r.ui.selection_ = 2;
  EXPECT_EQ(r.Input(), 1);
  EXPECT_EQ(r.EditInt(r.kind), 3);
}

TEST(DictionaryInput, ATapOnTheFieldRowOpensTheChoice) {
  DictionaryRig r;
  r.Add(u"1", u"道路標識");
  r.ui.menuChoice = kDictionaryMenuBase;
  r.TapField(r.kind);
  EXPECT_EQ(r.EditInt(r.kind), 1);
  // The choice only changes the edit row, and the flag shows that the edit is still open.
  EXPECT_EQ(r.Pane().GetEditFlag(), 1);
  // The row shows the text of the choice before the record is registered.
  DBListBox::RowLook look;
  ASSERT_TRUE(r.List().DescribeRow(r.RowOfField(r.kind), false, &look));
  EXPECT_NE(look.value.find(u"道路標識"), std::u16string::npos);
  // A choice that writes nothing ends without a redraw.
  const int redraws = r.rig.host.invalidations;
  r.ui.menuChoice = 0;
  r.TapField(r.kind);
  EXPECT_EQ(r.rig.host.invalidations, redraws);
}

TEST(DictionaryBuild, EmptyKeysAndValuesAreSkippedAndTheFirstKeyWins) {
  DictionaryRig r;
  r.Add(u"1", u"道路標識");
  r.Add(u"", u"鍵なし");
  r.Add(u"2", u"");
  r.Add(u"1", u"二度目");
  DbDicTable table;
  // Only the first of the four records counts: one has no key, one has no value, and the last
  // repeats key 1, whose first value is kept.
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr), 1);
  // The empty earlier field agrees with the empty district of every record.
  ASSERT_EQ(table.Matched().size(), 1u);
  EXPECT_EQ(table.Matched()[0].value, u"道路標識");
}

TEST(DictionaryBuild, LargeDictionariesKeepRepeatedKeysAndReportProgress) {
  class Counting : public QyProgress {
   public:
    // Only counts the calls; the comma makes the result 0 whatever the count is.
    int SetProgress(int64_t, int64_t) override { return ++reports, 0; }
    int reports = 0;
  };
  DictionaryRig r;
  r.Add(u"1", u"first");
  // With the record above this makes exactly kLargeDictionary records, so the limit itself already
  // counts as large. All of them share key 1, and the full count returned shows that none was
  // dropped.
  for (int i = 2; i <= DbDicTable::kLargeDictionary; ++i) r.Add(u"1", u"again");
  Counting progress;
  DbDicTable table;
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, 0, &progress), DbDicTable::kLargeDictionary);
  EXPECT_GT(progress.reports, 0);
}

TEST(DictionaryBuild, EarlierFieldsNarrowTheList) {
  DictionaryRig r;
  r.Add(u"1", u"北の標識", u"北");
  r.Add(u"2", u"南の標識", u"南");
  r.Add(u"3", u"北の街灯", u"北");
  DbDicTable table;
  // Nothing agrees while the earlier field is empty: every entry is offered.
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr), 3);
  // The survey field "地区" before the linked field is paired with the dictionary field of the same
  // name, index 1.
  ASSERT_EQ(table.MatchFields().size(), 1u);
  EXPECT_EQ(table.MatchFields()[0].surveyField, r.area);
  EXPECT_EQ(table.MatchFields()[0].dictionaryField, 1);
  EXPECT_TRUE(table.Matched().empty());
  r.Table().SetCellParsed(r.area, kEditRowRecord, u"北", 0);
  // The result counts matched and other entries together, so it stays 3 while two of them agree
  // with "北". Only kMatchedOnly brings the count down to 2.
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr), 3);
  ASSERT_EQ(table.Matched().size(), 2u);
  EXPECT_EQ(table.Matched()[1].value, u"北の街灯");
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, DbDicTable::kMatchedOnly, nullptr), 2);
  // The menu offers the matched entries alone.
  EXPECT_EQ(r.Input(), 0);
  // The two matched entries and the typed-text entry.
  EXPECT_EQ(r.ui.shownMenu.size(), 3u);
}

TEST(DictionaryBuild, TheTableOptionJoinsAFieldOfAnotherName) {
  DictionaryRig r;
  r.Add(u"1", u"A区域", u"", u"A");
  r.Add(u"2", u"B区域", u"", u"B");
  // The option is named "@" and the survey field, and its value is the dictionary field to join
  // instead.
  r.Table().SetParam(u"@地区", u"区域");
  r.Table().SetCellParsed(r.area, kEditRowRecord, u"B", 0);
  DbDicTable table;
  // The same-named field "地区" (index 1) comes first and ends the walk.
  table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr);
  ASSERT_EQ(table.MatchFields().size(), 1u);
  EXPECT_EQ(table.MatchFields()[0].dictionaryField, 1);
  // Without it the option names "区域".
  r.dictionary->SetFieldName(1, u"旧地区");
  r.Relink();
  table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr);
  ASSERT_EQ(table.MatchFields().size(), 1u);
  EXPECT_EQ(table.MatchFields()[0].dictionaryField, 2);
  ASSERT_EQ(table.Matched().size(), 1u);
  EXPECT_EQ(table.Matched()[0].key, u"2");
}

TEST(DictionaryBuild, LookupLinksAndFieldsWithoutDictionaryGiveNoList) {
  DictionaryRig r;
  r.Add(u"1", u"道路標識");
  DbDicTable table;
  // A field without a dictionary gives 0, while a lookup link gives -1 unless kAcceptLookup is
  // passed. Input does not accept lookups, so it ends with 0 before any menu or dialog is shown.
  EXPECT_EQ(table.Build(&r.Table(), r.note, kEditRowRecord, 0, nullptr), 0);
  r.Table().GetField(r.kind)->DbLinkMode = 1;
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, 0, nullptr), -1);
  EXPECT_EQ(table.Build(&r.Table(), r.kind, kEditRowRecord, DbDicTable::kAcceptLookup, nullptr), 1);
  EXPECT_EQ(r.Input(), 0);
  EXPECT_TRUE(r.ui.calls.empty());
}

TEST(DictionarySearch, ConditionsPickTheRecordsThatAgree) {
  DictionaryRig r;
  r.Add(u"1", u"北の標識", u"北");
  r.Add(u"2", u"南の標識", u"南");
  DbDicTable table;
  // A condition pairs a survey field with the text it must have; here it does the work the edit
  // row does in Build.
  const std::vector<DbDicTable::Condition> north{{r.area, u"北"}};
  EXPECT_EQ(table.BuildForSearch(&r.Table(), r.kind, north, 0, nullptr), 2);
  ASSERT_EQ(table.Matched().size(), 1u);
  EXPECT_EQ(table.Matched()[0].key, u"1");
  EXPECT_EQ(table.Other().size(), 1u);
  // With 1 as the fourth argument only agreeing records are kept, so the other list stays empty;
  // with 0 above both lists were filled and counted.
  EXPECT_EQ(table.BuildForSearch(&r.Table(), r.kind, north, 1, nullptr), 1);
  EXPECT_TRUE(table.Other().empty());
  // A match field without a condition lets every record pass.
  EXPECT_EQ(table.BuildForSearch(&r.Table(), r.kind, {}, 1, nullptr), 2);
}

TEST(DictionarySearch, TheSearchValueListOffersTheDictionaryNarrowedByTheEarlierRows) {
  DictionaryRig r;
  r.Add(u"1", u"北の標識", u"北");
  r.Add(u"2", u"南の標識", u"南");
  r.Add(u"3", u"", u"北");  // a key without a value is never offered
  AttributeSearchForm form(r.rig.shell, &r.Table(), 2, 1, 0, 0);
  form.Load();
  // Finds a candidate by name and counts from 1, as the form's rows do; 0 means that no candidate
  // has the name.
  auto candidate = [&](const std::u16string& name) {
    for (size_t k = 0; k < form.candidates.size(); ++k)
      if (form.candidates[k].name == name) return static_cast<int>(k) + 1;
    return 0;
  };
  // Row 0 has to be the earlier field, since the values asked for are those of row 1, narrowed by
  // the rows before it.
  form.row[0].field = candidate(u"地区");
  form.row[1].field = candidate(u"種別");
  ASSERT_GT(form.row[0].field, 0);
  ASSERT_GT(form.row[1].field, 0);
  struct Case {
    int narrow;
    std::u16string earlier;
    std::vector<std::u16string> values;
  } cases[] = {
      {0, u"北", {u"北の標識", u"南の標識"}},  // not narrowed
      {1, u"北", {u"北の標識"}},
      {1, u"東", {u"北の標識", u"南の標識"}},  // nothing agrees: everything
  };
  for (const Case& c : cases) {
    form.narrowCandidates = c.narrow;
    form.row[0].text = c.earlier;
    // Record 3 would agree with "北" but has no value, so it is missing even from the list that is
    // not narrowed. A text that agrees with nothing, such as "東", gives the full list and not an
    // empty one.
    EXPECT_EQ(form.ValuesOfRow(1), c.values) << c.narrow << plat::ToUtf8(c.earlier);
  }
}

}  // namespace
