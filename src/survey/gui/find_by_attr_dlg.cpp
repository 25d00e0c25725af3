/*
 * Edits an AttributeSearchForm in a dialog whose rows each hold a field, a match mode and a value.
 * DoDataExchange moves texts and check boxes between form and controls, while OnInitDialog fills
 * the field and mode lists and shrinks the dialog to the form's row count. Choosing a field
 * refills that row's values from the form, and picking a value refills the rows below it, because
 * their lists can depend on it. The form also carries the keyboard state from one run to the next.
 */
#include "survey/gui/find_by_attr_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>

#include "platform/gui/plat_controls.h"
#include "survey/attribute_search.h"
#include "survey/db_list_shell.h"
#include "survey/gui/button_image.h"
#include "survey/gui/field_dialog_kit.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"FindByAttrMDlg";
constexpr int kRows = AttributeSearchForm::kMaxRows;
constexpr int kRowTop = 10, kRowStep = 34, kComboHeight = 28;
constexpr int kBelowRows = kRowTop + kRows * kRowStep;

// Row 0 starts at 10 and row 1 at 44; with combos 28 high, 6 pixels stay free between rows.
int RowTop(int row) { return kRowTop + row * kRowStep; }

void RegisterTemplate() {
  if (QyFindDialogTemplate(CFindByAttrMDlg::kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = CFindByAttrMDlg::kTemplateId;
  t.caption = u"属性検索";
  t.width = 680;
  t.height = kBelowRows + 170;
  using Kind = QyDialogItemKind;
  // A control's id is its base plus the row, so the three bases must lie at least kRows apart.
  for (int r = 0; r < kRows; ++r) {
    t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kFieldCombo + r, Kind::kComboBox, u"", 10, RowTop(r), 220,
                                       kComboHeight));
    t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kModeCombo + r, Kind::kComboBox, u"", 236, RowTop(r), 170,
                                       kComboHeight));
    t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kValueCombo + r, Kind::kComboEdit, u"", 412, RowTop(r), 258,
                                       kComboHeight));
  }
  const int y = kBelowRows;
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kAllRows, Kind::kRadioButton,
                                     u"すべての条件を満たすものを検索する", 10, y, 420, 22));
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kAnyRow, Kind::kRadioButton,
                                     u"いずれか一つでも条件を満たすものを検索する", 10, y + 24, 420, 22));
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kNarrow, Kind::kCheckBox,
                                     u"絞り込み（現在選択されている中でさらに検索して絞り込む）", 10, y + 54, 500, 22));
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kRegEx, Kind::kCheckBox, u"正規表現で検索", 520, y + 54, 150, 22));
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kNarrowCandidates, Kind::kCheckBox, u"検索候補を絞り込み表示", 10,
                                     y + 78, 420, 22));
  t.items.push_back(QyMakeDialogItem(CFindByAttrMDlg::kKeyboard, Kind::kCheckBox, u"キーボード", 10, y + 112, 150, 48));
  t.items.push_back(QyMakeDialogItem(1, Kind::kDefPushButton, u"検索", 400, y + 112, 130, 48));
  t.items.push_back(QyMakeDialogItem(2, Kind::kPushButton, u"閉じる", 540, y + 112, 130, 48));
  QyAddDialogTemplate(kQyMainModule, t);
}

// A missing control, or one that isn't a button, counts as unchecked.
bool IsChecked(const QWidget* widget) {
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  return button != nullptr && button->isChecked();
}

void SetChecked(QWidget* widget, bool on) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setChecked(on);
}

}  // namespace

// The comma expression registers the template before the base constructor receives its id.
CFindByAttrMDlg::CFindByAttrMDlg(QWidget* parent, AttributeSearchForm& form, DbListShell& shell)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), form_(form), shell_(shell) {
  setObjectName("CFindByAttrMDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
}

QComboBox* CFindByAttrMDlg::Combo(int id) const { return qobject_cast<QComboBox*>(GetDlgItem(id)); }

void CFindByAttrMDlg::DoDataExchange(QyDataExchange* pDX) {
  if (pDX->m_bSaveAndValidate) {
    for (int r = 0; r < kRows; ++r) {
      // A combo with nothing chosen gives -1, which is stored as 0, the entry for an unused row.
      form_.row[r].field = std::max(Combo(kFieldCombo + r)->currentIndex(), 0);
      form_.row[r].mode = std::max(Combo(kModeCombo + r)->currentIndex(), 0);
      form_.row[r].text = Combo(kValueCombo + r)->currentText().toStdU16String();
    }
    form_.keyboard = IsChecked(GetDlgItem(kKeyboard));
    form_.narrow = IsChecked(GetDlgItem(kNarrow));
    form_.regularExpressions = IsChecked(GetDlgItem(kRegEx));
    form_.narrowCandidates = IsChecked(GetDlgItem(kNarrowCandidates));
    form_.mode = IsChecked(GetDlgItem(kAnyRow)) ? 1 : 0;
    return;
  }
  // Only the values are loaded here; the field and mode indexes wait for OnInitDialog, which adds
  // the entries they point to.
  for (int r = 0; r < kRows; ++r) {
    QComboBox* values = Combo(kValueCombo + r);
    values->clear();
    for (const std::u16string& entry : form_.row[r].history) values->addItem(QString::fromStdU16String(entry));
    // The text goes in after the entries, because the first entry added to an empty combo becomes
    // current and would replace it.
    values->setEditText(QString::fromStdU16String(form_.row[r].text));
  }
  SetChecked(GetDlgItem(kKeyboard), form_.keyboard != 0);
  SetChecked(GetDlgItem(kNarrow), form_.narrow != 0);
  SetChecked(GetDlgItem(kRegEx), form_.regularExpressions != 0);
  SetChecked(GetDlgItem(kNarrowCandidates), form_.narrowCandidates != 0);
  SetChecked(GetDlgItem(form_.mode ? kAnyRow : kAllRows), true);
}

bool CFindByAttrMDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  // The interface font at 1.5 times its size.
  const QFont large = field_dialog_kit::UiFont(shell_, 1.5, QApplication::font());
  const std::pair<int, const char16_t*> images[] = {{1, u"find.png"}, {2, u"cancel.png"}, {kKeyboard, u"03.png"}};
  for (const auto& [id, image] : images) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (button == nullptr) continue;
    button->setFont(large);
    button->setIcon(ButtonImage(shell_, image));
    button->setIconSize(QSize(32, 32));
  }
  // If the form's last run showed the keyboard, the dialog counts as placed and isn't moved to the
  // top again. The flag is then cleared to record this run, and both steps must come before
  // OnKeyboardCheck, which uses them.
  placedAboveKeyboard_ = form_.keyboardShown != 0;
  form_.keyboardShown = 0;
  connect(qobject_cast<QAbstractButton*>(GetDlgItem(kKeyboard)), &QAbstractButton::clicked, this,
          [this] { OnKeyboardCheck(); });
  // Called once directly, so that a box loaded as checked brings up the keyboard without a click.
  OnKeyboardCheck();
  GetDlgItem(kRegEx)->hide();
  GetDlgItem(kRegEx)->setEnabled(false);
  if (!form_.marksPresent) {
    // Disabling alone wouldn't do: DoDataExchange reads the check state of a disabled box as well.
    SetChecked(GetDlgItem(kNarrow), false);
    GetDlgItem(kNarrow)->setEnabled(false);
  }
  const int widest = QFontMetrics(font()).horizontalAdvance(QStringLiteral("部分一致(区別なし 1、2バイト文字)")) + 256;
  // Rows are set up in ascending order, since OnRowFieldChanged reads the combos of the rows
  // before its own.
  for (int r = 0; r < kRows; ++r) {
    QComboBox* fields = Combo(kFieldCombo + r);
    // Entry 0 means unused, so the candidates start at 1: field 3 is candidates[2].
    fields->addItem(QStringLiteral("(使用しない)"));
    for (const SearchCandidate& candidate : form_.candidates) fields->addItem(QString::fromStdU16String(candidate.name));
    // A stored index past the end falls back to the last entry: index 9 with five candidates
    // becomes 5.
    fields->setCurrentIndex(std::min(form_.row[r].field, fields->count() - 1));
    QComboBox* modes = Combo(kModeCombo + r);
    for (const char16_t* text : kMatchModeTexts) modes->addItem(QString::fromStdU16String(text));
    modes->setCurrentIndex(std::min(form_.row[r].mode, modes->count() - 1));
    modes->view()->setMinimumWidth(widest);
    OnRowFieldChanged(r);
    // activated comes only from a user's choice, so indexes set by code don't start a refill.
    connect(fields, qOverload<int>(&QComboBox::activated), this, [this, r] { OnRowFieldChanged(r); });
    connect(Combo(kValueCombo + r), qOverload<int>(&QComboBox::activated), this, [this, r] { OnRowValueChanged(r); });
  }
  FitToRows();
  return true;
}

// Closes the gap left by unused rows. Each hidden row moves the lower controls up by 34, so two
// hidden rows give 68. With a single row the two radio buttons go as well, since there is nothing
// to combine: the row ends at 38, and at the template's sizes the narrowing box moves up to 46.
void CFindByAttrMDlg::FitToRows() {
  const int rows = form_.rows;
  if (rows >= kRows) return;
  const int bottomOfRows = RowTop(kRows - 1) + kComboHeight;
  QWidget* anyRow = GetDlgItem(kAnyRow);
  // The radio button's position is read before the loop below moves it.
  const int shownBottom =
      rows == 1 ? anyRow->geometry().bottom() + 1 : RowTop(rows - 1) + kComboHeight;
  const int shift = rows == 1 ? shownBottom - (RowTop(0) + kComboHeight) : bottomOfRows - shownBottom;
  // The regular expression box isn't in this list; OnInitDialog has hidden it by now.
  for (int id : {static_cast<int>(kAllRows), static_cast<int>(kAnyRow), static_cast<int>(kNarrow),
                 static_cast<int>(kNarrowCandidates), static_cast<int>(kKeyboard), 1, 2}) {
    if (QWidget* item = GetDlgItem(id)) item->move(item->x(), item->y() - shift);
  }
  for (int r = rows; r < kRows; ++r)
    for (int base : {kFieldCombo, kModeCombo, kValueCombo}) GetDlgItem(base + r)->hide();
  if (rows == 1) {
    GetDlgItem(kAllRows)->hide();
    anyRow->hide();
  }
  // The template makes a dialog of fixed size.
  setFixedSize(width(), height() - shift);
}

// An unused row only has its value and mode disabled. For a used one the form is first brought up
// to date with the screen, because ValuesOfRow gets nothing but the row number.
void CFindByAttrMDlg::OnRowFieldChanged(int r) {
  QComboBox* fields = Combo(kFieldCombo + r);
  QComboBox* values = Combo(kValueCombo + r);
  const bool chosen = fields->currentIndex() > 0;
  values->setEnabled(chosen);
  Combo(kModeCombo + r)->setEnabled(chosen);
  if (!chosen) return;
  form_.row[r].field = fields->currentIndex();
  form_.narrowCandidates = IsChecked(GetDlgItem(kNarrowCandidates)) ? 1 : 0;
  // Kept aside because clearing the combo also empties its edit field.
  const QString typed = values->currentText();
  // A dictionary narrows by the values the earlier rows show now.
  for (int earlier = 0; earlier < r; ++earlier) {
    form_.row[earlier].field = Combo(kFieldCombo + earlier)->currentIndex();
    form_.row[earlier].text = Combo(kValueCombo + earlier)->currentText().toStdU16String();
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<std::u16string> list = form_.ValuesOfRow(r);
  QGuiApplication::restoreOverrideCursor();
  // With no values to offer, the row keeps its present entries, such as the history loaded at the
  // start.
  if (list.empty()) return;
  values->clear();
  for (const std::u16string& value : list) values->addItem(QString::fromStdU16String(value));
  values->setEditText(typed);
}

// Only the rows below are refilled, as a row's list looks at earlier rows alone: a pick in row 1
// leaves row 0 untouched. refilling_ turns away a nested call during the refill.
void CFindByAttrMDlg::OnRowValueChanged(int r) {
  if (refilling_) return;
  refilling_ = true;
  for (int below = r + 1; below < form_.rows; ++below) OnRowFieldChanged(below);
  refilling_ = false;
}

void CFindByAttrMDlg::OnKeyboardCheck() {
  form_.keyboard = IsChecked(GetDlgItem(kKeyboard));
  shell_.WriteProfileInt(kSection, u"OSKCheck", form_.keyboard);
  // The dialog moves at most once per run; after that it stays where the user puts it.
  if (form_.keyboard && field_dialog_kit::ShowKeyboardAbove(shell_, this, placedAboveKeyboard_)) {
    placedAboveKeyboard_ = true;
    form_.keyboardShown = 1;
    shell_.WriteProfileInt(kSection, u"OSK", 1);
  }
  // The focus leaves the check box for the first value, so that typed keys land there.
  if (QComboBox* first = Combo(kValueCombo)) first->setFocus();
}

// The keyboard is released only if this run showed it. keyboardShown stays set for OnInitDialog to
// read when the form is used again.
void CFindByAttrMDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  if (form_.keyboardShown) shell_.ShowOnScreenKeyboard(0);
}
