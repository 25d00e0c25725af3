// The Excel report tool's window: its grid, menus, output rules, the
// definition kept in the table and in files, and a run with its stop button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "report_test_support.h"
#include "tools/gui/excel_tool_dlg.h"
#include "tools/report_definition.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

// Opens the sheet timer's handler to the tests.
class TestToolDlg : public CExcelToolDlg {
 public:
  using CExcelToolDlg::CExcelToolDlg;
  using CExcelToolDlg::OnTimer;
  using CExcelToolDlg::OnCancel;
};

// Every test gets its own scratch folder, table and window. The window's menus, questions,
// messages and opened outputs go to hooks that record them, so no test waits for a user.
struct ExcelToolDlgTest : ::testing::Test {
  void SetUp() override {
    QyResetProfileStore();
    // Settings live in an ini file inside the scratch folder. They survive closing and reopening
    // the window within one test, but do not reach the next test.
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  void TearDown() override {
    // The window goes first, while the profile store and the table it points to still exist.
    dialog.reset();
    QyResetProfileStore();
  }
  // Opens the window on the table, its menus answered by `menuAnswer`.
  TestToolDlg& Open() {
    // On a second call the new window is constructed before the old one is destroyed, and the
    // reference returned by the earlier call is then dead. The table stays the same, so what the
    // first window stored is there for the second.
    dialog = std::make_unique<TestToolDlg>(&table);
    // The hooks are set before Create, so that anything the window reports while it opens is
    // recorded too. Each menu shown adds one entry to shownMenus.
    dialog->trackMenu = [this](const std::vector<QyMenuItem>& items, QPoint) {
      shownMenus.push_back(items);
      return menuAnswer;
    };
    dialog->confirmStop = [this] {
      ++questions;
      // Answers are used up from the front, and an empty list answers 0, which means No. With {0,
      // 1} the first question gets No, the second Yes and a third would get No.
      return stopAnswers.empty() ? 0 : [&] {
        const int answer = stopAnswers.front();
        stopAnswers.erase(stopAnswers.begin());
        return answer;
      }();
    };
    dialog->showMessage = [this](const std::u16string& text) { messages.push_back(text); };
    dialog->openOutput = [this](const std::u16string& path) { opened.push_back(path); };
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
    // this one returns the window.
    EXPECT_TRUE(dialog->Create(CExcelToolDlg::kTemplateId));
    return *dialog;
  }
  // Opened on the template for one file per record into "out", the first
  // field mapped to B2.
  TestToolDlg& OpenForFilesPerRecord(const std::string& templatePath) {
    TestToolDlg& dlg = Open();
    // Setting the path only starts the sheet timer. A test that needs the sheet list loaded calls
    // OnTimer(1) afterwards.
    dlg.SetDlgItemText(CExcelToolDlg::kTemplatePathEdit, plat::FromUtf8(templatePath));
    Click(CExcelToolDlg::kModeFilePerRecord);
    dlg.SetDlgItemText(CExcelToolDlg::kOutDirEdit, scratch.Wide("out"));
    // Row 0 is the table's first field, and column 1 holds the cell position.
    dlg.Grid()->SetCellText(0, 1, u"B2");
    return dlg;
  }
  // A missing control, or one that is not a button, counts as unchecked. Tests that expect false
  // are therefore only meaningful for an id that exists.
  bool Checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
    return button && button->isChecked();
  }
  bool Enabled(int id) const { return dialog->GetDlgItem(id) && dialog->GetDlgItem(id)->isEnabled(); }
  // The id must belong to a button, as the cast is not checked. Qt ignores click() on a disabled
  // button, so the control has to be enabled for this to have an effect.
  void Click(int id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click(); }
  // Parses the definition block kept in the table, not the grid, so it shows what closing really
  // stored. "(none)" means there is no block at all; an empty string means an empty cell or a row
  // beyond the stored mappings.
  std::u16string StoredCell(int row) {
    QyMemFile* block = table.GetIdBlob(CExcelToolDlg::kDefinitionBlock);
    if (!block) return u"(none)";
    ExcelToolDef stored;
    stored.Read(block);
    return row < static_cast<int>(stored.mappings.size()) ? stored.mappings[static_cast<size_t>(row)].cell : u"";
  }

  TestScratch scratch;
  // Declared before the window, so it is destroyed after it: the window keeps a pointer to this
  // table.
  OrvDb table;
  std::unique_ptr<TestToolDlg> dialog;
  // The command the next menu returns; 0 stands for a menu closed without a choice.
  int menuAnswer = 0;
  std::vector<std::vector<QyMenuItem>> shownMenus;
  int questions = 0;
  std::vector<int> stopAnswers;
  std::vector<std::u16string> messages, opened;
};

}  // namespace

TEST_F(ExcelToolDlgTest, OpensWithOneRowPerFieldAndTenPhotoRows) {
  FillSurveyTable(table, 3);
  TestToolDlg& dlg = Open();
  auto* grid = dlg.Grid();
  ASSERT_NE(grid, nullptr);
  // Three fields take rows 0 to 2 and the photo rows follow, so photo 1 is row 3 and photo 10 is
  // row 12. The photo number is padded to three characters.
  ASSERT_EQ(grid->rowCount(), 3 + 10);
  EXPECT_EQ(grid->CellText(0, 0), u"名称");
  EXPECT_EQ(grid->CellText(2, 0), u"備考");
  EXPECT_EQ(grid->CellText(3, 0), u"@@【写真データ  1】@@");
  EXPECT_EQ(grid->CellText(12, 0), u"@@【写真データ 10】@@");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QString::fromUtf16(u"Excel セル位置"));
  // Row headers count from 1 while the row indexes in these tests count from 0.
  EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "1");
  // Only the cell positions are typed into.
  EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
  auto* keys = qobject_cast<QComboBox*>(dlg.GetDlgItem(CExcelToolDlg::kKeyFieldCombo));
  ASSERT_EQ(keys->count(), 3);
  // The entry's number also counts from 1 and is padded to two characters, so index 1 reads " 2".
  EXPECT_EQ(keys->itemText(1), QString::fromUtf16(u" 2: 番号"));
  auto* box = qobject_cast<QGroupBox*>(dlg.GetDlgItem(CExcelToolDlg::kOutputBox));
  EXPECT_EQ(box->title(), QString::fromUtf16(u"　出力　3　レコード　が対象"));
  // Nothing selected: the selected-only check is off and disabled; idle
  // controls are hidden.
  EXPECT_FALSE(Checked(CExcelToolDlg::kSelectedOnly));
  EXPECT_FALSE(Enabled(CExcelToolDlg::kSelectedOnly));
  // isHidden() looks at the control's own hidden flag, so the result does not depend on whether
  // the window itself is on screen.
  for (int id : {CExcelToolDlg::kStopButton, CExcelToolDlg::kStatusText, CExcelToolDlg::kProgressBar,
                 CExcelToolDlg::kWarningLabel})
    EXPECT_TRUE(dlg.GetDlgItem(id)->isHidden()) << id;
}

TEST_F(ExcelToolDlgTest, TypingACellAndEnterGoesOnToTheNextRow) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  auto* grid = dlg.Grid();
  grid->setCurrentCell(0, 1);
  // Opening the editor creates a line edit as a descendant of the grid, which is how findChild
  // gets at it.
  grid->editItem(grid->item(0, 1));
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("B2");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  // Lets queued events run, so that the move to the next row and its new editor are in place
  // before the checks.
  QApplication::processEvents();
  EXPECT_EQ(grid->CellText(0, 1), u"B2");
  EXPECT_EQ(grid->currentRow(), 1);
  // The next row's cell is being edited: what is typed lands there.
  QLineEdit* next = nullptr;
  // The first editor may still exist as a hidden child at this point, so the visible one is taken
  // instead of the first found.
  for (QLineEdit* candidate : grid->findChildren<QLineEdit*>())
    if (candidate->isVisible()) next = candidate;
  ASSERT_NE(next, nullptr);
  next->setText("B3");
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(next, &again);
  QApplication::processEvents();
  EXPECT_EQ(grid->CellText(1, 1), u"B3");
  // The dialog is still open: Enter went to the grid.
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ExcelToolDlgTest, SelectedRecordsCountWhenChecked) {
  FillSurveyTable(table, 5);
  // Two of the five records are selected, so the title must change from 5 to 2 once the box is
  // checked.
  table.SetSelection({2, 4});
  TestToolDlg& dlg = Open();
  EXPECT_TRUE(Enabled(CExcelToolDlg::kSelectedOnly));
  Click(CExcelToolDlg::kSelectedOnly);
  auto* box = qobject_cast<QGroupBox*>(dlg.GetDlgItem(CExcelToolDlg::kOutputBox));
  EXPECT_EQ(box->title(), QString::fromUtf16(u"　出力　2　レコード　が対象"));
}

TEST_F(ExcelToolDlgTest, SeveralRecordsOnOneSheetOnlyUpTo1025Records) {
  // 1025 is the last count that allows this mode and 1026 the first that does not. The order
  // matters: the first pass leaves mode 2 in the settings, and the second pass opens with it.
  for (const int count : {1025, 1026}) {
    OrvDb big;
    big.AddFieldNamed(0, u"名称", 0, 8);
    big.AppendRecords(count, -99);
    dialog = std::make_unique<TestToolDlg>(&big);
    ASSERT_TRUE(dialog->Create(CExcelToolDlg::kTemplateId));
    if (count == 1025) {
      EXPECT_TRUE(Enabled(CExcelToolDlg::kModeRecordsOnOneSheet));
      Click(CExcelToolDlg::kModeRecordsOnOneSheet);
      EXPECT_FALSE(Enabled(CExcelToolDlg::kOutDirEdit));
      EXPECT_TRUE(Enabled(CExcelToolDlg::kOutPathEdit));
      dialog->reject();  // keeps mode 2 in the settings
    } else {
      // The stored mode 2 falls back to one file per record.
      EXPECT_FALSE(Enabled(CExcelToolDlg::kModeRecordsOnOneSheet));
      EXPECT_TRUE(Checked(CExcelToolDlg::kModeFilePerRecord));
      EXPECT_TRUE(Enabled(CExcelToolDlg::kOutDirEdit));
      EXPECT_TRUE(Enabled(CExcelToolDlg::kKeepSheetNames));
      EXPECT_FALSE(Enabled(CExcelToolDlg::kOutPathEdit));
    }
    // The window points at `big`, which ends with this pass of the loop, so the window has to go
    // before it.
    dialog.reset();
  }
}

TEST_F(ExcelToolDlgTest, FormatFollowsTheTemplateAndTheOutputFile) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  Click(CExcelToolDlg::kModeSheetPerRecord);
  // The upper-case extension shows that the template's type is recognised whatever its case.
  dlg.SetDlgItemText(CExcelToolDlg::kTemplatePathEdit, u"/forms/Report.XLSM");
  EXPECT_TRUE(Enabled(CExcelToolDlg::kFormatXlsm));
  // The link works both ways: an extension typed here picks the format, and picking a format below
  // rewrites the extension while keeping the folder and the base name.
  dlg.SetDlgItemText(CExcelToolDlg::kOutPathEdit, u"/out/result.pdf");
  EXPECT_TRUE(Checked(CExcelToolDlg::kFormatPdf));
  Click(CExcelToolDlg::kFormatXlsm);
  EXPECT_EQ(dlg.GetDlgItemText(CExcelToolDlg::kOutPathEdit), u"/out/result.xlsm");
  // An .xlsx template takes the xlsm choice away, and the output follows.
  dlg.SetDlgItemText(CExcelToolDlg::kTemplatePathEdit, u"/forms/Report.xlsx");
  EXPECT_FALSE(Enabled(CExcelToolDlg::kFormatXlsm));
  EXPECT_TRUE(Checked(CExcelToolDlg::kFormatXlsx));
  EXPECT_EQ(dlg.GetDlgItemText(CExcelToolDlg::kOutPathEdit), u"/out/result.xlsx");
  // Another extension changes no choice.
  dlg.SetDlgItemText(CExcelToolDlg::kOutPathEdit, u"/out/result.csv");
  EXPECT_TRUE(Checked(CExcelToolDlg::kFormatXlsx));
}

TEST_F(ExcelToolDlgTest, SheetListLoadsOnceAfterTheLastChange) {
  FillSurveyTable(table, 1);
  const std::string path = MakeReportTemplate(scratch);
  TestToolDlg& dlg = Open();
  auto* sheets = qobject_cast<QComboBox*>(dlg.GetDlgItem(CExcelToolDlg::kSheetCombo));
  auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(CExcelToolDlg::kTemplatePathEdit));
  // Typing restarts the one timer; nothing loads before it fires.
  for (const char c : path) {
    // Appending one character at a time changes the text once per character, as typing would.
    edit->setText(edit->text() + QChar(c));
    EXPECT_TRUE(dlg.HasTimer(1));
  }
  EXPECT_EQ(sheets->count(), 0);
  // The handler is called directly instead of waiting for the timer. It also stops the timer, so
  // one change leads to one load.
  dlg.OnTimer(1);
  EXPECT_FALSE(dlg.HasTimer(1));
  ASSERT_EQ(sheets->count(), 2);
  EXPECT_EQ(sheets->itemText(0), QString::fromUtf16(u"報告書"));
  EXPECT_EQ(sheets->itemText(1), QString::fromUtf16(u"メモ"));
  // The second sheet is chosen so that a reload, which could put the choice back to the first,
  // would show up in the index check below.
  sheets->setCurrentIndex(1);
  // A missing template leaves the list as it was.
  edit->setText(QString::fromStdString(scratch.Path("missing.xlsx")));
  dlg.OnTimer(1);
  EXPECT_EQ(sheets->count(), 2);
  EXPECT_EQ(sheets->currentIndex(), 1);
  EXPECT_TRUE(Enabled(CExcelToolDlg::kRunButton));
}

TEST_F(ExcelToolDlgTest, AttributeMenuOffersWhatTheFieldKindTakes) {
  // One field of each kind, in rows 0 to 4. Row 5 is then the first photo row, which has a menu of
  // its own.
  table.AddFieldNamed(0, u"文字", 0, 16);
  table.AddFieldNamed(4, u"実数", 0, 8);
  table.AddFieldNamed(23, u"日付", 0, 8);
  table.AddFieldNamed(12, u"色", 0, 8);
  table.AddFieldNamed(5, u"有無", 0, 4);
  table.AppendRecords(1, -99);
  TestToolDlg& dlg = Open();
  // The ids expected in the menu, in order. Where there are choices, an entry with id 0 stands
  // between them and 1099; an empty list covers rows for which no menu comes up.
  const struct {
    int row;
    std::vector<int> commands;
  } cases[] = {
      {0, {1011, 1012, 0, 1099}}, {1, {}}, {2, {}}, {3, {1001, 1002, 0, 1099}},
      {4, {1011, 1014, 0, 1099}}, {5, {1012, 0, 1099}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, since only the first recorded menu is read. menuAnswer is still 0
    // here, so looking at the menus changes no cell.
    shownMenus.clear();
    // The message carries the column first and the row second.
    EXPECT_EQ(dlg.SendMessage(CExcelToolDlg::kCellAttributeMenuMessage, 2, c.row), 0);
    std::vector<int> commands;
    if (!shownMenus.empty())
      for (const QyMenuItem& item : shownMenus[0]) commands.push_back(item.id);
    EXPECT_EQ(commands, c.commands) << "row " << c.row;
  }
  // A choice writes its text; "指定解除" empties it; column 1 has no menu.
  menuAnswer = 1002;
  // Row 3 is the colour field, whose menu offers 1002.
  dlg.SendMessage(CExcelToolDlg::kCellAttributeMenuMessage, 2, 3);
  EXPECT_EQ(dlg.Grid()->CellText(3, 2), u"フォントカラー");
  menuAnswer = 1014;
  dlg.SendMessage(CExcelToolDlg::kCellAttributeMenuMessage, 2, 4);
  EXPECT_EQ(dlg.Grid()->CellText(4, 2), u"✅🔲文字");
  menuAnswer = 1099;
  dlg.SendMessage(CExcelToolDlg::kCellAttributeMenuMessage, 2, 3);
  EXPECT_EQ(dlg.Grid()->CellText(3, 2), u"");
  shownMenus.clear();
  dlg.SendMessage(CExcelToolDlg::kCellAttributeMenuMessage, 1, 0);
  EXPECT_TRUE(shownMenus.empty());
}

TEST_F(ExcelToolDlgTest, ClearsAreUndoneOneAfterTheOther) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  auto* grid = dlg.Grid();
  grid->SetCellText(0, 1, u"B2");
  grid->SetCellText(2, 1, u"B4");
  grid->SetCellText(0, 2, u"図形指定");
  // Sets the answer before opening the menu, because OnClearMenu carries out the command the menu
  // returns.
  auto clear = [&](int command) {
    menuAnswer = command;
    dlg.OnClearMenu();
  };
  // The first history step holds B2 and B4 from the cell column. The attribute in column 2 must
  // stay.
  clear(CExcelToolDlg::kClearCells);
  EXPECT_EQ(grid->CellText(0, 1), u"");
  EXPECT_EQ(grid->CellText(0, 2), u"図形指定");
  grid->SetCellText(1, 1, u"C3");
  // The second step holds only C3, as B2 and B4 are already gone. The attribute clear after it
  // makes the third step.
  clear(CExcelToolDlg::kClearCells);
  clear(CExcelToolDlg::kClearAttributes);
  EXPECT_EQ(grid->CellText(0, 2), u"");
  EXPECT_EQ(dlg.ClearHistoryDepth(), 3u);
  // Restoring takes the newest step first, so the attribute comes back before any cell position.
  clear(CExcelToolDlg::kRestoreCleared);
  EXPECT_EQ(grid->CellText(0, 2), u"図形指定");
  clear(CExcelToolDlg::kRestoreCleared);
  EXPECT_EQ(grid->CellText(1, 1), u"C3");
  EXPECT_EQ(grid->CellText(0, 1), u"");
  // A restore puts back the whole column as it was, not just the cells that are now empty: B2 and
  // B4 return and C3 disappears, because row 1 was blank at the first clear.
  clear(CExcelToolDlg::kRestoreCleared);
  EXPECT_EQ(grid->CellText(0, 1), u"B2");
  EXPECT_EQ(grid->CellText(2, 1), u"B4");
  EXPECT_EQ(grid->CellText(1, 1), u"");
  // With the history empty the menu has no restore entry.
  shownMenus.clear();
  // Answer 0 picks nothing; the call is only there to record the menu.
  clear(0);
  ASSERT_EQ(shownMenus.size(), 1u);
  EXPECT_EQ(shownMenus[0].size(), 2u);
}

TEST_F(ExcelToolDlgTest, ClosingStoresTheMappingInTheTableOnlyWhenItChanged) {
  FillSurveyTable(table, 2);
  Open().Grid()->SetCellText(0, 1, u"B2");
  dialog->reject();
  EXPECT_EQ(StoredCell(0), u"B2");
  EXPECT_TRUE(table.IsModified());
  // Reset so that the later checks speak only of the second closing.
  table.ClearModified();
  // The block's address is kept: finding the same pointer after the next closing shows that the
  // block was not replaced.
  QyMemFile* before = table.GetIdBlob(CExcelToolDlg::kDefinitionBlock);

  // Reopened: the grid shows the stored mapping; closing unchanged stores nothing.
  EXPECT_EQ(Open().Grid()->CellText(0, 1), u"B2");
  dialog->reject();
  EXPECT_EQ(table.GetIdBlob(CExcelToolDlg::kDefinitionBlock), before);
  EXPECT_FALSE(table.IsModified());

  Open().Grid()->SetCellText(1, 1, u"B3");
  dialog->reject();
  EXPECT_EQ(StoredCell(1), u"B3");
  EXPECT_TRUE(table.IsModified());
}

TEST_F(ExcelToolDlgTest, DefinitionFilesSaveAndLoadTheGrid) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  // The hook captures this by reference, so assigning a new path changes what the next file dialog
  // answers.
  std::u16string pick = scratch.Wide("map.exdef");
  std::vector<QyPickRequest> requests;
  // The hook is global and refers to locals of this test, so the previous one is put back before
  // the test ends.
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    requests.push_back(request);
    return pick;
  });
  dlg.Grid()->SetCellText(0, 1, u"B2");
  // Row 3 is the first photo row, so the file has to carry photo cells as well as field cells.
  dlg.Grid()->SetCellText(3, 1, u"D2");
  dlg.OnSaveDefinition();
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("map.exdef")));
  EXPECT_EQ(requests.back().kind, QyPickKind::kSaveFile);
  EXPECT_EQ(requests.back().defaultExtension, u"exdef");
  dlg.Grid()->SetCellText(0, 1, u"");
  dlg.Grid()->SetCellText(3, 1, u"");
  // A file that does not load leaves the grid as it is.
  pick = scratch.Wide("missing.exdef");
  // C9 serves two checks: it must survive the load that fails, and must be gone after the load
  // that works, since the saved file has no cell for that row.
  dlg.Grid()->SetCellText(1, 1, u"C9");
  dlg.OnLoadDefinition();
  EXPECT_EQ(dlg.Grid()->CellText(1, 1), u"C9");
  pick = scratch.Wide("map.exdef");
  dlg.OnLoadDefinition();
  EXPECT_EQ(requests.back().kind, QyPickKind::kOpenFile);
  EXPECT_EQ(dlg.Grid()->CellText(0, 1), u"B2");
  EXPECT_EQ(dlg.Grid()->CellText(3, 1), u"D2");
  EXPECT_EQ(dlg.Grid()->CellText(1, 1), u"");
  QySetPickerHook(previous);
}

// A hand-written definition whose indexes point at each other's mappings:
// each field shows its own cell, and the tool names the fields whose index
// did not fit.
TEST_F(ExcelToolDlgTest, AHandWrittenDefinitionWithCrossedIndexesKeepsEachFieldsCell) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  // 名称 is field 0 but says 1, and 番号 is field 1 but says 0. Only 備考, with 2, matches its place in
  // the table.
  const std::string file = scratch.Write("hand.exdef",
                                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ExcelToolDef>"
                                         "<fcd field=\"名称\" fidx=\"1\" cell=\"B2\"/>"
                                         "<fcd field=\"番号\" fidx=\"0\" cell=\"B3\"/>"
                                         "<fcd field=\"備考\" fidx=\"2\" cell=\"B4\"/></ExcelToolDef>\n");
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest&) { return plat::FromUtf8(file); });
  messages.clear();
  dlg.OnLoadDefinition();
  QySetPickerHook(previous);
  // The name decides, not the index: going by fidx, B2 would have landed on row 1 and B3 on row 0.
  EXPECT_EQ(dlg.Grid()->CellText(0, 1), u"B2") << "名称";
  EXPECT_EQ(dlg.Grid()->CellText(1, 1), u"B3") << "番号";
  EXPECT_EQ(dlg.Grid()->CellText(2, 1), u"B4") << "備考";
  ASSERT_EQ(messages.size(), 1u);
  // Only the two crossed fields are listed, each followed by two spaces; 備考 is left out.
  EXPECT_EQ(messages[0], u"定義ファイルの項目番号(fidx)が別の項目を指しています。各項目は自分の指定を使います\r\n名称  番号  ");
}

// The mapping the previous version kept with the survey table names the
// staff code by its former field 調査員: the window shows it on the StaffID
// row and keeps it there on close. A file mapping a field the table lacks
// says which cells go.
TEST_F(ExcelToolDlgTest, ThePreviousVersionsStaffCellLoadsAndADroppedCellIsNamed) {
  // StaffID is the fourth field here, so its grid row is 3.
  for (const char16_t* name : {u"UIDNo", u"UIDSub", u"UID", u"StaffID", u"EndFlg"}) table.AddFieldNamed(1, name, 0, 16);
  table.AppendRecords(1, -99);
  // As the previous version's grid wrote it: one row per field of its table.
  const std::string kept = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ExcelToolDef>"
                           "<fcd field=\"UIDNo\" fidx=\"0\" cell=\"\"/><fcd field=\"UIDSub\" fidx=\"1\" cell=\"\"/>"
                           "<fcd field=\"UID\" fidx=\"2\" cell=\"B2\"/><fcd field=\"調査員\" fidx=\"3\" cell=\"D5\"/>"
                           "<fcd field=\"EndFlg\" fidx=\"4\" cell=\"\"/><fcd field=\"StaffID\" fidx=\"5\" cell=\"\"/>"
                           "</ExcelToolDef>\n";
  auto block = std::make_unique<QyMemFile>();
  block->Write(kept.data(), static_cast<unsigned>(kept.size()));
  // release() gives up the test's ownership, so the block is the table's from here on. It has to
  // be in place before Open, which reads the stored mapping.
  table.SetIdBlob(CExcelToolDlg::kDefinitionBlock, block.release());
  TestToolDlg& dlg = Open();
  EXPECT_EQ(dlg.Grid()->CellText(3, 1), u"D5") << "the staff row";
  EXPECT_EQ(dlg.Grid()->CellText(2, 1), u"B2");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.empty()) << plat::ToUtf8(messages.front());
  dlg.OnCancel();
  EXPECT_EQ(StoredCell(3), u"D5") << "closing keeps the staff cell with the table";

  // These entries carry no fidx, so only the name can place them. 担当班 is not in the table, and the
  // message must quote its cell text whole, "F6 G6".
  const std::string file = scratch.Write("other.exdef",
                                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ExcelToolDef>"
                                         "<fcd field=\"StaffID\" cell=\"D5\"/>"
                                         "<fcd field=\"担当班\" cell=\"F6 G6\"/></ExcelToolDef>\n");
  TestToolDlg& again = Open();
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest&) { return plat::FromUtf8(file); });
  // Anything reported while opening is dropped, so the count below covers the load alone.
  messages.clear();
  again.OnLoadDefinition();
  QySetPickerHook(previous);
  EXPECT_EQ(again.Grid()->CellText(3, 1), u"D5");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            u"読み込んだ設定のうち、次の項目はこの表にないため使われません（設定を保存すると消えます）\r\n担当班 : F6 G6\r\n");
}

TEST_F(ExcelToolDlgTest, EnterNeverClosesTheWindowNorRuns) {
  FillSurveyTable(table, 1);
  TestToolDlg& dlg = Open();
  for (int id : {CExcelToolDlg::kTemplatePathEdit, CExcelToolDlg::kOutDirEdit, CExcelToolDlg::kOutPathEdit}) {
    QWidget* edit = dlg.GetDlgItem(id);
    edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    // A second, fresh key event goes straight to the dialog, which covers an Enter that the edit
    // field passes on to its parent.
    QKeyEvent toDialog(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &toDialog);
  }
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExcelToolDlgTest, RunFillsOneFilePerRecordThroughTheGrid) {
  FillSurveyTable(table, 3);
  const std::string templatePath = MakeReportTemplate(scratch);
  TestToolDlg& dlg = OpenForFilesPerRecord(templatePath);
  // Loads the template's sheet list now, in place of the timer.
  dlg.OnTimer(1);
  dlg.Grid()->SetCellText(1, 1, u"B3");
  Click(CExcelToolDlg::kRunButton);
  EXPECT_TRUE(messages.empty()) << plat::ToUtf8(messages.empty() ? u"" : messages[0]);
  // The files take their names from each record's 名称 value, the same value that goes into B2.
  for (const char* name : {"名称1.xlsx", "名称2.xlsx", "名称3.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/") + name)) << name;
  // The second record's file is read back with openpyxl, independently of the code that wrote it.
  // Its sheet is also called 名称2. A1 has no mapping and is read only for its bold font.
  const std::string read = RunPython(scratch, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['名称2']
print(ws['B2'].value, ws['B3'].value, ws['A1'].font.b)
)", "'" + scratch.Path("out/名称2.xlsx") + "'");
  EXPECT_EQ(read, "名称2 2 True\n");
  // The run saved the inputs first.
  EXPECT_EQ(QyGetProfileInt(u"ExcelToolDlg", u"OutMode", 1), 0);
  EXPECT_EQ(table.GetParam(u"@ExcelToolTemplPath"), plat::FromUtf8(templatePath));
  EXPECT_FALSE(dlg.IsBusy());
}

TEST_F(ExcelToolDlgTest, StopAsksOnceAndACancelledRunSaysSo) {
  FillSurveyTable(table, 6);
  TestToolDlg& dlg = OpenForFilesPerRecord(MakeReportTemplate(scratch));
  stopAnswers = {0, 1};
  // Filled in while the report runs and checked afterwards. Each default differs from the expected
  // value, so a probe that never meets a running report fails the checks.
  struct Seen {
    bool busy = false, runEnabled = true, stopShown = false, stopEnabled = false, warningShown = false;
    int flagAfterNo = -1, questionsAfterThird = -1;
    std::u16string status;
  } seen;
  int rounds = 0;
  // Runs from the event loop and posts itself again until the report is busy. The limit of 1000
  // rounds keeps it from going on forever if the report never starts. It refers to itself and to
  // locals by reference, so all of them must outlive the run.
  std::function<void()> probe = [&] {
    if (!dlg.IsBusy()) {
      if (++rounds < 1000) QTimer::singleShot(0, &dlg, probe);
      return;
    }
    seen.busy = true;
    seen.runEnabled = dlg.GetDlgItem(CExcelToolDlg::kRunButton)->isEnabled();
    seen.stopShown = dlg.GetDlgItem(CExcelToolDlg::kStopButton)->isVisible();
    seen.stopEnabled = dlg.GetDlgItem(CExcelToolDlg::kStopButton)->isEnabled();
    seen.warningShown = dlg.GetDlgItem(CExcelToolDlg::kWarningLabel)->isVisible();
    Click(CExcelToolDlg::kStopButton);  // answered No
    // Answering No must leave the flag at 0, so the run goes on and the next click asks again.
    seen.flagAfterNo = dlg.StopFlag();
    Click(CExcelToolDlg::kStopButton);  // answered Yes
    seen.status = dlg.GetDlgItemText(CExcelToolDlg::kStatusText);
    Click(CExcelToolDlg::kStopButton);  // already stopping: no question
    // Still 2 after three clicks: one question for No, one for Yes and none once the stop is under
    // way.
    seen.questionsAfterThird = questions;
    // Closing is refused while the report runs.
    dlg.reject();
  };
  // Posted before OnRun, because OnRun returns only when the report has ended. The probe gets its
  // turn when the run lets events through.
  QTimer::singleShot(0, &dlg, probe);
  dlg.OnRun();
  EXPECT_TRUE(seen.busy);
  EXPECT_FALSE(seen.runEnabled);
  EXPECT_TRUE(seen.stopShown);
  EXPECT_TRUE(seen.stopEnabled);
  EXPECT_TRUE(seen.warningShown);
  EXPECT_EQ(seen.flagAfterNo, 0);
  EXPECT_EQ(seen.status, u"中断処理中・・・");
  EXPECT_EQ(seen.questionsAfterThird, 2);
  ASSERT_EQ(messages.size(), 1u);
  // rfind with start position 0 tests for a prefix, so whatever follows the opening words does not
  // matter.
  EXPECT_EQ(messages[0].rfind(u"処理を中止しました", 0), 0u) << plat::ToUtf8(messages[0]);
  // Back to idle, the window still open.
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.GetDlgItem(CExcelToolDlg::kRunButton)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(CExcelToolDlg::kStopButton)->isHidden());
  EXPECT_TRUE(dlg.GetDlgItem(CExcelToolDlg::kWarningLabel)->isHidden());
  // Six records would give six files; fewer shows that the stop took effect before the last
  // record.
  EXPECT_LT(std::distance(std::filesystem::directory_iterator(scratch.Path("out")), std::filesystem::directory_iterator()), 6);
}
