#include "app/gui/app_excel_report.h"

#include "app/app_message_box.h"
#include "tools/gui/excel_tool_dlg.h"

namespace {

int ConfirmStop() {
  return VelunorMessageBox(u"処理を中止しますか？", mb::kYesNo | mb::kIconInformation | mb::kDefButton2) == mb::kIdYes;
}

}  // namespace

int AppRunExcelToolDialog(OrvDb* table, QWidget* parent) {
  CExcelToolDlg dialog(table, parent);
  dialog.showMessage = [](const std::u16string& text) { VelunorMessageBox(text, mb::kIconInformation); };
  dialog.confirmStop = ConfirmStop;
  return dialog.DoModal();
}
