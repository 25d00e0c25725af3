#include "survey/gui/attr_db_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "platform/gui/plat_controls.h"
#include "survey/attr_db_table.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/coord_setup_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr int kWidth = 946, kHeight = 568;  // 473 x 284 dialog units
constexpr int kGridTop = 64;
// The grid's best fit stays within this share of the dialog's width.
constexpr int kMaxColumnShare = 2;
// Message-box flags and answers (the Windows values the shell takes).
constexpr unsigned kYesNoCancel = 0x3, kIconQuestion = 0x20, kIconInformation = 0x40, kDefaultThird = 0x200;
constexpr unsigned kIconWarning = 0x30;
constexpr int kAnswerYes = 6, kAnswerNo = 7;

// The save box offers the formats the writer makes: a workbook, or
// comma-separated text.
constexpr char16_t kSaveFilter[] = u"Excel2007-2013ブック(*.xlsx)|*.xlsx|CSVカンマ区切り(*.csv)|*.csv||";
constexpr char16_t kSaveQuestion[] = u"現在のデータをExcelファイルとして保存しますか？";
constexpr char16_t kSaveFailed[] = u" への保存に失敗しました";

AttrDbGeocoder g_geocoder = nullptr;
AttrDbTableWriter g_writer = nullptr;

unsigned RegisteredTemplate() {
  if (QyFindDialogTemplate(CAttrDbDlg::kTemplateId) == nullptr) {
    using Kind = QyDialogItemKind;
    QyDialogTemplate t;
    t.id = CAttrDbDlg::kTemplateId;
    t.caption = u"Excelデータ を Velunor2 へ マッピング";
    t.width = kWidth;
    t.height = kHeight;
    t.fontFace = u"MS UI Gothic";
    t.fontPoint = 10;
    t.items.push_back(
        QyMakeDialogItem(CAttrDbDlg::kLoadButton, Kind::kPushButton, u"Excelデータ読み込み...", 4, 4, 192, 56));
    t.items.push_back(QyMakeDialogItem(CAttrDbDlg::kCoordinateSources, Kind::kPushButton,
                                       u"緯度経度へ変換\n（ジオコーディング）...", 204, 4, 192, 56));
    t.items.push_back(QyMakeDialogItem(CAttrDbDlg::kExpandButton, Kind::kPushButton, u"地図上へ展開", 404, 4, 192, 56));
    t.items.push_back(
        QyMakeDialogItem(CAttrDbDlg::kSaveButton, Kind::kPushButton, u"Excelデータ保存...", 604, 4, 192, 56));
    t.items.push_back(QyMakeDialogItem(CAttrDbDlg::kGridFrame, Kind::kStatic, u"", 0, kGridTop, kWidth,
                                       kHeight - kGridTop));
    QyAddDialogTemplate(kQyMainModule, t);
  }
  return CAttrDbDlg::kTemplateId;
}


}  // namespace

AttrDbGeocoder SetAttrDbGeocoder(AttrDbGeocoder geocoder) {
  const AttrDbGeocoder previous = g_geocoder;
  g_geocoder = geocoder;
  return previous;
}

AttrDbTableWriter SetAttrDbTableWriter(AttrDbTableWriter writer) {
  const AttrDbTableWriter previous = g_writer;
  g_writer = writer;
  return previous;
}

CAttrDbDlg::CAttrDbDlg(QWidget* parent, DbListShell* shell) : QyDialogBase(RegisteredTemplate(), parent), shell_(shell) {
  setObjectName("CAttrDbDlg");
  SetPlacementMode(2, nullptr);
}

CAttrDbDlg::~CAttrDbDlg() = default;

bool CAttrDbDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  setSizeGripEnabled(true);
  if (auto* load = qobject_cast<QPushButton*>(GetDlgItem(kLoadButton))) load->setAutoDefault(false);
  if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(kCoordinateSources))) {
    button->setAutoDefault(false);
    menu_ = new QMenu(button);
    menu_->setObjectName("CoordinateSourceMenu");
    QAction* geocode = menu_->addAction(QStringLiteral("住所データがあります"));
    geocode->setEnabled(g_geocoder != nullptr);
    connect(geocode, &QAction::triggered, this, [this] { OnCommand(kGeocode); });
    QAction* fields = menu_->addAction(QStringLiteral("座標データがあります"));
    connect(fields, &QAction::triggered, this, [this] { OnCommand(kCoordinateFields); });
    button->setMenu(menu_);
  }
  // The save button stays hidden: closing the dialog offers the save.
  if (QWidget* save = GetDlgItem(kSaveButton)) save->hide();
  QWidget* frame = GetDlgItem(kGridFrame);
  grid_ = new DbCug(this, this);
  if (frame != nullptr) {
    grid_->setGeometry(frame->geometry());
    frame->hide();
  }
  UpdateButtons();
  if (table_) RebuildGrid();
  return true;
}

void CAttrDbDlg::SetTable(std::unique_ptr<OrvDb> table) {
  table_ = std::move(table);
  if (!table_) return;
  if (grid_ != nullptr) RebuildGrid();
  UpdateButtons();
}

void CAttrDbDlg::UpdateButtons() {
  dataState_ = attr_db::DataState(table_.get());
  if (QWidget* button = GetDlgItem(kCoordinateSources)) button->setEnabled(dataState_ >= attr_db::kHasRecords);
  if (QWidget* save = GetDlgItem(kSaveButton)) save->setEnabled(dataState_ > attr_db::kNoRecords);
  if (QWidget* expand = GetDlgItem(kExpandButton)) expand->setEnabled(dataState_ == attr_db::kHasCoordinates);
}

void CAttrDbDlg::RebuildGrid() {
  if (grid_ == nullptr) return;
  grid_->AttachTable(table_.get());
  FitColumns();
}

void CAttrDbDlg::FitColumns() {
  grid_->resizeColumnsToContents();
  const int widest = std::max(80, width() / kMaxColumnShare);
  QAbstractItemModel* cells = grid_->model();
  for (int c = 0; c < cells->columnCount(); ++c) {
    const int heading =
        grid_->fontMetrics().horizontalAdvance(cells->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
    grid_->setColumnWidth(c, std::min(widest, std::max(grid_->columnWidth(c), heading)));
  }
}

int CAttrDbDlg::ExpandToMap() {
  OrvLayer* layer = pane_ != nullptr ? pane_->GetSurveyLayer() : nullptr;
  if (layer == nullptr || !table_) return 0;
  const attr_db::ExpandResult placed = attr_db::ExpandToMap(*table_, *layer);
  // The pane shows the layer again with its new points.
  pane_->SetSurveyLayer(layer);
  if (placed.firstRecord > 0) {
    pane_->SelectRecord(placed.firstRecord);
    pane_->QueueRecordSave(placed.firstRecord);
  }
  pane_->Shell().SetProjectModified();
  // The buttons keep their states until they are brought up to date again.
  dataState_ = attr_db::kChecked;
  return placed.placed;
}

int CAttrDbDlg::OnGridNotify(DbCugNotify notify, int wParam, int lParam) {
  switch (notify) {
    case DbCugNotify::kWriteEditedText:
      return 1;  // an edited text is written
    case DbCugNotify::kCellWritten:
      UpdateButtons();
      return 0;
    default:
      OnGridDrop(notify, wParam, lParam);
      return 0;
  }
}

bool CAttrDbDlg::OnCommand(int commandId) {
  if (commandId == kCoordinateFields) {
    if (table_ && RunCoordSetup(*table_, this) > 0) {
      RebuildGrid();
      UpdateButtons();
    }
    return true;
  }
  if (commandId == kGeocode) {
    if (table_ && g_geocoder && g_geocoder(*table_, this)) {
      table_->SetModified(1);
      RebuildGrid();
      UpdateButtons();
    }
    return true;
  }
  if (commandId == kLoadButton) {
    // A sheet or table from outside; a cancelled or empty load leaves the
    // table shown.
    CDbLoadExcelDlg load(this);
    if (load.DoModal() == plat::IDOK) {
      if (std::unique_ptr<OrvDb> loaded = load.LoadSelected()) SetTable(std::move(loaded));
    }
    UpdateButtons();
    return true;
  }
  if (commandId == kUndo || commandId == kRedo) {
    if (!table_) return true;
    const int rows = grid_ != nullptr ? grid_->model()->rowCount() : 0;
    int kind = 0, field = 0;
    int32_t record = 0;
    std::u16string description;
    if (commandId == kUndo)
      table_->Undo(1, &kind, &record, &field, &description);
    else
      table_->Redo(1, &kind, &record, &field, &description);
    // The grid reads the table as it draws: it is laid out again only when
    // the records changed in number.
    if (grid_ != nullptr && rows != table_->GetCount(2)) RebuildGrid();
    if (grid_ != nullptr) grid_->viewport()->update();
    UpdateButtons();
    return true;
  }
  if (commandId == kExpandButton) {
    if (dataState_ == attr_db::kHasCoordinates) ExpandToMap();
    return true;
  }
  if (commandId == kSaveButton) {
    if (dataState_ > attr_db::kNoRecords) SaveTable();
    return true;
  }
  // The other buttons and menu ids of the dialog do nothing.
  if (commandId == kCoordinateSources) return true;
  return QyDialogBase::OnCommand(commandId);
}

void CAttrDbDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  if (grid_ != nullptr) {
    const int top = grid_->geometry().top();
    grid_->setGeometry(-2, top, cx + 4, cy + 4 - top);
  }
}

void CAttrDbDlg::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Z and Ctrl+Y undo and redo the table's last change.
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y)) {
    OnCommand(event->key() == Qt::Key_Z ? kUndo : kRedo);
    event->accept();
    return;
  }
  // Enter and Escape stay with the focused control and close nothing.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QyDialogBase::keyPressEvent(event);
  }
}

int CAttrDbDlg::SaveTable() {
  if (!table_ || g_writer == nullptr || shell_ == nullptr) return 0;
  QyPickRequest request;
  request.kind = QyPickKind::kSaveFile;
  request.filter = kSaveFilter;
  request.defaultExtension = u"xlsx";
  const std::u16string path = QyPick(this, request);
  if (path.empty()) return 0;
  // An Access file goes to the database export, which answers that such
  // files are not written here.
  std::u16string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::u16string();
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (extension == u".mdb") {
    OrvDbErrorInfo error;
    if (table_->ExportToDatabase(path, u"", table_->GetTitle(), 0, 0, nullptr, &error) != 1) {
      shell_->MessageBox(error.message, kIconWarning);
      return 0;
    }
    return 1;
  }
  if (g_writer(path, *table_) != 1) {
    shell_->MessageBox(path + kSaveFailed, kIconInformation);
    return 0;
  }
  return 1;
}

void CAttrDbDlg::closeEvent(QCloseEvent* event) {
  // A table with records may be saved before it goes with the dialog; the
  // dialog stays open when that is cancelled or the save fails.
  if (table_ && table_->GetCount(0) > 0 && g_writer != nullptr && shell_ != nullptr) {
    const int answer = shell_->MessageBox(kSaveQuestion, kYesNoCancel | kIconQuestion | kDefaultThird);
    if (answer != kAnswerNo && (answer != kAnswerYes || SaveTable() != 1)) {
      event->ignore();
      return;
    }
  }
  QyDialogBase::closeEvent(event);
}

int RunAttrDbDlg(DbListWnd& pane, QWidget* parent) {
  CAttrDbDlg dialog(parent, &pane.Shell());
  dialog.SetPane(&pane);
  // The dialog starts with the records of the survey layer as a table of
  // its own; its load button takes a sheet or table from outside instead.
  OrvLayer* layer = pane.GetSurveyLayer();
  if (OrvDb* points = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr) dialog.SetTable(attr_db::TableFromRecords(*points));
  dialog.DoModal();
  return command_result::kCancelled;
}
