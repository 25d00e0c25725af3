// CCoordSetupDlg: tells the attribute database dialog which fields of its
// loaded table hold the records' coordinates, and writes every record's
// latitude and longitude into "@緯度" and "@経度" (coordinate_fields.h).
// The choice of mode is kept in the settings (CoordSetupDlg/Mode).
#pragma once
#include "survey/coordinate_fields.h"
#include "ui/gui/qy_dialog_base.h"

class OrvDb;

class CCoordSetupDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1038;
  static constexpr int kFirstRadio = 3401;  // 3401-3405: modes 0-4
  static constexpr int kFirstLabel = 3751;  // 3751-3753
  static constexpr int kFirstCombo = 3201;  // 3201-3203
  static constexpr int kZoneHelp = 3302;

  // Reads the mode from the settings.
  explicit CCoordSetupDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  // The table is the caller's; set before DoModal.
  void SetTable(OrvDb* table) { table_ = table; }
  // After OK: 1 when at least one record was written, else 0.
  int ApplyToTable();
  int Mode() const { return choice_.mode; }

  void UpdateControls();
  // Opens the PDF map of the nineteen zones from the program's resources,
  // when it has one.
  void ShowZoneHelp();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int commandId) override;

 private:
  int CheckedMode() const;
  void FillCombo(int index, coord_setup::ComboContent content);

  OrvDb* table_ = nullptr;
  coord_setup::Choice choice_;
};

// Runs the setup over the table modally; the answer of ApplyToTable after
// OK, 0 when cancelled.
int RunCoordSetup(OrvDb& table, QWidget* parent);
