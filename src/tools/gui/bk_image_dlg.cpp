/*
 * Edits the stored list of background images through a tree view whose row i stands for
 * list_.entries[i]; adding, removing and setting zones change both sides so that the indices keep
 * matching. The constructor loads the list, OnInitDialog builds the view from it, and OnOK writes
 * it back together with the transparency. Files, menu choices and messages pass through three
 * replaceable functions, and dropped files take a detour through a posted message before they join
 * the list.
 */
#include "tools/gui/bk_image_dlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

#include "foundation/qy_split_path.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_wformat.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_template.h"

namespace {

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Bounds both the zone menu and the commands OnCommand accepts, 30001 to 30019.
constexpr int kPlaneZones = 19;

}  // namespace

void CBkImageDlg::RegisterTemplate() {
  // Runs for each window made; a template already registered is kept.
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"座標付き画像の登録";
  t.width = 640;
  t.height = 360;
  t.sizingBorder = true;
  t.items = {
      QyMakeDialogItem(kList, K::kStatic, u"", 8, 8, 500, 344),
      QyMakeDialogItem(1, K::kDefPushButton, u"OK", 518, 8, 114, 28),
      QyMakeDialogItem(2, K::kPushButton, u"キャンセル", 518, 42, 114, 28),
      QyMakeDialogItem(kAdd, K::kPushButton, u"追加...", 518, 90, 114, 28),
      QyMakeDialogItem(kRemove, K::kPushButton, u"解除", 518, 124, 114, 28),
      QyMakeDialogItem(kZone, K::kPushButton, u"「系」の指定", 518, 158, 114, 28),
      QyMakeDialogItem(kZoneHint, K::kPushButton, u"「系」のヒント...", 518, 192, 114, 28),
      QyMakeDialogItem(kShow, K::kPushButton, u"表示", 518, 226, 114, 28),
      QyMakeDialogItem(kHide, K::kPushButton, u"非表示", 518, 260, 114, 28),
      QyMakeDialogItem(kAlphaLabel, K::kStatic, u"透過率", 518, 296, 114, 20),
      QyMakeDialogItem(kAlphaCombo, K::kComboBox, u"", 518, 318, 114, 24),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

// The comma expression registers the template before the base constructor receives its id.
CBkImageDlg::CBkImageDlg(QWidget* parent) : QyDialogBase((RegisterTemplate(), kTemplateId), parent) {
  setObjectName("CBkImageDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  EnableResizeFromProfile(kSection);
  // Must come before OnInitDialog, which makes the rows from these entries.
  list_.Load();
  chooseFiles = [this] {
    QyPickRequest request;
    request.kind = QyPickKind::kOpenFiles;
    request.filter = u"座標付き画像ファイル|*.tif;*.png;*.jpg;*.nai;*.wnai||";
    request.defaultExtension = u"tif";
    return QyPickFiles(this, request);
  };
  // The zone menu waits for its choice, which comes back as its command.
  trackMenu = [this](const std::vector<QyMenuItem>& items, QPoint at) {
    QMenu menu(this);
    for (const QyMenuItem& item : items) menu.addAction(ToQ(item.text))->setData(item.id);
    const QAction* chosen = menu.exec(at);
    // A dismissed menu gives a null action, answered as 0, which no zone command uses.
    return chosen ? chosen->data().toInt() : 0;
  };
  showMessage = [this](const std::u16string& text) {
    plat::MessageBox(this, ToQ(text), windowTitle(), plat::MB_OK | plat::MB_ICONINFORMATION);
  };
}

bool CBkImageDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  for (int id : {1, 2}) AttachButton(id, id == 1 ? 2003 : 2004);
  for (int id : {kAdd, kRemove, kZone, kZoneHint, kShow, kHide}) AttachButton(id, 0);
  // These three stay hidden; OnCommand still accepts their ids and does nothing.
  for (int id : {kZoneHint, kShow, kHide})
    if (QWidget* button = GetDlgItem(id)) button->hide();

  view_ = new QTreeWidget(this);
  view_->setRootIsDecorated(false);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setHeaderLabels({u"ファイル名"_qs, u"フォルダ"_qs, u"座標系"_qs});
  QyDialogBaseImpl::ReplaceItem(this, kList, view_);
  const int width = view_->width();
  // Shares of the view's width: at 500 the columns get 150, 200 and 75.
  view_->setColumnWidth(0, width * 30 / 100);
  view_->setColumnWidth(1, width * 40 / 100);
  view_->setColumnWidth(2, width * 15 / 100);
  for (const BkImageEntry& entry : list_.entries) AddRow(entry);
  connect(view_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChange(); });

  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kAlphaCombo))) {
    combo->clear();
    // Ten entries, 0 to 90 percent. They are saved and restored by index through SelectionToAlpha
    // and AlphaToSelection, so count and order must fit those two.
    for (int percent = 0; percent <= 90; percent += 10) combo->addItem(ToQ(plat::Format(u" %d  %%", percent)));
    combo->setCurrentIndex(BkImageList::AlphaToSelection(list_.alpha));
  }
  // The conversions give the braced list a single element type; enumerators mixed with plain
  // integers would not compile here.
  for (int id : {1, 2, int{kAdd}, int{kRemove}, int{kZone}, int{kAlphaLabel}, int{kAlphaCombo}}) AddLayoutAnchor(id, 1, 0);
  AddLayoutAnchor(kList, 0, 3);
  AllowFileDrop();
  // Sets the buttons' first state, since no selection signal has come yet.
  OnSelectionChange();
  return true;
}

// The view owns the new item and appends it, so rows must be added in the order of the entries.
void CBkImageDlg::AddRow(const BkImageEntry& entry) {
  const QySplitPath parts(entry.path);
  auto* row = new QTreeWidgetItem(view_);
  row->setText(0, ToQ(parts.GetFileName()));
  row->setText(1, ToQ(parts.GetFolder()));
  row->setText(2, ToQ(BkImageList::ZoneText(entry.zone)));
}

// Row numbers come out in ascending order, which RemoveSelected relies on; before the view exists
// the answer is empty.
std::vector<int> CBkImageDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; view_ && i < view_->topLevelItemCount(); ++i)
    if (view_->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void CBkImageDlg::SelectRows(const std::vector<int>& rows) {
  view_->clearSelection();
  // A row outside the view has no item and is passed over.
  for (int row : rows)
    if (QTreeWidgetItem* item = view_->topLevelItem(row)) item->setSelected(true);
}

void CBkImageDlg::OnSelectionChange() {
  const bool any = !SelectedRows().empty();
  for (int id : {kRemove, kShow, kHide, kZone})
    if (QWidget* button = GetDlgItem(id)) button->setEnabled(any);
}

void CBkImageDlg::AddImages(const std::vector<std::u16string>& paths) {
  // The old size marks where the new entries begin, so only those get rows.
  const size_t before = list_.entries.size();
  std::u16string message;
  list_.AddImages(paths, &message);
  for (size_t i = before; i < list_.entries.size(); ++i) AddRow(list_.entries[i]);
  if (!message.empty() && showMessage) showMessage(message);
}

// Rows are taken from the last to the first so that the remaining numbers stay right: with rows 1
// and 3, taking 1 first would turn 3 into the former row 4. The same numbers then go to the list,
// which is still unchanged at that point. takeTopLevelItem gives up ownership, hence the delete.
void CBkImageDlg::RemoveSelected() {
  const std::vector<int> rows = SelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete view_->takeTopLevelItem(*it);
  list_.Remove(rows);
  OnSelectionChange();
}

// Needs rows and entries in step, as the row number indexes the entries directly. Zone 9 shows as
// "09系".
void CBkImageDlg::SetZoneOfSelected(int zone) {
  for (int row : SelectedRows()) {
    list_.entries[static_cast<size_t>(row)].zone = zone;
    view_->topLevelItem(row)->setText(2, ToQ(plat::Format(u"%02d系", zone)));
  }
}

bool CBkImageDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kAdd:
      if (chooseFiles) AddImages(chooseFiles());
      return true;
    case kRemove:
      RemoveSelected();
      return true;
    case kZone: {
      std::vector<QyMenuItem> items;
      for (int zone = 1; zone <= kPlaneZones; ++zone)
        items.push_back({kZoneCommandBase + zone, plat::Format(u"平面直角座標 %d 系", zone)});
      QWidget* button = GetDlgItem(kZone);
      const QPoint at = button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos();
      const int chosen = trackMenu ? trackMenu(items, at) : 0;
      // The choice comes back as a command of its own: 30009 reaches the default branch and sets
      // zone 9.
      if (chosen != 0) OnCommand(chosen);
      return true;
    }
    case kZoneHint:
    case kShow:
    case kHide:
      return true;
    default:
      // The lower bound is exclusive: 30000 itself would be zone 0 and goes to the base.
      if (commandId > kZoneCommandBase && commandId <= kZoneCommandBase + kPlaneZones) {
        SetZoneOfSelected(commandId - kZoneCommandBase);
        return true;
      }
      return QyDialogBase::OnCommand(commandId);
  }
}

void CBkImageDlg::OnDropFiles(const std::vector<std::u16string>& paths) {
  activateWindow();
  raise();
  // The paths wait in a member because the message carries none; AddImages, which may open a
  // message box, then runs after this call has returned.
  dropped_ = paths;
  PostMessage(kDroppedFilesMessage);
}

plat::LRESULT CBkImageDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == kDroppedFilesMessage) {
    std::vector<std::u16string> paths;
    // Emptied before AddImages runs, so paths dropped while its message box is open are not mixed
    // with these.
    paths.swap(dropped_);
    AddImages(paths);
    return 0;
  }
  return QyDialogBase::WindowProc(message, wParam, lParam);
}

void CBkImageDlg::OnOK() {
  // The transparency must be in the list before Store; without the combo box the loaded value
  // stays.
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kAlphaCombo)))
    list_.alpha = BkImageList::SelectionToAlpha(combo->currentIndex());
  list_.Store();
  QyDialogBase::OnOK();
}
