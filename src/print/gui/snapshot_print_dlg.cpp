/*
 * Drives a dialog that prints, saves or copies one image and previews its place on the page.
 * ShowPrinterInfo reads the dpi and printable pixels from a printer context; OnModeChanged and
 * OnSizeEdited combine them with the image and the edits into a size in mm (inputs_) and in
 * printer pixels (printWidth_, printHeight_), and OnPrint and the preview use the pixels. The
 * printer values must therefore be read before a size is worked out, and the size worked out again
 * after a change of printer. While sizing_ is set, the dialog's own writes to the edits do not
 * re-enter OnSizeEdited.
 */
#include "print/gui/snapshot_print_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "print/gui/printer_record_choice.h"
#include "print/orv_print_info.h"
#include "project/orv_mgr.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_calc_edit.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

using namespace snapshot_print;

namespace {

// Pairs of description and pattern separated by bars, the list closed by a double bar.
constexpr char16_t kSaveFilter[] = u"PNGファイル(*.png)|*.png|TIFFファイル|*.tif||";

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Used both when the banner is made and when OnSize stretches it. The template's leftmost controls
// start at x 48, to the right of this strip.
constexpr int kBannerWidth = 36;

// The side banner: the dialog's subject written downwards on a dark band.
class ImPrintBanner : public QWidget {
 public:
  ImPrintBanner(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setObjectName("ImPrintBanner");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, QColor(0, 48, 120));
    band.setColorAt(1, QColor(0, 120, 200));
    painter.fillRect(rect(), band);
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // After the quarter turn x runs down the widget and y runs to the left. The text rectangle is
    // therefore as long as the height less 16 pixels at either end, and spans -18 to 18 across a
    // 36 pixel band, which centres the line.
    painter.translate(width() / 2.0, 16);
    painter.rotate(90);
    painter.drawText(QRectF(0, -width() / 2.0, height() - 32, width()), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

void CImPrintDlg::RegisterTemplate() {
  // The constructor calls this for each dialog, so a second call must leave the registered
  // template alone.
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"Velunor2 スナップショット";
  t.width = 680;
  t.height = 400;
  // Items with id -1 are captions and frames that no handler looks up. The kPreviewFrame item is a
  // placeholder: OnInitDialog takes its geometry for the preview and hides it.
  t.items = {
      QyMakeDialogItem(-1, K::kGroupBox, u"イメージを印刷する", 48, 8, 380, 250),
      QyMakeDialogItem(-1, K::kStatic, u"プリンター", 58, 32, 70, 20),
      QyMakeDialogItem(kPrinterText, K::kEdit, u"", 130, 30, 288, 22),
      QyMakeDialogItem(-1, K::kStatic, u"印字領域", 58, 60, 70, 20),
      QyMakeDialogItem(kAreaText, K::kEdit, u"", 130, 58, 288, 22),
      QyMakeDialogItem(kPrinterSetup, K::kPushButton, u"プリンター選択、設定(&P)", 130, 86, 200, 28),
      QyMakeDialogItem(kSizeMode, K::kRadioButton, u"サイズ指定(mm)", 58, 124, 150, 22),
      QyMakeDialogItem(kFitMode, K::kRadioButton, u"ページサイズに適合(&F)", 220, 124, 190, 22),
      QyMakeDialogItem(-1, K::kStatic, u"横", 58, 156, 24, 20),
      QyMakeDialogItem(kWidthEdit, K::kEdit, u"", 84, 154, 80, 22),
      QyMakeDialogItem(-1, K::kStatic, u"縦", 176, 156, 24, 20),
      QyMakeDialogItem(kHeightEdit, K::kEdit, u"", 202, 154, 80, 22),
      QyMakeDialogItem(kLink, K::kCheckBox, u"連動", 296, 154, 80, 22),
      QyMakeDialogItem(kPrint, K::kPushButton, u"印刷実行", 58, 196, 360, 50),
      QyMakeDialogItem(-1, K::kGroupBox, u"ファイルに保存する", 48, 266, 185, 80),
      QyMakeDialogItem(kSave, K::kPushButton, u"保存...", 58, 290, 165, 46),
      QyMakeDialogItem(-1, K::kGroupBox, u"クリップボードにコピーする", 243, 266, 185, 80),
      QyMakeDialogItem(kCopy, K::kPushButton, u"コピー", 253, 290, 165, 46),
      QyMakeDialogItem(kPreviewFrame, K::kStatic, u"", 440, 14, 230, 332),
      QyMakeDialogItem(plat::IDCANCEL, K::kPushButton, u"閉じる", 440, 354, 230, 40),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

// The comma expression registers the template before the base constructor receives its id.
CImPrintDlg::CImPrintDlg(QWidget* parent)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent),
      printDialog_(std::make_unique<QyPrintDialog>(
          true, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE, this)) {
  // A private copy of the program's default printer: set-up changes only
  // this dialog's printer.
  std::vector<uint8_t> names;
  PlatPrinterPage page;
  if (QyGetDefaultPrinter(&names, &page)) printDialog_->SetPrinter(names, page);
  // Runs after the default printer is set, so a printer named by the project's setting replaces
  // the default, and the default stays when there is no such setting.
  UseProjectPrinter();
  setObjectName("CImPrintDlg");
  SetPlacementMode(kQyPlacePosition, u"ImPrint");
  inputs_ = ImPrintSettings::Load();
}

namespace {

// Null without an active project, or when its print info is of another class. It is looked up on
// each call and not kept, since the active project may change while the dialog is alive.
OrvPrintInfo* ProjectPrintSetting() {
  OrvMgr* project = OrvGetActiveProject();
  return project ? dynamic_cast<OrvPrintInfo*>(project->GetPrintInfo()) : nullptr;
}

}  // namespace

void CImPrintDlg::UseProjectPrinter() {
  const OrvPrintInfo* setting = ProjectPrintSetting();
  // A record with neither device names nor a device mode names no printer; one of the two is
  // enough to go on.
  if (!setting || (setting->Map.Printer.DevNames.empty() && setting->Map.Printer.DevMode.empty())) return;
  PrinterRecordChoice choice;
  if (!ChoosePrinterOfRecord(setting->Map.Printer, &choice)) return;
  printDialog_->SetPrinter(choice.devNames, choice.page);
  // Kept only when another printer had to stand in; ShowPrinterInfo then explains the substitution
  // in the printer field's tooltip.
  missingPrinter_ = choice.fellBack ? choice.wanted : std::u16string();
}

// Writes names and mode back to the record that UseProjectPrinter reads, then marks the setting
// modified. Clearing missingPrinter_ drops the substitution notice, so this must run before
// ShowPrinterInfo refreshes the tooltip.
void CImPrintDlg::StoreProjectPrinter() {
  OrvPrintInfo* setting = ProjectPrintSetting();
  if (!setting) return;
  StorePrinterInRecord(&setting->Map.Printer, printDialog_->DevNames(), printDialog_->DevMode());
  setting->SetModified(1);
  missingPrinter_.clear();
}

void CImPrintDlg::SetPrinter(const PlatPrinterPage& page) {
  const std::u16string queue = plat::FromUtf8(page.printerName);
  const std::u16string file = plat::FromUtf8(page.outputPath);
  // An empty printer name selects the PDF printer, with the page's output path in the names;
  // otherwise the names are built from the driver and the queue.
  printDialog_->SetPrinter(page.printerName.empty() ? PlatMakeDevNames(file, kQyPdfPrinterName, file)
                                                    : PlatMakeDevNames(plat::FromUtf8(page.driverName), queue, queue),
                           page);
}

void CImPrintDlg::AttachControls() {
  // The dialog is the Qt parent of the banner and deletes it; banner_ is only a plain pointer for
  // resizing.
  banner_ = new ImPrintBanner(ToQ(kBannerText), this);
  banner_->setGeometry(0, 0, kBannerWidth, height());
  banner_->show();
  for (int id : {int(plat::IDCANCEL), int(kPrinterSetup), int(kPrint), int(kSave), int(kCopy)}) {
    CBCGPButtonEx* button = AttachPlainButton(id);
    if (!button) continue;
    // The printer set-up button keeps its ordinary font; the other four get the interface font at
    // 1.5 times, if the application supplies one.
    if (id != kPrinterSetup && services_.uiFont) button->setFont(services_.uiFont(1.5));
  }
  // The close button's picture, magenta standing for transparent.
  const std::u16string picture = services_.findImage ? services_.findImage(u"cancel.png") : std::u16string();
  if (auto* close = qobject_cast<QPushButton*>(GetDlgItem(plat::IDCANCEL)); close && !picture.empty()) {
    // A picture that cannot be loaded stays null through the conversion, and the button then keeps
    // just its text. RGB32 drops any alpha, so that transparency comes from the magenta mask
    // alone.
    QPixmap pixmap = QPixmap::fromImage(QImage(ToQ(picture)).convertToFormat(QImage::Format_RGB32));
    if (!pixmap.isNull()) {
      pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
      close->setIcon(QIcon(pixmap));
      close->setIconSize(pixmap.size());
    }
  }
  for (int id : {kWidthEdit, kHeightEdit}) AttachCalcEdit(id, 0);
}

// The order matters: the stored inputs are put into the controls before the signals are connected,
// and the printer is read before the sizes that depend on its dpi and page are worked out.
bool CImPrintDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachControls();
  ExchangeInputs(false);
  for (int id : {kPrinterText, kAreaText})
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setReadOnly(true);
  for (int id : {kSizeMode, kFitMode})
    if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
      connect(radio, &QAbstractButton::clicked, this, [this] { OnModeChanged(); });
  if (auto* link = qobject_cast<QAbstractButton*>(GetDlgItem(kLink)))
    connect(link, &QAbstractButton::clicked, this, [this] { OnLinkToggle(); });
  for (int id : {kWidthEdit, kHeightEdit})
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
      connect(edit, &QLineEdit::textChanged, this, [this, id] { OnSizeEdited(id); });
  if (QWidget* frame = GetDlgItem(kPreviewFrame)) {
    // Created before the first size calculation, so that the handlers below can repaint it. It
    // reads its values back from this dialog through a reference and, as a child widget, does not
    // outlive it.
    preview_ = new CImPreview(*this, this);
    preview_->setObjectName("CImPreview");
    preview_->setGeometry(frame->geometry());
    frame->hide();
    preview_->show();
  }
  ShowPrinterInfo();
  OnModeChanged();
  // Id 0 stands for neither edit: no text is read, and the mm sizes held are converted to pixels.
  // This gives a print size even in fit mode without an image, where OnModeChanged calculates
  // none.
  OnSizeEdited(0);
  if (preview_) preview_->update();
  raise();
  activateWindow();
  return true;
}

bool CImPrintDlg::IsSizeMode() const {
  auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(kSizeMode));
  return radio && radio->isChecked();
}

// Both directions first round the sizes held, because OnSizeEdited keeps the unrounded result of a
// linked edit: a 1366 x 768 image at 100 mm wide gives about 56.22 mm, which becomes 56.2.
void CImPrintDlg::ExchangeInputs(bool save) {
  inputs_.sizeXMm = RoundToTenth(inputs_.sizeXMm);
  inputs_.sizeYMm = RoundToTenth(inputs_.sizeYMm);
  auto* link = qobject_cast<QAbstractButton*>(GetDlgItem(kLink));
  auto* sizeMode = qobject_cast<QAbstractButton*>(GetDlgItem(kSizeMode));
  auto* fitMode = qobject_cast<QAbstractButton*>(GetDlgItem(kFitMode));
  if (save) {
    if (link) inputs_.link = link->isChecked() ? 1 : 0;
    if (sizeMode) inputs_.mode = sizeMode->isChecked() ? 0 : 1;
    bool ok = false;
    const double width = ToQ(GetDlgItemText(kWidthEdit)).toDouble(&ok);
    if (ok && width >= 1) inputs_.sizeXMm = RoundToTenth(width);
    const double height = ToQ(GetDlgItemText(kHeightEdit)).toDouble(&ok);
    if (ok && height >= 1) inputs_.sizeYMm = RoundToTenth(height);
    inputs_.StoreInputs();
    return;
  }
  // Setting the texts would otherwise raise textChanged on connected edits and recalculate from a
  // half-written pair.
  sizing_ = true;
  if (link) link->setChecked(inputs_.link != 0);
  if (sizeMode) sizeMode->setChecked(inputs_.mode == 0);
  if (fitMode) fitMode->setChecked(inputs_.mode != 0);
  SetDlgItemText(kWidthEdit, FormatOneDecimal(inputs_.sizeXMm));
  SetDlgItemText(kHeightEdit, FormatOneDecimal(inputs_.sizeYMm));
  sizing_ = false;
}

void CImPrintDlg::ShowPrinterInfo() {
  HDC dc = printDialog_->CreatePrinterDC();
  // Without a context the earlier printer values and texts stay; before the first success the
  // values are 0, which OnPrint and the preview test for.
  if (!dc) return;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  horzRes_ = GetDeviceCaps(dc, HORZRES);
  vertRes_ = GetDeviceCaps(dc, VERTRES);
  DeleteDC(dc);
  dpi_ = dpi;
  SetDlgItemText(kPrinterText, PrinterText(printDialog_->GetDeviceName(), printDialog_->GetDriverName(), dpi));
  if (QWidget* text = GetDlgItem(kPrinterText))
    text->setToolTip(missingPrinter_.empty()
                         ? QString()
                         : ToQ(plat::Format(u"「%s」が見つからないため、既定のプリンターを使います", missingPrinter_.c_str())));
  SetDlgItemText(kAreaText, PrintableAreaText(horzRes_, vertRes_, dpi_));
}

// Sets the print size for the checked mode; also called after a printer change to recalculate with
// the new dpi and page.
void CImPrintDlg::OnModeChanged() {
  const bool sizeMode = IsSizeMode();
  for (int id : {kWidthEdit, kHeightEdit, kLink})
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(sizeMode);
  if (sizeMode) {
    inputs_.mode = 0;
    // Acts as if the width had just been typed, so with the link on the height follows the width.
    OnSizeEdited(kWidthEdit);
  } else if (image_) {
    // Fit mode works from pixels to mm, the reverse of size mode. Without an image there is
    // nothing to fit, and the mode and sizes stay as they were.
    inputs_.mode = 1;
    const PixelSize fit = FitToPage(image_->GetWidth(), image_->GetHeight(), horzRes_, vertRes_);
    printWidth_ = fit.width;
    printHeight_ = fit.height;
    inputs_.sizeXMm = MmFromPixels(printWidth_, dpi_);
    inputs_.sizeYMm = MmFromPixels(printHeight_, dpi_);
    // Without the guard each write would call OnSizeEdited, which would replace the fitted pixels
    // with ones derived from the mm values.
    sizing_ = true;
    WriteSizeEdits(0);
    sizing_ = false;
  }
  if (preview_) preview_->update();
}

// skipId is the edit being typed in. Rewriting it would turn a typed 12 into one-decimal text
// under the user's cursor; 0 writes both.
void CImPrintDlg::WriteSizeEdits(int skipId) {
  if (skipId != kWidthEdit) SetDlgItemText(kWidthEdit, FormatOneDecimal(inputs_.sizeXMm));
  if (skipId != kHeightEdit) SetDlgItemText(kHeightEdit, FormatOneDecimal(inputs_.sizeYMm));
}

// Takes the changed edit as the leading side, derives the other when linked, then converts both to
// printer pixels. Each early return has to clear sizing_, or later edits would be ignored.
void CImPrintDlg::OnSizeEdited(int controlId) {
  if (sizing_) return;
  sizing_ = true;
  auto* link = qobject_cast<QAbstractButton*>(GetDlgItem(kLink));
  const bool linked = link && link->isChecked();
  // Zero sizes stand for a missing image and keep the ratio steps below from dividing by zero.
  const double w = image_ ? image_->GetWidth() : 0, h = image_ ? image_->GetHeight() : 0;
  bool ok = false;
  if (controlId == kWidthEdit) {
    const double value = ToQ(GetDlgItemText(kWidthEdit)).toDouble(&ok);
    if (!ok || value < 1) {
      sizing_ = false;
      return;
    }
    inputs_.sizeXMm = value;
    // With an 800 x 600 image, a typed width of 100 gives 600 * 100 / 800 = 75 mm; typing 75 as
    // the height gives 100 back.
    if (linked && w > 0) inputs_.sizeYMm = h * value / w;
  } else if (controlId == kHeightEdit) {
    const double value = ToQ(GetDlgItemText(kHeightEdit)).toDouble(&ok);
    if (!ok || value < 1) {
      sizing_ = false;
      return;
    }
    inputs_.sizeYMm = value;
    if (linked && h > 0) inputs_.sizeXMm = value / h * w;
  }
  printWidth_ = PixelsFromMm(inputs_.sizeXMm, dpi_);
  printHeight_ = PixelsFromMm(inputs_.sizeYMm, dpi_);
  WriteSizeEdits(controlId);
  if (preview_) preview_->update();
  sizing_ = false;
}

bool CImPrintDlg::OnCommand(int commandId) {
  // True means that the command was handled, not that printing, saving or copying succeeded.
  switch (commandId) {
    case kPrinterSetup: OnPrinterSetup(); return true;
    case kPrint: OnPrint(); return true;
    case kSave: SaveImage(); return true;
    case kCopy: OnCopy(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CImPrintDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  // banner_ is null until AttachControls has run, and a resize can arrive earlier.
  if (banner_) banner_->setGeometry(0, 0, kBannerWidth, cy);
}

void CImPrintDlg::OnCancel() {
  // Closing the dialog also keeps the inputs: there is no separate way to discard them.
  ExchangeInputs(true);
  QyDialogBase::OnCancel();
}

bool CImPrintDlg::OnPrinterSetup() {
  if (printDialog_->DoModal() != plat::IDOK) return false;
  // The printer is stored first, which clears the missing-printer notice, then its values are
  // read, then the print size follows from them. A cancelled set-up changes none of this.
  StoreProjectPrinter();
  ShowPrinterInfo();
  OnModeChanged();
  return true;
}

bool CImPrintDlg::OnPrint() {
  // The inputs are stored even if nothing can be printed. This step does not touch printWidth_ and
  // printHeight_, so the page gets the pixels last calculated, not the mm values rounded for
  // storage.
  ExchangeInputs(true);
  if (!image_ || dpi_ <= 0) return false;
  return PrintSnapshot(printWidth_, printHeight_, *image_) == 1;
}

int CImPrintDlg::PrintSnapshot(int width, int height, const OrvImage& image) {
  HDC dc = printDialog_->CreatePrinterDC();
  if (!dc) return 0;
  Status(u"印刷中...");
  // Must stay alive while info is in use, because lpszDocName points into it.
  const std::u16string name = DocumentName(image.GetTitle());
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  int printed = 0;
  if (StartDocW(dc, &info) > 0) {
    if (StartPage(dc) > 0) {
      const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
      // The PixelSize here holds a position: width is the left edge and height the top edge of the
      // image on the page.
      const PixelSize at = PagePlacement(horz, vert, width, height);
      const PackedDib* dib = image.GetDib();
      // Through the GDI+ layer when it draws images and may print, fully
      // opaque; otherwise (or when it cannot) as a stretched bitmap.
      bool drawn = false;
      QyGdiLib* gdi = QyGdiLib::Instance();
      if (gdi->IsEnabled() && gdi->ImageDrawEnabled() && !gdi->NoPrintEnabled()) {
        // The graphics object lives only for this if statement, so it is gone before the fallback
        // or EndPage uses the context.
        if (std::unique_ptr<QyGdiGraphics> graphics{gdi->CreateGraphics(dc)})
          drawn = graphics->DrawDibWhole(dib, at.width, at.height, width, height, 255, 0) != 0;
      }
      if (!drawn) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, at.width, at.height, width, height, 0, 0, image.GetWidth(), image.GetHeight(),
                      image.GetBits(), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
      }
      printed = EndPage(dc) > 0 ? 1 : 0;
    }
    // Called even when StartPage failed, since the document was started. A failure here withdraws
    // the success of the page.
    if (EndDoc(dc) <= 0) printed = 0;
  }
  // A page that did not print is not reported as printed.
  Status(printed ? u"印刷完了" : u"");
  DeleteDC(dc);
  return printed;
}

bool CImPrintDlg::SaveImage() {
  if (!image_) return false;
  const std::u16string chosen =
      QyFileDialogRemembered(0, u"png", inputs_.path, kSaveFilter, u"", u"", u"", u"", 0, this);
  if (chosen.empty()) return false;
  inputs_.path = chosen;
  // The chosen path is remembered before saving, so a failed save still offers it the next time.
  inputs_.StorePath();
  int code = 0;
  return image_->SaveFile(chosen, &code, nullptr) != 0;
}

bool CImPrintDlg::OnCopy() { return image_ && image_->CopyToClipboard(3, nullptr) != 0; }

void CImPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(192, 192, 192));
  painter.setClipRect(QRect(0, 0, width() - 1, height() - 1));
  const int horz = dialog_.HorzRes(), vert = dialog_.VertRes();
  // Without a printer there is no page to show.
  if (horz <= 0 || vert <= 0) return;
  // Takes the scale at which the whole page fits. For a 230 x 332 preview and a 4800 x 6600 page,
  // 0.69 is not above 0.73, so the width decides: scale 230 / 4800, a page about 316 high, and a
  // grey strip of about 8 above and below.
  const double scale = static_cast<double>(width()) / height() > static_cast<double>(horz) / vert
                           ? static_cast<double>(height()) / vert
                           : static_cast<double>(width()) / horz;
  const QSizeF page(horz * scale, vert * scale);
  const QRectF pageRect((width() - page.width()) / 2, (height() - page.height()) / 2, page.width(), page.height());
  painter.fillRect(pageRect, Qt::white);
  if (!dialog_.Image()) return;
  // Uses the page's scale, so the proportions match the print. A print size larger than the page
  // extends past the white area and is cut at the clip rectangle.
  const QSizeF print(dialog_.PrintWidth() * scale, dialog_.PrintHeight() * scale);
  const QRectF imageRect(pageRect.center().x() - print.width() / 2, pageRect.center().y() - print.height() / 2,
                         print.width(), print.height());
  painter.drawImage(imageRect, QImageFromOrvImage(*dialog_.Image()));
}
