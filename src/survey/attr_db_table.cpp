#include "survey/attr_db_table.h"

#include <algorithm>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "survey/coordinate_fields.h"

namespace attr_db {

int DataState(OrvDb* table) {
  if (table == nullptr || table->GetCount(0) < 1) return kNoRecords;
  int state = kHasRecords;
  const int latitude = table->FindField(coord_setup::kLatitudeField);
  const int longitude = table->FindField(coord_setup::kLongitudeField);
  if (latitude < 0 || longitude < 0) return state;
  const int check = table->FindField(kCheckField);
  const int32_t count = table->GetCount(0);
  for (int32_t r = 1; r <= count; ++r) {
    if (table->GetCellDouble(latitude, r, 1) <= 0 || table->GetCellDouble(longitude, r, 1) <= 0) continue;
    const int checked = check < 0 ? 0 : table->GetCellInt(check, r, 1);
    state = checked > 0 ? kChecked : kHasCoordinates;
  }
  return state;
}

bool EditsInPlace(OrvDb& table, int field, bool ctrl) {
  const OrvDbField* f = table.GetField(field);
  if (f == nullptr || table.GetFieldLinkStatus(field) == 2) return false;
  if (f->CalcMode == 1 || f->CalcMode == 3 || f->GetValueSize() <= 0) return false;
  constexpr int kMultiLine = 16;
  switch (f->Type) {
    case kOrvFieldString:
      return !ctrl && f->Align != kMultiLine;
    case kOrvFieldInteger:
    case kOrvFieldIntegerZeroForward:
    case kOrvFieldInteger64:
    case kOrvFieldFraction:
    case kOrvFieldDecimal:
    case kOrvFieldDateTime:
      return true;
    case kOrvFieldReal:
    case kOrvFieldRotation:
      return !ctrl && (f->DispFlags & kOrvDispHex) == 0;
    default:
      return false;
  }
}

std::unique_ptr<OrvDb> TableFromRecords(OrvDb& source) {
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(source.GetTitle().c_str());
  const int fields = source.GetFieldCount();
  for (int i = 0; i < fields; ++i) {
    const OrvDbField* from = source.GetField(i);
    const char16_t* name = source.GetFieldName(i);
    const int charSize = from ? std::max(from->CharSize, 1) : 16;
    table->AddFieldNamed(kOrvFieldString, name ? name : u"", from ? from->Align : 0, charSize);
    if (OrvDbField* to = table->GetField(table->GetFieldCount() - 1); to && from)
      std::copy(from->Hide, from->Hide + 8, to->Hide);
  }
  const int32_t count = source.GetCount(0);
  int32_t n = 0;
  for (int32_t r = 1; r <= count; ++r) {
    if (!source.IsRecordLive(r)) continue;
    table->SetRecordCount(++n);
    for (int i = 0; i < fields; ++i) {
      const std::u16string text = source.CellDisplayText(i, r);
      if (!text.empty()) table->SetCellParsed(i, n, text.c_str(), 0);
    }
  }
  table->ClearModified();
  return table;
}

}  // namespace attr_db
