#include "gps/gui/gcoord_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_thread_wait.h"
#include "gps/geocode/gc_batch.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_list_controls.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kYesNo = 0x4;
constexpr int kIdYes = 6;

constexpr unsigned kTemplateId = 1037;
constexpr int kPrefixId = 3101;
constexpr int kCancelRunId = 3303;
constexpr int kFieldListId = 3501;
constexpr int kKeepId = 3601;
constexpr int kNoticeId = 3751;
constexpr int kProgressId = 3801;

unsigned RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId)) return kTemplateId;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"住所から緯度経度算出（ジオコーディング）";
  t.width = 420;
  t.height = 392;
  t.items = {
      QyMakeDialogItem(-1, K::kStatic, u"住所が入っているフィールドを選択してください", 10, 10, 400, 18),
      QyMakeDialogItem(kFieldListId, K::kCheckListBox, u"", 10, 32, 400, 150),
      QyMakeDialogItem(-1, K::kStatic, u"省略されている都道府県市区町村名があれば、", 10, 190, 400, 18),
      QyMakeDialogItem(kPrefixId, K::kEdit, u"", 10, 210, 400, 24),
      QyMakeDialogItem(kKeepId, K::kCheckBox, u"既に座標データのあるものは、そのデータを保持する", 10, 242, 400, 22),
      QyMakeDialogItem(kCancelRunId, K::kPushButton, u"キャンセル", 320, 272, 90, 26),
      QyMakeDialogItem(kNoticeId, K::kStatic,
                       u"この機能で使う地名データは、国土地理院の承認を得て利用する位置参照情報に基づきます。", 10,
                       308, 400, 36),
      QyMakeDialogItem(plat::IDOK, K::kDefPushButton, u"OK", 230, 354, 85, 28),
      QyMakeDialogItem(plat::IDCANCEL, K::kPushButton, u"キャンセル", 325, 354, 85, 28),
  };
  QyAddDialogTemplate(kQyMainModule, t);
  return kTemplateId;
}

class CGCoordDlg : public QyDialogBase {
 public:
  // The progress of a run, bound to the dialog: while it lasts the bar and
  // its cancel button show and every other control but the notice is off.
  class JProgress : public QyProgress {
   public:
    explicit JProgress(CGCoordDlg& dialog) : dialog_(dialog) {}
    ~JProgress() override {
      dialog_.progress_->hide();
      dialog_.cancelRun_->hide();
      for (QWidget* child : dialog_.findChildren<QWidget*>())
        if (child->parentWidget() == &dialog_) child->setEnabled(true);
    }
    int Begin(int, int, int, int, int) override {
      dialog_.progress_->setRange(0, 100);
      dialog_.progress_->setValue(0);
      dialog_.progress_->show();
      dialog_.cancelRun_->show();
      dialog_.cancelled_ = false;
      for (QWidget* child : dialog_.findChildren<QWidget*>()) {
        const int id = plat::ControlId(child);
        if (child->parentWidget() == &dialog_ && id != kProgressId && id != kCancelRunId && id != kNoticeId)
          child->setEnabled(false);
      }
      return 1;
    }
    int OnProgress(double fraction) override {
      dialog_.progress_->setValue(static_cast<int>(std::lround(fraction * 100)));
      QyPumpMessagesDefault();
      return dialog_.cancelled_ ? 1 : 0;
    }
    // The text is not shown: the dialog has no place for it.
    void SetText(const char16_t*) override { QyPumpMessagesDefault(); }
    virtual int Report(int done, int total) { return OnProgress(static_cast<double>(done) / std::max(total, 1)); }

   private:
    CGCoordDlg& dialog_;
  };

  CGCoordDlg(OrvDb& table, QWidget* parent, GCoordHooks hooks)
      : QyDialogBase(RegisterTemplate(), parent), table_(table), hooks_(std::move(hooks)) {
    setObjectName("GCoordDlg");
    // The dialog's place is kept in its own settings section.
    SetPlacementMode(kQyPlacePosition, kGCoordSection);
  }

 protected:
  bool OnInitDialog() override {
    QyDialogBase::OnInitDialog();
    fields_ = dynamic_cast<QyCheckListBox*>(GetDlgItem(kFieldListId));
    prefix_ = qobject_cast<QLineEdit*>(GetDlgItem(kPrefixId));
    keep_ = qobject_cast<QCheckBox*>(GetDlgItem(kKeepId));
    cancelRun_ = qobject_cast<QPushButton*>(GetDlgItem(kCancelRunId));
    if (!fields_ || !prefix_ || !keep_ || !cancelRun_) return true;
    fields_->setObjectName("AddressFields");
    prefix_->setObjectName("AddressPrefix");
    cancelRun_->setObjectName("CancelRun");
    for (int f = 0; f < table_.GetFieldCount(); ++f) fields_->AddString(QString::fromStdU16String(table_.GetFieldName(f)));
    prefix_->setText(QString::fromStdU16String(QyGetProfileString(kGCoordSection, u"KName", u"")));
    keep_->setChecked(QyGetProfileInt(kGCoordSection, u"Check", 0) != 0);
    progress_ = new QProgressBar(this);
    progress_->setGeometry(10, 274, 300, 22);
    progress_->setRange(0, 100);
    plat::SetControlId(progress_, kProgressId);
    progress_->hide();
    cancelRun_->hide();
    return true;
  }

  bool OnCommand(int commandId) override {
    if (commandId == kCancelRunId) {
      OnCancelRun();
      return true;
    }
    return QyDialogBase::OnCommand(commandId);
  }

  void OnCancel() override {
    if (!running_) QyDialogBase::OnCancel();
  }

 private:
  void OnOK() override {
    if (!fields_ || !prefix_ || !keep_) return;
    QyWriteProfileString(kGCoordSection, u"KName", prefix_->text().toStdU16String().c_str());
    QyWriteProfileInt(kGCoordSection, u"Check", keep_->isChecked() ? 1 : 0);
    GcBatchOptions options;
    options.prefix = prefix_->text().toStdU16String();
    options.keepExisting = keep_->isChecked();
    for (int i = 0; i < fields_->count(); ++i)
      if (fields_->GetCheck(i)) options.fields.push_back(i);
    if (options.fields.empty()) {
      if (hooks_.message) hooks_.message(kNoAddressField, kIconInformation);
      return;
    }
    // Without a dictionary the dialog closes as cancelled.
    EndDialog(Run(options) ? plat::IDOK : plat::IDCANCEL);
  }

  bool Run(const GcBatchOptions& options) {
    cancelled_ = false;
    OrvGcDictionary* dictionary = hooks_.dictionary ? hooks_.dictionary() : nullptr;
    if (dictionary == nullptr) return false;
    running_ = true;
    {
      JProgress progress(*this);
      progress.Begin(0, 0, 0, 0, 0);
      progress.SetText(u"GC Point pass1...");
      const GcBatchResult result = GcGeocodeTable(
          table_, *dictionary, options, [&progress](int done, int total) { return progress.Report(done, total) != 0; });
      const std::u16string summary = GcBatchSummary(result);
      if (result.failed == 0) {
        if (hooks_.notice) hooks_.notice(summary);
      } else if (hooks_.message) {
        hooks_.message(summary, kIconInformation);
      }
    }
    running_ = false;
    return true;
  }

  void OnCancelRun() {
    if (cancelled_) return;
    if (!hooks_.message || hooks_.message(kCancelGeocoding, kYesNo) == kIdYes) cancelled_ = true;
  }

  OrvDb& table_;
  GCoordHooks hooks_;
  QyCheckListBox* fields_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QCheckBox* keep_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancelRun_ = nullptr;
  bool cancelled_ = false;
  bool running_ = false;
};

}  // namespace

bool RunGCoordDlg(OrvDb& table, QWidget* parent, GCoordHooks hooks) {
  CGCoordDlg dialog(table, parent, std::move(hooks));
  return dialog.DoModal() == plat::IDOK;
}
