#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

int OrvDb::MergeFieldDefs(OrvDb* templateTable) {
  if (templateTable == nullptr || templateTable == this) return 0;
  bool renderKey = false, renderSubKey = false;
  for (int i = 0; i < templateTable->GetFieldCount(); ++i) {
    const OrvDbField* field = templateTable->GetField(i);
    if (field == nullptr) continue;
    if (field->RenderKey) renderKey = true;
    else if (field->RenderSubKey) renderSubKey = true;
  }
  for (int i = 0; i < GetFieldCount(); ++i) {
    OrvDbField* field = GetField(i);
    if (field == nullptr) continue;
    if (renderKey) field->RenderKey = 0;
    if (renderSubKey) field->RenderSubKey = 0;
  }
  for (int i = 0; i < templateTable->GetFieldCount(); ++i) {
    const OrvDbField* field = templateTable->GetField(i);
    if (field == nullptr) continue;
    int index = FindField(field->Name);
    if (index >= 0) ReplaceFieldDef(index, field, nullptr);
    else index = AddFieldCopy(field) ? GetFieldCount() - 1 : -1;
    if (index < 0) continue;
    char16_t value[1024] = {};
    templateTable->GetCellText(i, 0, value, 1024, 0);
    SetCellParsed(index, 0, value, 0);
  }
  return 1;
}
