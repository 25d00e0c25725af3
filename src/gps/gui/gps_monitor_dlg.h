// CGpsMonitorDlg: the modeless GPS monitor, a resizable window whose edit
// shows the text the GPS window produces (every received sentence, location
// lines and status messages). Close and Escape only hide it; it exists at
// most once in the process.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class CGpsMonitorDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1030;
  static constexpr int kEditId = 3101;
  static constexpr int kCloseId = 2;

  explicit CGpsMonitorDlg(QWidget* parent);
  static void RegisterTemplate();

  // Appends at the end of the edit (caret to the end, selection replaced).
  void Append(const std::u16string& text);
  std::u16string Text() const;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  bool OnCommand(int commandId) override;
  void OnDestroy() override;
};

// Mode > 0 shows the monitor, creating it over the parent when it does not
// exist; 0 hides it; < 0 destroys it.
void GpsShowMonitor(int mode, QWidget* parent = nullptr);
// 1 when the monitor exists and is visible.
int GpsMonitorVisible();
// The GPS logic's monitor sink, which start-up installs: appends the text
// when the monitor is visible and answers 1; else 0.
int GpsMonitorAppend(const std::u16string& text);
// The monitor of the process, or null.
CGpsMonitorDlg* GpsMonitorDlg();
