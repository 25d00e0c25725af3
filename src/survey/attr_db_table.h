// The table of the attribute database dialog: a table of the dialog's own
// made from a survey layer's point table (its fields by name, width and
// visibility, each live record's shown texts, calculated fields with the
// values they compute now), and the dialog's data state, which tells how
// far the records have come on the way to the map.
#pragma once
#include <memory>

class OrvDb;
class OrvLayer;

namespace attr_db {

constexpr char16_t kCheckField[] = u"@Check";

// The data state: 0 no table or no record, 1 records, 2 a record with both
// "@緯度" and "@経度" above 0, 3 as 2 with that record's "@Check" above 0.
// The last such record decides between 2 and 3.
constexpr int kNoRecords = 0;
constexpr int kHasRecords = 1;
constexpr int kHasCoordinates = 2;
constexpr int kChecked = 3;
int DataState(OrvDb* table);

// Whether the dialog's grid edits a cell of the field in place: never for a
// field linked with status 2, a calculated field or one that stores no
// value; by type then: a text without Ctrl unless it is multi-line; whole
// numbers, fractions, decimals and dates always; reals and angles without
// Ctrl unless shown in hexadecimal; any other type never.
bool EditsInPlace(OrvDb& table, int field, bool ctrl);

// A text table of the source's fields and live records; the caller owns it.
std::unique_ptr<OrvDb> TableFromRecords(OrvDb& source);

// Places the records of the table whose "@経度" and "@緯度" lie strictly
// inside 120..150 and 20..60 as new points of the survey layer (converted
// into its coordinate system), numbered from one above the layer's UID base.
// Fields named with '@' are not copied; '$' and '#' fields go to the point
// table's field at the same position (none when it has no such position);
// any other field N goes to the field "#N", made once from N's definition.
// The number placed and the first new point's record.
struct ExpandResult {
  int placed = 0;
  int firstRecord = 0;
};
ExpandResult ExpandToMap(OrvDb& table, OrvLayer& layer);

}  // namespace attr_db
