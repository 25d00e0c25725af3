#include "survey/gui/attr_db_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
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
// The table is looked at for changes this often.
constexpr int kRefreshMs = 1000;
// A column let go at this width or less is fitted to its texts.
constexpr int kFitWidth = 3;
constexpr uint32_t kAllFieldStates = 0xFFFF;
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
    // Closing as the title bar's close box does (asking first whether to
    // save a table with records): a tablet without a keyboard, or a screen
    // without a window manager, has only this.
    t.items.push_back(QyMakeDialogItem(CAttrDbDlg::kCloseButton, Kind::kPushButton, u"閉じる", kWidth - 196, 4, 192, 56));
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
  for (int id : {kLoadButton, kCloseButton})
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) button->setAutoDefault(false);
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
  // A table handed over before the window was made shows now; without one
  // only the load button is enabled.
  if (table_)
    ShowTable();
  else
    UpdateButtons();
  return true;
}

void CAttrDbDlg::SetTable(std::unique_ptr<OrvDb> table) {
  if (!table) return;
  table_ = std::move(table);
  if (grid_ != nullptr) ShowTable();
}

void CAttrDbDlg::ShowTable() {
  // A field with a link block shows its stored code before its text.
  for (int i = 0; i < table_->GetFieldCount(); ++i)
    if (OrvDbField* f = table_->GetField(i); f != nullptr && table_->GetFieldLinkMode(i) != 0) f->GridOpt1 = 1;
  grid_->AttachTable(table_.get());
  RefreshIfChanged(true);
  AutoFitColumns(0, table_->GetFieldCount() - 1, true, true);
  UpdateButtons();
  if (refreshTimer_ == nullptr) {
    refreshTimer_ = new QTimer(this);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { RefreshIfChanged(false); });
    refreshTimer_->start(kRefreshMs);
  }
}

void CAttrDbDlg::UpdateButtons() {
  dataState_ = attr_db::DataState(table_.get());
  if (QWidget* button = GetDlgItem(kCoordinateSources)) button->setEnabled(dataState_ >= attr_db::kHasRecords);
  if (QWidget* save = GetDlgItem(kSaveButton)) save->setEnabled(dataState_ > attr_db::kNoRecords);
  if (QWidget* expand = GetDlgItem(kExpandButton)) expand->setEnabled(dataState_ == attr_db::kHasCoordinates);
}

void CAttrDbDlg::RefreshIfChanged(bool force) {
  if (!table_ || grid_ == nullptr) return;
  if (!force && table_->GetChangeCount() <= lastChangeCount_) return;
  // A cell being edited keeps its editor; the change shows at the next look.
  if (!force && grid_->IsEditing()) return;
  RebuildGrid(true);
  lastChangeCount_ = table_->GetChangeCount();
}

void CAttrDbDlg::RebuildGrid(bool refresh) {
  if (grid_ == nullptr) return;
  if (refresh && table_) table_->RefreshFieldStates(kAllFieldStates);
  const QModelIndex current = grid_->currentIndex();
  const int across = grid_->horizontalScrollBar()->value(), down = grid_->verticalScrollBar()->value();
  grid_->setUpdatesEnabled(false);
  grid_->AttachTable(table_.get());
  const QFontMetrics font = grid_->fontMetrics();
  const int unit = std::min(3 * font.height() / 2, font.height() + 6);
  // Multi-line headings and rows by the table's heading and row lines.
  const int headingLines = table_ ? table_->GetHeadingLines() : 0;
  const int rowLines = table_ ? table_->GetRowLines() : 0;
  grid_->horizontalHeader()->setFixedHeight(headingLines > 0 ? unit * (headingLines + 2) / 2 : unit);
  grid_->verticalHeader()->setMinimumSectionSize(1);
  grid_->verticalHeader()->setDefaultSectionSize(rowLines > 0 ? (rowLines + 1) * (font.height() + 4) + 4 : unit);
  const int records = table_ ? std::max(table_->GetCount(2), 1) : 1;
  const int average = font.averageCharWidth();
  const int digits = std::max(3, static_cast<int>(std::log10(static_cast<double>(records)) + 2));
  grid_->verticalHeader()->setFixedWidth(std::max(std::min(3 * average / 2, average + 10) * digits, RowHeadingNeeds(records)));
  QAbstractItemModel* cells = grid_->model();
  for (int c = 0; c < cells->columnCount(); ++c) {
    const OrvDbField* f = table_->GetField(grid_->ColumnToField(c));
    if (f == nullptr) continue;
    grid_->setColumnWidth(c, f->FieldSize > 0 ? f->FieldSize : average * f->CharSize);
  }
  // The table's leading columns stay in place when the grid scrolls
  // sideways; no rows do.
  grid_->FreezeColumns(table_ ? table_->GetLockField() : 0);
  if (current.isValid() && current.row() < cells->rowCount() && current.column() < cells->columnCount())
    grid_->setCurrentIndex(cells->index(current.row(), current.column()));
  grid_->horizontalScrollBar()->setValue(across);
  grid_->verticalScrollBar()->setValue(down);
  gridBuilt_ = true;
  if (fitPending_) {
    // The fit switches redrawing on again once it has run.
    fitPending_ = false;
    QTimer::singleShot(0, this, [this] { OnCommand(kFitAllColumns); });
  } else {
    grid_->setUpdatesEnabled(true);
  }
  grid_->UpdateCells();
}

int CAttrDbDlg::RowHeadingNeeds(int records) const {
  // The width by characters above is of a font whose digits are no wider
  // than its average character, and leaves out the heading's margins; the
  // heading holds its widest number, the mark of a selected record after
  // it, whatever the font and style.
  QHeaderView* heading = grid_->verticalHeader();
  const QFontMetrics font = heading->fontMetrics();
  QChar widest = u'0';
  for (char16_t digit = u'1'; digit <= u'9'; ++digit)
    if (font.horizontalAdvance(QChar(digit)) > font.horizontalAdvance(widest)) widest = QChar(digit);
  QStyleOptionHeader option;
  option.initFrom(heading);
  option.orientation = Qt::Vertical;
  option.text = QString(static_cast<qsizetype>(QString::number(records).size()), widest) + QStringLiteral("*");
  return heading->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), heading).width();
}

int CAttrDbDlg::MeasureColumn(int field, bool allRows) {
  const OrvDbField* f = table_->GetField(field);
  if (f != nullptr && f->Type == kOrvFieldTextAlign) {
    const int h = grid_->rowHeight(0) > 0 ? grid_->rowHeight(0) : grid_->verticalHeader()->defaultSectionSize();
    return 3 * h + ((2 * h / 3) * 5) / 2 - 10;
  }
  // The texts as the cells draw them (2 pixels in on each side), plus 2,
  // never wider than the data area. A text is measured only when the sum of
  // its characters' advances (which shaping changes by a pixel or two at
  // most) is above that of every text measured before.
  const QFontMetrics font = grid_->fontMetrics();
  std::unordered_map<char16_t, int> advances;
  auto estimate = [&](const char16_t* text, size_t length) {
    int sum = 0;
    for (size_t i = 0; i < length; ++i) {
      auto [at, added] = advances.try_emplace(text[i], 0);
      if (added)
        at->second = QChar::isSurrogate(text[i]) ? font.averageCharWidth() : font.horizontalAdvance(QChar(text[i]));
      sum += at->second;
    }
    return sum;
  };
  const int rows = allRows ? grid_->model()->rowCount() : std::min(grid_->model()->rowCount(), 1000);
  const bool withCode = f != nullptr && f->GridOpt1 != 0 && table_->GetFieldLinkMode(field) != 0;
  constexpr int kTextLength = 1000;
  std::vector<char16_t> buffer(kTextLength + 1);
  int best = 0, widestSum = 0;
  for (int row = 0; row < rows; ++row) {
    int32_t record = 0;
    if (!grid_->RowToRecord(row, &record)) continue;
    std::u16string text;
    if (withCode) {
      text = DbCug::ShownText(*table_, field, record, kTextLength);
    } else {
      buffer[0] = 0;
      table_->GetCellDisplayText(field, record, buffer.data(), kTextLength + 1, 1);
      text.assign(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));
    }
    for (char16_t& c : text)
      if (c == u'\r' || c == u'\n') c = u' ';
    const int sum = estimate(text.data(), text.size());
    if (sum <= widestSum) continue;
    widestSum = sum;
    best = std::max(best, font.horizontalAdvance(QString::fromStdU16String(text)));
  }
  return std::min(best + 4 + 2, std::max(grid_->viewport()->width(), 1));
}

void CAttrDbDlg::AutoFitColumns(int first, int last, bool measureHeadings, bool allRows) {
  if (!table_ || grid_ == nullptr) return;
  if (!gridBuilt_) {
    fitPending_ = true;
    return;
  }
  const int wasModified = table_->IsModified();
  grid_->setUpdatesEnabled(false);
  const QFontMetrics font = grid_->fontMetrics();
  for (int c = 0; c < grid_->model()->columnCount(); ++c) {
    const int field = grid_->ColumnToField(c);
    if (field < std::max(first, 0) || field > last) continue;
    int width = MeasureColumn(field, allRows);
    if (measureHeadings) {
      const char16_t* name = table_->GetFieldName(field);
      width = std::max(width, font.horizontalAdvance(QString::fromStdU16String(name ? name : u"")) + 16);
    }
    StoreFieldSize(field, width);
    grid_->setColumnWidth(c, width);
  }
  grid_->setUpdatesEnabled(true);
  grid_->UpdateCells();
  // Widths are not a change of the table.
  if (!wasModified) table_->ClearModified();
  lastChangeCount_ = table_->GetChangeCount();
}

void CAttrDbDlg::StoreFieldSize(int field, int width) {
  const OrvDbField* f = table_->GetField(field);
  if (f == nullptr || f->FieldSize == width) return;
  std::unique_ptr<OrvDbField> definition(f->Clone());
  definition->FieldSize = width;
  table_->ReplaceFieldDef(field, definition.get(), nullptr);
}

void CAttrDbDlg::SortByColumn(int column) {
  if (!table_ || grid_ == nullptr || column < 0) return;
  const int field = grid_->ColumnToField(column);
  if (field < 0 || field >= table_->GetFieldCount()) return;
  const auto known = sortDirections_.find(field);
  const int direction = known == sortDirections_.end() ? 0 : 1 - known->second;
  sortDirections_[field] = direction;
  table_->SortRecords(&field, &direction, 1);
  RebuildGrid(true);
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
  QAbstractItemModel* cells = grid_ != nullptr ? grid_->model() : nullptr;
  switch (notify) {
    case DbCugNotify::kAskOtherEditor:
      // 1: no editing in place (and no other editor either).
      return table_ && attr_db::EditsInPlace(*table_, wParam, grid_->CtrlHeld()) ? 0 : 1;
    case DbCugNotify::kWriteEditedText:
      return 1;  // an edited text is written
    case DbCugNotify::kCellWritten:
      grid_->UpdateCells();
      UpdateButtons();
      return 0;
    case DbCugNotify::kColumnSized: {
      if (!table_) return 0;
      const int field = grid_->ColumnToField(wParam);
      if (lParam <= kFitWidth) {
        AutoFitColumns(field, field, !grid_->CtrlHeld(), true);
      } else {
        const int wasModified = table_->IsModified();
        grid_->setUpdatesEnabled(false);
        StoreFieldSize(field, lParam);
        grid_->setUpdatesEnabled(true);
        if (!wasModified) table_->ClearModified();
        lastChangeCount_ = table_->GetChangeCount();
      }
      return 0;
    }
    case DbCugNotify::kHeadingDoubleClick:
      SortByColumn(wParam);
      return 0;
    case DbCugNotify::kCellRightUp:
      if (cells != nullptr) grid_->setCurrentIndex(cells->index(lParam, wParam));
      return 0;
    case DbCugNotify::kHeadingRightUp:
      if (cells != nullptr) grid_->setCurrentIndex(cells->index(std::max(grid_->currentIndex().row(), 0), wParam));
      return 0;
    case DbCugNotify::kRowHeadingLeftDown: {
      // The row's record becomes current, the grid scrolling on by a row at
      // the bottom; 0 lets the grid go on to drag the record.
      int32_t record = 0;
      if (cells == nullptr || !grid_->RowToRecord(lParam, &record)) return 0;
      const int row = record - 1;
      grid_->setCurrentIndex(cells->index(row, std::max(grid_->currentIndex().column(), 0)));
      const int bottom = grid_->rowAt(grid_->viewport()->height() - 1);
      if (bottom >= 0 && record >= bottom) grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value() + 1);
      return 0;
    }
    case DbCugNotify::kRowHeadingRightUp:
      if (cells != nullptr) grid_->setCurrentIndex(cells->index(lParam, std::max(grid_->currentIndex().column(), 0)));
      return 0;
    default:
      OnGridDrop(notify, wParam, lParam);
      return 0;
  }
}

bool CAttrDbDlg::OnCommand(int commandId) {
  if (commandId == kCoordinateFields) {
    if (table_ && RunCoordSetup(*table_, this) > 0) {
      fitPending_ = true;
      RebuildGrid(true);
      UpdateButtons();
    }
    return true;
  }
  if (commandId == kGeocode) {
    if (table_ && g_geocoder && g_geocoder(*table_, this)) {
      table_->SetModified(1);
      fitPending_ = true;
      RebuildGrid(true);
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
    if (grid_ != nullptr && rows != table_->GetCount(2)) RebuildGrid(true);
    if (grid_ != nullptr) grid_->UpdateCells();
    UpdateButtons();
    return true;
  }
  if (commandId == kFitAllColumns) {
    if (table_) AutoFitColumns(0, table_->GetFieldCount() - 1, true, true);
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
  if (commandId == kCloseButton) {
    close();
    return true;
  }
  // The other buttons and menu ids of the dialog do nothing.
  if (commandId == kCoordinateSources) return true;
  return QyDialogBase::OnCommand(commandId);
}

void CAttrDbDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  if (grid_ != nullptr) {
    // The grid's own border goes under the dialog's edges, and only that:
    // the row heading starts at the dialog's left edge.
    const int top = grid_->geometry().top();
    const int border = grid_->frameWidth();
    grid_->setGeometry(-border, top, cx + 2 * border, cy + border - top);
  }
  // The close button keeps to the right edge.
  if (QWidget* button = GetDlgItem(kCloseButton)) button->move(cx - 4 - button->width(), button->y());
}

void CAttrDbDlg::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Z and Ctrl+Y undo and redo the table's last change.
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y)) {
    OnCommand(event->key() == Qt::Key_Z ? kUndo : kRedo);
    event->accept();
    return;
  }
  // Enter stays with the focused control and closes nothing. Escape (one
  // that no open cell editor took) closes the dialog as its close box does,
  // asking first whether to save a table with records: without a window
  // frame it is the only way out.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    case Qt::Key_Escape:
      event->accept();
      close();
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
  // An Access file goes to the database export, the table's title its
  // table name; a failure shows the export's message.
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
  // The dialog starts empty; its load button brings a sheet or a table in.
  CAttrDbDlg dialog(parent, &pane.Shell());
  dialog.SetPane(&pane);
  dialog.DoModal();
  return command_result::kCancelled;
}
