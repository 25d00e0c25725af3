// CImPrintDlg: the snapshot print and save dialog. It prints a finished
// snapshot image of the map view on one page (at a typed size or fitted to
// the page), saves it as a PNG or TIFF file, or copies it to the clipboard;
// CImPreview shows the printable page and where the image falls on it.
//
// The dialog prints through its own printer dialog, which starts on a copy
// of the program's default printer (a print-system queue or the PDF file);
// the printer set-up runs that dialog's set-up form.
#pragma once
#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "print/snapshot_print.h"
#include "platform/plat_gdi_print.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_print_dialog.h"

class OrvImage;
class CImPrintDlg;

class CImPreview : public QWidget {
 public:
  explicit CImPreview(CImPrintDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CImPrintDlg& dialog_;
};

// What the dialog takes from the application; an empty member does without.
struct ImPrintServices {
  // Shows a text in the main window's status progress pane.
  std::function<void(const std::u16string&)> statusText;
  // The application's interface font at that scale.
  std::function<QFont(double scale)> uiFont;
  // The path of one of the program's pictures by file name ("" when absent).
  std::function<std::u16string(const std::u16string&)> findImage;
};

class CImPrintDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1019;
  enum ControlId {
    kPrinterText = 3101,
    kAreaText = 3102,
    kWidthEdit = 3103,
    kHeightEdit = 3104,
    kPrinterSetup = 3301,
    kPrint = 3302,
    kSave = 3303,
    kCopy = 3304,
    kSizeMode = 3401,
    kFitMode = 3402,
    kLink = 3601,
    kPreviewFrame = 3751,
  };
  static constexpr char16_t kBannerText[] = u"スナップショットの印刷、保存";

  // Reads the stored inputs. The image stays the caller's.
  explicit CImPrintDlg(QWidget* parent = nullptr);
  void SetImage(OrvImage* image) { image_ = image; }
  void SetServices(ImPrintServices services) { services_ = std::move(services); }
  OrvImage* Image() const { return image_; }
  // The printer the dialog prints with: a print-system queue by its name,
  // or the page's PDF file when the page names no queue.
  void SetPrinter(const PlatPrinterPage& page);
  const PlatPrinterPage& Printer() const { return printDialog_->DevMode(); }
  QyPrintDialog& PrintDialog() { return *printDialog_; }

  // Registers the dialog's template (once).
  static void RegisterTemplate();

  // The printer values (0 until a printer context could be made).
  double Dpi() const { return dpi_; }
  int HorzRes() const { return horzRes_; }
  int VertRes() const { return vertRes_; }
  int PrintWidth() const { return printWidth_; }
  int PrintHeight() const { return printHeight_; }
  const snapshot_print::ImPrintSettings& Inputs() const { return inputs_; }

  // The handlers.
  void ShowPrinterInfo();
  void OnModeChanged();
  void OnSizeEdited(int controlId);
  void OnLinkToggle() { OnSizeEdited(kWidthEdit); }
  // Prints one page; false when nothing was printed.
  bool OnPrint();
  bool OnPrinterSetup();
  // Asks for the file and saves the image; false when nothing was saved.
  bool SaveImage();
  bool OnCopy();
  // Prints the image at width x height printer pixels into a new printer
  // context of the dialog's printer; 1 when a page was printed.
  int PrintSnapshot(int width, int height, const OrvImage& image);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnCancel() override;
  void OnSize(plat::UINT type, int cx, int cy) override;

 private:
  // The controls into the inputs (rounded to 0.1 mm) and stored, or the
  // inputs into the controls.
  void ExchangeInputs(bool save);
  void WriteSizeEdits(int skipId);
  bool IsSizeMode() const;
  // The banner, the kit buttons with their picture and font, the calculator
  // edits.
  void AttachControls();
  // The printer of the open project's print setting, when it names one.
  void UseProjectPrinter();
  // Keeps the chosen printer in the open project's print setting.
  void StoreProjectPrinter();
  void Status(const std::u16string& text) const {
    if (services_.statusText) services_.statusText(text);
  }

  OrvImage* image_ = nullptr;
  snapshot_print::ImPrintSettings inputs_;
  std::unique_ptr<QyPrintDialog> printDialog_;
  ImPrintServices services_;
  QWidget* banner_ = nullptr;
  double dpi_ = 0;
  int printWidth_ = 0, printHeight_ = 0;
  int horzRes_ = 0, vertRes_ = 0;
  bool sizing_ = false;
  // The printer the project's setting names when it could not be found.
  std::u16string missingPrinter_;
  CImPreview* preview_ = nullptr;
};
