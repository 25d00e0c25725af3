/*
 * Shows the project's notes in a list and runs the commands on them. Fill asks the project for the
 * notes' picture indices and keeps them in rows_, parallel to the list's items; the commands turn
 * selected rows back into picture indices through that vector. Deleting, and an import that does
 * not fail, end in AfterChange, which rebuilds the list, since the indices held before may no
 * longer fit the project. Button states follow the selection through UpdateButtons. The view and
 * the shell may be null, and the commands then skip the steps that need them.
 */
#include "mapview/gui/husen_kanri_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "foundation/qy_profile_values.h"
#include "mapview/husen_exchange.h"
#include "mapview/map_command_services.h"
#include "mapview/map_ctrl_view.h"
#include "platform/gui/plat_controls.h"
#include "project/orv_mgr.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;

// Profile section shared by the dialog's placement and size and by the last export and import
// paths.
constexpr const char16_t* kSection = u"HusenKanriDlg";
constexpr char16_t kFilter[] = u"付箋紙情報|*.husen||";
constexpr int kNoticeSeconds = 7;
constexpr int kWidth = 420, kHeight = 440, kButtonWidth = 110, kButtonHeight = 28;
constexpr int kThumbnailRole = Qt::UserRole + 1;
constexpr int kTimeRole = Qt::UserRole + 2;
constexpr int kPictureRole = Qt::UserRole;

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Rows of the note list: grey, light violet when selected; the thumbnail at
// the left, the creation time in dark blue at the right.
class HusenRowDelegate : public QStyledItemDelegate {
 public:
  HusenRowDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect row = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(row, selected ? QColor(210, 210, 250) : QColor(192, 192, 192));
    const QImage thumbnail = index.data(kThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
      // The smaller ratio keeps the whole thumbnail inside the row, and 0.9 leaves a border. A 200
      // x 200 thumbnail in a 300 x 128 row gets 0.9 * 0.64 = 0.576 and is drawn 115 x 115.
      const double s = 0.9 * std::min(static_cast<double>(row.width()) / thumbnail.width(),
                                      static_cast<double>(row.height()) / thumbnail.height());
      const int dw = static_cast<int>(thumbnail.width() * s), dh = static_cast<int>(thumbnail.height() * s);
      const int centred = row.left() + (row.width() - dw) / 2;
      // Centred only while that puts it no further right than 8; in the 300 pixel row above, 92
      // becomes 8.
      const int x = centred > 8 ? 8 : centred;
      const int y = row.top() + (row.height() - dh) / 2;
      painter->drawImage(QRect(x, y, dw, dh), thumbnail);
    }
    const QString time = index.data(kTimeRole).toString();
    if (!time.isEmpty()) {
      painter->setPen(QColor(0, 0, 128));
      QRect text = row;
      // The text starts a third of the way down, at 42 in a row 128 high.
      text.setTop(row.top() + row.height() / 3);
      painter->drawText(text.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignTop, time);
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
    return QSize(100, rowHeight_);
  }

 private:
  int rowHeight_;
};

}  // namespace

// ---- the list ----

void CHusenKanriDlg::HusenListBox::Attach(QListWidget* list, OrvMgr* project) {
  list_ = list;
  project_ = project;
  if (!list_) return;
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setStyleSheet("QListWidget { background: rgb(220, 220, 200); }");
}

// Keeps one item per entry of rows_, in the same order. SelectedRows returns positions in the
// list, and the commands use them to index rows_, so neither side may be sorted, filtered or
// changed alone. Rebuilding also drops the selection.
void CHusenKanriDlg::HusenListBox::Fill() {
  rows_.clear();
  if (!list_) return;
  list_->setUpdatesEnabled(false);
  list_->clear();
  // Without a project rows_ stays empty, so the loop below never reaches the null pointer.
  if (project_) rows_ = HusenNoteIndices(*project_);
  for (int index : rows_) {
    OrvPicture* picture = project_->GetPicture(index);
    OrvImage* image = picture ? picture->GetImage() : nullptr;
    // The item is added even when the picture has no image: leaving it out would shift the later
    // rows against rows_.
    auto* item = new QListWidgetItem(list_);
    item->setData(kPictureRole, index);
    if (image) {
      item->setData(kThumbnailRole, QImageFromOrvImage(*image));
      item->setData(kTimeRole, ToQ(HusenDateTimeText(image->GetParam(u"DateTime"))).replace("\r\n", "\n"));
    }
  }
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}

// Returns list positions in ascending order, not picture indices; callers translate them through
// Rows().
std::vector<int> CHusenKanriDlg::HusenListBox::SelectedRows() const {
  std::vector<int> selected;
  if (!list_) return selected;
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->isSelected()) selected.push_back(row);
  return selected;
}

// ---- the dialog ----

CHusenKanriDlg::CHusenKanriDlg(OrvMgr* project, MapCtrlView* view, MapCommandShell* shell, QWidget* parent)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), project_(project), view_(view), shell_(shell) {
  SetPlacementMode(2, kSection);
  EnableResizeFromProfile(kSection);
}

// Called inside the constructor's argument for the base class, so the template is registered
// before the base receives its id. Later dialogs find it already there and add nothing.
void CHusenKanriDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"付箋紙の管理";
  t.width = kWidth;
  t.height = kHeight;
  t.sizingBorder = true;
  // The buttons' column starts at 420 - 110 - 10 = 300. The list runs from 10 to 290, which leaves
  // a gap of 10 between them.
  const int x = kWidth - kButtonWidth - 10;
  t.items = {
      QyMakeDialogItem(kList, Kind::kListBox, u"", 10, 10, x - 20, kHeight - 20),
      QyMakeDialogItem(kJump, Kind::kPushButton, u"ジャンプ", x, 10, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kDelete, Kind::kPushButton, u"削除", x, 46, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kSelectAll, Kind::kPushButton, u"全て選択", x, 94, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kSelectNone, Kind::kPushButton, u"選択解除", x, 130, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kExport, Kind::kPushButton, u"エクスポート...", x, 178, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kImport, Kind::kPushButton, u"インポート...", x, 214, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"閉じる", x, kHeight - 10 - kButtonHeight, kButtonWidth,
                       kButtonHeight),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

bool CHusenKanriDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  // Relies on the button ids from kJump to kImport being consecutive; a new command button must
  // keep the run unbroken to be included here and in the anchor loop below.
  for (int id = kJump; id <= kImport; ++id) AttachPlainButton(id);
  // The picture finder has to be set before the dialog is initialised, as it is consulted just
  // here. A button 28 high gets a 22 x 22 picture.
  if (auto* close = qobject_cast<QAbstractButton*>(GetDlgItem(plat::IDCANCEL)); close && findImage) {
    const int side = close->height() - 6;
    SetCommandButtonImage(close, u"cancel.png", findImage, QSize(side, side));
  }
  AddLayoutAnchor(kList, 0, 3);
  for (int id = kJump; id <= kImport; ++id) AddLayoutAnchor(id, 1, 0);
  AddLayoutAnchor(plat::IDCANCEL, 3, 0);
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kList));
  list_.Attach(list, project_);
  if (list) {
    const int dpi = view_ ? view_->GetDpi() : 96;
    // Rows are 128 pixels high at 96 dpi and 192 at 144. Multiplying first keeps the integer
    // division from losing the fraction of dpi / 96. The list owns the delegate as its parent,
    // since setItemDelegate does not take ownership.
    list->setItemDelegate(new HusenRowDelegate(dpi * 128 / 96, list));
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  }
  list_.Fill();
  // Sets the first state directly, because filling a list with nothing selected need not raise the
  // selection signal.
  UpdateButtons();
  return true;
}

// Ids without a case here, the close button's among them, go to the base class.
bool CHusenKanriDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kJump: OnJump(); return true;
    case kDelete: OnDelete(); return true;
    case kSelectAll: OnSelectAll(); return true;
    case kSelectNone: OnSelectNone(); return true;
    case kExport: OnExport(); return true;
    case kImport: OnImport(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CHusenKanriDlg::UpdateButtons() {
  // Jumping needs exactly one note, while deleting, exporting and clearing the selection need at
  // least one. The handlers check the selection again where it matters, as they are public and can
  // be called without their button.
  const size_t selected = list_.SelectedRows().size();
  const struct {
    int id;
    bool enabled;
  } rules[] = {{kJump, selected == 1}, {kDelete, selected > 0},     {kSelectAll, true},
               {kSelectNone, selected > 0}, {kExport, selected > 0}, {kImport, true}};
  for (const auto& rule : rules)
    if (QWidget* button = GetDlgItem(rule.id)) button->setEnabled(rule.enabled);
}

// Centres the view on the middle of the note's extent. A picture without an extent leaves the view
// where it is.
void CHusenKanriDlg::OnJump() {
  const std::vector<int> selected = list_.SelectedRows();
  if (selected.size() != 1 || !project_ || !view_) return;
  OrvPicture* picture = project_->GetPicture(list_.Rows()[static_cast<size_t>(selected[0])]);
  QyRotRect extent;
  if (!picture || !picture->GetExtent(&extent)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  view_->PanTo(_FPOINT(extent.cx, extent.cy, 0), kPanRedraw);
  QApplication::restoreOverrideCursor();
}

void CHusenKanriDlg::OnSelectAll() {
  if (list_.Widget()) list_.Widget()->selectAll();
  UpdateButtons();
}

void CHusenKanriDlg::OnSelectNone() {
  if (list_.Widget()) list_.Widget()->clearSelection();
  UpdateButtons();
}

void CHusenKanriDlg::OnDelete() {
  const std::vector<int> selected = list_.SelectedRows();
  if (selected.empty() || !project_) return;
  const std::u16string question =
      u"選択された " + QString::number(selected.size()).toStdU16String() + u" 件を削除します\r\nよろしいですか？";
  // Without a shell nobody can be asked, so nothing is deleted.
  if (!shell_ || !shell_->AskYesNo(question)) return;
  std::vector<int> indices;
  // All rows are translated before the deletion, while rows_ still matches the project.
  for (int row : selected) indices.push_back(list_.Rows()[static_cast<size_t>(row)]);
  HusenDeleteNotes(*project_, indices);
  AfterChange();
}

// The list is refilled first, so that the button states are worked out from the new rows and their
// empty selection.
void CHusenKanriDlg::AfterChange() {
  list_.Fill();
  UpdateButtons();
  if (shell_) shell_->SetProjectModified();
  if (view_) view_->Redraw(kRedrawLater);
}

void CHusenKanriDlg::OnExport() {
  if (list_.SelectedRows().empty()) return;
  const QString path = ToQ(QyFileDialogRemembered(0, u"husen", QyGetProfileString(kSection, u"Export", u""), kFilter,
                                                  u"", u"", u"", u"", 0, this));
  if (path.isEmpty()) return;
  // The extension is added unless it is there in any case: "a.HUSEN" stays, "a.txt" becomes
  // "a.txt.husen".
  ExportTo(path.endsWith(".husen", Qt::CaseInsensitive) ? path.toStdU16String() : (path + ".husen").toStdU16String());
}

void CHusenKanriDlg::ExportTo(const std::u16string& path) {
  std::vector<int> indices;
  for (int row : list_.SelectedRows()) indices.push_back(list_.Rows()[static_cast<size_t>(row)]);
  if (indices.empty() || !project_) return;
  // The path is remembered before the write, so the next dialog offers it even when the export
  // fails.
  QyWriteProfileString(kSection, u"Export", path.c_str());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int written = HusenExportNotes(*project_, indices, path);
  QApplication::restoreOverrideCursor();
  if (shell_) shell_->ShowPopupNotice(HusenExportNotice(path, written != 0), kNoticeSeconds);
}

void CHusenKanriDlg::OnImport() {
  const std::u16string path = QyFileDialogRemembered(1, u"husen", QyGetProfileString(kSection, u"Import", u""), kFilter,
                                                     u"", u"", u"", u"", 0, this);
  if (path.empty()) return;
  ImportFrom(path);
}

// Remembers the path whatever the outcome and shows a notice for success and failure alike. A
// negative result leaves the list, the view and the project's modified mark as they are.
void CHusenKanriDlg::ImportFrom(const std::u16string& path) {
  if (!project_) return;
  QyWriteProfileString(kSection, u"Import", path.c_str());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int imported = HusenImportNotes(*project_, path);
  QApplication::restoreOverrideCursor();
  if (shell_) shell_->ShowPopupNotice(HusenImportNotice(path, imported), kNoticeSeconds);
  if (imported >= 0) AfterChange();
}
