// Batch geocoding of an attribute table: every record's address (a prefix
// text followed by the texts of the chosen fields) is looked up in the
// address dictionary, and latitude, longitude and the match level word are
// written into "@緯度", "@経度" and "@マッチングレベル" (made when missing).
// Records whose address is not found end up selected.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OrvDb;
class OrvGcDictionary;

constexpr const char16_t* kGcLatitudeField = u"@緯度";
constexpr const char16_t* kGcLongitudeField = u"@経度";
constexpr const char16_t* kGcLevelField = u"@マッチングレベル";
constexpr uint32_t kGcCoordinateColour = 0xE6FFE6;
constexpr uint32_t kGcLevelColour = 0xE6E6FF;
constexpr int kGcNoColour = -1;

struct GcBatchOptions {
  std::u16string prefix;      // put in front of every address
  std::vector<int> fields;    // the address fields, in order
  bool keepExisting = false;  // skip records that hold coordinates in Japan
};

struct GcBatchResult {
  int processed = 0;
  int failed = 0;
};

// The field of that name, appended as a text field titled with the name
// when missing (its background colour set unless colour is -1).
int GcEnsureField(OrvDb& table, const char16_t* name, int type, int64_t colour);

// Reports (done, total) at records 1, 9, 17, ...; answering true cancels
// (the records up to the next report are still done).
using GcBatchReport = std::function<bool(int done, int total)>;
GcBatchResult GcGeocodeTable(OrvDb& table, OrvGcDictionary& dictionary, const GcBatchOptions& options,
                             const GcBatchReport& report);
// The summary the user sees: a short notice when all were found, else the
// counts.
std::u16string GcBatchSummary(const GcBatchResult& result);
