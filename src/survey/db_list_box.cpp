#include "survey/db_list_box.h"

#include <algorithm>
#include <cstdio>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdi.h"
#include "survey/db_list_host.h"
#include "survey/db_list_wnd.h"
#include "survey/field_groups.h"

namespace {

// Colour slots of the field lists.
enum : int {
  kSlotSingleChoiceHeader = 0,
  kSlotMultipleChoiceHeader = 1,
  kSlotInputTitle = 2,
  kSlotReferenceHeader = 3,
  kSlotLabelBox = 4,
  kSlotRowBackground = 5,
  kSlotListBackground = 6,
  kSlotPinnedRowBackground = 9,
};

constexpr uint32_t kDefaultColors[DBListBox::kColorSlots] = {
    RGB(144, 238, 144), RGB(163, 198, 255), RGB(255, 165, 0),   RGB(239, 133, 133), RGB(217, 236, 198),
    RGB(255, 255, 255), RGB(220, 220, 200), RGB(255, 255, 204), RGB(245, 245, 224), RGB(200, 200, 200),
};

constexpr uint32_t kReferenceRowBackground = RGB(192, 192, 192);
constexpr uint32_t kDisabledRowBackground = RGB(128, 128, 128);
constexpr uint32_t kLightValueText = 0xF0FFFF;
// Normalised field types (OrvDb::GetCellType with the normalise flag).
constexpr int kTypeBool = 5;
constexpr int kTypeColor = 12;
constexpr int kCellTextLength = 256;
constexpr int kEditRow = -3;

int AlignOf(OrvDb* table, int field) {
  const OrvDbField* f = table->GetField(field);
  const int align = f ? (f->Align & 0xF) : 0;
  return align == 1 ? DBListBox::kAlignCenter : align == 2 ? DBListBox::kAlignRight : DBListBox::kAlignLeft;
}

bool IsCalculated(OrvDb* table, int field) {
  const OrvDbField* f = table->GetField(field);
  return f && (f->CalcMode == 1 || f->CalcMode == 3);
}

bool IsClassified(OrvDb* table, int field) {
  const OrvDbField* f = table->GetField(field);
  return f && f->CalcMode == 2;
}

std::u16string CellText(OrvDb* table, int field, int record) {
  char16_t buffer[kCellTextLength] = {};
  table->GetCellDisplayText(field, record, buffer, kCellTextLength, 1);
  std::u16string text(buffer);
  std::replace(text.begin(), text.end(), u'\r', u' ');
  std::replace(text.begin(), text.end(), u'\n', u' ');
  return text;
}

// A calculated field evaluated with the current record as the calculation's
// record, read from the edit row.
std::u16string CalculatedText(OrvDb* table, int field, int currentRecord) {
  const int32_t previous = table->calcRecordOverride;
  table->calcRecordOverride = currentRecord;
  std::u16string text = CellText(table, field, kEditRow);
  table->calcRecordOverride = previous;
  return text;
}

std::u16string Padded(const std::u16string& text) { return u" " + text + u" "; }

std::u16string RgbText(uint32_t color) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " RGB(%3d,%3d,%3d)", GetRValue(color), GetGValue(color), GetBValue(color));
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

int Brightness(uint32_t color) { return (GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11) / 100; }

bool IsNumberType(int type) { return type >= 1 && type <= 4; }

OrvDb* PointTableOf(const DbListWnd* pane) {
  OrvLayer* layer = pane ? pane->GetSurveyLayer() : nullptr;
  return layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
}

}  // namespace

DBListBox::DBListBox(const DbListWnd* pane, int pinnedList) : pane_(pane), pinned_(pinnedList ? 1 : 0) {
  for (int i = 0; i < kColorSlots; ++i) colors_[i] = i < 10 ? kDefaultColors[i] : 0;
}

void DBListBox::SetPinnedList(int on) {
  pinned_ = on ? 1 : 0;
  if (pinned_) stickyHeader_ = 0;
}

void DBListBox::SetColor(int slot, uint32_t color) {
  if (slot >= 0 && slot < kColorSlots) colors_[slot] = color;
}

uint32_t DBListBox::GetColor(int slot) const { return slot >= 0 && slot < kColorSlots ? colors_[slot] : 0; }

void DBListBox::SetListFont(const plat::LOGFONTW& font) {
  font_ = font;
  hasFont_ = true;
  Invalidate();
}

void DBListBox::ClearFieldStates() {
  fieldStates_.clear();
  fieldMarks_.clear();
}

int DBListBox::IsFieldEnabled(int field) const {
  auto found = fieldStates_.find(field);
  return found != fieldStates_.end() && found->second <= 0 ? 0 : 1;
}

int32_t DBListBox::GetFieldMark(int field) const {
  auto found = fieldMarks_.find(field);
  return found == fieldMarks_.end() ? -1 : found->second;
}

int DBListBox::AddRow(int code) {
  codes_.push_back(code);
  const int row = GetCount() - 1;
  if (code % 100 == 0) headerRows_.push_back(row);
  Invalidate();
  return row;
}

void DBListBox::ResetContent() {
  codes_.clear();
  headerRows_.clear();
  tooltips_.clear();
  selected_ = -1;
  top_ = 0;
  Invalidate();
}

int DBListBox::GetRowCode(int row) const { return row >= 0 && row < GetCount() ? codes_[static_cast<size_t>(row)] : 0; }

void DBListBox::SetCurSel(int row) {
  selected_ = row >= 0 && row < GetCount() ? row : -1;
  Invalidate();
}

void DBListBox::SetTopIndex(int row) {
  top_ = row < 0 || GetCount() == 0 ? 0 : std::min(row, GetCount() - 1);
  Invalidate();
}

int DBListBox::GetRowHeight(int row) const {
  return row >= 0 && row < GetCount() ? HeightOfCode(codes_[static_cast<size_t>(row)]) : 0;
}

int DBListBox::GetTotalHeight() const {
  int total = 0;
  for (int row = 0; row < GetCount(); ++row) total += GetRowHeight(row);
  return total;
}

int DBListBox::HeightOfCode(int code) const {
  if (!pane_) return 0;
  const std::vector<FieldGroup>& groups = pane_->GetFieldGroups();
  const int g = FieldRowGroup(code), m = FieldRowMember(code);
  if (g < 0 || g >= static_cast<int>(groups.size())) return 0;
  const FieldGroup& group = groups[static_cast<size_t>(g)];
  const int dpi = pane_->Host().GetScreenDpi();
  const int full = rowHeight_ * dpi / 96;
  if (m == 0) {
    if (group.kind == kFieldGroupInput) return group.closed ? 0 : full;
    return rowHeight_ * dpi * 4 / 480;
  }
  if (group.closed) return 0;
  if (m > static_cast<int>(group.members.size())) return full;
  OrvDb* table = PointTableOf(pane_);
  const int companion = FindCompanionField(table, group.members[static_cast<size_t>(m - 1)]);
  return companion >= 0 && HasVDivOption(table, companion) ? 2 * full : full;
}

void DBListBox::SetRedraw(bool on) {
  redraw_ = on;
  if (on) Invalidate();
}

void DBListBox::Invalidate() const {
  if (redraw_ && repaint_) repaint_();
}

std::u16string DBListBox::GetRowTooltip(int row) const {
  auto found = tooltips_.find(row);
  return found == tooltips_.end() ? std::u16string() : found->second;
}

std::u16string DBListBox::TooltipOf(const RowLook& look) { return look.label + u" " + look.value; }

bool DBListBox::DescribeRow(int row, bool asHeader, RowLook* look) const {
  OrvDb* table = PointTableOf(pane_);
  if (!table || row < 0 || row >= GetCount()) return false;
  const std::vector<FieldGroup>& groups = pane_->GetFieldGroups();
  const int code = codes_[static_cast<size_t>(row)];
  const int g = FieldRowGroup(code);
  const int m = asHeader ? 0 : FieldRowMember(code);
  if (g < 0 || g >= static_cast<int>(groups.size())) return false;
  const FieldGroup& group = groups[static_cast<size_t>(g)];
  if (m > static_cast<int>(group.members.size())) return false;
  const int current = pane_->GetCurrentRecord();

  *look = RowLook();
  const uint32_t rowBackground = colors_[pinned_ ? kSlotPinnedRowBackground : kSlotRowBackground];
  look->background = rowBackground;
  look->valueColor = 0;

  if (m == 0) {
    look->header = true;
    look->endEllipsis = false;
    look->align = AlignOf(table, group.field);
    look->value = group.label;
    switch (group.kind) {
      case kFieldGroupSingleChoice:
        look->background = colors_[kSlotSingleChoiceHeader];
        look->underlined = group.required != 0;
        break;
      case kFieldGroupMultipleChoice:
        look->background = colors_[group.members.size() == 1 ? kSlotInputTitle : kSlotMultipleChoiceHeader];
        look->underlined = group.required != 0;
        break;
      case kFieldGroupInput:
        look->background = colors_[kSlotListBackground];
        look->label = group.label;
        look->value = Padded(CellText(table, group.field, kEditRow));
        look->inputBox = true;
        break;
      default:
        look->background = colors_[kSlotReferenceHeader];
        break;
    }
    if (group.closed) look->marker = u">>";
    else if (group.collapsible) look->marker = u"<<";
    return true;
  }

  const int field = group.members[static_cast<size_t>(m - 1)];
  const OrvDbField* definition = table->GetField(field);
  const int type = table->GetCellType(field, 1, 1);
  const int align = AlignOf(table, field);
  look->align = align;
  const char16_t* name = table->GetFieldName(field);
  look->label = name && name[0] ? std::u16string(name + 1) : std::u16string();
  if (table->GetFieldLinkStatus(field) > 0) {
    // A lookup shows the record's own text; a dictionary field holds its key
    // in the edit row, whose text is the choice just made.
    const bool lookup = definition && (definition->DbLinkMode & 1) != 0;
    look->value = Padded(CellText(table, field, lookup ? current : kEditRow));
  } else if (type == kTypeBool) {
    look->check = table->GetCellInt(field, kEditRow, 1) != 0;
  } else if (type == kTypeColor) {
    look->hasSwatch = true;
    look->swatch = static_cast<uint32_t>(table->GetCellInt(field, kEditRow, 1));
    look->value = RgbText(look->swatch);
    if (Brightness(rowBackground) < 128) look->valueColor = kLightValueText;
    if (align == kAlignLeft) look->align = kAlignCenter;
  } else if (IsCalculated(table, field)) {
    look->value = Padded(CalculatedText(table, field, current));
  } else if (IsNumberType(type)) {
    look->value = u" " + CellText(table, field, kEditRow);
    if (align == kAlignLeft) look->align = kAlignRight;
  } else {
    look->value = Padded(CellText(table, field, kEditRow));
  }
  look->underlined = definition && definition->MarkWhite;
  if (group.kind == kFieldGroupReference || group.kind == kFieldGroupInput) look->background = kReferenceRowBackground;
  if (definition && definition->BackColorSet) look->background = definition->BackColor;
  auto state = fieldStates_.find(field);
  if (state != fieldStates_.end() && state->second <= 0) look->background = kDisabledRowBackground;
  const int32_t mark = GetFieldMark(field);
  if (mark != -1) look->background = static_cast<uint32_t>(mark);

  const int companion = FindCompanionField(table, field);
  if (companion >= 0) {
    look->hasCompanion = true;
    look->vdiv = HasVDivOption(table, companion);
    const int companionType = table->GetCellType(companion, 1, 1);
    if (companionType == kTypeBool) {
      look->companionCheck = table->GetCellInt(companion, kEditRow, 1) != 0;
    } else if (companionType == kTypeColor) {
      look->companionHasSwatch = true;
      look->companionSwatch = static_cast<uint32_t>(table->GetCellInt(companion, kEditRow, 1));
      look->companionValue = RgbText(look->companionSwatch);
    } else if (table->GetFieldLinkStatus(companion) > 0 || IsCalculated(table, companion) ||
               IsClassified(table, companion)) {
      look->companionValue = Padded(CellText(table, companion, current));
    } else if (IsNumberType(companionType)) {
      look->companionValue = u" " + CellText(table, companion, kEditRow);
    } else {
      look->companionValue = Padded(CellText(table, companion, kEditRow));
    }
  }
  return true;
}
