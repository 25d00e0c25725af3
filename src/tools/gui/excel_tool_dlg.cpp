/*
 * Lets the user assign table fields and photo slots to cells of an Excel template, choose the
 * output, and run the report. definition_ holds the assignment and the grid is its editable form;
 * GridToDefinition and DefinitionToGrid carry it between them. DoDataExchange moves the other
 * controls to and from the members and, when saving, also writes the settings section and the
 * table's own copy. OnRun saves first, then Run copies the members into a report engine, which
 * calls back to lock and unlock the window. Sheet names are read later, from a timer.
 */
#include "tools/gui/excel_tool_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_open.h"
#include "tools/report_engine.h"
#include "tools/report_excel_drv.h"
#include "tools/report_tool_rules.h"
#include "ui/gui/qy_browse_edits.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr const char16_t* kSection = u"ExcelToolDlg";
// Table parameter with the template path; on loading it takes precedence over the path in the
// settings section.
constexpr const char16_t* kTemplateParam = u"@ExcelToolTemplPath";
constexpr plat::UINT kSheetTimer = 1;
constexpr plat::UINT kSheetDelayMs = 500;

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Numbers are padded to two places, so field 3 named "A" gives " 3: A" and field 12 "12: A". A
// null name gives the number alone.
std::u16string KeyItemText(int number, const char16_t* name) {
  const QString text = QString("%1: ").arg(number, 2) + QString::fromUtf16(name ? name : u"");
  return text.toStdU16String();
}

// Runs a popup menu at a screen position; the chosen id or 0.
int ExecMenu(QWidget* owner, const std::vector<QyMenuItem>& items, QPoint at) {
  QMenu menu(owner);
  for (const QyMenuItem& item : items) {
    // Id 0 marks a separator, which leaves 0 free to mean that nothing was chosen.
    if (item.id == 0) menu.addSeparator();
    else menu.addAction(ToQ(item.text))->setData(item.id);
  }
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

// ---- the mapping grid ----

CExcelToolDlg::FieldCellCug::FieldCellCug(CExcelToolDlg* owner) : QTableWidget(owner), owner_(owner) {
  setColumnCount(3);
  setHorizontalHeaderLabels({QString::fromUtf16(u"フィールド名"), QString::fromUtf16(u"Excel セル位置"),
                             QString::fromUtf16(u"貼り付け属性")});
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Double clicks are left out because mouseDoubleClickEvent decides by column what they do.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setDragEnabled(false);
  setAcceptDrops(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // FitColumns shares out the width, so the last column must not stretch by itself.
  horizontalHeader()->setStretchLastSection(false);
  setStyleSheet("QTableWidget { background: white; }");
}

// A cell without an item reads as empty text.
std::u16string CExcelToolDlg::FieldCellCug::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text().toStdU16String() : std::u16string();
}

// Flags and colours are set only when the item is made; later calls change the text and nothing
// else.
void CExcelToolDlg::FieldCellCug::SetCellText(int row, int column, const std::u16string& text) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) {
    cell = new QTableWidgetItem;
    // Only the cell positions are typed into; the attribute comes from its menu.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column == 1) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    cell->setForeground(column == 2 ? QColor(0, 0, 128) : QColor(Qt::black));
    cell->setBackground(Qt::white);
    cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setItem(row, column, cell);
  }
  cell->setText(ToQ(text));
}

// Rows that stay keep their texts; rows beyond the new count are deleted with their items. Each
// remaining cell ends up with an item, which the attribute menu needs to find its position.
void CExcelToolDlg::FieldCellCug::SetRows(int rows) {
  setRowCount(rows);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 3; ++column)
      if (!item(row, column)) SetCellText(row, column, u"");
}

void CExcelToolDlg::FieldCellCug::FitColumns() {
  const std::vector<int> widths = {columnWidth(0), columnWidth(1), columnWidth(2)};
  // Room for the vertical scroll bar is set aside even while it is hidden, so the columns still
  // fit when it appears.
  const int available = contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const std::vector<int> fitted = ExcelToolFitColumns(widths, verticalHeader()->width(), available);
  // A fitted width of zero or less leaves the column as it is.
  for (int column = 0; column < 3; ++column)
    if (fitted[static_cast<size_t>(column)] > 0) setColumnWidth(column, fitted[static_cast<size_t>(column)]);
}

void CExcelToolDlg::FieldCellCug::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Read before the base call, which can itself move the current cell for hints such as "edit
  // next".
  const int row = currentRow(), column = currentColumn();
  QTableWidget::closeEditor(editor, hint);
  viewport()->update();
  // Qt's standard delegate closes with this hint when Enter is pressed, so Enter steps down a row
  // as in a spreadsheet. Tab, Escape or a lost focus end here, and so does the last row.
  if (hint != QAbstractItemDelegate::SubmitModelCache || row + 1 >= rowCount()) return;
  setCurrentCell(row + 1, column);
  if (item(row + 1, column) && (item(row + 1, column)->flags() & Qt::ItemIsEditable)) editItem(item(row + 1, column));
}

// The cell position is edited in place, while the attribute asks the dialog for its menu with the
// column and row as message parameters. The field name only becomes current. The base handler is
// not called.
void CExcelToolDlg::FieldCellCug::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  setCurrentIndex(index);
  if (index.column() == 1) edit(index);
  else if (index.column() == 2) owner_->SendMessage(kCellAttributeMenuMessage, 2, index.row());
}

void CExcelToolDlg::FieldCellCug::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with a button down neither moves the current cell nor selects a range.
  if (event->buttons() != Qt::NoButton) return;
  QTableWidget::mouseMoveEvent(event);
}

void CExcelToolDlg::FieldCellCug::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  FitColumns();
}

// ---- the dialog ----

void CExcelToolDlg::RegisterTemplate() {
  // Runs for each dialog made; a template already registered is kept.
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"Excel帳票出力";
  t.width = 720;
  t.height = 620;
  t.sizingBorder = true;
  // kGridPlaceholder and kProgressBar are plain static items that only hold place and size;
  // OnInitDialog puts the real grid and bar there.
  t.items = {
      QyMakeDialogItem(3756, K::kGroupBox, u"帳票テンプレート", 8, 8, 704, 86),
      QyMakeDialogItem(kTemplatePathEdit, K::kEdit, u"", 18, 30, 600, 24),
      QyMakeDialogItem(kOpenTemplate, K::kPushButton, u"開く", 626, 30, 76, 24),
      QyMakeDialogItem(3759, K::kStatic, u"テンプレートとして使用するシート", 18, 62, 220, 22),
      QyMakeDialogItem(kSheetCombo, K::kComboBox, u"", 240, 60, 462, 24),
      QyMakeDialogItem(3752, K::kGroupBox, u"フィールド・Excelセル　対応", 8, 100, 704, 250),
      QyMakeDialogItem(kGridPlaceholder, K::kStatic, u"", 18, 122, 492, 220),
      QyMakeDialogItem(3753, K::kStatic, u"（ファイル名、シート名になる）\r\n　　キーフィールド", 518, 122, 192, 38),
      QyMakeDialogItem(kKeyFieldCombo, K::kComboBox, u"", 518, 164, 186, 24),
      QyMakeDialogItem(kClearMenuButton, K::kPushButton, u"設定クリアー...", 518, 240, 186, 28),
      QyMakeDialogItem(kSaveDefinition, K::kPushButton, u"設定保存...", 518, 274, 186, 28),
      QyMakeDialogItem(kLoadDefinition, K::kPushButton, u"設定読み込み...", 518, 308, 186, 28),
      QyMakeDialogItem(kOutputBox, K::kGroupBox, u"出力", 8, 358, 704, 160),
      QyMakeDialogItem(kSelectedOnly, K::kCheckBox, u"選択されたレコードのみ対象", 18, 380, 240, 22),
      QyMakeDialogItem(kKeepSheetNames, K::kCheckBox, u"シート名は変更しない（テンプレートのまま）", 300, 380, 400, 22),
      QyMakeDialogItem(kFormatXlsx, K::kRadioButton, u"Excel (xlsx) 形式", 18, 406, 150, 22),
      QyMakeDialogItem(kFormatXlsm, K::kRadioButton, u"Excel (xlsm) 形式", 172, 406, 150, 22),
      QyMakeDialogItem(kFormatPdf, K::kRadioButton, u"PDF 形式", 326, 406, 120, 22),
      QyMakeDialogItem(kModeFilePerRecord, K::kRadioButton, u"1レコード1ファイル", 18, 432, 150, 22),
      QyMakeDialogItem(kModeSheetPerRecord, K::kRadioButton, u"1レコード1シート", 172, 432, 150, 22),
      QyMakeDialogItem(kModeRecordsOnOneSheet, K::kRadioButton, u"複数レコード1シート", 326, 432, 160, 22),
      QyMakeDialogItem(3754, K::kStatic, u"出力先フォルダー", 18, 462, 110, 22),
      QyMakeDialogItem(kOutDirEdit, K::kEdit, u"", 130, 460, 572, 24),
      QyMakeDialogItem(3755, K::kStatic, u"出力先ファイル", 18, 490, 110, 22),
      QyMakeDialogItem(kOutPathEdit, K::kEdit, u"", 130, 488, 572, 24),
      QyMakeDialogItem(kRunButton, K::kPushButton, u"実行", 8, 526, 608, 32),
      // Closing as Escape and the title bar's close box do: a tablet without
      // a keyboard, or a screen without a window manager, has only this.
      QyMakeDialogItem(kCloseButton, K::kPushButton, u"閉じる", 624, 526, 88, 32),
      QyMakeDialogItem(kStatusText, K::kStatic, u"", 8, 566, 340, 22),
      QyMakeDialogItem(kProgressBar, K::kStatic, u"", 356, 566, 260, 22),
      QyMakeDialogItem(kStopButton, K::kPushButton, u"キャンセル", 624, 564, 88, 26),
      QyMakeDialogItem(kWarningLabel, K::kStatic, u"処理中はコピー＆ペーストは使用できません！！", 8, 594, 704, 20),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

CExcelToolDlg::CExcelToolDlg(OrvDb* table, QWidget* parent)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), table_(table) {
  setObjectName("CExcelToolDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  // First values come from the settings section. The loading exchange may later replace the
  // template path with the one stored in the table.
  templatePath_ = QyGetProfileString(kSection, u"TemplPath", u"");
  sheet_ = QyGetProfileInt(kSection, u"Sheet", 0);
  outDir_ = QyGetProfileString(kSection, u"OutDir", u"");
  outPath_ = QyGetProfileString(kSection, u"OutPath", u"");
  outFile_ = QyGetProfileInt(kSection, u"OutFile", kExcelToolXlsx);
  outMode_ = QyGetProfileInt(kSection, u"OutMode", kExcelToolSheetPerRecord);
  selRec_ = QyGetProfileInt(kSection, u"SelRec", 0);
  noTitleMode0_ = QyGetProfileInt(kSection, u"NoTitleMode0", 0);
  stopFlag_ = 0;
  EnableResizeFromProfile(kSection);
  // The menu, message and open actions are replaceable functions; Run passes the last two on to
  // the engine.
  trackMenu = [this](const std::vector<QyMenuItem>& items, QPoint at) { return ExecMenu(this, items, at); };
  showMessage = [this](const std::u16string& text) {
    QMessageBox::information(this, windowTitle(), ToQ(text));
  };
  openOutput = [](const std::u16string& path) { plat::ShellOpen(path); };
}

CExcelToolDlg::~CExcelToolDlg() = default;

// Null when the control is missing or is no combo box, so callers test the result.
QComboBox* CExcelToolDlg::Combo(int controlId) const { return qobject_cast<QComboBox*>(GetDlgItem(controlId)); }

// A missing control counts as not checked.
bool CExcelToolDlg::IsChecked(int controlId) const {
  const auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(controlId));
  return button && button->isChecked();
}

// setChecked does not emit clicked, so the handlers connected to it do not run; callers that need
// OnModeChosen or OnFormatChosen call them explicitly.
void CExcelToolDlg::SetChecked(int controlId, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(controlId))) button->setChecked(checked);
}

void CExcelToolDlg::Enable(int controlId, bool enable) {
  if (QWidget* control = GetDlgItem(controlId)) control->setEnabled(enable);
}

// Falls back to xlsx when none of the tested buttons is checked.
int CExcelToolDlg::CheckedFormat() const {
  return IsChecked(kFormatXlsm) ? kExcelToolXlsm : IsChecked(kFormatPdf) ? kExcelToolPdf : kExcelToolXlsx;
}

// Falls back to one sheet per record.
int CExcelToolDlg::CheckedMode() const {
  return IsChecked(kModeFilePerRecord)        ? kExcelToolFilePerRecord
         : IsChecked(kModeRecordsOnOneSheet) ? kExcelToolRecordsOnOneSheet
                                             : kExcelToolSheetPerRecord;
}

// The order matters: the edits are attached before their signals are connected, the key list is
// filled before the definition chooses from it, and the grid exists before the definition is put
// into it.
bool CExcelToolDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  for (int id : {kSaveDefinition, kLoadDefinition, kOpenTemplate, kRunButton, kClearMenuButton, kCloseButton})
    AttachButton(id, 0);
  AttachBrowseFileEdit(kTemplatePathEdit, u"Excel|*.xlsx;*.xlsm||", nullptr, 1, nullptr, kSection);
  AttachBrowseDirEdit(kOutDirEdit, nullptr, 0, kSection, nullptr);
  AttachBrowseFileEdit(kOutPathEdit, u"Excel|*.xlsx|Excel Macro|*.xlsm|PDF|*.pdf||", nullptr, 0, nullptr, kSection);
  AttachStaticText(kWarningLabel, 1.0, 64);

  // The two radio groups share the window, so each gets a group of its own.
  modes_ = new QButtonGroup(this);
  formats_ = new QButtonGroup(this);
  for (int id : {kModeFilePerRecord, kModeSheetPerRecord, kModeRecordsOnOneSheet})
    if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
      modes_->addButton(radio, id);
      connect(radio, &QAbstractButton::clicked, this, [this] { OnModeChosen(); });
    }
  for (int id : {kFormatXlsx, kFormatXlsm, kFormatPdf})
    if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
      formats_->addButton(radio, id);
      connect(radio, &QAbstractButton::clicked, this, [this] { OnFormatChosen(); });
    }
  if (auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kSelectedOnly)))
    connect(check, &QAbstractButton::clicked, this, [this] { OnSelectedOnly(); });
  // Unlike clicked on the buttons, textChanged also fires when code changes the text, so the
  // loading exchange further down already runs these handlers.
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTemplatePathEdit)))
    connect(edit, &QLineEdit::textChanged, this, [this] {
      OnTemplatePathChange();
      OnTemplatePathUpdate();
    });
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kOutPathEdit)))
    connect(edit, &QLineEdit::textChanged, this, [this] { OnOutputFileUpdate(); });

  // The base's loading exchange ran on the template's plain items; the
  // attached controls and the radio groups take the members again.
  UpdateData(false);

  const int anchors[][3] = {
      {3756, 0, 1}, {kTemplatePathEdit, 0, 1}, {kSheetCombo, 0, 1}, {3752, 0, 3},
      {kOpenTemplate, 1, 0}, {3753, 1, 0}, {kKeyFieldCombo, 1, 0}, {kSaveDefinition, 1, 0},
      {kLoadDefinition, 1, 0}, {kClearMenuButton, 1, 0}, {kOutputBox, 2, 1}, {kOutDirEdit, 2, 1},
      {kOutPathEdit, 2, 1}, {kRunButton, 2, 1}, {kWarningLabel, 2, 1}, {kSelectedOnly, 2, 0},
      {kKeepSheetNames, 2, 0}, {kFormatXlsx, 2, 0}, {kFormatXlsm, 2, 0}, {kFormatPdf, 2, 0},
      {3754, 2, 0}, {kModeFilePerRecord, 2, 0}, {kModeSheetPerRecord, 2, 0}, {kModeRecordsOnOneSheet, 2, 0},
      {3755, 2, 0}, {kStopButton, 3, 0}, {kCloseButton, 3, 0},
  };
  for (const auto& anchor : anchors) AddLayoutAnchor(anchor[0], anchor[1], anchor[2]);
  AddLayoutAnchor(kStatusText, 2, 1, {100, 100}, {50, 100});

  Enable(kWarningLabel, true);
  if (QWidget* warning = GetDlgItem(kWarningLabel)) warning->hide();

  // The position in this list is the field number that keyField stores; only the shown number
  // starts at 1.
  if (QComboBox* keys = Combo(kKeyFieldCombo)) {
    keys->clear();
    const int fields = table_ ? table_->GetFieldCount() : 0;
    for (int field = 0; field < fields; ++field) keys->addItem(ToQ(KeyItemText(field + 1, table_->GetFieldName(field))));
  }

  if (GetDlgItem(kGridPlaceholder)) {
    grid_ = new FieldCellCug(this);
    QyDialogBaseImpl::ReplaceItem(this, kGridPlaceholder, grid_);
    grid_->FitColumns();
    AddLayoutAnchor(kGridPlaceholder, 0, 3);
  }
  if (table_) {
    if (QyMemFile* block = table_->GetIdBlob(kDefinitionBlock)) {
      // The block stays the table's and may have been read before, so reading starts again from
      // its beginning.
      block->SeekToBegin();
      definition_.Read(block);
    }
  }
  // Comes before the grid is filled, because the grid shows what the definition resolves to after
  // this step.
  AdoptLoadedDefinition();
  DefinitionToGrid();
  CheckSelectedRecords();
  OnModeChosen();
  OnTemplatePathUpdate();

  if (GetDlgItem(kProgressBar)) {
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    QyDialogBaseImpl::ReplaceItem(this, kProgressBar, bar_);
    AddLayoutAnchor(kProgressBar, 3, 1, {50, 100}, {50, 100});
  }
  // The progress object shares stopFlag_ with OnStop by address; bar_ may be null here.
  progress_.Attach(this, bar_, qobject_cast<QLabel*>(GetDlgItem(kStatusText)), &stopFlag_);
  // Taken over only when confirmStop was set before the window is initialised.
  if (confirmStop) progress_.confirm = [this] { return confirmStop() != 0; };
  if (bar_) bar_->hide();
  AttachButton(kStopButton, 0);
  // Shown only while a report runs, by EnterBusyState.
  for (int id : {kStopButton, kStatusText})
    if (QWidget* control = GetDlgItem(id)) control->hide();
  CheckSelectedRecords();
  // Sets the record count in the box title and settles whether one sheet can take all records.
  OnSelectedOnly();
  // Enter never runs a button: no button becomes the default one.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // The template is first opened from the timer, after this method has returned, so a slow
  // workbook does not hold up initialisation.
  SetTimer(kSheetTimer, kSheetDelayMs);
  return true;
}

// Loading ends at the return in the middle; everything after it belongs to saving only.
void CExcelToolDlg::DoDataExchange(QyDataExchange* pDX) {
  const bool save = pDX->m_bSaveAndValidate;
  // The path found by then is the default, so a table without the parameter keeps the one from the
  // settings.
  if (!save && table_) templatePath_ = table_->GetParam(kTemplateParam, templatePath_.c_str());
  DdxText(pDX, kTemplatePathEdit, templatePath_);
  DdxText(pDX, kOutDirEdit, outDir_);
  DdxText(pDX, kOutPathEdit, outPath_);
  QComboBox* keys = Combo(kKeyFieldCombo);
  QComboBox* sheets = Combo(kSheetCombo);
  if (save) {
    selRec_ = IsChecked(kSelectedOnly) ? 1 : 0;
    noTitleMode0_ = IsChecked(kKeepSheetNames) ? 1 : 0;
    outMode_ = CheckedMode();
    outFile_ = CheckedFormat();
    if (keys) definition_.keyField = keys->currentIndex();
    // With no sheet chosen, as before the names are read, the stored index is kept rather than
    // overwritten with -1.
    if (sheets && sheets->currentIndex() >= 0) sheet_ = sheets->currentIndex();
  } else {
    SetChecked(kSelectedOnly, selRec_ != 0);
    SetChecked(kKeepSheetNames, noTitleMode0_ != 0);
    // Relies on the three button ids being consecutive and in the order of the mode numbers. A
    // stored 7 is clamped to 2 and checks the third button. The format line below works the same
    // way.
    SetChecked(kModeFilePerRecord + std::clamp(outMode_, 0, 2), true);
    SetChecked(kFormatXlsx + std::clamp(outFile_, 0, 2), true);
    if (keys && definition_.keyField < keys->count()) keys->setCurrentIndex(definition_.keyField);
    // Has no effect while the list is still empty; LoadSheetNames then picks sheet_ up itself.
    if (sheets && sheet_ < sheets->count()) sheets->setCurrentIndex(sheet_);
    return;
  }
  QyWriteProfileString(kSection, u"TemplPath", templatePath_.c_str());
  QyWriteProfileInt(kSection, u"Sheet", sheet_);
  QyWriteProfileString(kSection, u"OutDir", outDir_.c_str());
  QyWriteProfileString(kSection, u"OutPath", outPath_.c_str());
  QyWriteProfileInt(kSection, u"SelRec", selRec_);
  QyWriteProfileInt(kSection, u"NoTitleMode0", noTitleMode0_);
  QyWriteProfileInt(kSection, u"OutMode", outMode_);
  QyWriteProfileInt(kSection, u"OutFile", outFile_);
  // Without a grid the next step would empty the mappings and the table would be given that empty
  // definition.
  if (!grid_) return;
  definition_.keyField = GridToDefinition();
  if (table_) {
    table_->SetParam(kTemplateParam, templatePath_.c_str());
    StoreDefinitionInTable();
  }
}

// Compares with what the table already holds and writes only a difference, so closing the window
// unchanged does not mark the table as modified. The caller must have checked that there is a
// table.
void CExcelToolDlg::StoreDefinitionInTable() {
  ExcelToolDef stored;
  if (QyMemFile* block = table_->GetIdBlob(kDefinitionBlock)) {
    block->SeekToBegin();
    stored.Read(block);
  }
  if (!definition_.IsDifferent(stored)) return;
  auto file = std::make_unique<QyMemFile>();
  // When writing fails the table keeps its former block, and the memory file is freed on return.
  if (!definition_.Write(file.get())) return;
  file->SeekToBegin();
  // release hands the memory file over; from here on it is no longer this method's to free.
  table_->SetIdBlob(kDefinitionBlock, file.release());
  table_->SetModified(1);
}

// Rebuilds the mappings from nothing, one for each grid row including empty ones, so entries
// without a row disappear. Also takes over the column widths and answers the key field, which is
// -1 when the list has no selection.
int CExcelToolDlg::GridToDefinition() {
  definition_.mappings.clear();
  for (int row = 0; grid_ && row < grid_->rowCount(); ++row)
    definition_.mappings.push_back({row, grid_->CellText(row, 0), grid_->CellText(row, 1), grid_->CellText(row, 2)});
  if (grid_) {
    definition_.colWidth1 = grid_->columnWidth(0);
    definition_.colWidth2 = grid_->columnWidth(1);
    definition_.colWidth3 = grid_->columnWidth(2);
  }
  const QComboBox* keys = Combo(kKeyFieldCombo);
  definition_.keyField = keys ? keys->currentIndex() : 0;
  return definition_.keyField;
}

// Entries that fit no field are reported but stay in definition_. They vanish with the next
// GridToDefinition, which only knows the grid's rows; the message announces this.
void CExcelToolDlg::AdoptLoadedDefinition() {
  ExcelToolAdoptFormerFieldNames(definition_, table_);
  const std::vector<std::u16string> unplaced = ExcelToolUnplacedMappings(definition_, table_);
  if (unplaced.empty() || !showMessage) return;
  std::u16string text = u"読み込んだ設定のうち、次の項目はこの表にないため使われません（設定を保存すると消えます）\r\n";
  for (const std::u16string& mapping : unplaced) text += mapping + u"\r\n";
  showMessage(text);
}

void CExcelToolDlg::DefinitionToGrid() {
  if (!grid_) return;
  std::vector<std::u16string> cells, ops;
  // One row per entry of the lists, not per name found: an empty definition
  // still shows every field and photo slot with empty cells.
  std::vector<std::u16string> mismatches;
  if (table_) definition_.ResolveCells(table_, cells, ops, 1, &mismatches);
  // Reported before the grid is filled; the rows then show the cells resolved from the names.
  if (!mismatches.empty() && showMessage) {
    std::u16string text = u"定義ファイルの項目番号(fidx)が別の項目を指しています。各項目は自分の指定を使います\r\n";
    for (const std::u16string& name : mismatches) text += name + u"  ";
    showMessage(text);
  }
  // The resolved cell list sets the number of rows: the fields come first, the photo slots after
  // them.
  const int rows = static_cast<int>(cells.size());
  grid_->SetRows(rows);
  const int fields = table_ ? table_->GetFieldCount() : 0;
  for (int row = 0; row < rows; ++row) {
    const char16_t* name = row < fields ? table_->GetFieldName(row) : nullptr;
    // With 5 fields, rows 0 to 4 show field names, row 5 gets photo marker 1 and row 6 marker 2.
    grid_->SetCellText(row, 0, row < fields ? std::u16string(name ? name : u"") : ExcelToolPhotoMarker(row - fields + 1));
    grid_->SetCellText(row, 1, row < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(row)] : u"");
    grid_->SetCellText(row, 2, row < static_cast<int>(ops.size()) ? ops[static_cast<size_t>(row)] : u"");
  }
  const int widths[] = {definition_.colWidth1, definition_.colWidth2, definition_.colWidth3};
  // Stored widths go in first and FitColumns then adjusts them to the window; a width of zero
  // leaves the column alone.
  for (int column = 0; column < 3; ++column)
    if (widths[column] > 0) grid_->setColumnWidth(column, widths[column]);
  grid_->FitColumns();
  grid_->viewport()->update();
  // A key field beyond the table, or -1, is brought back into range, so some field is always
  // chosen when there are any.
  if (QComboBox* keys = Combo(kKeyFieldCombo); keys && keys->count() > 0)
    keys->setCurrentIndex(std::clamp(definition_.keyField, 0, keys->count() - 1));
}

// Only ever switches the option off. Switching it on again is left to EnableInputs, which enables
// everything and then calls this.
void CExcelToolDlg::CheckSelectedRecords() {
  if (table_ && table_->CountValidSelected() > 0) return;
  SetChecked(kSelectedOnly, false);
  Enable(kSelectedOnly, false);
}

// Updates the count in the box title and allows all records on one sheet only up to the limit.
void CExcelToolDlg::OnSelectedOnly() {
  const int count = table_ ? table_->GetCount(IsChecked(kSelectedOnly) ? 1 : 0) : 0;
  if (auto* box = qobject_cast<QGroupBox*>(GetDlgItem(kOutputBox))) box->setTitle(ToQ(ExcelToolRecordCountCaption(count)));
  if (count <= kExcelToolMaxRecordsOnOneSheet) {
    // Not enabled during a run, when all inputs must stay locked.
    Enable(kModeRecordsOnOneSheet, !busy_);
    return;
  }
  // A disabled button would still count as the chosen mode, so the choice moves to one file per
  // record first. OnModeChosen is called by hand because no click took place.
  if (IsChecked(kModeRecordsOnOneSheet)) {
    SetChecked(kModeFilePerRecord, true);
    OnModeChosen();
  }
  Enable(kModeRecordsOnOneSheet, false);
}

// One file per record needs a folder, the other modes a single file path, so just one of the two
// edits is open. Keeping the template's sheet names is offered only with the folder.
void CExcelToolDlg::OnModeChosen() {
  const bool filePerRecord = IsChecked(kModeFilePerRecord);
  Enable(kKeepSheetNames, filePerRecord);
  Enable(kOutDirEdit, filePerRecord);
  Enable(kOutPathEdit, !filePerRecord);
}

// Changing the edit runs OnOutputFileUpdate, which checks the matching button. That emits no
// click, so the two do not call each other endlessly.
void CExcelToolDlg::SetOutputFormat(int format) {
  const std::u16string path = GetDlgItemText(kOutPathEdit);
  const std::u16string changed = ExcelToolPathWithFormat(path, format);
  if (!changed.empty() && changed != path) SetDlgItemText(kOutPathEdit, changed);
}

void CExcelToolDlg::OnFormatChosen() { SetOutputFormat(CheckedFormat()); }

// Reading the names means opening the workbook, so it waits for the timer instead of running at
// each typed character.
void CExcelToolDlg::OnTemplatePathChange() { SetTimer(kSheetTimer, kSheetDelayMs); }

void CExcelToolDlg::OnTemplatePathUpdate() {
  const std::u16string path = GetDlgItemText(kTemplatePathEdit);
  // A path without a file name, as while typing, leaves the format choice untouched.
  if (!ExcelToolHasFileName(path)) return;
  const bool macro = ExcelToolIsMacroTemplate(path);
  Enable(kFormatXlsm, macro);
  // The macro format needs a macro template. When it falls away, xlsx is checked and the output
  // path's extension follows through OnFormatChosen.
  if (!macro && IsChecked(kFormatXlsm)) {
    SetChecked(kFormatXlsx, true);
    OnFormatChosen();
  }
}

void CExcelToolDlg::OnOutputFileUpdate() {
  const int format = ExcelToolFormatOfPath(GetDlgItemText(kOutPathEdit));
  // A negative format means the extension belongs to none of the three, and the current choice
  // stays.
  if (format >= 0) SetChecked(kFormatXlsx + format, true);
}

void CExcelToolDlg::OnTimer(plat::UINT id) {
  if (id != kSheetTimer) return;
  // The timer would otherwise fire again and reopen the workbook each time; stopping it makes this
  // a single shot.
  KillTimer(kSheetTimer);
  LoadSheetNames();
}

void CExcelToolDlg::LoadSheetNames() {
  const std::u16string path = GetDlgItemText(kTemplatePathEdit);
  // An empty or missing path keeps the names already listed.
  if (path.empty() || !QyFileExists(path, 0)) return;
  Enable(kRunButton, false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<std::u16string> names;
  {
    // The enclosing block destroys the driver before the list is refilled.
    excel_drv driver;
    driver.GetSheetNames(path, names);
  }
  QApplication::restoreOverrideCursor();
  QComboBox* sheets = Combo(kSheetCombo);
  if (sheets && !names.empty()) {
    int index = sheets->currentIndex();
    // On the first fill the list has no selection yet, so the stored sheet is used. Later fills
    // keep the position, not the name.
    if (index < 0) index = sheet_;
    sheets->clear();
    for (const std::u16string& name : names) sheets->addItem(ToQ(name));
    // A stored index 4 in a workbook of 3 sheets becomes 2.
    sheets->setCurrentIndex(std::clamp(index, 0, sheets->count() - 1));
  }
  Enable(kRunButton, true);
}

// Reached by message from the grid, so column and row are checked before use. Rows after the
// fields are photo slots and get a menu kind of their own. The answer is 0 whether or not
// something was chosen.
int CExcelToolDlg::OnCellAttributeMenu(int column, int row) {
  if (column != 2 || row < 0 || !grid_ || row >= grid_->rowCount()) return 0;
  grid_->setCurrentCell(row, column);
  const int fields = table_ ? table_->GetFieldCount() : 0;
  const int kind = row < fields ? table_->GetCellType(row, 1, 10) : kExcelToolPhotoRowKind;
  const std::vector<ExcelToolMenuEntry> entries = ExcelToolAttributeMenu(kind);
  if (entries.empty()) return 0;
  std::vector<QyMenuItem> items;
  for (const ExcelToolMenuEntry& entry : entries) items.push_back({entry.command, entry.caption});
  const QRect cell = grid_->visualItemRect(grid_->item(row, column));
  const int chosen = trackMenu ? trackMenu(items, grid_->viewport()->mapToGlobal(cell.bottomRight())) : 0;
  for (const ExcelToolMenuEntry& entry : entries)
    if (entry.command != 0 && entry.command == chosen) {
      grid_->SetCellText(row, 2, entry.text);
      grid_->viewport()->update();
      break;
    }
  return 0;
}

void CExcelToolDlg::OnClearMenu() {
  std::vector<QyMenuItem> items = {{kClearCells, u"Excelセル位置をすべてクリアー"},
                                   {kClearAttributes, u"貼り付け属性をすべてクリアー"}};
  // Restoring is offered only while a cleared state is kept.
  if (!clearHistory_.empty()) {
    items.push_back({0, u""});
    items.push_back({kRestoreCleared, u"クリアー直前の状態を復元"});
  }
  const int chosen = trackMenu ? trackMenu(items, QCursor::pos()) : 0;
  if (chosen == kClearCells || chosen == kClearAttributes) {
    // Brings typed but unsaved cells into the definition first, so the kept copy is what the user
    // saw just before clearing.
    GridToDefinition();
    clearHistory_.push_back(definition_);
    for (int row = 0; grid_ && row < grid_->rowCount(); ++row)
      grid_->SetCellText(row, chosen == kClearCells ? 1 : 2, u"");
    if (grid_) grid_->viewport()->update();
  } else if (chosen == kRestoreCleared && !clearHistory_.empty()) {
    // The copies form a stack: after clearing the cells and then the attributes, the first restore
    // brings back the attributes and the second the cells. Whatever was typed since that clear is
    // replaced.
    definition_.Assign(clearHistory_.back());
    clearHistory_.pop_back();
    DefinitionToGrid();
  }
}

void CExcelToolDlg::OnSaveDefinition() {
  const std::u16string path = QyFileDialogRemembered(0, u"exdef", u"", u"ExcelTool定義|*.exdef||", u"", u"",
                                                     kSection, u"DefFile", 0, this);
  if (path.empty()) return;
  // Takes the grid's present contents, so the file also holds edits not yet stored in the table.
  GridToDefinition();
  definition_.SaveFile(path);
}

void CExcelToolDlg::OnLoadDefinition() {
  const std::u16string path =
      QyFileDialogRemembered(1, u"exdef", u"", u"ExcelTool定義|*.exdef|旧ExcelTool定義|*.config||", u"", u"",
                             kSection, u"DefFile", 0, this);
  if (path.empty()) return;
  // Read into a separate object, so a file that cannot be loaded leaves the current definition and
  // grid as they were.
  ExcelToolDef loaded;
  if (!loaded.LoadFile(path)) return;
  definition_.Assign(loaded);
  AdoptLoadedDefinition();
  DefinitionToGrid();
}

void CExcelToolDlg::OnOpenTemplate() { plat::ShellOpen(GetDlgItemText(kTemplatePathEdit)); }

void CExcelToolDlg::OnRun() {
  if (busy_) return;
  // Run reads only the members, so the controls and the grid must be carried over first. This also
  // stores the settings and the definition, whatever the outcome of the run.
  UpdateData(true);
  Run();
}

void CExcelToolDlg::OnStop() {
  // A second press after a confirmed stop does nothing, nor does a declined question.
  if (stopFlag_ || !progress_.ExcelToolConfirmStop()) return;
  // Only raises the flag shared with the progress object; the run itself is still on the stack
  // beneath this call.
  stopFlag_ = 1;
  SetDlgItemText(kStatusText, u"中断処理中・・・");
}

// Expects members brought up to date by UpdateData(true). The engine works on its own copies of
// the settings and the definition, while the progress object is shared, and the call returns the
// engine's result once the run is over.
int CExcelToolDlg::Run() {
  ExcelReportEngine engine;
  engine.table = table_;
  engine.templatePath = templatePath_;
  engine.sheetIndex = sheet_;
  engine.outDir = outDir_;
  engine.outPath = outPath_;
  engine.outFile = outFile_;
  engine.outMode = outMode_;
  engine.selRec = selRec_;
  engine.noTitleMode0 = noTitleMode0_;
  engine.definition.Assign(definition_);
  engine.progress = &progress_;
  engine.showMessage = showMessage;
  engine.openOutput = openOutput;
  engine.pdfConverter = pdfConverter;
  // The engine decides when the window is locked and unlocked; the cursor spans the whole call
  // instead.
  engine.onBusy = [this](bool busy) {
    if (busy) EnterBusyState();
    else LeaveBusyState();
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int result = engine.Run();
  QApplication::restoreOverrideCursor();
  return result;
}

void CExcelToolDlg::EnterBusyState() {
  busy_ = true;
  for (int id : {kStopButton, kStatusText})
    if (QWidget* control = GetDlgItem(id)) control->show();
  // Disables the status text and the bar as well, so the next line has to come after it.
  EnableInputs(false);
  for (int id : {kStopButton, kStatusText, kProgressBar}) Enable(id, true);
  // Clears a stop left from an earlier run, which would otherwise end this one at once.
  stopFlag_ = 0;
}

void CExcelToolDlg::LeaveBusyState() {
  // Must come first: EnableInputs ends in OnSelectedOnly, which opens the one-sheet mode only when
  // busy_ is false.
  busy_ = false;
  EnableInputs(true);
  for (int id : {kStopButton, kStatusText})
    if (QWidget* control = GetDlgItem(id)) control->hide();
}

void CExcelToolDlg::EnableInputs(bool enable) {
  QWidget* stop = GetDlgItem(kStopButton);
  // Direct children are enough, since a disabled parent disables what is inside it. Children that
  // are windows, such as an open message box, stay usable, and the stop button is left to the
  // callers.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != stop && !child->isWindow()) child->setEnabled(enable);
  if (QWidget* warning = GetDlgItem(kWarningLabel)) {
    // The loop has just disabled the label too; it should be readable exactly while the inputs are
    // locked.
    warning->setEnabled(true);
    warning->setVisible(!enable);
  }
  if (!enable) return;
  // Enabling everything also opened controls that the mode, the selection or the template rule
  // out, so these rules are applied again. CheckSelectedRecords goes before OnSelectedOnly because
  // it may clear the box the latter reads.
  OnModeChosen();
  CheckSelectedRecords();
  OnSelectedOnly();
  OnTemplatePathUpdate();
}

void CExcelToolDlg::OnOK() {
  // Enter never closes the window.
}

void CExcelToolDlg::OnCancel() {
  // While a report runs the window cannot be closed; Escape is the run's.
  if (busy_) return;
  // Closing keeps the entries rather than discarding them: this stores the settings and the
  // definition just as a run does.
  UpdateData(true);
  EndDialog(plat::IDCANCEL);
}

bool CExcelToolDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kSaveDefinition: OnSaveDefinition(); return true;
    case kLoadDefinition: OnLoadDefinition(); return true;
    case kOpenTemplate: OnOpenTemplate(); return true;
    case kRunButton: OnRun(); return true;
    case kStopButton: OnStop(); return true;
    case kClearMenuButton: OnClearMenu(); return true;
    // Takes the same path as Escape, so it too is ignored during a run and saves before closing.
    case kCloseButton: OnCancel(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

plat::LRESULT CExcelToolDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == kCellAttributeMenuMessage)
    return OnCellAttributeMenu(static_cast<int>(wParam), static_cast<int>(lParam));
  return QyDialogBase::WindowProc(message, wParam, lParam);
}
