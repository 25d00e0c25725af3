#include "app/gui/command_pad_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "app/gui/app_panes.h"
#include "app/gui/velunor_dlg.h"

CCommandPadDlg::CCommandPadDlg(QWidget* owner, Run run) : QDialog(owner), run_(std::move(run)) {
  setObjectName("CCommandPadDlg");
  setWindowTitle(QString::fromUtf16(u"コマンドパッド"));
  auto* row = new QHBoxLayout(this);
  combo_ = new QComboBox(this);
  combo_->setObjectName("CommandText");
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMinimumWidth(320);
  row->addWidget(combo_, 1);
  auto* execute = new QPushButton(QString::fromUtf16(u"実行"), this);
  execute->setDefault(true);
  connect(execute, &QPushButton::clicked, this, [this] { OnOK(); });
  row->addWidget(execute);
  history_.Load();
  FillCombo();
}

void CCommandPadDlg::FillCombo() {
  combo_->clear();
  for (const std::u16string& entry : history_.Entries()) combo_->addItem(QString::fromStdU16String(entry));
  if (combo_->count() > 0) combo_->setCurrentIndex(0);
}

void CCommandPadDlg::OnOK() {
  const std::u16string text = combo_->currentText().toStdU16String();
  if (!history_.Push(text)) return;
  FillCombo();
  if (run_) run_(text);
}

void ShowCommandPad() {
  static QPointer<CCommandPadDlg> pad;
  CVelunorDlg* dialog = GetVelunorDlg();
  if (!pad) {
    if (!dialog) return;
    pad = new CCommandPadDlg(dialog, [](const std::u16string& text) {
      if (CVelunorDlg* owner = GetVelunorDlg())
        if (MapCtrlWnd* map = owner->GetMapCtrlWnd()) map->RunCommandString(text, 0);
    });
  }
  pad->show();
  pad->raise();
}
