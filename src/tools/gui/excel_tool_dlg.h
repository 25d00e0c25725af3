// The Excel report tool's window "Excel帳票出力": the template workbook and
// its sheet, the mapping of every field of the survey table and of ten photo
// slots to cell positions with a paste attribute each, the key field that
// names the outputs, the records, output mode, format and target, the
// definition saved to and loaded from ".exdef" files, and the run with its
// progress and stop button. The mapping lives in the table (id block 3824)
// and the settings in the section "ExcelToolDlg".
#pragma once
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/gui/report_progress_window.h"
#include "tools/report_definition.h"
#include "ui/gui/qy_dialog_base.h"

class OrvDb;
class QButtonGroup;
class QComboBox;
class QProgressBar;

class CExcelToolDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1332;
  // The table's id block holding the definition as ".exdef" XML.
  static constexpr int kDefinitionBlock = 3824;
  // The grid asks for the attribute menu of a cell (wParam column, lParam row).
  static constexpr plat::UINT kCellAttributeMenuMessage = plat::WM_USER + 25;
  enum : int {
    kTemplatePathEdit = 3101, kOutDirEdit = 3102, kStatusText = 3103, kOutPathEdit = 3104,
    kKeyFieldCombo = 3201, kSheetCombo = 3202,
    kSaveDefinition = 3301, kLoadDefinition = 3302, kOpenTemplate = 3303, kRunButton = 3304, kStopButton = 3305,
    kClearMenuButton = 3306, kCloseButton = 3307,
    kModeFilePerRecord = 3401, kModeSheetPerRecord = 3402, kModeRecordsOnOneSheet = 3403,
    kFormatXlsx = 3411, kFormatXlsm = 3412, kFormatPdf = 3413,
    kSelectedOnly = 3601, kKeepSheetNames = 3602,
    kOutputBox = 3751, kWarningLabel = 3757, kProgressBar = 3801, kGridPlaceholder = 3902,
  };
  // Commands of the clear menu.
  enum : int { kClearCells = 1101, kClearAttributes = 1102, kRestoreCleared = 1109 };

  // The mapping grid: field name, cell positions (the only column typed
  // into) and paste attribute, one row per field and photo slot.
  class FieldCellCug : public QTableWidget {
   public:
    explicit FieldCellCug(CExcelToolDlg* owner);
    std::u16string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::u16string& text);
    void SetRows(int rows);
    // Each column keeps its share of the width, the side heading included.
    void FitColumns();

   protected:
    // Enter after typing a cell position goes on to the next row's cell.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

   private:
    CExcelToolDlg* owner_;
  };

  // The table stays the caller's.
  explicit CExcelToolDlg(OrvDb* table, QWidget* parent = nullptr);
  ~CExcelToolDlg() override;
  static void RegisterTemplate();

  // Fills the report with the dialog's inputs; the engine's result.
  int Run();

  // Command handlers.
  void OnSaveDefinition();
  void OnLoadDefinition();
  void OnOpenTemplate();
  void OnRun();
  void OnStop();
  void OnClearMenu();
  void OnSelectedOnly();
  void OnModeChosen();
  void OnFormatChosen();
  void OnTemplatePathChange();
  void OnTemplatePathUpdate();
  void OnOutputFileUpdate();
  int OnCellAttributeMenu(int column, int row);
  void LoadSheetNames();

  // The grid's rows into the definition; the key field.
  int GridToDefinition();
  void DefinitionToGrid();
  // A definition just read (from the table or a file): former field names
  // take the current ones, and mappings the grid cannot show are named to
  // the user.
  void AdoptLoadedDefinition();
  // Switches the window into and out of the running state.
  void EnterBusyState();
  void LeaveBusyState();
  void EnableInputs(bool enable);
  bool IsBusy() const { return busy_; }

  const ExcelToolDef& Definition() const { return definition_; }
  FieldCellCug* Grid() const { return grid_; }
  size_t ClearHistoryDepth() const { return clearHistory_.size(); }
  int StopFlag() const { return stopFlag_; }
  ExcelReportProgress& Progress() { return progress_; }

  // Services the opener may replace (tests answer them): the popup menus
  // (entries with id 0 are separators; the chosen id or 0), the stop
  // question (1 for Yes), messages, and opening a finished output.
  std::function<int(const std::vector<QyMenuItem>&, QPoint)> trackMenu;
  std::function<int()> confirmStop;
  std::function<void(const std::u16string&)> showMessage;
  std::function<void(const std::u16string&)> openOutput;
  // The PDF converter the run uses (a full path).
  std::string pdfConverter = "/usr/bin/libreoffice";

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int commandId) override;
  void OnTimer(plat::UINT id) override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  void CheckSelectedRecords();
  void SetOutputFormat(int format);
  int CheckedFormat() const;
  int CheckedMode() const;
  bool IsChecked(int controlId) const;
  void SetChecked(int controlId, bool checked);
  void Enable(int controlId, bool enable);
  QComboBox* Combo(int controlId) const;
  void StoreDefinitionInTable();

  OrvDb* table_;
  std::u16string templatePath_;
  int sheet_ = 0;
  std::u16string outDir_;
  std::u16string outPath_;
  int outFile_ = 0;
  int outMode_ = 1;
  int selRec_ = 0;
  int noTitleMode0_ = 0;
  ExcelToolDef definition_;
  std::vector<ExcelToolDef> clearHistory_;
  int stopFlag_ = 0;
  bool busy_ = false;
  ExcelReportProgress progress_;
  FieldCellCug* grid_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QButtonGroup* formats_ = nullptr;
};
