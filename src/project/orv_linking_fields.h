// The fields of layer tables that are linked to a given attribute table:
// searched over every registered project's layers and, on request, the
// layers of the shown slots of its background line set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "attrdb/orv_db_field.h"

class OrvDb;
class QyProgress;

// A field's whole link to another table as the field holds it.
struct OrvFieldLinkCopy {
  int32_t status = 0;
  int32_t mode = 0;
  std::u16string refField, dbName, keyField, mapField;
  int32_t localKey = -1, keyIndex = -1, mapIndex = -1;
  int32_t tableId = 0;
  OrvLinkMapBlock mapEntries;
};

// One field found: the layer's owner-project id and object id, the object
// kind of its table, the field's index there and its link.
struct OrvLinkingField {
  int ownerProjectId = 0;
  int layerId = 0;
  int kind = 0;
  int field = -1;
  OrvFieldLinkCopy link;
};

// Appends every field of the node, arc, polygon and point tables of the
// registered projects' layers whose link is resolved (status 2) to the
// table; with includeBackground also of the layers of the shown slots of
// each project's background line set (opened when needed), the progress
// told before every layer whose running number ANDed with its update mask
// is 1. Answers 1 when the list is not empty afterwards, 0 otherwise or when
// the progress asked to stop.
int OrvFindLinkingFields(const OrvDb* table, std::vector<OrvLinkingField>* list, int includeBackground,
                         QyProgress* progress);
