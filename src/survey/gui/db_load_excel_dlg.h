// CDbLoadExcelDlg ("Excelデータの取り込み", template 1036): the file (a
// workbook, or an Access database), its password when it needs one, and the
// sheet or table to load, chosen from the file's list. After OK the chosen
// sheet or table is read into a new table for the attribute database
// dialog.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/gui/qy_dialog_base.h"

class OrvDb;
class QyProgress;

// What reads outside tables: the names of a file's sheets (or an Access
// file's tables, system and hidden ones left out), one of them as a new
// table (null when it cannot be read; a sheet reports to the progress, when
// one is given), and the status-bar progress begun with its flags and text
// (null without one). The application's readers, installed at start-up;
// none: nothing is listed. Installing answers the reader installed before.
struct AttrDbTableReader {
  int (*listTables)(const std::u16string& path, const std::u16string& password,
                    std::vector<std::u16string>& names) = nullptr;
  OrvDb* (*readTable)(const std::u16string& path, const std::u16string& name, const std::u16string& password,
                      QyProgress* progress) = nullptr;
  std::unique_ptr<QyProgress> (*beginProgress)(int flags, const std::u16string& text) = nullptr;
};
// The flags of the progress while a sheet or table is read: an Escape
// press asks before it cancels.
constexpr int kLoadTableProgressFlags = 17;
// The progress text of a read: the file's name with its extension, ":" and
// the sheet's (or table's) name.
std::u16string LoadTableProgressText(const std::u16string& path, const std::u16string& name);
AttrDbTableReader SetAttrDbTableReader(AttrDbTableReader reader);

// True for a path the Access reader takes (".mdb" or ".accdb", any case).
bool IsAccessFile(const std::u16string& path);
// The title of a loaded table: an Access table's name; for a sheet the
// file's name without folder and extension, "_" and the sheet's name, or the
// sheet's name alone when it holds "_" after its first character.
std::u16string LoadedTableTitle(const std::u16string& path, const std::u16string& name);

class CDbLoadExcelDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1036;
  static constexpr int kPathEdit = 3101;
  static constexpr int kPasswordEdit = 3102;
  static constexpr int kSheetList = 3501;
  static constexpr int kSheetLabel = 3751;

  explicit CDbLoadExcelDlg(QWidget* parent = nullptr);
  ~CDbLoadExcelDlg() override;

  // After OK: the chosen sheet or table read into a new table (the caller's
  // from then on), null when none was chosen or it holds no record.
  std::unique_ptr<OrvDb> LoadSelected();
  std::unique_ptr<OrvDb> LoadTable(const std::u16string& path, const std::u16string& name);
  int ListTables(const std::u16string& path, std::vector<std::u16string>& names);
  const std::u16string& ChosenSheet() const { return chosen_; }
  const std::u16string& Path() const { return path_; }

  void OnPathChange();
  void OnSheetSelChange();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::u16string path_, password_, chosen_;
};
