#include "app/gui/app_excel_report.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_message_box.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_shell_open.h"
#include "tools/gui/excel_tool_dlg.h"
#include "tools/gui/report_progress_window.h"
#include "tools/report_engine.h"

namespace {

constexpr const char16_t* kSection = u"ExcelToolDlg";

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

int AppRunExcelReport(OrvDb* table, const std::u16string& definitionPath, QWidget* parent) {
  ExcelReportEngine engine;
  engine.table = table;
  if (!engine.definition.LoadFile(definitionPath)) {
    VelunorMessageBox(definitionPath + u" が開けません", mb::kIconInformation);
    return kExcelToolNothing;
  }
  engine.templatePath = QyGetProfileString(kSection, u"TemplPath", u"");
  engine.sheetIndex = QyGetProfileInt(kSection, u"Sheet", 0);
  engine.outDir = QyGetProfileString(kSection, u"OutDir", u"");
  engine.outPath = QyGetProfileString(kSection, u"OutPath", u"");
  engine.outFile = QyGetProfileInt(kSection, u"OutFile", kExcelToolXlsx);
  engine.outMode = QyGetProfileInt(kSection, u"OutMode", kExcelToolSheetPerRecord);
  engine.selRec = QyGetProfileInt(kSection, u"SelRec", 0);
  engine.noTitleMode0 = QyGetProfileInt(kSection, u"NoTitleMode0", 0);
  engine.showMessage = [](const std::u16string& text) { VelunorMessageBox(text, mb::kIconInformation); };
  engine.openOutput = [](const std::u16string& path) { plat::ShellOpen(path); };

  QDialog window(parent);
  window.setWindowTitle(QString::fromUtf16(u"Excel帳票出力"));
  auto* layout = new QVBoxLayout(&window);
  auto* status = new QLabel(&window);
  auto* bar = new QProgressBar(&window);
  auto* stop = new QPushButton(QString::fromUtf16(u"中止"), &window);
  layout->addWidget(status);
  layout->addWidget(bar);
  layout->addWidget(stop);
  ExcelReportProgress progress;
  progress.Attach(&window, bar, status, &engine.cancel);
  progress.confirm = [] { return ConfirmStop() != 0; };
  QObject::connect(stop, &QPushButton::clicked, [&] {
    if (!engine.cancel && progress.ExcelToolConfirmStop()) engine.cancel = 1;
  });
  engine.progress = &progress;
  window.show();
  const int result = engine.Run();
  window.hide();
  return result;
}
