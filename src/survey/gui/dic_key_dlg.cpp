/*
 * Lets the user pick one line from a list of strings. The caller fills entries and selection
 * before running the dialog, OnInitDialog loads them into the list box, and OnOK writes the
 * current row back into selection.
 */
#include "survey/gui/dic_key_dlg.h"

#include <QListWidget>

#include "platform/gui/plat_controls.h"
#include "survey/gui/field_dialog_kit.h"
#include "ui/gui/qy_list_controls.h"

namespace {
using field_dialog_kit::Item;
using K = QyDialogItemKind;

constexpr char16_t kSection[] = u"DicKeyDlg";
constexpr double kListFontFactor = 2.5;
constexpr int kFontPoint = 12;
}  // namespace

// RegisterTemplate runs while the base's arguments are worked out, so the template exists before
// the base constructor gets its id.
CDicKeyDlg::CDicKeyDlg(DbListShell& shell, QWidget* parent) : QyDialogBase(RegisterTemplate(), parent), shell_(shell) {
  setObjectName("CDicKeyDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

unsigned CDicKeyDlg::RegisterTemplate() {
  // Later dialogs find the template already registered and don't add it twice.
  if (QyFindDialogTemplate(kTemplateId)) return kTemplateId;
  QyDialogTemplate t = field_dialog_kit::Template(kTemplateId, u"辞書データ選択", 272, 217);
  t.sizingBorder = true;
  t.fontPoint = kFontPoint;
  t.items.push_back(Item(kListId, K::kListBox, u"", 4, 4, 210, 209));
  t.items.push_back(Item(plat::IDOK, K::kDefPushButton, u"OK", 218, 4, 50, 30));
  t.items.push_back(Item(plat::IDCANCEL, K::kPushButton, u"キャンセル", 218, 38, 50, 30));
  QyAddDialogTemplate(kQyMainModule, t);
  return kTemplateId;
}

bool CDicKeyDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AddLayoutAnchor(plat::IDOK, 1, 0);
  AddLayoutAnchor(plat::IDCANCEL, 1, 0);
  AddLayoutAnchor(kListId, 0, 3);
  field_dialog_kit::DecorateOkCancel(shell_, this, font());
  if (auto* list = dynamic_cast<QyListBox*>(GetDlgItem(kListId))) {
    // In the list's own font, so that an entry too wide for it has its
    // whole text as its tooltip.
    list->setFont(field_dialog_kit::UiFont(shell_, kListFontFactor, font()));
    for (const std::u16string& entry : entries) list->AddString(QString::fromStdU16String(entry));
    // With -1 no line is current, and the scroll is skipped because there is no item to scroll to.
    list->setCurrentRow(selection);
    if (selection >= 0) list->scrollToItem(list->item(selection));
  }
  return true;
}

void CDicKeyDlg::OnOK() {
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kListId));
  // OK with no line chosen gives -1, so the caller has to expect that even after IDOK.
  selection = list ? list->currentRow() : -1;
  EndDialog(plat::IDOK);
}
