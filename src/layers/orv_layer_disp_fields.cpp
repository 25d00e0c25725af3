// The display-field map of a layer's attribute table: which fields give the
// font, size, rotation, mask, alignment, colour, circles, arrows, text box,
// chart, scale control and notes of a kind, and which ordinary value fields
// are shown.
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "layers/orv_layer.h"

namespace {

// Whether a field takes part for the role (0 front, 1 back, 2 quick
// display, 3 front or back).
bool TakesPart(const OrvDbField& field, int role) {
  switch (role) {
    case 0: return field.DispKeyF != 0;
    case 1: return field.DispKeyB != 0;
    case 2: return field.Qdisp != 0;
    case 3: return field.DispKeyF != 0 || field.DispKeyB != 0;
    default: return false;
  }
}

}  // namespace

int OrvLayer::MapDispFields(int kind, OrvDispFieldMap* map, int* fields, int maxFields, int role,
                            const uint8_t* select, uint32_t hideMask, int level) const {
  const OrvDb* table = GetKindDb(kind);
  if (table == nullptr) return 0;
  OrvDispFieldMap local;
  OrvDispFieldMap& m = map ? *map : local;
  std::memset(&m, 0xFF, sizeof m);
  m.TextAttribCount = 0;
  m.TextAttribBCount = 0;
  int listed = 0;
  const int count = table->GetFieldCount();
  for (int i = 0; i < count; ++i) {
    const OrvDbField* field = table->GetField(i);
    if (field == nullptr) continue;
    if (select != nullptr ? select[i] == 0 : !TakesPart(*field, role)) continue;
    const int32_t type = field->Type;
    switch (type) {
      case 11: m.Font = i; break;
      case 12: m.Color = i; break;
      case 13: m.TextSize = i; break;
      case 14: m.Mask = i; break;
      case 15: m.TextAlign = i; break;
      case 16:
        if (role != 2) m.Rotation = i;
        break;
      case 17:
        for (int32_t& circle : m.Circle) {
          if (circle >= 0) continue;
          circle = i;
          break;
        }
        break;
      case 18: m.ArcArrow = i; break;
      case 22: m.TextBox = i; break;
      case 24: m.ScaleCtrl = i; break;
      case 26: m.Chart = i; break;
      case 25:
        if (m.TextAttribCount < OrvDispFieldMap::kMaxTextAttrib) m.TextAttrib[m.TextAttribCount++] = i;
        break;
      case 27:
        // Only a field whose link to its table is active.
        if (field->DbLinkStatus == 2 && m.TextAttribBCount < OrvDispFieldMap::kMaxTextAttrib)
          m.TextAttribB[m.TextAttribBCount++] = i;
        break;
      default: {
        const bool ordinary = (type >= 0 && type <= 9) || type == 23 || type == 32;
        if (!ordinary || fields == nullptr || listed >= maxFields - 1) break;
        if (field->ExOpt1 != 0 && (hideMask & OrvDbProtectionMask) != 0) break;
        if (level >= 0 && !field->MeetsAccessLevel(level)) break;
        fields[listed++] = i;
        break;
      }
    }
  }
  if (fields != nullptr && maxFields > 0) fields[listed] = -1;
  return listed;
}
