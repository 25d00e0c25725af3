#include "survey/gui/db_load_excel_dlg.h"

#include <QLineEdit>
#include <QListWidget>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "foundation/qy_progress.h"
#include "ui/gui/qy_browse_edits.h"
#include "ui/qy_dialog_template.h"

namespace {

AttrDbTableReader g_tableReader;

constexpr char16_t kLoadSection[] = u"DbLoadExcelDlg";
constexpr char16_t kLoadFilter[] = u"Excelファイル(*.xls,*.xlsx)|*.xls;*.xlsx;*.xlsm;*.xlsb||";
constexpr uint32_t kLoadOkImage = 2003, kLoadCancelImage = 2004;

unsigned LoadDialogTemplate() {
  if (QyFindDialogTemplate(CDbLoadExcelDlg::kTemplateId) == nullptr) {
    using Kind = QyDialogItemKind;
    QyDialogTemplate t;
    t.id = CDbLoadExcelDlg::kTemplateId;
    t.caption = u"Excelデータの取り込み";
    t.width = 630;
    t.height = 294;
    t.fontFace = u"MS UI Gothic";
    t.fontPoint = 12;
    t.items.push_back(QyMakeDialogItem(-1, Kind::kStatic,
                                       u"Excelブック(.xlsx・.xlsm)のシートまたはAccessファイルのテーブルを取り込みます。\n"
                                       u".xls・.xlsb形式のブックの取り込みにはLibreOfficeが必要です",
                                       12, 8, 606, 40));
    t.items.push_back(QyMakeDialogItem(-1, Kind::kStatic, u"データファイルパス(&F)", 12, 56, 200, 22));
    t.items.push_back(QyMakeDialogItem(CDbLoadExcelDlg::kPathEdit, Kind::kEdit, u"", 12, 80, 606, 26));
    t.items.push_back(QyMakeDialogItem(-1, Kind::kStatic, u"パスワード（必要な場合）", 12, 114, 200, 22));
    t.items.push_back(QyMakeDialogItem(CDbLoadExcelDlg::kPasswordEdit, Kind::kEdit, u"", 216, 112, 200, 26));
    t.items.push_back(QyMakeDialogItem(CDbLoadExcelDlg::kSheetLabel, Kind::kStatic, u"取り込むシートを選択して下さい", 12,
                                       146, 300, 22));
    t.items.push_back(QyMakeDialogItem(CDbLoadExcelDlg::kSheetList, Kind::kListBox, u"", 12, 170, 420, 114));
    t.items.push_back(QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", 444, 200, 84, 84));
    t.items.push_back(QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 534, 200, 84, 84));
    QyAddDialogTemplate(kQyMainModule, t);
  }
  return CDbLoadExcelDlg::kTemplateId;
}

bool EndsWithIgnoringCase(const std::u16string& text, std::u16string_view end) {
  return text.size() >= end.size() && plat::EqualIgnoreCase(std::u16string_view(text).substr(text.size() - end.size()), end);
}

}  // namespace

std::u16string LoadTableProgressText(const std::u16string& path, const std::u16string& name) {
  return plat::Format(u"%s:%s", QySplitPath(path).GetFileName().c_str(), name.c_str());
}

AttrDbTableReader SetAttrDbTableReader(AttrDbTableReader reader) {
  const AttrDbTableReader previous = g_tableReader;
  g_tableReader = reader;
  return previous;
}

bool IsAccessFile(const std::u16string& path) {
  return EndsWithIgnoringCase(path, u".mdb") || EndsWithIgnoringCase(path, u".accdb");
}

std::u16string LoadedTableTitle(const std::u16string& path, const std::u16string& name) {
  if (IsAccessFile(path)) return name;
  if (name.find(u'_', 1) != std::u16string::npos) return name;
  return QySplitPath(path).Name() + u"_" + name;
}

CDbLoadExcelDlg::CDbLoadExcelDlg(QWidget* parent) : QyDialogBase(LoadDialogTemplate(), parent) {
  setObjectName("CDbLoadExcelDlg");
  SetPlacementMode(1, kLoadSection);
  path_ = QyGetProfileString(kLoadSection, u"Path", u"");
}

CDbLoadExcelDlg::~CDbLoadExcelDlg() = default;

bool CDbLoadExcelDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachButton(plat::IDOK, kLoadOkImage);
  AttachButton(plat::IDCANCEL, kLoadCancelImage);
  AttachBrowseFileEdit(kPathEdit, kLoadFilter, u"Excelファイルの指定", 1, nullptr, kLoadSection);
  if (auto* password = qobject_cast<QLineEdit*>(GetDlgItem(kPasswordEdit))) password->setEchoMode(QLineEdit::Password);
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kPathEdit))) {
    edit->setText(QString::fromStdU16String(path_));
    connect(edit, &QLineEdit::textChanged, this, [this] { OnPathChange(); });
  }
  if (auto* password = qobject_cast<QLineEdit*>(GetDlgItem(kPasswordEdit)))
    connect(password, &QLineEdit::editingFinished, this, [this] { OnPathChange(); });
  if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSheetList)))
    connect(list, &QListWidget::currentRowChanged, this, [this] { OnSheetSelChange(); });
  OnPathChange();
  return true;
}

int CDbLoadExcelDlg::ListTables(const std::u16string& path, std::vector<std::u16string>& names) {
  names.clear();
  if (path.empty() || g_tableReader.listTables == nullptr) return 0;
  g_tableReader.listTables(path, GetDlgItemText(kPasswordEdit), names);
  return static_cast<int>(names.size());
}

void CDbLoadExcelDlg::OnPathChange() {
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSheetList));
  if (list == nullptr) return;
  std::vector<std::u16string> names;
  ListTables(GetDlgItemText(kPathEdit), names);
  const int previous = list->currentRow();
  list->clear();
  for (const std::u16string& name : names) list->addItem(QString::fromStdU16String(name));
  const int count = list->count();
  if (count > 0) list->setCurrentRow(std::max(0, std::min(previous, count - 1)));
  OnSheetSelChange();
}

void CDbLoadExcelDlg::OnSheetSelChange() {
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSheetList));
  if (QWidget* label = GetDlgItem(kSheetLabel)) label->setVisible(list != nullptr && list->count() > 0);
}

void CDbLoadExcelDlg::OnOK() {
  path_ = GetDlgItemText(kPathEdit);
  password_ = GetDlgItemText(kPasswordEdit);
  QyWriteProfileString(kLoadSection, u"Path", path_.c_str());
  auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSheetList));
  chosen_ = list != nullptr && list->currentItem() != nullptr ? list->currentItem()->text().toStdU16String() : u"";
  QyDialogBase::OnOK();
}

std::unique_ptr<OrvDb> CDbLoadExcelDlg::LoadSelected() {
  if (chosen_.empty()) return nullptr;
  return LoadTable(path_, chosen_);
}

std::unique_ptr<OrvDb> CDbLoadExcelDlg::LoadTable(const std::u16string& path, const std::u16string& name) {
  if (g_tableReader.readTable == nullptr) return nullptr;
  std::unique_ptr<QyProgress> progress;
  if (g_tableReader.beginProgress != nullptr)
    progress = g_tableReader.beginProgress(kLoadTableProgressFlags, LoadTableProgressText(path, name));
  std::unique_ptr<OrvDb> table(g_tableReader.readTable(path, name, password_, progress.get()));
  if (progress) progress->End();
  if (!table) return nullptr;
  // A sheet with a heading row and no record gives no table.
  if (!IsAccessFile(path) && table->GetCount(0) < 1) return nullptr;
  table->SetTitle(LoadedTableTitle(path, name).c_str());
  return table;
}
