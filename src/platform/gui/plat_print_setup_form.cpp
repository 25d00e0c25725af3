#include "platform/gui/plat_print_setup_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/gui/plat_controls.h"
#include "platform/plat_gdi_print.h"

namespace plat {

namespace {

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

QString MmText(double mm) { return QString::number(std::round(mm * 10) / 10, 'g', 6); }

bool SamePaper(const QSizeF& a, double widthMm, double heightMm) {
  return std::abs(a.width() - widthMm) < 0.5 && std::abs(a.height() - heightMm) < 0.5;
}

}  // namespace

PrintSetupForm::PrintSetupForm(std::vector<PrintSetupEntry> printers, const PrintSetupChoice& start,
                               BrowseFile browse, QWidget* parent)
    : QDialog(parent), printers_(std::move(printers)), browse_(std::move(browse)) {
  setObjectName("PrintSetupForm");
  setWindowTitle(QStringLiteral("プリンターの設定"));
  auto* layout = new QVBoxLayout(this);

  auto* printerBox = new QGroupBox(QStringLiteral("プリンター"), this);
  auto* printerForm = new QFormLayout(printerBox);
  printer_ = new QComboBox(printerBox);
  SetControlId(printer_, kPrinterCombo);
  for (const PrintSetupEntry& entry : printers_) printer_->addItem(ToQ(entry.name));
  printerForm->addRow(QStringLiteral("プリンター名(&N):"), printer_);
  driver_ = new QLabel(printerBox);
  SetControlId(driver_, kDriverText);
  printerForm->addRow(QStringLiteral("種類:"), driver_);
  auto* fileRow = new QHBoxLayout;
  output_ = new QLineEdit(ToQ(start.outputPath), printerBox);
  SetControlId(output_, kOutputEdit);
  browseButton_ = new QPushButton(QStringLiteral("参照(&B)..."), printerBox);
  SetControlId(browseButton_, kBrowse);
  // The edit is made wide enough for the whole path (up to about a screen's
  // width), and shows it from its start: the folder is what tells the user
  // where the file goes.
  const auto showWholePath = [this] {
    const int wanted = output_->fontMetrics().horizontalAdvance(output_->text()) + 24;
    output_->setMinimumWidth(std::clamp(wanted, 200, 1000));
    output_->setToolTip(output_->text());
    output_->setCursorPosition(0);
  };
  showWholePath();
  connect(output_, &QLineEdit::editingFinished, this, showWholePath);
  fileRow->addWidget(output_, 1);
  fileRow->addWidget(browseButton_);
  auto* fileLabel = new QLabel(QStringLiteral("出力ファイル(&F):"), printerBox);
  fileLabel->setBuddy(output_);
  printerForm->addRow(fileLabel, fileRow);
  layout->addWidget(printerBox);

  auto* pageRow = new QHBoxLayout;
  auto* paperBox = new QGroupBox(QStringLiteral("用紙"), this);
  auto* paperForm = new QFormLayout(paperBox);
  paper_ = new QComboBox(paperBox);
  SetControlId(paper_, kPaperCombo);
  paperForm->addRow(QStringLiteral("サイズ(&Z):"), paper_);
  pageRow->addWidget(paperBox, 1);
  auto* orientationBox = new QGroupBox(QStringLiteral("印刷の向き"), this);
  auto* orientation = new QVBoxLayout(orientationBox);
  portrait_ = new QRadioButton(QStringLiteral("縦(&O)"), orientationBox);
  landscape_ = new QRadioButton(QStringLiteral("横(&A)"), orientationBox);
  SetControlId(portrait_, kPortrait);
  SetControlId(landscape_, kLandscape);
  orientation->addWidget(portrait_);
  orientation->addWidget(landscape_);
  (start.landscape ? landscape_ : portrait_)->setChecked(true);
  pageRow->addWidget(orientationBox);
  layout->addLayout(pageRow);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  SetControlId(ok, IDOK);
  SetControlId(cancel, IDCANCEL);
  ok->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  if (start.printer < printers_.size()) printer_->setCurrentIndex(static_cast<int>(start.printer));
  OnPrinterChanged();
  FillPapers(start.paperWidthMm, start.paperHeightMm);
  connect(printer_, &QComboBox::currentIndexChanged, this, [this] {
    const QSizeF paper = paper_->currentData().toSizeF();
    OnPrinterChanged();
    FillPapers(paper.width(), paper.height());
  });
  connect(browseButton_, &QPushButton::clicked, this, [this, showWholePath] {
    if (!browse_) return;
    const std::u16string path = browse_(this, output_->text().toStdU16String());
    if (!path.empty()) {
      output_->setText(ToQ(path));
      showWholePath();
    }
  });
}

void PrintSetupForm::OnPrinterChanged() {
  const int index = printer_->currentIndex();
  const bool file = index < 0 || printers_[index].queue.empty();
  driver_->setText(index < 0 ? QString() : file ? QStringLiteral("PDF") : ToQ(printers_[index].driver));
  output_->setEnabled(file);
  browseButton_->setEnabled(file);
}

void PrintSetupForm::FillPapers(double widthMm, double heightMm) {
  const int index = printer_->currentIndex();
  paper_->clear();
  int chosen = -1;
  for (const PlatPaperSize& paper : PlatPrinterPapers(index < 0 ? std::string() : printers_[index].queue)) {
    const QSizeF size(paper.widthMm, paper.heightMm);
    if (chosen < 0 && SamePaper(size, widthMm, heightMm)) chosen = paper_->count();
    paper_->addItem(QString::fromStdString(paper.name) + " (" + MmText(paper.widthMm) + " x " +
                        MmText(paper.heightMm) + " mm)",
                    size);
  }
  // A paper the printer does not list stays choosable as it is.
  if (chosen < 0 && widthMm > 0 && heightMm > 0) {
    chosen = paper_->count();
    paper_->addItem(QStringLiteral("ユーザー定義 (") + MmText(widthMm) + " x " + MmText(heightMm) + " mm)",
                    QSizeF(widthMm, heightMm));
  }
  paper_->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

PrintSetupChoice PrintSetupForm::Choice() const {
  PrintSetupChoice choice;
  choice.printer = printer_->currentIndex() < 0 ? 0 : static_cast<size_t>(printer_->currentIndex());
  const QSizeF paper = paper_->currentData().toSizeF();
  choice.paperWidthMm = paper.width();
  choice.paperHeightMm = paper.height();
  choice.landscape = landscape_->isChecked();
  choice.outputPath = output_->text().toStdU16String();
  return choice;
}

}  // namespace plat
