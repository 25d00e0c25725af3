/*
 * Shows a long text in a resizable box, modal by default or modeless when that flag is set. The
 * caller fills the public fields before the window is made, because OnInitDialog reads them to
 * fill the edit, hide unused controls and start the closing timer. A modal box closes through the
 * base class or EndDialog; a modeless one goes through DestroyWindow, after which OnDestroy
 * schedules its deletion. The check box travels through DoDataExchange into the settings, where
 * the next OnInitDialog looks it up.
 */
#include "app/gui/msg_box_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {
using Kind = QyDialogItemKind;
constexpr int kWidth = 560, kHeight = 380;
constexpr char16_t kSection[] = u"MsgBoxDlg";
constexpr char16_t kDontAskKey[] = u"DONTASK";
constexpr char16_t kLogFilter[] = u"ログファイル(*.log)|*.log||";
constexpr unsigned kOkImage = 2003;
constexpr unsigned kIconId = 128;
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
  // Positions are derived from kWidth and kHeight, so the 560 x 380 box has a 540 x 316 text area
  // and its buttons at y 336, from x 230, 340 and 450, which leaves a margin of 10 at the right
  // and bottom.
  t.items = {
      QyMakeDialogItem(kText, Kind::kMultiLineEdit, u"", 10, 10, kWidth - 20, kHeight - 64),
      QyMakeDialogItem(kDontAsk, Kind::kCheckBox, u"次回から表示しない", 10, kHeight - 40, kWidth - 450, 26),
      QyMakeDialogItem(kSave, Kind::kPushButton, u"保存", kWidth - 330, kHeight - 44, 100, 34),
      QyMakeDialogItem(kCopy, Kind::kPushButton, u"コピー", kWidth - 220, kHeight - 44, 100, 34),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", kWidth - 110, kHeight - 44, 100, 34),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

bool CMsgBoxDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachButton(plat::IDOK, kOkImage);
  AttachPlainButton(kCopy);
  AttachPlainButton(kSave);
  AddLayoutAnchor(kText, 0, 3);
  AddLayoutAnchor(plat::IDOK, 3, 0);
  AddLayoutAnchor(kCopy, 3, 0);
  AddLayoutAnchor(kSave, 3, 0);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kText))) {
    edit->setReadOnly(true);
    edit->setPlainText(QString::fromStdU16String(text));
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
  }
  setWindowTitle(QString::fromStdU16String(caption.empty() ? std::u16string(CVelunorApp::kAppName) : caption));
  // The timer counts in milliseconds, so 5 seconds become 5000; zero or a negative value starts
  // none.
  if (autoCloseSeconds > 0) SetTimer(kCloseTimer, static_cast<plat::UINT>(autoCloseSeconds * 1000));
  // An empty section skips the lookup, so a box without the check box cannot be suppressed this
  // way.
  if (!dontAskSection.empty() && QyGetProfileInt(dontAskSection.c_str(), kDontAskKey, 0) != 0) {
    EndDialog(0);
    return false;
  }
  // The template contains all the controls each time; unused ones are hidden here and the others
  // keep their places.
  if (QWidget* check = GetDlgItem(kDontAsk)) check->setVisible(!dontAskSection.empty());
  if (QWidget* copy = GetDlgItem(kCopy)) copy->setVisible(copyButton);
  if (QWidget* save = GetDlgItem(kSave)) save->setVisible(saveButton);
  SetDialogIcon(kIconId);
  return true;
}

// Runs in both directions: loading ticks the box from the stored value, saving writes 1 or 0.
// Without a section it neither reads nor writes.
void CMsgBoxDlg::DoDataExchange(QyDataExchange* pDX) {
  if (dontAskSection.empty()) return;
  auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kDontAsk));
  if (!check) return;
  if (pDX->m_bSaveAndValidate)
    QyWriteProfileInt(dontAskSection.c_str(), kDontAskKey, check->isChecked() ? 1 : 0);
  else
    check->setChecked(QyGetProfileInt(dontAskSection.c_str(), kDontAskKey, 0) != 0);
}

void CMsgBoxDlg::SaveToLog() {
  const std::u16string stored = QyGetProfileString(kSection, u"LogPath", u"");
  const std::u16string path = QyFileDialogRemembered(0, u"log", stored, kLogFilter, u"", u"", u"", u"", 6, this);
  if (path.empty()) return;
  // The path is kept before the file is opened, so the next file dialog starts from it even if
  // opening fails. A cancelled file dialog has already returned and leaves the setting as it was.
  QyWriteProfileString(kSection, u"LogPath", path.c_str());
  QFile file(QString::fromStdU16String(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  const std::string bytes = QyWideToMultiByteStr(std::u16string_view(text), 1);
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Copy and save are finished here and leave the box open; other commands go on to the base class.
bool CMsgBoxDlg::OnCommand(int commandId) {
  if (commandId == kCopy) {
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
    return true;
  }
  if (commandId == kSave) {
    SaveToLog();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CMsgBoxDlg::OnTimer(plat::UINT id) {
  if (id != kCloseTimer) return QyDialogBase::OnTimer(id);
  // The timer would fire again, so it is stopped before the box closes. A modal box that times out
  // reports IDCANCEL, which lets the caller tell it from OK.
  KillTimer(kCloseTimer);
  if (modeless) {
    DestroyWindow();
    return;
  }
  EndDialog(plat::IDCANCEL);
}

void CMsgBoxDlg::OnOK() {
  if (!modeless) return QyDialogBase::OnOK();
  // The check box must be read while its window still exists, so UpdateData comes before
  // DestroyWindow; if it returns false the box stays open.
  if (UpdateData(true)) DestroyWindow();
}

void CMsgBoxDlg::OnCancel() {
  if (!modeless) return QyDialogBase::OnCancel();
  DestroyWindow();
}

void CMsgBoxDlg::OnShowWindow(bool show) {
  QyDialogBase::OnShowWindow(show);
  // Only the width is replaced: 600 gives a box 600 wide at its present height, while 100 or less
  // changes nothing.
  if (show && width > 100) resize(width, height());
}

void CMsgBoxDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  // A modeless box must therefore be created with new. The deletion waits for the event loop
  // because this handler still runs inside the object; a modal box, like the local one in
  // ShowMsgBoxDlg, belongs to its caller.
  if (modeless) deleteLater();
}

void CMsgBoxDlg::closeEvent(QCloseEvent* event) {
  if (!modeless) return QyDialogBase::closeEvent(event);
  // Ignoring the event keeps Qt from closing the window itself, so the title bar's close takes the
  // same DestroyWindow path as OK and Cancel.
  event->ignore();
  DestroyWindow();
}

void CMsgBoxDlg::reject() {
  if (blockEscape) return;
  QyDialogBase::reject();
}

void ShowMsgBoxDlg(const std::u16string& text, int autoCloseSeconds, const std::u16string& caption) {
  CVelunorDlg* main = GetVelunorDlg();
  // Without the main window the plain box is used, and autoCloseSeconds has no effect there.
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
