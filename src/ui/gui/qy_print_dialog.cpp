#include "ui/gui/qy_print_dialog.h"

#include <QWidget>

#include "foundation/qy_ui_language.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_print_setup_form.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

constexpr char16_t kPdfFilter[] = u"PDFファイル(*.pdf)|*.pdf||";

bool IsPdfPrinter(const std::u16string& name) { return name == kQyPdfPrinterName; }

// The PDF file's names: the file stands as driver and port.
std::vector<uint8_t> PdfDevNames(const std::string& outputPath) {
  const std::u16string path = plat::FromUtf8(outputPath);
  return PlatMakeDevNames(path, kQyPdfPrinterName, path);
}

// The folder of the PDF printer's file: the user's documents folder, else
// the home folder; a file there outlasts the run. Only a user without
// either gets the process's own temporary folder.
std::u16string DefaultPdfFolder() {
  for (int folder : {plat::shell_folder::kPersonal, plat::shell_folder::kProfile}) {
    const std::u16string path = plat::GetShellFolderPath(folder);
    if (!path.empty() && plat::IsDirectory(path)) return path;
  }
  return plat::GetProcessTempFolder();
}

}  // namespace

int QyListPrinters(std::vector<std::u16string>& names) {
  names.clear();
  for (const std::string& queue : PlatPrinterNames()) names.push_back(plat::FromUtf8(queue));
  names.push_back(kQyPdfPrinterName);
  return static_cast<int>(names.size());
}

int QyMakePrinterBlocks(const std::u16string& printer, std::vector<uint8_t>* devNames, PlatPrinterPage* devMode) {
  PlatPrinterPage page;
  if (IsPdfPrinter(printer)) {
    // A4 upright at 300 dpi into a file of the user's documents or home
    // folder (see DefaultPdfFolder): never a fixed name
    // in the shared temporary folder, where another user could have put a
    // link to a file of this user's under it.
    page.outputPath = plat::ToOsPath(DefaultPdfFolder() + u"Velunor2.pdf");
    if (devNames) *devNames = PdfDevNames(page.outputPath);
  } else {
    if (printer.empty() || !PlatPrinterPageOf(plat::ToUtf8(printer), page)) return 0;
    if (devNames) *devNames = PlatMakeDevNames(plat::FromUtf8(page.driverName), printer, printer);
  }
  if (devMode) *devMode = page;
  return 1;
}

int QyIsPrinterUsable(const std::u16string& printer) {
  if (IsPdfPrinter(printer)) return 1;
  PlatPrinterPage page;
  return !printer.empty() && PlatPrinterPageOf(plat::ToUtf8(printer), page) ? 1 : 0;
}

int QyIsPrinterNamesValid(const std::vector<uint8_t>& devNames) {
  std::u16string device;
  if (!PlatReadDevNames(devNames, nullptr, &device, nullptr)) return 0;
  return QyIsPrinterUsable(device);
}

bool QyGetDefaultPrinter(std::vector<uint8_t>* devNames, PlatPrinterPage* devMode) {
  const std::string queue = PlatDefaultPrinterName();
  if (!queue.empty() && QyMakePrinterBlocks(plat::FromUtf8(queue), devNames, devMode)) return true;
  std::vector<std::u16string> names;
  QyListPrinters(names);
  for (const std::u16string& name : names)
    if (QyMakePrinterBlocks(name, devNames, devMode)) return true;
  return false;
}

QyPrintDialog::QyPrintDialog(bool printSetupOnly, unsigned flags, QWidget* parent)
    : setupOnly_(printSetupOnly), flags_(flags | (printSetupOnly ? PD_PRINTSETUP : 0)), parent_(parent) {}

void QyPrintDialog::SetPrinter(const std::vector<uint8_t>& devNames, const PlatPrinterPage& devMode) {
  devNames_ = devNames;
  devMode_ = devMode;
  hasDevMode_ = true;
}

std::u16string QyPrintDialog::GetDeviceName() const {
  std::u16string device;
  return PlatReadDevNames(devNames_, nullptr, &device, nullptr) ? device : std::u16string();
}

std::u16string QyPrintDialog::GetDriverName() const {
  std::u16string driver;
  return PlatReadDevNames(devNames_, &driver, nullptr, nullptr) ? driver : std::u16string();
}

HDC QyPrintDialog::CreatePrinterDC() const {
  if (!hasDevMode_ || devNames_.empty()) return nullptr;
  return PlatCreatePrinterDC(devMode_);
}

int QyPrintDialog::DoModal() {
  std::vector<std::u16string> names;
  QyListPrinters(names);
  if (!hasDevMode_ || !QyIsPrinterNamesValid(devNames_)) {
    bool found = false;
    for (const std::u16string& name : names) {
      std::vector<uint8_t> blocks;
      PlatPrinterPage page;
      if (!QyMakePrinterBlocks(name, &blocks, &page)) continue;
      SetPrinter(blocks, page);
      found = true;
      break;
    }
    if (!found) {
      plat::MessageBox(parent_,
                       QyIsJapaneseUi() ? QStringLiteral("使用可能なプリンターがありません")
                                        : QStringLiteral("No available Printer!"),
                       QString(), plat::MB_OK | plat::MB_ICONEXCLAMATION);
      return plat::IDCANCEL;
    }
  }

  std::vector<plat::PrintSetupEntry> entries;
  const std::u16string current = GetDeviceName();
  plat::PrintSetupChoice start;
  for (const std::u16string& name : names) {
    if (name == current) start.printer = entries.size();
    plat::PrintSetupEntry entry{name, IsPdfPrinter(name) ? std::string() : plat::ToUtf8(name), {}};
    if (name == current) entry.driver = GetDriverName();
    else if (!IsPdfPrinter(name)) {
      PlatPrinterPage page;
      if (PlatPrinterPageOf(entry.queue, page)) entry.driver = plat::FromUtf8(page.driverName);
    }
    entries.push_back(std::move(entry));
  }
  start.paperWidthMm = devMode_.paperWidthMm;
  start.paperHeightMm = devMode_.paperHeightMm;
  start.landscape = devMode_.landscape;
  start.outputPath = plat::FromUtf8(devMode_.outputPath);

  plat::PrintSetupForm form(
      entries, start,
      [](QWidget* owner, const std::u16string& path) {
        return QyFileDialogRemembered(0, u"pdf", path, kPdfFilter, u"", u"", u"", u"", 0, owner);
      },
      parent_);
  if (!setupOnly_) form.setWindowTitle(QStringLiteral("印刷"));
  if (form.exec() != QDialog::Accepted) return plat::IDCANCEL;

  const plat::PrintSetupChoice choice = form.Choice();
  const std::u16string& chosen = entries[choice.printer].name;
  std::vector<uint8_t> blocks = devNames_;
  PlatPrinterPage page = devMode_;
  // Another printer starts from its own defaults.
  if (chosen != current && !QyMakePrinterBlocks(chosen, &blocks, &page)) return plat::IDCANCEL;
  if (choice.paperWidthMm > 0 && choice.paperHeightMm > 0) {
    page.paperWidthMm = choice.paperWidthMm;
    page.paperHeightMm = choice.paperHeightMm;
  }
  page.landscape = choice.landscape;
  if (IsPdfPrinter(chosen) && !choice.outputPath.empty()) {
    page.outputPath = plat::ToOsPath(choice.outputPath);
    blocks = PdfDevNames(page.outputPath);
  }
  SetPrinter(blocks, page);
  return plat::IDOK;
}
