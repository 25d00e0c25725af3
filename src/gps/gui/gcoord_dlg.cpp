#include "gps/gui/gcoord_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "gps/geocode/gc_batch.h"

namespace {

constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kYesNo = 0x4;
constexpr int kIdYes = 6;

class CGCoordDlg : public QDialog {
 public:
  CGCoordDlg(OrvDb& table, QWidget* parent, GCoordHooks hooks)
      : QDialog(parent), table_(table), hooks_(std::move(hooks)) {
    setObjectName("GCoordDlg");
    setWindowTitle(QString::fromUtf16(u"住所から緯度経度算出（ジオコーディング）"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf16(u"住所が入っているフィールドを選択してください"), this));
    fields_ = new QListWidget(this);
    fields_->setObjectName("AddressFields");
    for (int f = 0; f < table.GetFieldCount(); ++f) {
      auto* item = new QListWidgetItem(QString::fromStdU16String(table.GetFieldName(f)), fields_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(fields_, 1);
    layout->addWidget(new QLabel(QString::fromUtf16(u"省略されている都道府県市区町村名があれば、"), this));
    prefix_ = new QLineEdit(QString::fromStdU16String(QyGetProfileString(kGCoordSection, u"KName", u"")), this);
    prefix_->setObjectName("AddressPrefix");
    layout->addWidget(prefix_);
    keep_ = new QCheckBox(QString::fromUtf16(u"既に座標データのあるものは、そのデータを保持する"), this);
    keep_->setChecked(QyGetProfileInt(kGCoordSection, u"Check", 0) != 0);
    layout->addWidget(keep_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->hide();
    cancelRun_ = new QPushButton(QString::fromUtf16(u"キャンセル"), this);
    cancelRun_->setObjectName("CancelRun");
    cancelRun_->hide();
    layout->addWidget(progress_);
    layout->addWidget(cancelRun_);
    layout->addWidget(new QLabel(QString::fromUtf16(
                                     u"この機能で使う地名データは、国土地理院の承認を得て利用する位置参照情報に基づきます。"),
                                 this));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText("OK");
    buttons_->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf16(u"キャンセル"));
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, [this] {
      if (!running_) reject();
    });
    connect(cancelRun_, &QPushButton::clicked, this, [this] { OnCancelRun(); });
  }

 private:
  void OnOK() {
    QyWriteProfileString(kGCoordSection, u"KName", prefix_->text().toStdU16String().c_str());
    QyWriteProfileInt(kGCoordSection, u"Check", keep_->isChecked() ? 1 : 0);
    GcBatchOptions options;
    options.prefix = prefix_->text().toStdU16String();
    options.keepExisting = keep_->isChecked();
    for (int i = 0; i < fields_->count(); ++i)
      if (fields_->item(i)->checkState() == Qt::Checked) options.fields.push_back(i);
    if (options.fields.empty()) {
      if (hooks_.message) hooks_.message(kNoAddressField, kIconInformation);
      return;
    }
    if (Run(options))
      accept();
    else
      reject();  // no dictionary
  }

  bool Run(const GcBatchOptions& options) {
    cancelled_ = false;
    OrvGcDictionary* dictionary = hooks_.dictionary ? hooks_.dictionary() : nullptr;
    if (dictionary == nullptr) return false;
    // While the batch runs only the bar and its cancel button are live.
    running_ = true;
    for (QWidget* child : findChildren<QWidget*>())
      if (child != progress_ && child != cancelRun_) child->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    cancelRun_->show();
    const GcBatchResult result = GcGeocodeTable(table_, *dictionary, options, [this](int done, int total) {
      progress_->setValue(static_cast<int>(std::lround(100.0 * done / std::max(total, 1))));
      QApplication::processEvents();
      return cancelled_;
    });
    const std::u16string summary = GcBatchSummary(result);
    if (result.failed == 0) {
      if (hooks_.notice) hooks_.notice(summary);
    } else if (hooks_.message) {
      hooks_.message(summary, kIconInformation);
    }
    progress_->hide();
    cancelRun_->hide();
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(true);
    running_ = false;
    return true;
  }

  void OnCancelRun() {
    if (cancelled_) return;
    if (!hooks_.message || hooks_.message(kCancelGeocoding, kYesNo) == kIdYes) cancelled_ = true;
  }

  OrvDb& table_;
  GCoordHooks hooks_;
  QListWidget* fields_;
  QLineEdit* prefix_;
  QCheckBox* keep_;
  QProgressBar* progress_;
  QPushButton* cancelRun_;
  QDialogButtonBox* buttons_;
  bool cancelled_ = false;
  bool running_ = false;
};

}  // namespace

bool RunGCoordDlg(OrvDb& table, QWidget* parent, GCoordHooks hooks) {
  CGCoordDlg dialog(table, parent, std::move(hooks));
  return dialog.exec() == QDialog::Accepted;
}
