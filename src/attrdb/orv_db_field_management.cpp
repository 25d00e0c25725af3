// Field management: ensuring, redefining (with a rebuilt column when the
// storage changes), duplicating, moving and deleting fields, the field-state
// pass over render keys, and the lists of visible fields.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/expr_compiler.h"
#include "attrdb/expr_evaluator.h"
#include "attrdb/orv_db_calc_table.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_lookup.h"
#include "attrdb/orv_value_bytes.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_progress.h"

using namespace orv_value;

namespace {

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }

bool MaySubKey(int kind, int valueClass) {
  static const int nodePoint[] = {4, 7, 8, 9, 10, 12, 13, 14, 16};
  static const int arc[] = {4, 7, 8, 9, 10, 12, 16};
  static const int polygon[] = {10, 12};
  auto in = [&](const int* list, size_t n) { return std::find(list, list + n, valueClass) != list + n; };
  switch (kind) {
    case 2: case 4: return in(nodePoint, 9);
    case 1: return in(arc, 7);
    case 3: return in(polygon, 2);
    default: return false;
  }
}

}  // namespace

int OrvDb::EnsureField(const char16_t* name, int32_t type, int32_t align, int32_t charSize) {
  int index = FindField(name);
  if (index >= 0) {
    OrvDbField* f = fields_[index];
    if ((type >= 0 && type != f->Type) || (type < 0 && f->Type == -1)) {
      std::unique_ptr<OrvDbField> def(f->Clone());
      def->Type = type >= 0 ? type : 0;
      def->Align = align;
      def->CharSize = charSize;
      ReplaceFieldDef(index, def.get(), nullptr);
    }
    return index;
  }
  AddFieldNamed(type < 0 ? 0 : type, name, align, charSize);
  return GetFieldCount() - 1;
}

int OrvDb::ReplaceFieldDef(int index, const OrvDbField* definition, QyProgress* progress) {
  OrvDbField* old = GetField(index);
  if (!old || !definition) return 0;
  const int oldWidth = old->GetValueSize(), newWidth = definition->GetValueSize();
  bool rebuild = (old->GetStorageType() != definition->GetStorageType() || oldWidth != newWidth ||
                  old->HasNullFlags() != definition->HasNullFlags()) &&
                 !(oldWidth == 0 && newWidth == 0);
  const bool enumToText = old->Type == 32 && definition->Type == 0;
  if (enumToText) rebuild = true;
  if (!rebuild) {
    OrvDbField* copy = definition->Clone();
    copy->AutoNumber = definition->AutoNumber;
    copy->enumList.reset();
    if (definition->enumList) copy->enumList = std::make_unique<OrvEnumList>(*definition->enumList);
    copy->TakeStorageFrom(*old);
    fields_[index] = copy;
    const bool convertColour = newWidth > 0 && old->Type == 12 && copy->Type == 12 && old->CmykColor != copy->CmykColor;
    const bool fromCmyk = old->CmykColor != 0;
    delete old;
    ResolveFieldLinks(index);
    if (convertColour)
      for (int32_t r = -16; r <= recordCount_; ++r) {
        uint8_t* cell = copy->CellWordPtr(r);
        if (!cell) continue;
        uint32_t v = U32(cell, 0);
        SetCellInt(index, r, static_cast<int32_t>(fromCmyk ? OrvCmykToRgb(v) : OrvRgbToCmyk(v)));
      }
    SetModified(1);
    return 1;
  }
  AddFieldCopy(definition);
  const int added = GetFieldCount() - 1;
  if (definition->enumList) fields_[added]->enumList = std::make_unique<OrvEnumList>(*definition->enumList);
  fields_[added]->AutoNumber = definition->AutoNumber;
  // A linked old field reads as its stored key.
  const int depth = old->GetValueSize() > 0 ? 1 : 10;
  if (old->DbLinkStatus != 0 && old->GetValueSize() > 0) old->Type = old->GetStorageType() == 0 ? 0 : 1;
  const int64_t mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(recordCount_), 0) : 0;
  std::vector<char16_t> text(8192);
  for (int32_t r = -16; r <= recordCount_; ++r) {
    if (progress && r > 0 && (r & mask) == 1 && progress->SetProgress(r, recordCount_)) break;
    if (enumToText)
      GetCellDisplayTextAtDepth(index, r, text.data(), 8192, 0);
    else
      GetCellTextAtDepth(index, r, text.data(), 8192, depth);
    SetCellParsed(added, r, text.data(), 0);
  }
  OrvDbField* fresh = fields_[added];
  fields_.erase(fields_.begin() + added);
  fields_[index] = fresh;
  delete old;
  // Only a field of a value class the drawing takes as a key stays a main key.
  static const int keyClasses[] = {1, 4, 7, 8, 9, 10, 12, 16};
  if (fresh->RenderKey && std::find(std::begin(keyClasses), std::end(keyClasses), GetFieldValueClass(index)) ==
                              std::end(keyClasses))
    fresh->RenderKey = 0;
  const uint8_t renderKey = fresh->RenderKey;
  RefreshFieldStates(0xFFFF);
  fresh->RenderKey = renderKey;
  SetModified(1);
  return 1;
}

int OrvDb::DuplicateField(int target, int source, int flags) {
  OrvDbField* f = GetField(source);
  if (!f) return 0;
  AddFieldCopy(f);
  const int added = GetFieldCount() - 1;
  fields_[added]->AutoNumber = f->AutoNumber;
  for (int32_t r = 0; r <= recordCount_; ++r) CopyCellValue(added, r, f, r);
  if (target >= 0 && target < added) MoveField(target, added, flags);
  return 1;
}

void OrvDb::RemapAnnotationFields(const std::vector<int>& map) {
  for (OrvDbField* f : fields_) {
    if (f->Type != 25 || f->GetValueSize() == 0 || f->DbLinkStatus != 0) continue;
    auto remap = [&](int32_t row) {
      uint8_t* cell = f->CellWordPtr(row);
      if (!cell) return;
      int32_t i = I32(cell, 8);
      if (i >= 0 && i < static_cast<int32_t>(map.size())) SetI32(cell, 8, map[i]);
    };
    for (int32_t r = 0; r <= recordCount_; ++r) remap(r);
    for (int32_t r = -1; r >= -16; --r) remap(r);
  }
}

int OrvDb::MoveField(int target, int source, int flags) {
  const int count = GetFieldCount();
  if (target < 0 || target > count || source < 0 || source >= count || target == source) return 0;
  if (target == source + 1) return 0;
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  order.erase(order.begin() + source);
  const int insertAt = target > source ? target - 1 : target;
  order.insert(order.begin() + insertAt, source);
  std::vector<int> map(count);
  std::vector<OrvDbField*> moved(count);
  for (int newIndex = 0; newIndex < count; ++newIndex) {
    map[order[newIndex]] = newIndex;
    moved[newIndex] = fields_[order[newIndex]];
  }
  fields_ = moved;
  RemapAnnotationFields(map);
  RefreshFieldStates(0xFFFF);
  if (!(flags & 1)) {
    ClearLookupCache();
    ClearUndoHistory();
  }
  return 1;
}

int OrvDb::DeleteField(int index) {
  OrvDbField* f = GetField(index);
  if (!f) return 0;
  std::vector<int> map(GetFieldCount());
  for (int i = 0; i < GetFieldCount(); ++i) map[i] = i < index ? i : i - 1;
  RemapAnnotationFields(map);
  fields_.erase(fields_.begin() + index);
  delete f;
  RefreshFieldStates(0xFFFF);
  SetModified(1);
  return 1;
}

int OrvDb::RemoveField(int index, int flags) {
  if (!DeleteField(index)) return 0;
  if (!(flags & 1)) {
    ClearLookupCache();
    ClearUndoHistory();
  }
  return 1;
}

int OrvDb::DeleteAllFields() {
  for (int i = GetFieldCount() - 1; i >= 0; --i) delete fields_[i];
  fields_.clear();
  RefreshFieldStates(0xFFFF);
  SetModified(1);
  ClearLookupCache();
  ClearUndoHistory();
  return 1;
}

void OrvDb::ResolveFieldLinks(int index) {
  OrvDbField* f = GetField(index);
  if (!f) return;
  if (IsComputed(f)) {
    if (f->CalcMode == 1 || f->CalcMode == 3) OrvCalcCompile(GetCalcTable(), index);
    else if (f->CalcMode == 2) OrvCalcResolveRankSource(GetCalcTable(), index);
    return;
  }
  if (f->DbLinkStatus != 0) {
    f->DbLinkStatus = 1;
    const bool keyLookup = (f->DbLinkMode & 1) != 0;
    if (!f->DbName[0] || !f->KeyField[0] || !f->MapField[0] || (keyLookup && !f->RefField[0])) return;
    f->LinkLocalKey = keyLookup ? FindField(f->RefField) : index;
    OrvBase* project = GetOwnerProject();
    OrvDbProjectTables* tables = OrvGetDbProjectTables();
    int result = 0;
    if (project && tables) result = ResolveLinkAgainst(tables->FindDb(project, f->DbName), index);
    // The tables of every project, by name; a link the project's table left
    // unresolved (1) may still be found in the project's table folders.
    if (result != 2 && (OrvDbLinkSearchEx() & 1)) {
      if (OrvDb* found = OrvFindDbByName(f->DbName, GetObjectId(), 0)) {
        const int fromProject = result;
        result = ResolveLinkAgainst(found, index);
        if (fromProject == 1 && result != 2 && project && tables)
          ResolveLinkAgainst(tables->FindDbInFolders(project, f->DbName), index);
      }
    }
  }
  // A usable chart definition indexes its fields in this table; a note
  // definition binds its properties to this table's fields.
  if (f->Type == 26 && f->chartDef && f->chartDef->CheckDefinition() != 0) {
    OrvChartDef& chart = *f->chartDef;
    chart.FieldIndices.resize(chart.FieldNames.size());
    for (size_t k = 0; k < chart.FieldNames.size(); ++k) chart.FieldIndices[k] = FindField(chart.FieldNames[k].c_str());
  }
  if (f->Type == 27 && f->noteDef) f->noteDef->ResolveFields(this);
  if (f->Type != 1 && f->Type != 2 && f->Type != 3 && f->Type != 4 && f->Type != 8) f->AutoNumber = 0;
}

int OrvDb::RefreshStoredCalcField(int index, QyProgress* progress) {
  OrvDbField* f = GetField(index);
  if (!f || (f->CalcMode != 1 && f->CalcMode != 3) || f->Stored == 0) return 0;
  OrvCalcCompile(GetCalcTable(), index);
  std::unique_ptr<OrvDbField> active(f->Clone());
  active->Stored = 0;
  ReplaceFieldDef(index, active.get(), progress);
  std::unique_ptr<OrvDbField> suspended(GetField(index)->Clone());
  suspended->Stored = 1;
  ReplaceFieldDef(index, suspended.get(), progress);
  return 1;
}

void OrvDb::RefreshFieldStates(uint32_t flags) {
  std::vector<OrvDbField*> integerKeys, otherKeys;
  for (int i = 0; i < GetFieldCount(); ++i) {
    if (!(flags & (1u << 28))) ResolveFieldLinks(i);
    OrvDbField* f = fields_[i];
    if (!MaySubKey(objectKind_, GetFieldValueClass(i))) f->RenderSubKey = 0;
    if (f->RenderKey) {
      if (f->Type == 1 || f->Type == 32) {
        f->RenderSubKey = 0;
        integerKeys.push_back(f);
      } else {
        otherKeys.push_back(f);
      }
    }
  }
  if (!integerKeys.empty()) {
    for (size_t k = 0; k + 1 < integerKeys.size(); ++k) integerKeys[k]->RenderKey = integerKeys[k]->RenderSubKey = 0;
    for (OrvDbField* f : otherKeys) {
      f->RenderKey = 0;
      f->RenderSubKey = 1;
    }
  }
  // The row list (and a tracked table's selection) follows the live rows or
  // the layer's live objects.
  if (ownerLayer_ && layerLink_ && recordCount_ >= 1) SetRecordCount(layerLink_->GetObjectCount(objectKind_));
  GetCount(2);
  if (ownerLayer_ && layerLink_) CountValidSelected();
  SortSelection();
  if (!selection_.empty() && (selection_.front() <= 0 || selection_.back() > recordCount_)) selection_.clear();
}

int OrvDb::ListVisibleFields(int view, std::vector<int>* list, int level, int flags) const {
  list->clear();
  for (int i = 0; i < GetFieldCount(); ++i) {
    OrvDbField* f = fields_[i];
    if (!f->MeetsAccessLevel(level)) continue;
    if ((flags & 1) && !f->MeetsEditLevel(level)) continue;
    if (view >= 0 && view <= 7 && f->Hide[view] == 1) {
      uint8_t* key = view == 2 ? &f->SearchKey : view == 3 ? &f->AttachKey : nullptr;
      if (!key || !*key) continue;
      if (flags & 2) {
        *key = 0;
        continue;
      }
    }
    list->push_back(i);
  }
  return static_cast<int>(list->size());
}
