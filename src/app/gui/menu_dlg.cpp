/*
 * Runs a modal choice among strings, shown as a flat list box or as a two-level tree.
 * ChooseFromList picks the dialog class, and RunChoice registers its template, fills the public
 * fields and runs it. OnInitDialog builds the control from those fields, and OnOK writes the
 * choice back into selectedIndex before the base class ends the dialog. Both dialogs share the
 * template builder, the button set-up and the settings section that keeps their placement.
 */
#include "app/gui/menu_dlg.h"

#include <QBitmap>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "app/app_images.h"
#include "app/gui/app_bitmap.h"
#include "app/menu_tree_groups.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;
constexpr int kWidth = 420, kHeight = 360;
constexpr char16_t kSection[] = u"MenuDlg";

// The id decides what stands in the large left area: 1045 gets a real list box, while 1330 gets an
// empty static that only reserves the rectangle for the tree made in CMenuTDlg::OnInitDialog.
void RegisterListTemplate(unsigned id, int listId) {
  // RunChoice registers before each run, so from the second run on this finds the template and
  // leaves it alone.
  if (QyFindDialogTemplate(id) != nullptr) return;
  QyDialogTemplate t;
  t.id = id;
  t.caption = u"Menu";
  t.width = kWidth;
  t.height = kHeight;
  t.sizingBorder = true;
  t.items = {
      QyMakeDialogItem(listId, id == CMenuDlg::kTemplateId ? Kind::kListBox : Kind::kStatic, u"", 10, 10, 290, 340),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", 310, 10, 100, 40),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 310, 58, 100, 40),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

// The kit images on OK and Cancel, the anchors, the title.
void InitListDialog(QyDialogBase& dialog, int listId, const std::u16string& title) {
  // A button that is absent or whose image cannot be loaded is skipped and keeps the text caption
  // from the template.
  for (const auto& [id, name] : {std::pair{plat::IDOK, u"ok.png"}, std::pair{plat::IDCANCEL, u"cancel.png"}}) {
    auto* button = qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
    const QPixmap image = LoadAppButtonImage(name);
    if (button == nullptr || image.isNull()) continue;
    button->setIcon(QIcon(image));
  }
  dialog.AddLayoutAnchor(listId, 0, 3);
  dialog.AddLayoutAnchor(plat::IDOK, 1, 0);
  dialog.AddLayoutAnchor(plat::IDCANCEL, 1, 0);
  if (!title.empty()) dialog.setWindowTitle(QString::fromStdU16String(title));
}

}  // namespace

CMenuDlg::CMenuDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CMenuDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

void CMenuDlg::RegisterTemplate() { RegisterListTemplate(kTemplateId, kList); }

bool CMenuDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  InitListDialog(*this, kList, title);
  if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kList))) {
    for (const auto& item : items) list->addItem(QString::fromStdU16String(item));
    // An index outside the rows, such as -1 or 5 with five items, preselects nothing.
    if (selectedIndex >= 0 && selectedIndex < list->count()) list->setCurrentRow(selectedIndex);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  }
  return true;
}

void CMenuDlg::OnOK() {
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kList));
  // OK without a current row stores -1, so the caller of ChooseFromList gets the same answer as
  // for a cancel.
  selectedIndex = list != nullptr && list->currentItem() != nullptr ? list->currentRow() : -1;
  QyDialogBase::OnOK();
}

CMenuTDlg::CMenuTDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CMenuTDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

void CMenuTDlg::RegisterTemplate() { RegisterListTemplate(kTemplateId, kTree); }

bool CMenuTDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  InitListDialog(*this, kTree, title);
  // The tree takes the place the template keeps for it.
  QWidget* place = GetDlgItem(kTree);
  // The dialog is the parent and so owns the tree; tree_ is a plain pointer for later access.
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("MenuTree");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setItemsExpandable(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The static is hidden but not removed: it stays the anchored control, and OnSize copies its
  // rectangle to the tree.
  if (place != nullptr) {
    tree_->setGeometry(place->geometry());
    place->hide();
  }
  QTreeWidgetItem* selected = nullptr;
  for (const MenuTreeGroup& group : GroupMenuItems(items)) {
    auto* node = new QTreeWidgetItem(tree_, QStringList(QString::fromStdU16String(group.text)));
    // Each node carries a number under UserRole, 0 for a group and entry.index for a leaf, so OnOK
    // can read it from the current node without asking which kind it is. The leaf's number is its
    // entry's index and not its row inside the group.
    node->setData(0, Qt::UserRole, 0);
    for (const MenuTreeEntry& entry : group.entries) {
      auto* leaf = new QTreeWidgetItem(node, QStringList(QString::fromStdU16String(entry.text)));
      leaf->setData(0, Qt::UserRole, entry.index);
      if (entry.index == selectedIndex) selected = leaf;
    }
    node->setExpanded(true);
  }
  if (selected != nullptr) tree_->setCurrentItem(selected);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A double click on a group only folds or unfolds it; on a leaf it counts as OK.
    if (item->childCount() == 0) OnOK();
  });
  tree_->show();
  return true;
}

// The base class goes first because the tree then takes over the rectangle of the static. Until
// OnInitDialog has made the tree, tree_ is null and the size is only passed on.
void CMenuTDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  if (tree_ != nullptr)
    if (QWidget* place = GetDlgItem(kTree)) tree_->setGeometry(place->geometry());
}

// With no current node, selectedIndex keeps the value the caller put in, where CMenuDlg would
// store -1.
void CMenuTDlg::OnOK() {
  if (tree_ != nullptr && tree_->currentItem() != nullptr)
    selectedIndex = tree_->currentItem()->data(0, Qt::UserRole).toInt();
  QyDialogBase::OnOK();
}

namespace {

// The two dialogs have no common base that holds title, items and selectedIndex, so a template
// reaches them by name; a further dialog class needs the same three fields and a static
// RegisterTemplate.
template <class Dialog>
int RunChoice(QWidget* parent, const std::vector<std::u16string>& items, int current, const std::u16string& title) {
  Dialog::RegisterTemplate();
  Dialog dialog(parent);
  dialog.title = title;
  dialog.items = items;
  dialog.selectedIndex = current;
  // The result is checked first because selectedIndex still holds the preselected value after a
  // cancel.
  return dialog.DoModal() == plat::IDOK ? dialog.selectedIndex : -1;
}

}  // namespace

int ChooseFromList(QWidget* parent, const std::vector<std::u16string>& items, int current,
                   const std::u16string& title, bool tree) {
  return tree ? RunChoice<CMenuTDlg>(parent, items, current, title) : RunChoice<CMenuDlg>(parent, items, current, title);
}
