/*
 * Shows a compass window that polls a heading sensor by timer. ShowMagnetCompass looks for the
 * sensor before it creates the window; from then on each timer tick reads the heading, combines it
 * with the user's offset in CompassFollow, sets the dial and, when told to, calls the rotate
 * callback. The offset is loaded from the profile and written back as the user edits it. Closing
 * destroys the window, which stops the timer and deletes the object.
 */
#include "gps/gui/magnet_compass_dlg.h"

#include <QLineEdit>
#include <QPointer>

#include "foundation/qy_profile_values.h"
#include "gps/compass_follow.h"
#include "platform/plat_sensor_compass.h"
#include "ui/gui/qy_compass_ctrl.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"MagnetCompassDlg";
constexpr unsigned kTemplateId = 1044;
constexpr unsigned kReadTimer = 1;
constexpr unsigned kReadIntervalMs = 500;
constexpr int kWidth = 220, kHeight = 250, kMargin = 8, kRowHeight = 24;

void RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"MagnetCompass North";
  t.width = kWidth;
  t.height = kHeight;
  t.sizingBorder = true;
  // The offset row starts at 250 - 8 - 24 = 218. The dial is 218 - 16 = 202 high from 8, so it
  // ends at 210, one margin above the row.
  const int rowTop = kHeight - kMargin - kRowHeight;
  constexpr auto kStatic = QyDialogItemKind::kStatic;
  t.items = {QyMakeDialogItem(kMagnetCompassDial, kStatic, u"", kMargin, kMargin, kWidth - 2 * kMargin,
                              rowTop - 2 * kMargin),
             QyMakeDialogItem(kMagnetCompassOffsetLabel, kStatic, u"オフセット", kMargin, rowTop + 4, 70, 18),
             QyMakeDialogItem(kMagnetCompassOffset, QyDialogItemKind::kEdit, u"", kMargin + 76, rowTop, 70,
                              kRowHeight),
             QyMakeDialogItem(kMagnetCompassDegreeLabel, kStatic, u"度", kMargin + 152, rowTop + 4, 30, 18)};
  QyAddDialogTemplate(kQyMainModule, t);
}

class CMagnetCompassDlg : public QyDialogBase {
 public:
  // The comma expression registers the template before the base constructor runs; a call in the
  // constructor body would come after it.
  CMagnetCompassDlg(QWidget* parent, CompassRotate rotate)
      : QyDialogBase((RegisterTemplate(), kTemplateId), parent), rotate_(std::move(rotate)) {
    setObjectName("MagnetCompassDlg");
    SetPlacementMode(kQyPlacePosition, kSection);
    EnableResizeFromProfile(kSection);
    offset_ = QyGetProfileInt(kSection, u"Offset", -90);
  }

  // False when there is no heading sensor.
  bool FindSensor(const char* devicesFolder) {
    return devicesFolder ? sensor_.Find(devicesFolder) != 0 : sensor_.Find() != 0;
  }

 protected:
  bool OnInitDialog() override {
    QyDialogBase::OnInitDialog();
    // The dial takes the place and id of its template item.
    auto* dial = new QyCompassCtrl(QyCompassCtrl::kStyleDial, this);
    // On success the dialog keeps the dial; otherwise it is deleted here and dial_ stays null,
    // which OnTimer checks for.
    if (QyDialogBaseImpl::ReplaceItem(this, kMagnetCompassDial, dial))
      dial_ = dial;
    else
      delete dial;
    // The dial grows with the window; the offset row moves with its bottom.
    AddLayoutAnchor(kMagnetCompassDial, 0, 3);
    for (int id : {kMagnetCompassOffsetLabel, kMagnetCompassOffset, kMagnetCompassDegreeLabel})
      AddLayoutAnchor(id, 2, 0);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kMagnetCompassOffset))) {
      // Filling the edit does not write the profile: textEdited is sent for the user's typing, not
      // for setText.
      edit->setText(QString::number(offset_));
      connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // toInt gives 0 for text that is no number, so each keystroke counts: typing "-45" stores
        // 0, then -4, then -45.
        offset_ = text.toInt();
        QyWriteProfileInt(kSection, u"Offset", offset_);
        // Makes the next reading turn the map even if the heading itself has hardly moved.
        follow_.Restart();
      });
    }
    SetTimer(kReadTimer, kReadIntervalMs);
    return true;
  }
  void OnTimer(plat::UINT id) override {
    if (id != kReadTimer) return;
    double heading = 0;
    // A failed reading leaves the dial and the map as they were until a later tick succeeds.
    if (!sensor_.ReadHeading(&heading)) return;
    int tenths = 0;
    double turnTo = 0;
    const bool turn = follow_.Read(heading, offset_, &tenths, &turnTo);
    // The dial follows each successful reading, the map only those for which Read answers true.
    if (dial_) dial_->SetDirection(tenths);
    if (turn && rotate_) rotate_(turnTo);
  }
  // Enter does nothing; Escape and the close box end the window.
  void OnOK() override {}
  // DestroyWindow brings control to OnDestroy, where the timer is stopped and the object deleted.
  void OnCancel() override { DestroyWindow(); }
  void OnDestroy() override {
    KillTimer(kReadTimer);
    QyDialogBase::OnDestroy();
    deleteLater();
  }

 private:
  CompassRotate rotate_;
  QyCompassCtrl* dial_ = nullptr;
  QySensorCompass sensor_;
  CompassFollow follow_;
  int offset_ = -90;
};

QPointer<CMagnetCompassDlg> g_compass;

}  // namespace

bool ShowMagnetCompass(QWidget* parent, CompassRotate rotate, const char* devicesFolder) {
  // With a window already open, the rotate callback and folder passed in are ignored; the first
  // callback stays in use.
  if (g_compass) {
    g_compass->show();
    g_compass->raise();
    return true;
  }
  auto* dialog = new CMagnetCompassDlg(parent, std::move(rotate));
  // The sensor is sought first, so without one no window is created. g_compass is set only after
  // both steps succeed, so it never points to the dialog deleted here.
  if (!dialog->FindSensor(devicesFolder) || !dialog->Create(kTemplateId, parent)) {
    delete dialog;
    return false;
  }
  g_compass = dialog;
  return true;
}

QWidget* MagnetCompassWindow() { return g_compass.data(); }
