// The attribute database's records placed on the map as new survey points.
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "survey/attr_db_table.h"
#include "survey/survey_uid.h"

namespace {

constexpr int kExpandTextLength = 8192;
constexpr double kWest = 120.0, kEast = 150.0, kSouth = 20.0, kNorth = 60.0;

std::u16string StoredText(OrvDb& table, int field, int32_t record) {
  std::u16string buffer(kExpandTextLength + 1, u'\0');
  table.GetCellText(field, record, buffer.data(), kExpandTextLength + 1, 0);
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

namespace attr_db {

ExpandResult ExpandToMap(OrvDb& table, OrvLayer& layer) {
  ExpandResult result;
  OrvDb* points = layer.GetKindDb(kOrvKindPoint);
  const int longitude = table.FindField(u"@経度");
  const int latitude = table.FindField(u"@緯度");
  if (points == nullptr || longitude < 0 || latitude < 0) return result;
  const int64_t base = SurveyUidBase(layer);
  // Each field of the table and the point table's field it goes to (-1: not
  // copied).
  std::vector<int> target(static_cast<size_t>(table.GetFieldCount()), -1);
  for (int j = 0; j < table.GetFieldCount(); ++j) {
    const char16_t* raw = table.GetFieldName(j);
    const std::u16string name = raw != nullptr ? raw : u"";
    if (name.empty() || name[0] == u'@') continue;
    if (name[0] == u'$' || name[0] == u'#') {
      if (j < points->GetFieldCount()) target[static_cast<size_t>(j)] = j;
      continue;
    }
    const std::u16string mapped = u"#" + name;
    int at = points->FindField(mapped.c_str());
    if (at < 1) {
      if (!points->AddFieldCopy(table.GetField(j))) continue;
      at = points->GetFieldCount() - 1;
      points->SetFieldTitle(at, mapped.c_str());
    }
    target[static_cast<size_t>(j)] = at;
  }
  const int records = table.GetCount(0);
  for (int32_t r = 1; r <= records; ++r) {
    const double lon = table.GetCellDouble(longitude, r, 0);
    const double lat = table.GetCellDouble(latitude, r, 0);
    if (!(lon > kWest && lon < kEast && lat > kSouth && lat < kNorth)) continue;
    _FPOINT at;
    int zone = 0;
    if (!layer.FromLonLat(_FPOINT(lon, lat, 0), at, zone)) continue;
    const int record = layer.AddPoint(1, &at, 0);
    if (record <= 0) break;
    for (int j = 0; j < table.GetFieldCount(); ++j) {
      const int to = target[static_cast<size_t>(j)];
      if (to >= 0) points->SetCellParsed(to, record, StoredText(table, j, r).c_str(), 0);
    }
    ++result.placed;
    points->SetCellInt64(0, record, base + result.placed);
    if (result.firstRecord == 0) result.firstRecord = record;
  }
  return result;
}

}  // namespace attr_db
