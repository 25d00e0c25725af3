/*
 * Geocodes a table record by record: joins the address text, has the dictionary parse it and look
 * it up, and writes the answer back as text. The three result fields are found or appended before
 * the loop, so their indexes serve the whole run. The selection is emptied first and filled with
 * the failures only. A cancelled run still gets its selection sorted, its table marked as modified
 * and its counts returned, from which GcBatchSummary makes the message.
 */
#include "gps/geocode/gc_batch.h"

#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "gps/geocode/orv_gc_dictionary.h"

namespace {

constexpr int kTextField = 0;
constexpr int kDecimals = 9;
constexpr std::size_t kFieldTextLimit = 256;
constexpr int kReportMask = 7;
// Coordinates inside Japan that the keep-existing option keeps.
constexpr double kMinLon = 120, kMaxLon = 148, kMinLat = 22, kMaxLat = 48;

std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

int GcEnsureField(OrvDb& table, const char16_t* name, int type, int64_t colour) {
  const int existing = table.FindField(name);
  // A field that exists keeps its type and colour.
  if (existing >= 0) return existing;
  table.AddFieldNamed(type, name, 0, 0);
  const int index = table.GetFieldCount() - 1;
  if (colour != kGcNoColour)
    if (OrvDbField* field = table.GetField(index)) {
      field->BackColorSet = 1;
      field->BackColor = static_cast<uint32_t>(colour) & 0xFFFFFF;
    }
  return index;
}

GcBatchResult GcGeocodeTable(OrvDb& table, OrvGcDictionary& dictionary, const GcBatchOptions& options,
                             const GcBatchReport& report) {
  GcBatchResult result;
  const int lat = GcEnsureField(table, kGcLatitudeField, kTextField, kGcCoordinateColour);
  const int lon = GcEnsureField(table, kGcLongitudeField, kTextField, kGcCoordinateColour);
  const int level = GcEnsureField(table, kGcLevelField, kTextField, kGcLevelColour);
  table.ResetSelection();
  for (int32_t r = 1; r <= table.GetCount(0); ++r) {
    if ((r & kReportMask) == 1 && report && report(r, table.GetCount(0))) break;
    if (options.keepExisting) {
      const double x = table.GetCellDouble(lon, r, 1), y = table.GetCellDouble(lat, r, 1);
      // Skipped records do not enter the counts. A record holding 0, 0 from an earlier failure
      // lies outside the bounds and is tried again.
      if (x > kMinLon && x < kMaxLon && y > kMinLat && y < kMaxLat) continue;
    }
    std::u16string text = options.prefix;
    for (int field : options.fields) {
      std::u16string part = table.CellDisplayText(field, r);
      if (part.size() > kFieldTextLimit) part.resize(kFieldTextLimit);
      text += part;
    }
    OrvGcAddress address;
    _FPOINT point;
    // Parsing has to come before Lookup also because it loads the cities of the prefectures it
    // tries; Lookup searches just what is loaded.
    dictionary.ParseAddress(text, address);
    const int found = dictionary.Lookup(address, point);
    ++result.processed;
    // Levels 1 to 7 carry a point. 0 and the negative levels are failures, for which zeros and an
    // empty word replace the old values.
    const bool ok = found >= kGcLevelTown && found <= kGcLevelGo;
    table.SetCellParsed(lat, r, QyFormatDouble(ok ? point.y : 0.0, kDecimals).c_str(), 0);
    table.SetCellParsed(lon, r, QyFormatDouble(ok ? point.x : 0.0, kDecimals).c_str(), 0);
    table.SetCellParsed(level, r, OrvGcLevelWord(ok ? found : 0).c_str(), 0);
    if (!ok) {
      table.AddSelected(r, 0);
      ++result.failed;
    }
  }
  table.SortSelection();
  table.SetModified(1);
  return result;
}

std::u16string GcBatchSummary(const GcBatchResult& result) {
  if (result.failed == 0) return Number(result.processed) + u" レコードの住所変換を行いました";
  return Number(result.processed) + u" レコード中 " + Number(result.failed) + u"件のデータで住所変換できませんでした";
}
