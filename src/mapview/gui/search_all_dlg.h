// CSearchAllDlg ("全データ検索"): the modeless search over all layers. The
// user types a key (the last 20 are kept), picks contains, starts with or
// exact and the kinds to search; the rows list each matching value with its
// layer, kind, field and record, and picking rows moves the map to their
// objects. While a search runs the button stops it and the main dialog
// takes no input.
#pragma once
#include <string>
#include <vector>

#include "mapview/search_all_layers.h"
#include "ui/gui/qy_dialog_base.h"

class MapCtrlView;
class QTreeWidget;

class CSearchAllDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1329;
  static constexpr int kKeyId = 3201;
  static constexpr int kSearchId = 3301;
  static constexpr int kPreviousId = 3302;
  static constexpr int kNextId = 3303;
  static constexpr int kModeFirstId = 3401;
  static constexpr int kResultsId = 3501;
  static constexpr int kKindFirstId = 3601;
  static constexpr int kHistorySize = 20;

  CSearchAllDlg(MapCtrlView* view, QWidget* mainDialog);
  ~CSearchAllDlg() override;
  static void RegisterTemplate();

  std::u16string key;
  int mode = 0;
  int kinds[3] = {1, 1, 1};
  int maxItem = kSearchAllDefaultLimit;

  QTreeWidget* Results() const { return results_; }
  const std::vector<_ITEMID>& Items() const { return items_; }
  const std::vector<std::u16string>& History() const { return history_; }
  bool IsSearching() const { return searching_; }

  void OnSearch();
  void OnNext();
  void OnPrevious();
  void SaveSettings();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;
  void OnCancel() override;
  void OnDestroy() override;

 private:
  void SearchAll();
  void AddRow(const SearchAllHit& hit);
  void OnResultChanged();
  void ShowSelected();
  void UpdateSearchButton();
  void OnKeyChosen(int index);
  void Step(int direction);
  void EnableChildren(bool on);

  MapCtrlView* view_;
  QWidget* mainDialog_;
  QTreeWidget* results_ = nullptr;
  std::vector<std::u16string> history_;
  std::vector<_ITEMID> items_;
  bool searching_ = false;
  bool stop_ = false;
  bool loaded_ = false;
};

// Opens the search window over the view's project (the main window as its
// parent), or shows the open one again.
void OpenSearchAllDialog(MapCtrlView* view);
// The open search window, null when none.
CSearchAllDlg* SearchAllDialog();
