// Keyed placemark names and descriptions: objects named by their class code
// and element id, described by a small table of class code and name.
#include <cstdio>
#include <string>

#include "attrdb/orv_db.h"
#include "exchange/kml_export.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_write.h"
#include "platform/plat_utf8.h"

namespace {

char16_t KindLetter(int kind) {
  if (kind == kOrvKindArc) return u'c';
  if (kind == kOrvKindPolygon) return u's';
  return u'p';
}

std::u16string ValueOf(OrvDb* db, int field, int record) {
  return db && field >= 0 ? db->CellText(field, record) : std::u16string();
}

}  // namespace

void KmlKeyedDescription(OrvLayer* layer, int kind, int record, int classField, int nameField, int elementField,
                         std::u16string* key, std::u16string* description) {
  OrvDb* db = layer->GetKindDb(kind);
  const std::u16string classCode = ValueOf(db, classField, record);
  const std::u16string elementId = ValueOf(db, elementField, record);
  const std::u16string name = ValueOf(db, nameField, record);
  char head[64];
  std::snprintf(head, sizeof head, "%c_%u_", static_cast<char>(KindLetter(kind)),
                static_cast<unsigned>(layer->GetObjectId()));
  *key = plat::FromUtf8(head);
  if (!classCode.empty() && !elementId.empty()) {
    *key += classCode + u"_" + elementId;
  } else {
    *key += plat::FromUtf8(std::to_string(record));
  }
  description->clear();
  if (classField < 0 || (classCode.empty() && name.empty())) return;
  // Values are escaped as HTML, so that none can end the CDATA section
  // ("]]>" becomes "]]&gt;") or add markup to the table.
  *description = u"<![CDATA[<table>";
  for (const std::u16string* value : {&classCode, &name}) {
    if (!value->empty()) *description += u"<tr><td style=\"width:200px;\">" + QyXmlEscape(*value, 1) + u"</td></tr>";
  }
  *description += u"</table>]]>";
}
