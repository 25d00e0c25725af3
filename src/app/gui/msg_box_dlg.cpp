#include "app/gui/msg_box_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {
using Kind = QyDialogItemKind;
constexpr int kWidth = 560, kHeight = 380;
constexpr char16_t kSection[] = u"MsgBoxDlg";
}  // namespace

CMsgBoxDlg::CMsgBoxDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CMsgBoxDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

void CMsgBoxDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.width = kWidth;
  t.height = kHeight;
  t.sizingBorder = true;
  t.items = {
      QyMakeDialogItem(kText, Kind::kMultiLineEdit, u"", 10, 10, kWidth - 20, kHeight - 64),
      QyMakeDialogItem(kCopy, Kind::kPushButton, u"コピー", kWidth - 220, kHeight - 44, 100, 34),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", kWidth - 110, kHeight - 44, 100, 34),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

bool CMsgBoxDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AddLayoutAnchor(kText, 0, 3);
  AddLayoutAnchor(plat::IDOK, 3, 0);
  AddLayoutAnchor(kCopy, 3, 0);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kText))) {
    edit->setReadOnly(true);
    edit->setPlainText(QString::fromStdU16String(text));
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
  }
  setWindowTitle(QString::fromStdU16String(caption.empty() ? std::u16string(CVelunorApp::kAppName) : caption));
  if (autoCloseSeconds > 0) SetTimer(kCloseTimer, static_cast<plat::UINT>(autoCloseSeconds * 1000));
  if (QWidget* copy = GetDlgItem(kCopy)) copy->setVisible(copyButton);
  if (width > 100) resize(width, height());
  return true;
}

bool CMsgBoxDlg::OnCommand(int commandId) {
  if (commandId == kCopy) {
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CMsgBoxDlg::OnTimer(plat::UINT id) {
  if (id != kCloseTimer) return QyDialogBase::OnTimer(id);
  KillTimer(kCloseTimer);
  EndDialog(plat::IDCANCEL);
}

void CMsgBoxDlg::reject() {
  if (blockEscape) return;
  QyDialogBase::reject();
}

void ShowMsgBoxDlg(const std::u16string& text, int autoCloseSeconds, const std::u16string& caption) {
  CVelunorDlg* main = GetVelunorDlg();
  if (main == nullptr) {
    QMessageBox::information(nullptr, QString::fromStdU16String(caption), QString::fromStdU16String(text));
    return;
  }
  CMsgBoxDlg::RegisterTemplate();
  CMsgBoxDlg dialog(main);
  dialog.copyButton = true;
  dialog.text = text;
  dialog.caption = caption;
  dialog.autoCloseSeconds = autoCloseSeconds;
  dialog.DoModal();
}
