#include "print/gui/snapshot_print_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>

#include "platform/gui/plat_controls.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

using namespace snapshot_print;

namespace {

constexpr char16_t kSaveFilter[] = u"PNGファイル(*.png)|*.png|TIFFファイル|*.tif||";

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

void CImPrintDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"Velunor2 スナップショット";
  t.width = 640;
  t.height = 400;
  t.items = {
      QyMakeDialogItem(-1, K::kGroupBox, u"イメージを印刷する", 8, 8, 380, 250),
      QyMakeDialogItem(-1, K::kStatic, u"プリンター", 18, 32, 70, 20),
      QyMakeDialogItem(kPrinterText, K::kEdit, u"", 90, 30, 288, 22),
      QyMakeDialogItem(-1, K::kStatic, u"印字領域", 18, 60, 70, 20),
      QyMakeDialogItem(kAreaText, K::kEdit, u"", 90, 58, 288, 22),
      QyMakeDialogItem(kPrinterSetup, K::kPushButton, u"プリンター選択、設定(&P)", 90, 86, 200, 28),
      QyMakeDialogItem(kSizeMode, K::kRadioButton, u"サイズ指定(mm)", 18, 124, 150, 22),
      QyMakeDialogItem(kFitMode, K::kRadioButton, u"ページサイズに適合(&F)", 180, 124, 190, 22),
      QyMakeDialogItem(-1, K::kStatic, u"横", 18, 156, 24, 20),
      QyMakeDialogItem(kWidthEdit, K::kEdit, u"", 44, 154, 80, 22),
      QyMakeDialogItem(-1, K::kStatic, u"縦", 136, 156, 24, 20),
      QyMakeDialogItem(kHeightEdit, K::kEdit, u"", 162, 154, 80, 22),
      QyMakeDialogItem(kLink, K::kCheckBox, u"連動", 256, 154, 80, 22),
      QyMakeDialogItem(kPrint, K::kPushButton, u"印刷実行", 18, 196, 360, 50),
      QyMakeDialogItem(-1, K::kGroupBox, u"ファイルに保存する", 8, 266, 185, 80),
      QyMakeDialogItem(kSave, K::kPushButton, u"保存...", 18, 290, 165, 46),
      QyMakeDialogItem(-1, K::kGroupBox, u"クリップボードにコピーする", 203, 266, 185, 80),
      QyMakeDialogItem(kCopy, K::kPushButton, u"コピー", 213, 290, 165, 46),
      QyMakeDialogItem(kPreviewFrame, K::kStatic, u"", 400, 14, 230, 332),
      QyMakeDialogItem(plat::IDCANCEL, K::kPushButton, u"閉じる", 400, 354, 230, 40),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

CImPrintDlg::CImPrintDlg(QWidget* parent)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent),
      printDialog_(std::make_unique<QyPrintDialog>(
          true, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE, this)) {
  // A private copy of the program's default printer: set-up changes only
  // this dialog's printer.
  std::vector<uint8_t> names;
  PlatPrinterPage page;
  if (QyGetDefaultPrinter(&names, &page)) printDialog_->SetPrinter(names, page);
  setObjectName("CImPrintDlg");
  SetPlacementMode(kQyPlacePosition, u"ImPrint");
  inputs_ = ImPrintSettings::Load();
}

void CImPrintDlg::SetPrinter(const PlatPrinterPage& page) {
  const std::u16string queue = plat::FromUtf8(page.printerName);
  const std::u16string file = plat::FromUtf8(page.outputPath);
  printDialog_->SetPrinter(page.printerName.empty() ? PlatMakeDevNames(file, kQyPdfPrinterName, file)
                                                    : PlatMakeDevNames(plat::FromUtf8(page.driverName), queue, queue),
                           page);
}

bool CImPrintDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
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
    preview_ = new CImPreview(*this, this);
    preview_->setObjectName("CImPreview");
    preview_->setGeometry(frame->geometry());
    frame->hide();
    preview_->show();
  }
  ShowPrinterInfo();
  OnModeChanged();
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
  if (!dc) return;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  horzRes_ = GetDeviceCaps(dc, HORZRES);
  vertRes_ = GetDeviceCaps(dc, VERTRES);
  DeleteDC(dc);
  dpi_ = dpi;
  SetDlgItemText(kPrinterText, PrinterText(printDialog_->GetDeviceName(), printDialog_->GetDriverName(), dpi));
  SetDlgItemText(kAreaText, PrintableAreaText(horzRes_, vertRes_, dpi_));
}

void CImPrintDlg::OnModeChanged() {
  const bool sizeMode = IsSizeMode();
  for (int id : {kWidthEdit, kHeightEdit, kLink})
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(sizeMode);
  if (sizeMode) {
    inputs_.mode = 0;
    OnSizeEdited(kWidthEdit);
  } else if (image_) {
    inputs_.mode = 1;
    const PixelSize fit = FitToPage(image_->GetWidth(), image_->GetHeight(), horzRes_, vertRes_);
    printWidth_ = fit.width;
    printHeight_ = fit.height;
    inputs_.sizeXMm = MmFromPixels(printWidth_, dpi_);
    inputs_.sizeYMm = MmFromPixels(printHeight_, dpi_);
    sizing_ = true;
    WriteSizeEdits(0);
    sizing_ = false;
  }
  if (preview_) preview_->update();
}

void CImPrintDlg::WriteSizeEdits(int skipId) {
  if (skipId != kWidthEdit) SetDlgItemText(kWidthEdit, FormatOneDecimal(inputs_.sizeXMm));
  if (skipId != kHeightEdit) SetDlgItemText(kHeightEdit, FormatOneDecimal(inputs_.sizeYMm));
}

void CImPrintDlg::OnSizeEdited(int controlId) {
  if (sizing_) return;
  sizing_ = true;
  auto* link = qobject_cast<QAbstractButton*>(GetDlgItem(kLink));
  const bool linked = link && link->isChecked();
  const double w = image_ ? image_->GetWidth() : 0, h = image_ ? image_->GetHeight() : 0;
  bool ok = false;
  if (controlId == kWidthEdit) {
    const double value = ToQ(GetDlgItemText(kWidthEdit)).toDouble(&ok);
    if (!ok || value < 1) {
      sizing_ = false;
      return;
    }
    inputs_.sizeXMm = value;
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
  switch (commandId) {
    case kPrinterSetup: OnPrinterSetup(); return true;
    case kPrint: OnPrint(); return true;
    case kSave: SaveImage(); return true;
    case kCopy: OnCopy(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CImPrintDlg::OnCancel() {
  ExchangeInputs(true);
  QyDialogBase::OnCancel();
}

bool CImPrintDlg::OnPrinterSetup() {
  if (printDialog_->DoModal() != plat::IDOK) return false;
  ShowPrinterInfo();
  OnModeChanged();
  return true;
}

bool CImPrintDlg::OnPrint() {
  ExchangeInputs(true);
  if (!image_ || dpi_ <= 0) return false;
  return PrintSnapshot(printWidth_, printHeight_, *image_) == 1;
}

int CImPrintDlg::PrintSnapshot(int width, int height, const OrvImage& image) {
  HDC dc = printDialog_->CreatePrinterDC();
  if (!dc) return 0;
  const std::u16string name = DocumentName(image.GetTitle());
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name.c_str();
  int printed = 0;
  if (StartDocW(dc, &info) > 0) {
    if (StartPage(dc) > 0) {
      const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
      const PixelSize at = PagePlacement(horz, vert, width, height);
      SetStretchBltMode(dc, COLORONCOLOR);
      const PackedDib* dib = image.GetDib();
      StretchDIBits(dc, at.width, at.height, width, height, 0, 0, image.GetWidth(), image.GetHeight(),
                    image.GetBits(), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
      printed = EndPage(dc) > 0 ? 1 : 0;
    }
    if (EndDoc(dc) <= 0) printed = 0;
  }
  DeleteDC(dc);
  return printed;
}

bool CImPrintDlg::SaveImage() {
  if (!image_) return false;
  const std::u16string chosen =
      QyFileDialogRemembered(0, u"png", inputs_.path, kSaveFilter, u"", u"", u"", u"", 0, this);
  if (chosen.empty()) return false;
  inputs_.path = chosen;
  inputs_.StorePath();
  int code = 0;
  return image_->SaveFile(chosen, &code, nullptr) != 0;
}

bool CImPrintDlg::OnCopy() {
  if (!image_) return false;
  const QImage picture = QImageFromOrvImage(*image_);
  if (picture.isNull()) return false;
  QApplication::clipboard()->setImage(picture);
  return true;
}

void CImPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(192, 192, 192));
  painter.setClipRect(QRect(0, 0, width() - 1, height() - 1));
  const int horz = dialog_.HorzRes(), vert = dialog_.VertRes();
  // Without a printer there is no page to show.
  if (horz <= 0 || vert <= 0) return;
  const double scale = static_cast<double>(width()) / height() > static_cast<double>(horz) / vert
                           ? static_cast<double>(height()) / vert
                           : static_cast<double>(width()) / horz;
  const QSizeF page(horz * scale, vert * scale);
  const QRectF pageRect((width() - page.width()) / 2, (height() - page.height()) / 2, page.width(), page.height());
  painter.fillRect(pageRect, Qt::white);
  if (!dialog_.Image()) return;
  const QSizeF print(dialog_.PrintWidth() * scale, dialog_.PrintHeight() * scale);
  const QRectF imageRect(pageRect.center().x() - print.width() / 2, pageRect.center().y() - print.height() / 2,
                         print.width(), print.height());
  painter.drawImage(imageRect, QImageFromOrvImage(*dialog_.Image()));
}
