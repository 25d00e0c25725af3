/*
 * Finds the highest UID in use by scanning the point table, either to number a new point or to
 * tell the base; nothing is stored, so repeated calls agree until a UID is written.
 */
#include "survey/survey_uid.h"

#include <algorithm>
#include <string>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

int64_t NextSurveyUid(OrvMgr* project, OrvLayer& layer, int record) {
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  if (!table) return 0;
  int64_t highest = table->GetParamInt64(u"UIDBase", 0);
  const int pointCount = layer.GetCount(kOrvKindPoint, 1);
  for (int p = 1; p <= pointCount; ++p) {
    // The record being numbered is left out, so its own old value cannot push the number up.
    if (p != record) highest = std::max(highest, table->GetCellInt64(0, p, 1));
  }
  const std::u16string deletedTitle = u"@@" + layer.GetTitle();
  OrvLayer* deleted = project ? project->FindLayer(deletedTitle.c_str()) : nullptr;
  // With base 10, other points up to 12 and deleted ones up to 15, the answer is 16.
  OrvDb* deletedTable = deleted && deleted != &layer ? deleted->GetKindDb(kOrvKindPoint) : nullptr;
  if (deletedTable) {
    const int deletedCount = deleted->GetCount(kOrvKindPoint, 1);
    for (int p = 1; p <= deletedCount; ++p) highest = std::max(highest, deletedTable->GetCellInt64(0, p, 1));
  }
  return highest + 1;
}

int64_t SurveyUidBase(OrvLayer& layer) {
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  if (table == nullptr) return 0;
  int64_t base = table->GetParamInt64(u"UIDBase", 0);
  const int count = layer.GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) base = std::max(base, table->GetCellInt64(0, n, 1));
  return base;
}
