#include "gps/gui/magnet_compass_dlg.h"

#include <QDialog>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/qy_profile_values.h"
#include "gps/compass_follow.h"
#include "platform/plat_sensor_compass.h"
#include "ui/gui/qy_compass_ctrl.h"

namespace {

constexpr const char16_t* kSection = u"MagnetCompassDlg";
constexpr int kReadIntervalMs = 500;

// The dial: a circle with the north mark turned by the shown angle.
class CMagnetCompassDlg : public QDialog {
 public:
  CMagnetCompassDlg(QWidget* parent, CompassRotate rotate) : QDialog(parent), rotate_(std::move(rotate)) {
    setObjectName("MagnetCompassDlg");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("MagnetCompass North");
    dial_ = new QyCompassCtrl(QyCompassCtrl::kStyleDial, this);
    dial_->setMinimumSize(120, 120);
    offsetEdit_ = new QLineEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dial_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf16(u"オフセット"), this));
    row->addWidget(offsetEdit_);
    row->addWidget(new QLabel(QString::fromUtf16(u"度"), this));
    layout->addLayout(row);
    offset_ = QyGetProfileInt(kSection, u"Offset", -90);
    offsetEdit_->setText(QString::number(offset_));
    connect(offsetEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
      offset_ = text.toInt();
      QyWriteProfileInt(kSection, u"Offset", offset_);
      follow_.Restart();
    });
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  }

  // False when there is no heading sensor.
  bool Start(const char* devicesFolder) {
    if (!(devicesFolder ? sensor_.Find(devicesFolder) : sensor_.Find())) return false;
    timer_.start(kReadIntervalMs);
    return true;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // Enter does nothing
    QDialog::keyPressEvent(event);
  }

 private:
  void OnTimer() {
    double heading = 0;
    if (!sensor_.ReadHeading(&heading)) return;
    int tenths = 0;
    double turnTo = 0;
    const bool turn = follow_.Read(heading, offset_, &tenths, &turnTo);
    dial_->SetDirection(tenths);
    if (turn && rotate_) rotate_(turnTo);
  }

  CompassRotate rotate_;
  QyCompassCtrl* dial_;
  QLineEdit* offsetEdit_;
  QTimer timer_;
  QySensorCompass sensor_;
  CompassFollow follow_;
  int offset_ = -90;
};

QPointer<CMagnetCompassDlg> g_compass;

}  // namespace

bool ShowMagnetCompass(QWidget* parent, CompassRotate rotate, const char* devicesFolder) {
  if (g_compass) {
    g_compass->show();
    g_compass->raise();
    return true;
  }
  auto* dialog = new CMagnetCompassDlg(parent, std::move(rotate));
  if (!dialog->Start(devicesFolder)) {
    delete dialog;
    return false;
  }
  g_compass = dialog;
  dialog->show();
  return true;
}

QWidget* MagnetCompassWindow() { return g_compass.data(); }
