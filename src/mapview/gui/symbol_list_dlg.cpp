/*
 * Shows a symbol set as a list of icons and reports the chosen one through selectedCode and
 * selectedIndex. The caller sets the public fields and hands over the set before DoModal;
 * OnInitDialog then fills the list through OnSizeRadio, which rebuilds the thumbnails before
 * FillList uses them. Each list item carries its pattern's index in the set, because patterns left
 * out of the list make rows and indexes differ.
 */
#include "mapview/gui/symbol_list_dlg.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_image_list.h"
#include "render/symbology/render_params.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"SymbolListDlg";
constexpr int kWidth = 635, kHeight = 392;
constexpr int kRightColumn = 555, kButtonWidth = 72, kButtonHeight = 28;

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

// Null entries are skipped, so after one of them the patterns have lower indexes in the copy than
// in the source. Codes, not indexes, should be used to relate the two sets.
RenderParams* CloneSymbolSet(RenderParams& symbols) {
  auto* copy = new RenderParams;
  copy->SetTitle(symbols.GetTitle().c_str());
  for (int i = 0; i < symbols.GetPntPatCount(); ++i)
    if (PntPatEntry* entry = symbols.GetPntPatAt(i)) copy->AppendPntPats(&entry->Rec, 1, 0);
  // Cleared last, so that the copy starts out unmodified whatever the steps above did to the flag.
  copy->SetModified(0);
  return copy;
}

CSymbolListDlg::CSymbolListDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CSymbolListDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

CSymbolListDlg::~CSymbolListDlg() = default;

void CSymbolListDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"ストックシンボル";
  t.width = kWidth;
  t.height = kHeight;
  t.sizingBorder = true;
  t.items = {
      QyMakeDialogItem(kListId, QyDialogItemKind::kListBox, u"", 10, 10, kRightColumn - 20, kHeight - 20),
      QyMakeDialogItem(1, QyDialogItemKind::kDefPushButton, u"OK", kRightColumn, 10, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(2, QyDialogItemKind::kPushButton, u"キャンセル", kRightColumn, 46, kButtonWidth, kButtonHeight),
      QyMakeDialogItem(kSmallId, QyDialogItemKind::kRadioButton, u"小", kRightColumn, 96, kButtonWidth, 22),
      QyMakeDialogItem(kMiddleId, QyDialogItemKind::kRadioButton, u"中", kRightColumn, 120, kButtonWidth, 22),
      QyMakeDialogItem(kLargeId, QyDialogItemKind::kRadioButton, u"大", kRightColumn, 144, kButtonWidth, 22),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

// The dialog owns the set from here on and frees the one it held before. A negative filter keeps
// the set as it is; otherwise entries without pattern data go too, whatever the kind.
void CSymbolListDlg::SetSymbolList(RenderParams* symbols, int kindFilter) {
  symbols_.reset(symbols);
  if (!symbols_ || kindFilter < 0) return;
  // Runs from the end because a removal shifts the later entries down; the indexes still to be
  // visited stay valid.
  for (int i = symbols_->GetPntPatCount() - 1; i >= 0; --i) {
    PntPatEntry* entry = symbols_->GetPntPatAt(i);
    if (entry == nullptr || entry->Rec.PatternData == nullptr || GetPntPatKind(&entry->Rec) != kindFilter)
      symbols_->RemovePntPat(i);
  }
}

QListWidget* CSymbolListDlg::List() const { return qobject_cast<QListWidget*>(GetDlgItem(kListId)); }

// With a base of 24, radios 0, 1 and 2 give 24, 48 and 96 pixels. A value outside that range
// counts as the middle size.
int CSymbolListDlg::IconSize() const {
  const int factor[] = {1, 2, 4};
  return baseIconSize * factor[sizeRadio >= 0 && sizeRadio <= 2 ? sizeRadio : 1];
}

bool CSymbolListDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AddLayoutAnchor(kListId, 0, 3);
  AddLayoutAnchor(1, 1, 0);
  AddLayoutAnchor(2, 1, 0);
  if (findImage) {
    for (const auto& [id, name] : {std::pair{plat::IDOK, u"ok.png"}, std::pair{plat::IDCANCEL, u"cancel.png"}})
      if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        // Leaves a margin around the square picture: a button 28 pixels high gets one of 22.
        const int side = button->height() - 6;
        SetCommandButtonImage(button, name, findImage, QSize(side, side));
      }
  }
  if (!title.empty()) setWindowTitle(ToQ(title));
  if (QListWidget* list = List()) {
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMovement(QListView::Static);
    // Red is in the lowest byte, as in a Windows COLORREF, so 0x0000FF means red and not blue as
    // it would in a QRgb.
    const QColor background(listBackground & 0xFF, (listBackground >> 8) & 0xFF, (listBackground >> 16) & 0xFF);
    list->setStyleSheet(QString("QListWidget { background: %1; }").arg(background.name()));
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  }
  for (int id : {kSmallId, kMiddleId, kLargeId}) {
    auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(id));
    if (radio == nullptr) continue;
    radio->setVisible(showSizeRadios != 0);
    radio->setEnabled(showSizeRadios != 0);
    // Relies on the three radio ids being consecutive and in order of size: 3403 - 3401 = 2 is the
    // large one. OnCommand uses the same subtraction.
    radio->setChecked(id - kSmallId == sizeRadio);
    connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
  }
  // Does the first fill, so it has to come after the list is set up and sizeRadio is known.
  OnSizeRadio();
  return true;
}

bool CSymbolListDlg::OnCommand(int commandId) {
  if (commandId >= kSmallId && commandId <= kLargeId) {
    sizeRadio = commandId - kSmallId;
    OnSizeRadio();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CSymbolListDlg::OnSizeRadio() {
  const int side = IconSize();
  if (QListWidget* list = List()) list->setIconSize(QSize(side, side));
  // The set draws its thumbnails at levels 8 to 10 for the three sizes.
  images_.reset(symbols_ ? symbols_->MakePntPatImageList(side, side, 8 + std::clamp(sizeRadio, 0, 2), nullptr, 0)
                         : nullptr);
  FillList();
}

// Searches only the rows now listed, so a code of the other group is not found. An end below the
// start is raised to the start: a range of 10050 to 0 holds just 10050.
int CSymbolListDlg::FindSymbolIndex(int code) const {
  QListWidget* list = List();
  if (list == nullptr || !symbols_) return -1;
  for (int row = 0; row < list->count(); ++row) {
    PntPatEntry* entry = symbols_->GetPntPatAt(list->item(row)->data(Qt::UserRole).toInt());
    if (entry != nullptr && code >= entry->Rec.Range0 && code <= std::max(entry->Rec.Range0, entry->Rec.Range1))
      return row;
  }
  return -1;
}

QImage CSymbolListDlg::Thumbnail(int index, int side) const {
  std::vector<std::uint32_t> pixels;
  if (!images_ || images_->Width() != side || images_->Height() != side || !images_->GetImagePixels(index, &pixels) ||
      pixels.size() != static_cast<size_t>(side) * side)
    return QImage();
  // The QImage constructor only wraps the pixel buffer, which dies with this function; copy()
  // gives the result its own memory.
  return QImage(reinterpret_cast<const uchar*>(pixels.data()), side, side, side * 4, QImage::Format_ARGB32).copy();
}

// Rebuilds all items. The first fill selects the row holding selectedCode; later fills, after a
// change of size or a resize, keep the pattern the user had selected.
void CSymbolListDlg::FillList() {
  QListWidget* list = List();
  if (list == nullptr) return;
  int keep = list->count() > 0 ? list->currentRow() : -1;
  // Read before clear() deletes the items. The pattern index is kept, not the row, and -1 matches
  // no item.
  const int keptPattern = keep >= 0 ? list->item(keep)->data(Qt::UserRole).toInt() : -1;
  list->clear();
  if (!symbols_) return;
  const int side = IconSize();
  for (int i = 0; i < symbols_->GetPntPatCount(); ++i) {
    PntPatEntry* entry = symbols_->GetPntPatAt(i);
    if (entry == nullptr || !InKindRange(entry->Rec.Range0)) continue;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumbnail(i, side))),
                                     QString::fromStdU16String(entry->Rec.Caption));
    // The index in the set, not the row: if patterns 0 and 1 are left out, row 0 holds index 2.
    item->setData(Qt::UserRole, i);
    list->addItem(item);
  }
  int row = -1;
  if (!filled_) {
    row = FindSymbolIndex(selectedCode);
  } else {
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->data(Qt::UserRole).toInt() == keptPattern) row = r;
  }
  filled_ = true;
  if (row >= 0) {
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
  }
}

void CSymbolListDlg::resizeEvent(QResizeEvent* event) {
  QyDialogBase::resizeEvent(event);
  // Resize events can arrive before OnInitDialog has filled the list; filling then would use up
  // the first fill, which selects selectedCode.
  if (filled_) FillList();
}

// The result is reset first, so OK without a selection reports code 0 and index -1. The code
// reported is the start of the pattern's range: a dialog opened with 10055 on a pattern covering
// 10050 to 10059 returns 10050 if the selection is left alone.
void CSymbolListDlg::OnOK() {
  QyWriteProfileInt(kSection, u"Radio", sizeRadio);
  selectedCode = 0;
  selectedIndex = -1;
  QListWidget* list = List();
  if (list != nullptr && list->count() > 0 && list->currentItem() != nullptr && symbols_) {
    selectedIndex = list->currentItem()->data(Qt::UserRole).toInt();
    if (PntPatEntry* entry = symbols_->GetPntPatAt(selectedIndex)) selectedCode = entry->Rec.Range0;
  }
  QyDialogBase::OnOK();
}

bool ChooseStampSymbol(QWidget* parent, RenderParams& palette, const CommandImageFinder& findImage, int* code,
                       int* sizeChoice) {
  CSymbolListDlg::RegisterTemplate();
  CSymbolListDlg dialog(parent);
  dialog.title = u"スタンプ";
  dialog.kind = 1;
  dialog.baseIconSize = 64;
  dialog.listBackground = 0xC8FFC8;
  dialog.sizeRadio = 0;
  dialog.showSizeRadios = 0;
  dialog.findImage = findImage;
  // The dialog frees the set it is given, so it gets a clone and the caller's palette stays
  // intact. The filter of -1 removes nothing; the stamps are picked out by kind = 1 when the list
  // is filled.
  dialog.SetSymbolList(CloneSymbolSet(palette), -1);
  // On cancel neither output is written, so the caller's values stay.
  if (dialog.DoModal() != plat::IDOK) return false;
  *code = dialog.selectedCode;
  *sizeChoice = dialog.sizeRadio;
  return true;
}
