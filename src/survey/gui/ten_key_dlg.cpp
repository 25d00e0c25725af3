/*
 * Runs a keypad dialog whose layout is built in code as a dialog template. The caller sets the
 * public members before the dialog opens, because the title and the state of the point key are
 * taken from them once, during initialisation. Key clicks arrive as commands and change only the
 * text of the edit control; the data exchange carries that text between the control and the text
 * member.
 */
#include "survey/gui/ten_key_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/plat_controls.h"
#include "survey/gui/field_dialog_kit.h"

namespace {
using field_dialog_kit::Item;
using K = QyDialogItemKind;

constexpr double kKeyFontFactor = 1.5;
// The characters of the keys 3301 to 3310 and of 3313.
constexpr char16_t kKeyCharacters[] = u"7894561230";
// The text receives this half-width point, although the key's caption shows the full-width form.
constexpr char16_t kPoint = u'.';
}  // namespace

// The template is registered while the base class argument is evaluated, before any member exists,
// which is why RegisterTemplate is static.
CTenKeyDlg::CTenKeyDlg(DbListShell& shell, QWidget* parent) : QyDialogBase(RegisterTemplate(), parent), shell_(shell) {
  setObjectName("CTenKeyDlg");
  SetPlacementMode(kQyPlacePosition, nullptr);
}

// A template already known under this id is reused, so a second dialog adds no duplicate.
unsigned CTenKeyDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId)) return kTemplateId;
  QyDialogTemplate t = field_dialog_kit::Template(kTemplateId, u"", 151, 131);
  t.items.push_back(Item(kEditId, K::kEdit, u"", 4, 4, 143, 20));
  // Three keys to a row, steps of 24 across and 25 down: k = 5 is "6" in column 2, row 1, at x = 4
  // + 48 = 52 and y = 28 + 25 = 53.
  for (int k = 0; k < 9; ++k) {
    t.items.push_back(Item(kFirstKey + k, K::kPushButton, std::u16string(1, kKeyCharacters[k]), 4 + 24 * (k % 3),
                           28 + 25 * (k / 3), 22, 23));
  }
  t.items.push_back(Item(kFirstKey + 9, K::kPushButton, u"0", 4, 103, 46, 24));
  t.items.push_back(Item(kPointKey, K::kPushButton, u"．", 52, 103, 22, 24));
  t.items.push_back(Item(kBackSpaceKey, K::kPushButton, u"BS", 76, 103, 34, 24));
  t.items.push_back(Item(kClearKey, K::kPushButton, u"CLR", 112, 103, 35, 24));
  t.items.push_back(Item(plat::IDCANCEL, K::kPushButton, u"閉じる", 80, 28, 67, 34));
  t.items.push_back(Item(plat::IDOK, K::kDefPushButton, u"決定", 80, 66, 67, 34));
  QyAddDialogTemplate(kQyMainModule, t);
  return kTemplateId;
}

bool CTenKeyDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  const QFont keyFont = field_dialog_kit::UiFont(shell_, kKeyFontFactor, font());
  field_dialog_kit::DecorateOkCancel(shell_, this, keyFont);
  // The ids from the first digit to the point are contiguous, so this loop reaches BS and CLR too.
  for (int id = kFirstKey; id <= kPointKey; ++id)
    if (QWidget* key = GetDlgItem(id)) key->setFont(keyFont);
  // The edit: the keys' font at twice its height.
  if (QWidget* edit = GetDlgItem(kEditId)) edit->setFont(field_dialog_kit::UiFont(shell_, 2 * kKeyFontFactor, font()));
  if (QWidget* point = GetDlgItem(kPointKey)) point->setEnabled(!integerOnly);
  setWindowTitle(QString::fromStdU16String(title));
  return true;
}

void CTenKeyDlg::DoDataExchange(QyDataExchange* pDX) { DdxText(pDX, kEditId, text); }

// Key commands end here; the others, OK and Cancel among them, go on to the base class.
bool CTenKeyDlg::OnCommand(int commandId) {
  if (commandId >= kFirstKey && commandId <= kPointKey) {
    OnKey(commandId);
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CTenKeyDlg::OnKey(int id) {
  auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditId));
  if (!edit) return;
  QString value = edit->text();
  if (id == kBackSpaceKey) {
    if (!value.isEmpty()) value.chop(1);
  } else if (id == kClearKey) {
    value.clear();
  } else {
    // 3301 gives index 0, "7", and 3310 gives index 9, "0". BS and CLR have to be handled before
    // this point, as their ids would index past the digits.
    const char16_t c = id == kPointKey ? kPoint : kKeyCharacters[id - kFirstKey];
    value.append(QChar(c));
  }
  edit->setText(value);
  edit->setCursorPosition(static_cast<int>(value.size()));
}
