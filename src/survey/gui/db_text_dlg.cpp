#include "survey/gui/db_text_dlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/qy_clipboard.h"
#include "platform/gui/plat_controls.h"
#include "survey/db_list_shell.h"
#include "survey/gui/field_dialog_kit.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {
using field_dialog_kit::Item;
using K = QyDialogItemKind;

constexpr char16_t kSection[] = u"DbTextDlg";
constexpr double kEditFontFactor = 1.5;
constexpr char16_t kAllFiles[] = u"すべてのファイル|*.*||";
constexpr char16_t kSitePhotos[] = u"添付する写真|*.jpg||";

// The edit shows line ends as the text keeps them, CR LF.
QString ToEditText(const std::u16string& text) { return QString::fromStdU16String(text).replace("\r\n", "\n"); }
std::u16string FromEditText(const QString& text) { return QString(text).replace("\n", "\r\n").toStdU16String(); }
}  // namespace

CDbTextDlg::CDbTextDlg(DbListShell& shell, QWidget* parent) : QyDialogBase(RegisterTemplate(), parent), shell_(shell) {
  setObjectName("CDbTextDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  keyboardCheck_ = shell_.GetProfileInt(kSection, u"OSKCheck", 0);
  keyboardShown_ = shell_.GetProfileInt(kSection, u"OSK", 0);
}

unsigned CDbTextDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId)) return kTemplateId;
  QyDialogTemplate t = field_dialog_kit::Template(kTemplateId, u"", 269, 82);
  t.items.push_back(Item(kEditId, K::kMultiLineEdit, u"", 4, 4, 261, 52));
  t.items.push_back(Item(kKeyboardCheckId, K::kCheckBox, u"キーボード", 4, 60, 54, 18));
  t.items.push_back(Item(kPasteButtonId, K::kPushButton, u"貼付", 60, 60, 34, 18));
  t.items.push_back(Item(kVoiceButtonId, K::kPushButton, u"", 96, 60, 30, 18));
  t.items.push_back(Item(kFileButtonId, K::kPushButton, u"...", 128, 60, 30, 18));
  t.items.push_back(Item(plat::IDOK, K::kDefPushButton, u"決定", 162, 60, 50, 18));
  t.items.push_back(Item(plat::IDCANCEL, K::kPushButton, u"閉じる", 215, 60, 50, 18));
  QyAddDialogTemplate(kQyMainModule, t);
  return kTemplateId;
}

bool CDbTextDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  const QFont uiFont = field_dialog_kit::UiFont(shell_, 1.0, font());
  field_dialog_kit::DecorateOkCancel(shell_, this, uiFont);
  for (int id : {kKeyboardCheckId, kFileButtonId, kPasteButtonId})
    if (QWidget* control = GetDlgItem(id)) control->setFont(uiFont);
  field_dialog_kit::SetButtonImage(shell_, qobject_cast<QAbstractButton*>(GetDlgItem(kKeyboardCheckId)), u"03.png");
  if (auto* voice = qobject_cast<QAbstractButton*>(GetDlgItem(kVoiceButtonId))) {
    voice->setObjectName("VoiceButton");
    if (shell_.RunRecorderProgram(1, {}) != 0) {
      voice->setFont(uiFont);
      field_dialog_kit::SetButtonImage(shell_, voice, u"mic.png");
    } else {
      // Without a recorder program the button, which has a picture and no
      // words, would stand there blank: it is disabled and not shown.
      voice->setEnabled(false);
      voice->hide();
    }
  }
  if (QWidget* edit = GetDlgItem(kEditId)) edit->setFont(field_dialog_kit::UiFont(shell_, kEditFontFactor, font()));
  alreadyPlaced_ = keyboardShown_;
  keyboardShown_ = 0;
  setWindowTitle(QString::fromStdU16String(title));
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kKeyboardCheckId))) {
    check->setChecked(keyboardCheck_ != 0);
    connect(check, &QCheckBox::clicked, this, [this] { OnKeyboardCheck(); });
  }
  OnKeyboardCheck();
  if (!fileChoiceAllowed) {
    if (QWidget* file = GetDlgItem(kFileButtonId)) {
      file->setEnabled(false);
      file->hide();
    }
  }
  return true;
}

void CDbTextDlg::DoDataExchange(QyDataExchange* pDX) {
  auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId));
  if (!edit) return;
  if (pDX->m_bSaveAndValidate) text = FromEditText(edit->toPlainText());
  else edit->setPlainText(ToEditText(text));
}

bool CDbTextDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kFileButtonId: OnChooseFile(); return true;
    case kVoiceButtonId: OnVoiceInput(); return true;
    case kPasteButtonId: OnPaste(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CDbTextDlg::OnKeyboardCheck() {
  auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kKeyboardCheckId));
  keyboardCheck_ = check && check->isChecked() ? 1 : 0;
  shell_.WriteProfileInt(kSection, u"OSKCheck", keyboardCheck_);
  if (keyboardCheck_) {
    if (field_dialog_kit::ShowKeyboardAbove(shell_, this, alreadyPlaced_ != 0)) {
      keyboardShown_ = 1;
      alreadyPlaced_ = 1;
      shell_.WriteProfileInt(kSection, u"OSK", 1);
    }
  }
  if (QWidget* edit = GetDlgItem(kEditId)) edit->setFocus();
}

void CDbTextDlg::OnChooseFile() {
  auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId));
  if (!edit) return;
  std::u16string initial = FromEditText(edit->toPlainText());
  if (initial.empty() && recordFolder.empty()) initial = shell_.GetProfileString(kSection, u"Relation", u"");
  // The form tool attaches site photos ("状況写真") as JPEG files.
  const bool photos = shell_.IsFormToolMode() && title.find(u"状況写真") != std::u16string::npos;
  const std::u16string chosen =
      QyFileDialogRemembered(1, u"", initial, photos ? kSitePhotos : kAllFiles, u"", recordFolder, u"", u"", 0, this);
  if (chosen.empty()) return;
  shell_.WriteProfileString(kSection, u"Relation", chosen);
  edit->setPlainText(ToEditText(chosen));
}

void CDbTextDlg::OnVoiceInput() { shell_.RunRecorderProgram(0, {}); }

void CDbTextDlg::OnPaste() {
  std::u16string clipboard;
  if (!QyGetClipboardText(clipboard) || clipboard.empty()) return;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId))) edit->insertPlainText(ToEditText(clipboard));
}

void CDbTextDlg::OnOK() {
  if (!UpdateData(true)) return;
  shell_.WriteProfileInt(kSection, u"OSK", keyboardShown_);
  shell_.WriteProfileInt(kSection, u"OSKCheck", keyboardCheck_);
  EndDialog(plat::IDOK);
}

void CDbTextDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  shell_.ShowOnScreenKeyboard(0);
}
