// The windows that the record pane's filter and search commands open: the
// list-filter menu, the attribute search dialog, the UID search dialog and
// the file-open dialog of the CSV search. They live in the pane's window
// code; the application installs them, tests install fakes.
#pragma once
#include <memory>
#include <string>
#include <vector>

class AttributeSearchForm;
class QyProgress;
class DbListWnd;
class UidFindForm;

// One line of the list-filter menu; id 0 is a separator.
struct FilterMenuItem {
  int id;
  std::u16string text;
};

class RecordSearchUi {
 public:
  virtual ~RecordSearchUi() = default;
  // Opens the menu at the pane's command button of that id, with the font
  // of that pixel height and weight; the chosen id, 0 when closed without a
  // choice.
  virtual int TrackFilterMenu(DbListWnd& pane, int buttonId, int fontHeight, int fontWeight,
                              const std::vector<FilterMenuItem>& items) = 0;
  // The attribute search dialog over the form; 1 when closed with 検索.
  virtual int RunAttributeSearch(DbListWnd& pane, AttributeSearchForm& form) = 0;
  // The UID search dialog over the form; 1 when closed with 検索.
  virtual int RunUidFind(DbListWnd& pane, UidFindForm& form) = 0;
  // The file-open dialog of the CSV search, starting at the file given; the
  // chosen path, empty when cancelled.
  virtual std::u16string AskCsvFile(DbListWnd& pane, const std::u16string& initial) = 0;
  // The wait window of a long search: its title, its text and a progress
  // that the user can cancel; null for none. It ends when the progress goes.
  virtual std::unique_ptr<QyProgress> BeginWait(DbListWnd& pane, const std::u16string& title,
                                                const std::u16string& text);
};

// Installs the windows (null: none, the commands then answer as cancelled);
// answers the ones installed before.
RecordSearchUi* SetRecordSearchUi(RecordSearchUi* ui);
RecordSearchUi* GetRecordSearchUi();

// Installs windows for its lifetime (tests).
class RecordSearchUiScope {
 public:
  explicit RecordSearchUiScope(RecordSearchUi* ui) : previous_(SetRecordSearchUi(ui)) {}
  ~RecordSearchUiScope() { SetRecordSearchUi(previous_); }
  RecordSearchUiScope(const RecordSearchUiScope&) = delete;
  RecordSearchUiScope& operator=(const RecordSearchUiScope&) = delete;

 private:
  RecordSearchUi* previous_;
};
