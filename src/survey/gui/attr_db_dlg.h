// CAttrDbDlg: the attribute database dialog ("Excelデータ を Velunor2 へ
// マッピング", template 1035). A table of its own, shown in a grid of one
// row per record and one column per shown field, and the menu button of
// the coordinate sources: "座標データがあります" names the fields holding
// the records' coordinates (CCoordSetupDlg) and the grid then shows the
// "@緯度" and "@経度" written. It opens empty, with only its load button
// enabled. A double click on a column heading sorts the records by that
// field, ascending first and then the other way at every further double
// click; a column dragged down to 3 pixels or less is fitted to its texts.
// Enter and Escape do not close it; its close
// button does, after asking whether to save a table that has records as a
// workbook or a CSV file.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "survey/gui/db_cug.h"
#include "ui/gui/qy_dialog_base.h"

class DbListShell;
class DbListWnd;
class OrvDb;
class QCloseEvent;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTimer;

class CAttrDbDlg : public QyDialogBase, public DbCugOwner {
 public:
  static constexpr unsigned kTemplateId = 1035;
  static constexpr int kLoadButton = 3301;         // "Excelデータ読み込み..."
  static constexpr int kCoordinateSources = 3302;  // the menu button
  static constexpr int kExpandButton = 3303;       // "地図上へ展開"
  static constexpr int kSaveButton = 3304;         // "Excelデータ保存...", never shown
  static constexpr int kCloseButton = 3305;        // "閉じる"
  static constexpr int kUndo = 3309;               // Ctrl+Z
  static constexpr int kRedo = 3310;               // Ctrl+Y
  static constexpr int kGridFrame = 3751;
  static constexpr int kFitAllColumns = 10001;     // posted by the dialog itself
  static constexpr int kGeocode = 10010;           // "住所データがあります"
  static constexpr int kCoordinateFields = 10011;  // "座標データがあります"

  // The shell of the record pane asks the dialog's questions and shows its
  // messages; without one the table cannot be saved.
  explicit CAttrDbDlg(QWidget* parent = nullptr, DbListShell* shell = nullptr);
  ~CAttrDbDlg() override;

  // The record pane whose survey layer takes the expanded records.
  void SetPane(DbListWnd* pane) { pane_ = pane; }
  // Places the records with coordinates on the map as new survey points
  // (attr_db::ExpandToMap), the pane showing the first; their number.
  int ExpandToMap();
  // Hands a table to the dialog (it owns it from now on) and shows it, its
  // columns fitted; none leaves the table shown.
  void SetTable(std::unique_ptr<OrvDb> table);
  OrvDb* Table() const { return table_.get(); }
  // The data state (attr_db::DataState) and the buttons that follow it.
  void UpdateButtons();
  int DataState() const { return dataState_; }
  // Lays the grid out again for the table: rows and columns, their heights
  // and widths (each field's FieldSize); with refresh the table's field
  // states first.
  void RebuildGrid(bool refresh = true);
  // Fits the columns of the fields first to last to the texts of all rows
  // (and to their names when headings are measured) and keeps each width as
  // the field's FieldSize; the table's modified flag stays as it was.
  void AutoFitColumns(int first, int last, bool measureHeadings, bool allRows);
  // Lays the grid out again when the table changed since the last time (or
  // when forced); the dialog looks every second.
  void RefreshIfChanged(bool force);
  // Sorts the records by the field shown in the column: ascending the first
  // time that field is sorted, then the other way each time.
  void SortByColumn(int column);
  DbCug* Grid() const { return grid_; }
  // The grid's notifications: an edited text is written, a written cell
  // updates the buttons.
  int OnGridNotify(DbCugNotify notify, int wParam, int lParam) override;
  // A field or record dropped on the grid, moved or copied in the table
  // (attr_db_dlg_drops.cpp); false for the other notifications.
  bool OnGridDrop(DbCugNotify notify, int target, int dragged);
  QMenu* CoordinateMenu() const { return menu_; }
  // Asks for a file and writes the table there in the format of its
  // extension; 1 when saved, 0 when there is no table, no file was chosen or
  // the writing failed (said in a message).
  int SaveTable();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTable();
  void StoreFieldSize(int field, int width);
  // The row heading width its widest record number needs in the style.
  int RowHeadingNeeds(int records) const;
  int MeasureColumn(int field, bool allRows);

  std::unique_ptr<OrvDb> table_;
  DbListShell* shell_ = nullptr;
  DbListWnd* pane_ = nullptr;
  DbCug* grid_ = nullptr;
  QMenu* menu_ = nullptr;
  int dataState_ = 0;
  bool gridBuilt_ = false;
  bool fitPending_ = false;
  uint32_t lastChangeCount_ = 0;
  // The direction each field position was last sorted in (0 ascending),
  // kept for the life of the dialog.
  std::map<int, int> sortDirections_;
  QTimer* refreshTimer_ = nullptr;
};

// What geocodes the dialog's table from its address fields (entry
// "住所データがあります"); true when the table was changed. The GPS module's
// batch dialog, installed at start-up; none: the entry is disabled.
// Installing answers the one installed before.
using AttrDbGeocoder = bool (*)(OrvDb& table, QWidget* parent);
AttrDbGeocoder SetAttrDbGeocoder(AttrDbGeocoder geocoder);

// What writes the dialog's table to a file, in the format of the path's
// extension (a workbook for ".xlsx", comma-separated text for ".csv"), with
// all its fields, on a sheet named after the table's title; 1 when written.
// The Excel tools' driver, installed at start-up; none: the table cannot be
// saved and closing asks nothing. Installing answers the one installed before.
using AttrDbTableWriter = int (*)(const std::u16string& path, OrvDb& table);
AttrDbTableWriter SetAttrDbTableWriter(AttrDbTableWriter writer);

// The record command LoadExcel: the dialog, empty, for the pane's survey
// layer, run modally; answers 9 once it has closed.
int RunAttrDbDlg(DbListWnd& pane, QWidget* parent);
