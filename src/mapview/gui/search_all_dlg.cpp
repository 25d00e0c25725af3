/*
 * Runs a text search over the project's layers from a modeless dialog and lists the hits. OnSearch
 * saves the input, puts the key at the head of the history and calls SearchAll, which hands AddRow
 * and an event pump to the search as callbacks. The pump keeps the dialog alive during the search,
 * so handlers can be entered again, and searching_ and stop_ steer what they do then. Row n of the
 * list belongs to items_[n], and ShowSelected depends on that match to move the map. Settings live
 * in the profile section and are written by each saving data exchange.
 */
#include "mapview/gui/search_all_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "platform/gui/plat_controls.h"
#include "project/orv_mgr.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"SearchAllDlg";
constexpr int kWidth = 560, kHeight = 460;
// Shares of the list's client width, in column order; they add up to 1.16, not 1.
constexpr double kColumnShares[6] = {0.08, 0.30, 0.16, 0.26, 0.16, 0.20};

// Set in OnInitDialog and null again once the dialog is destroyed, so at most one open dialog is
// known here.
QPointer<CSearchAllDlg> g_dialog;

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Builds profile entry names: Numbered(u"Key", 3) gives "Key3".
std::u16string Numbered(const char16_t* name, int n) {
  std::u16string out = name;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

// The format must take exactly one int. "%2d" turns 7 into " 7"; text beyond 31 characters would
// be cut.
QString Format(const char* format, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, n);
  return QString::fromLatin1(buffer);
}

// Any kind other than arc and polygon gets the point label.
const char16_t* KindName(int kind) {
  switch (kind) {
    case kOrvKindArc: return u"アーク（線）";
    case kOrvKindPolygon: return u"ポリゴン（面）";
    default: return u"ポイント（点）";
  }
}

}  // namespace

// The comma expression registers the template before the base class receives its id; this works
// because RegisterTemplate is static and needs no finished object. Only mode and maxItem are read
// here, the key, history and kinds at the first exchange towards the controls.
CSearchAllDlg::CSearchAllDlg(MapCtrlView* view, QWidget* mainDialog)
    : QyDialogBase((RegisterTemplate(), kTemplateId), mainDialog), view_(view), mainDialog_(mainDialog) {
  setObjectName("CSearchAllDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  mode = QyGetProfileInt(kSection, u"Mode", 0);
  maxItem = QyGetProfileInt(kSection, u"MaxItem", kSearchAllDefaultLimit);
}

CSearchAllDlg::~CSearchAllDlg() {
  if (g_dialog == this) g_dialog = nullptr;
}

void CSearchAllDlg::RegisterTemplate() {
  // Registers once per process; later dialogs find the template in place.
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using Kind = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"全データ検索";
  t.width = kWidth;
  t.height = kHeight;
  // The offset from kModeFirstId is the value of mode, and the offset from kKindFirstId is the
  // index into kinds, so the order of these buttons and boxes must not change alone. Items with id
  // -1 are never looked up.
  t.items = {
      QyMakeDialogItem(-1, Kind::kGroupBox, u"検索文字列", 10, 6, 540, 84),
      QyMakeDialogItem(kKeyId, Kind::kComboEdit, u"", 22, 28, 404, 26),
      QyMakeDialogItem(kSearchId, Kind::kDefPushButton, u"検索", 436, 26, 104, 30),
      QyMakeDialogItem(kModeFirstId, Kind::kRadioButton, u"部分一致", 22, 60, 110, 24),
      QyMakeDialogItem(kModeFirstId + 1, Kind::kRadioButton, u"先頭一致", 142, 60, 110, 24),
      QyMakeDialogItem(kModeFirstId + 2, Kind::kRadioButton, u"厳密一致", 262, 60, 110, 24),
      QyMakeDialogItem(-1, Kind::kGroupBox, u"検索対象要素", 10, 96, 540, 52),
      QyMakeDialogItem(kKindFirstId, Kind::kCheckBox, u"アーク(線）", 22, 118, 150, 24),
      QyMakeDialogItem(kKindFirstId + 1, Kind::kCheckBox, u"ポリゴン(面)", 192, 118, 150, 24),
      QyMakeDialogItem(kKindFirstId + 2, Kind::kCheckBox, u"ポイント(点）", 362, 118, 150, 24),
      QyMakeDialogItem(-1, Kind::kGroupBox, u"検索結果", 10, 154, 540, 298),
      QyMakeDialogItem(kResultsId, Kind::kListBox, u"", 22, 176, 516, 230),
      QyMakeDialogItem(kPreviousId, Kind::kPushButton, u"前の位置", 22, 414, 104, 30),
      QyMakeDialogItem(kNextId, Kind::kPushButton, u"次の位置", 136, 414, 104, 30),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

bool CSearchAllDlg::OnInitDialog() {
  g_dialog = this;
  QyDialogBase::OnInitDialog();
  SetDialogIcon(kQyAppIconId);
  // The result list is a report view in the place of the template's list.
  if (QWidget* placeholder = GetDlgItem(kResultsId)) {
    results_ = new QTreeWidget(this);
    results_->setGeometry(placeholder->geometry());
    // Deleted after its geometry is taken and before its id passes to the tree, so that
    // GetDlgItem(kResultsId) can find only the tree.
    delete placeholder;
    plat::SetControlId(results_, kResultsId);
    results_->setObjectName("SearchAllResults");
    results_->setRootIsDecorated(false);
    results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setHeaderLabels({ToQ(u"No."), ToQ(u"検索文字列"), ToQ(u"レイヤー"), ToQ(u"要素タイプ"),
                               ToQ(u"フィールド"), ToQ(u"レコード番号")});
    // The client width: the list's own before it first shows.
    const int width = results_->width() - 2 * results_->frameWidth();
    // With a client width of 514 the first column gets 41, as 41.12 is cut down.
    for (int c = 0; c < 6; ++c) results_->setColumnWidth(c, static_cast<int>(width * kColumnShares[c]));
    results_->show();
    connect(results_, &QTreeWidget::itemSelectionChanged, this, [this] { OnResultChanged(); });
  }
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId))) {
    connect(combo, &QComboBox::editTextChanged, this, [this] { UpdateSearchButton(); });
    // activated fires only when the user picks an entry, not when code changes the list.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnKeyChosen(index); });
  }
  // The controls must be filled first: the two calls after it set the buttons from the selection
  // and from the key text.
  UpdateData(false);
  OnResultChanged();
  UpdateSearchButton();
  return true;
}

// Copies the members to the controls, or back when m_bSaveAndValidate is set. The way back also
// writes everything to the profile, so UpdateData(true) is what makes the input last.
void CSearchAllDlg::DoDataExchange(QyDataExchange* pDX) {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId));
  if (!pDX->m_bSaveAndValidate) {
    // The profile is read once per dialog; a later exchange shows the members as they are and
    // doesn't add the history to the combo box twice.
    if (!loaded_) {
      loaded_ = true;
      history_.clear();
      for (int n = 0; n < kHistorySize; ++n) {
        const std::u16string entry = QyGetProfileString(kSection, Numbered(u"Key", n).c_str(), u"");
        // The history ends at the first empty entry, which is why SaveSettings blanks the unused
        // ones.
        if (entry.empty()) break;
        history_.push_back(entry);
        if (combo) combo->addItem(ToQ(entry));
      }
      if (!history_.empty()) key = history_.front();
      for (int n = 0; n < 3; ++n) kinds[n] = QyGetProfileInt(kSection, Numbered(u"Check", n).c_str(), 1);
    }
    if (combo) combo->setEditText(ToQ(key));
    for (int n = 0; n < 3; ++n)
      if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kKindFirstId + n))) box->setChecked(kinds[n] != 0);
    for (int n = 0; n < 3; ++n)
      if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kModeFirstId + n))) radio->setChecked(mode == n);
    return;
  }
  if (combo) key = combo->currentText().toStdU16String();
  for (int n = 0; n < 3; ++n)
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kKindFirstId + n))) kinds[n] = box->isChecked() ? 1 : 0;
  // mode keeps its value when no radio button is checked.
  for (int n = 0; n < 3; ++n)
    if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kModeFirstId + n)); radio && radio->isChecked()) mode = n;
  SaveSettings();
  QyWriteProfileInt(kSection, u"Mode", mode);
}

// Writes the key first and then the history without it, so the result is right even before
// OnSearch has reordered history_. With history A, B, C and key B the entries are Key0 = B, Key1 =
// A, Key2 = C, and Key3 to Key19 are blanked.
void CSearchAllDlg::SaveSettings() {
  QyWriteProfileString(kSection, u"Key0", key.c_str());
  int n = 1;
  for (const std::u16string& entry : history_)
    if (!entry.empty() && entry != key && n < kHistorySize) QyWriteProfileString(kSection, Numbered(u"Key", n++).c_str(), entry.c_str());
  for (; n < kHistorySize; ++n) QyWriteProfileString(kSection, Numbered(u"Key", n).c_str(), u"");
  for (int k = 0; k < 3; ++k) QyWriteProfileInt(kSection, Numbered(u"Check", k).c_str(), kinds[k]);
}

bool CSearchAllDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kSearchId: OnSearch(); return true;
    case kPreviousId: OnPrevious(); return true;
    case kNextId: OnNext(); return true;
    // Enter acts like the search button, so it also stops a running search.
    case plat::IDOK: OnSearch(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

// Leaves the search button alone, since it has to stay usable as the stop button. Switching on
// enables the other children whatever their state was, so the previous and next buttons need
// OnResultChanged afterwards.
void CSearchAllDlg::EnableChildren(bool on) {
  for (QObject* child : children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && plat::ControlId(widget) != kSearchId)
      widget->setEnabled(on);
  // The main dialog takes no input meanwhile; this window stays enabled.
  if (mainDialog_ != nullptr)
    for (QObject* child : mainDialog_->children())
      if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widget->setEnabled(on);
}

void CSearchAllDlg::OnSearch() {
  // Reached from the event pump inside SearchAll when the button is pressed during a search. The
  // flag is only noted here; the outer call does the tidying up.
  if (searching_) {
    stop_ = true;
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  UpdateData(true);
  QApplication::restoreOverrideCursor();
  // Moves the key to the front without a duplicate, and the oldest entry drops out beyond 20.
  history_.erase(std::remove(history_.begin(), history_.end(), key), history_.end());
  history_.insert(history_.begin(), key);
  if (history_.size() > static_cast<size_t>(kHistorySize)) history_.resize(kHistorySize);
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId))) {
    // Counts down so that a removal doesn't shift the entries still to be tested. Changing the
    // list can alter the edit text, which is therefore set again afterwards.
    for (int i = combo->count() - 1; i >= 0; --i)
      if (combo->itemText(i).toStdU16String() == key) combo->removeItem(i);
    combo->insertItem(0, ToQ(key));
    combo->setEditText(ToQ(key));
  }
  searching_ = true;
  stop_ = false;
  SetDlgItemText(kSearchId, u"検索中止");
  EnableChildren(false);
  SearchAll();
  EnableChildren(true);
  SetDlgItemText(kSearchId, u"検索");
  // Must be cleared before OnResultChanged, which keeps the step buttons off while searching_ is
  // set.
  searching_ = stop_ = false;
  OnResultChanged();
}

void CSearchAllDlg::SearchAll() {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId));
  const std::u16string text = combo ? combo->currentText().toStdU16String() : key;
  // An empty key leaves the former results in the list.
  if (text.empty()) return;
  // While it searches the dialog shows the wait cursor, its stop button the
  // busy one.
  QWidget* stop = GetDlgItem(kSearchId);
  setCursor(Qt::WaitCursor);
  if (stop != nullptr) stop->setCursor(Qt::BusyCursor);
  // searching_ is already set, so a selection change caused by clearing the list doesn't move the
  // map.
  if (results_) results_->clear();
  items_.clear();
  SearchAllLayers search;
  search.key = text;
  search.mode = mode;
  std::copy(std::begin(kinds), std::end(kinds), search.kinds);
  search.limit = maxItem;
  search.onHit = [this](const SearchAllHit& hit) { AddRow(hit); };
  // Handling events here lets a press of the stop button through; the returned stop_ then tells
  // the search to end.
  search.pump = [this] {
    QCoreApplication::processEvents();
    return stop_;
  };
  search.SearchAll(view_ != nullptr ? view_->GetProject() : nullptr);
  if (stop != nullptr) stop->unsetCursor();
  unsetCursor();
}

void CSearchAllDlg::AddRow(const SearchAllHit& hit) {
  // Added before the row is numbered, so the size is the row's number counted from 1. The new row
  // goes to the end of the tree, which keeps both in step; sorting the tree would break this.
  items_.push_back(hit.item);
  if (!results_) return;
  auto* row = new QTreeWidgetItem(results_);
  row->setText(0, Format("%2d", static_cast<int>(items_.size())));
  row->setText(1, ToQ(hit.value));
  row->setText(2, ToQ(hit.layerTitle));
  row->setText(3, ToQ(KindName(hit.item.kind)));
  row->setText(4, ToQ(hit.fieldName));
  row->setText(5, Format("%4d", static_cast<int>(hit.item.number)));
}

void CSearchAllDlg::OnResultChanged() {
  // Stepping and showing need exactly one selected row; with several selected the map stays where
  // it is.
  const bool one = results_ != nullptr && results_->selectedItems().size() == 1;
  if (QWidget* b = GetDlgItem(kPreviousId)) b->setEnabled(one && !searching_);
  if (QWidget* b = GetDlgItem(kNextId)) b->setEnabled(one && !searching_);
  if (one && !searching_) ShowSelected();
}

void CSearchAllDlg::Step(int direction) {
  if (!results_ || results_->selectedItems().size() != 1) return;
  const int count = results_->topLevelItemCount();
  const int row = results_->indexOfTopLevelItem(results_->selectedItems().front());
  // Adding count keeps the left side from going negative. With 5 rows, back from row 0 gives (0 -
  // 1 + 5) % 5 = 4, and forward from row 4 gives 10 % 5 = 0.
  const int next = (row + direction + count) % count;
  QTreeWidgetItem* item = results_->topLevelItem(next);
  // Clearing and selecting would each signal a change; with signals blocked, OnResultChanged runs
  // just once, by the call at the end.
  const QSignalBlocker quiet(results_);
  results_->clearSelection();
  item->setSelected(true);
  // NoUpdate moves the current item without touching the selection just made.
  results_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  results_->scrollToItem(item);
  OnResultChanged();
}

void CSearchAllDlg::OnNext() { Step(1); }
void CSearchAllDlg::OnPrevious() { Step(-1); }

void CSearchAllDlg::ShowSelected() {
  OrvMgr* project = view_ != nullptr ? view_->GetProject() : nullptr;
  // A null view gives a null project, so view_ can be used without a test below.
  if (!results_ || project == nullptr) return;
  QyDRect found;
  int count = 0;
  for (QTreeWidgetItem* row : results_->selectedItems()) {
    const int index = results_->indexOfTopLevelItem(row);
    if (index < 0 || index >= static_cast<int>(items_.size())) continue;
    const _ITEMID& item = items_[index];
    if (item.kind == 0 && item.layer == 0) continue;
    if (item.background) continue;  // no background vector-line slots here
    OrvLayer* layer = project->GetLayerById(item.layer);
    if (layer == nullptr) continue;
    if (layer->GetStatus() == 0 && layer != project->GetCurrentLayer()) layer->LoadDeferred(0, nullptr);
    // Widens found by this object and raises count; a count still 0 after the loop means there is
    // no area to go to.
    layer->ExtendBounds(item.kind, static_cast<int>(item.number), found, count);
  }
  if (count > 0) {
    QyRotRect area;
    QyDRect visible;
    if (view_->GetViewRect(&area)) {
      // The view may be rotated, so its upright bounding rectangle is what gets compared with the
      // found area.
      QyRotRectBounds(area, &visible);
      bool moves = false;
      const QyDRect target = SearchAllTargetArea(found, visible, &moves);
      if (moves) view_->ZoomToRect(view_->EnsureMinimumArea(target), 0);
    }
  }
  view_->Redraw(kRedrawLater);
}

void CSearchAllDlg::UpdateSearchButton() {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId));
  const bool any = combo != nullptr && !combo->currentText().isEmpty();
  // Stays enabled during a search even with an empty key, or the search could not be stopped.
  if (QWidget* button = GetDlgItem(kSearchId)) button->setEnabled(any || searching_);
  if (!any && combo != nullptr) combo->setFocus();
}

void CSearchAllDlg::OnKeyChosen(int index) {
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kKeyId)); combo && index >= 0)
    combo->setEditText(combo->itemText(index));
  // Called directly because editTextChanged stays silent when the chosen text equals the present
  // one.
  UpdateSearchButton();
}

void CSearchAllDlg::OnCancel() {
  // SearchAll is still on the call stack then and its callbacks use this object.
  if (searching_) return;  // closing waits for the search to end
  DestroyWindow();
  // Deleted from the event loop, as this handler still runs on the object.
  deleteLater();
}

void CSearchAllDlg::OnDestroy() {
  // Reads the controls before the base class handles the destruction, so input typed since the
  // last search is saved too.
  UpdateData(true);
  QyDialogBase::OnDestroy();
  if (g_dialog == this) g_dialog = nullptr;
}

void OpenSearchAllDialog(MapCtrlView* view) {
  // An open dialog keeps the view it was made with; the argument is ignored.
  if (g_dialog) {
    g_dialog->show();
    g_dialog->raise();
    return;
  }
  // Once created, the dialog owns itself and is deleted through OnCancel.
  auto* dialog = new CSearchAllDlg(view, plat::MainWindow());
  if (!dialog->Create(CSearchAllDlg::kTemplateId, plat::MainWindow())) {
    delete dialog;
    return;
  }
  dialog->show();
}

CSearchAllDlg* SearchAllDialog() { return g_dialog.data(); }
