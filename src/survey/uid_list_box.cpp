/*
 * Holds the rows of the record list, each standing for a point record, and works out how a row
 * looks. Changes to rows, selection, scroll position or font go through Invalidate, which asks the
 * owner for a repaint unless redrawing is off. DescribeRow reads the point table afresh on each
 * call, so the rows store no survey values.
 */
#include "survey/uid_list_box.h"

#include <algorithm>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdi.h"
#include "survey/db_list_wnd.h"

namespace {

// Colour slots of the record list.
enum : int {
  kSlotListBackground = 0,
  kSlotNotSurveyed = 1,
  kSlotSelected = 2,
  kSlotIncomplete = 3,
  kSlotSurveyed = 4,
  kSlotTextNotSurveyed = 5,
  kSlotTextIncomplete = 6,
  kSlotTextSurveyed = 7,
};

// Survey status values of the field "EndFlg".
constexpr int kStatusSurveyed = 1;
constexpr int kStatusIncomplete = 2;

constexpr uint32_t kDefaultColors[UIDListBox::kColorSlots] = {
    RGB(200, 200, 220), RGB(255, 255, 255), RGB(222, 222, 255), RGB(222, 222, 200), RGB(252, 252, 220),
    RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 128, 0),     RGB(230, 230, 240), RGB(0, 0, 0),
};

}  // namespace

UIDListBox::UIDListBox(const DbListWnd* pane) : pane_(pane) {
  for (int i = 0; i < kColorSlots; ++i) colors_[i] = kDefaultColors[i];
}

void UIDListBox::SetColor(int slot, uint32_t color) {
  if (slot >= 0 && slot < kColorSlots) colors_[slot] = color;
}

uint32_t UIDListBox::GetColor(int slot) const { return slot >= 0 && slot < kColorSlots ? colors_[slot] : 0; }

void UIDListBox::SetListFont(const plat::LOGFONTW& font) {
  font_ = font;
  hasFont_ = true;
  Invalidate();
}

int UIDListBox::GetRowHeight(int row) const {
  return row >= 0 && row < GetCount() ? heights_[static_cast<size_t>(row)] : 0;
}

int UIDListBox::AddRow(int record) {
  // Both vectors grow together, since one row index reads the record and the height.
  rows_.push_back(record);
  heights_.push_back(itemHeight_);
  Invalidate();
  return GetCount() - 1;
}

void UIDListBox::ResetContent() {
  rows_.clear();
  heights_.clear();
  selected_ = -1;
  top_ = 0;
  Invalidate();
}

int UIDListBox::GetItemData(int row) const { return row >= 0 && row < GetCount() ? rows_[static_cast<size_t>(row)] : 0; }

void UIDListBox::SetCurSel(int row) {
  // A row out of range clears the selection and leaves the scroll position alone.
  selected_ = row >= 0 && row < GetCount() ? row : -1;
  const int visible = visibleRows_ ? visibleRows_() : 0;
  if (selected_ >= 0 && visible > 0) {
    if (selected_ < top_) {
      top_ = selected_;
    } else if (selected_ >= top_ + visible) {
      // Scrolls just far enough to make the row the last visible one: with 5 visible rows and top
      // 0, selecting row 7 sets top to 3.
      top_ = selected_ - visible + 1;
    }
  }
  Invalidate();
}

void UIDListBox::SetTopIndex(int row) {
  top_ = row < 0 || GetCount() == 0 ? 0 : std::min(row, GetCount() - 1);
  Invalidate();
}

void UIDListBox::SetRedraw(bool on) {
  // Requests made while redrawing is off are not queued; switching it on asks for one repaint that
  // covers them all.
  redraw_ = on;
  if (on) Invalidate();
}

void UIDListBox::Invalidate() const {
  if (redraw_ && repaint_) repaint_();
}

bool UIDListBox::DescribeRow(int row, bool selected, RowLook* look) const {
  // On a false answer the look has not been touched, so the caller must not use it.
  if (!pane_ || row < 0 || row >= GetCount()) return false;
  OrvLayer* layer = pane_->GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (!table) return false;
  const int record = rows_[static_cast<size_t>(row)];
  const int status = table->GetCellInt(table->FindField(u"EndFlg"), record, 1);
  if (selected) {
    look->background = colors_[kSlotSelected];
  } else {
    look->background = status == kStatusSurveyed     ? colors_[kSlotSurveyed]
                       : status == kStatusIncomplete ? colors_[kSlotIncomplete]
                                                     : colors_[kSlotNotSurveyed];
    const int colorField = table->FindField(u"UID@BkColor");
    // The point's own colour replaces the status colour on unselected rows only, which keeps the
    // selection visible.
    if (colorField >= 0) look->background = static_cast<uint32_t>(table->GetCellInt(colorField, record, 1));
  }
  // The text colour follows the status even on a selected row.
  look->textColor = status == kStatusSurveyed     ? colors_[kSlotTextSurveyed]
                    : status == kStatusIncomplete ? colors_[kSlotTextIncomplete]
                                                  : colors_[kSlotTextNotSurveyed];
  look->text = pane_->FindFriendlyNameField(record);
  return true;
}
