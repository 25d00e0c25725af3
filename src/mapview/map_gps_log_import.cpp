/*
 * Turns the bytes of a track file into a list of points, choosing the parser by each line's first
 * character, and merges the list into the project's trace layer, which is made on first need. The
 * import command closes the GPS window's log, reads the whole file into memory, parses it, reopens
 * the log and only then touches the project. Duplicates are dropped at two stages: an NMEA
 * position equal to the last point is left out while reading, and a point whose time and position
 * the layer already holds is left out while adding. NMEA sentences need the factory kept in a
 * file-wide variable; while it is null they give no points.
 */
#include "mapview/map_gps_log_import.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_view_commands.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

MapNmeaReaderFactory g_nmeaFactory = nullptr;

// About 0.1 mm on the ground, so only positions that are numerically the same count as equal.
// KeyOf uses the same value as its grid step.
constexpr double kSamePosition = 1e-9;  // degrees
constexpr int kMaxTokens = 10;
constexpr int kMinTokens = 8;
constexpr size_t kLineBuffer = 4096;
constexpr int kNoticeSeconds = 7;
constexpr int kPointKindState = 1;
constexpr int kNoTemplate = -999;
constexpr char16_t kCannotOpen[] = u"指定のファイルを開くことができません ";
constexpr char16_t kNoData[] = u"有効なデータはありませんでした ";

// At most kMaxTokens non-empty tokens between the separators.
std::vector<std::string> Tokens(const std::string& line, const char* separators) {
  // Adjacent separators collapse: "a,,b" gives the two tokens "a" and "b", so callers index by
  // position among the non-empty tokens.
  std::vector<std::string> tokens;
  size_t at = 0;
  while (tokens.size() < kMaxTokens && at < line.size()) {
    const size_t start = line.find_first_not_of(separators, at);
    if (start == std::string::npos) break;
    const size_t end = line.find_first_of(separators, start);
    tokens.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // A token without a closing separator runs to the end of the line and ends the scan.
    at = end == std::string::npos ? line.size() : end;
  }
  return tokens;
}

// A decimal number with an optional fraction; what is not a number reads as 0.
double Number(const std::string& text) { return std::atof(text.c_str()); }
int Integer(const std::string& text) { return std::atoi(text.c_str()); }

// "@1,lon,lat,alt,...,hhmmss,yyyymmdd[,value]"
bool ReadOwnLogLine(const std::string& line, GpsTracePoint* p) {
  const std::vector<std::string> t = Tokens(line, ",\t\r\n");
  // The date at index 7 is the last required token; the value at index 8 is optional, and this
  // test keeps the fixed indexes below in range.
  if (t.size() < kMinTokens) return false;
  p->lon = Number(t[1]);
  p->lat = Number(t[2]);
  p->alt = Number(t[3]);
  const int time = Integer(t[6]), date = Integer(t[7]);
  // The digits are split by division: 20240315 gives 2024, 3 and 15, and "093005", read as 93005,
  // gives 9, 30 and 5, so the lost leading zero does not matter.
  p->time = OrvDateFromParts(date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100);
  p->value = t.size() > 8 ? Number(t[8]) : 0;
  return true;
}

// The hemisphere letter with whole degrees, and the minutes.
double HemisphereDegrees(const std::string& letterAndDegrees, const std::string& minutes, char negative) {
  // substr(1) below would throw on an empty string.
  if (letterAndDegrees.empty()) return 0;
  // "N35" with "30.000" gives 35 + 30 / 60 = 35.5; "W139" with "45.000" gives 139.75, negated
  // because W is the negative letter. A letter other than the negative one leaves the value
  // positive.
  const double value = Number(letterAndDegrees.substr(1)) + Number(minutes) / 60;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letterAndDegrees[0])));
  return letter == negative ? -value : value;
}

// "Trackpoint N35 30.000 E139 45.000 date time altitude ..."
bool ReadTrackpointLine(const std::string& line, GpsTracePoint* p) {
  const std::vector<std::string> t = Tokens(line, " \t\r\n");
  if (t.size() < kMinTokens || !plat::EqualIgnoreCase(plat::FromUtf8(t[0]), u"Trackpoint")) return false;
  p->lat = HemisphereDegrees(t[1], t[2], 'S');
  p->lon = HemisphereDegrees(t[3], t[4], 'W');
  p->alt = Number(t[7]);
  // The space is a separator here, so date and time arrive as two tokens and are joined again for
  // the parser. The point's value stays 0.
  p->time = OrvParseDateTime(plat::FromUtf8(t[5] + " " + t[6]).c_str(), 0);
  return true;
}

bool SamePlace(const GpsTracePoint& a, const GpsTracePoint& b) {
  return std::fabs(a.lon - b.lon) < kSamePosition && std::fabs(a.lat - b.lat) < kSamePosition;
}

}  // namespace

// The former factory is returned so that a caller can put it back later.
MapNmeaReaderFactory MapSetNmeaReaderFactory(MapNmeaReaderFactory factory) {
  const MapNmeaReaderFactory previous = g_nmeaFactory;
  g_nmeaFactory = factory;
  return previous;
}

int ReadGpsLogLine(const std::string& raw, MapNmeaReader* nmea, std::vector<GpsTracePoint>& points) {
  const std::string line = raw.substr(0, kLineBuffer - 1);
  if (line.empty()) return 0;
  GpsTracePoint p;
  if (line[0] == '$') {
    // A 0 from the reader need not mean a bad sentence: its epoch may simply still be open.
    if (nmea == nullptr || !nmea->ReadSentence(line, &p)) return 0;
    // Only the last point is compared, so a receiver standing still gives one point with the first
    // time, while a later return to an earlier place is kept.
    if (!points.empty() && SamePlace(points.back(), p)) return 0;
  } else if (line[0] == '@') {
    if (!ReadOwnLogLine(line, &p)) return 0;
  } else if (!ReadTrackpointLine(line, &p)) {
    return 0;
  }
  points.push_back(p);
  return 1;
}

void ReadGpsLogText(const std::string& bytes, MapNmeaReader* nmea, std::vector<GpsTracePoint>& points) {
  size_t at = 0;
  while (at < bytes.size()) {
    // Lines are split at the line feed alone. A carriage return left at the end is a separator to
    // both text forms, so it does not stick to their last token.
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    ReadGpsLogLine(bytes.substr(at, end - at), nmea, points);
    at = end + 1;
  }
  // The epoch the last sentences opened.
  GpsTracePoint last;
  // Must follow the last line, since the reader holds back the final epoch until asked. The point
  // gets the same standing-still test as those read line by line.
  if (nmea != nullptr && nmea->Finish(&last) && !(!points.empty() && SamePlace(points.back(), last))) points.push_back(last);
}

// ---- the trace layer of the project ----

namespace {

// A point's time and position on a grid of the comparison tolerance.
using TraceKey = std::tuple<double, long long, long long>;
// Whole grid numbers give the set a strict order, which a comparison with a tolerance could not.
// Longitude 139.75 becomes 139750000000; the time has to match exactly.
TraceKey KeyOf(double time, double lon, double lat) {
  return {time, std::llround(lon / kSamePosition), std::llround(lat / kSamePosition)};
}

OrvLayer* MakeTraceLayer(OrvMgr& project) {
  auto* layer = new OrvLayer;
  layer->SetTitle(kGpsTraceTitle);
  layer->SetCoordType(kCoordDegrees);
  layer->SetDatum(1);  // JGD2000
  auto* table = new OrvDb;
  // The field order matters: AppendGpsTrace addresses the time as column 0 and the value as column
  // 1.
  table->AddFieldNamed(kOrvFieldReal, u"Time", 0, 0);
  table->AddFieldNamed(kOrvFieldReal, u"Value", 0, 0);
  layer->SetKindDb(kOrvKindPoint, table, 1);
  project.AddLayer(layer);
  project.RebuildLayerList();
  return layer;
}

}  // namespace

// Returns the number of points really added, not the number passed in. Without a project both
// outputs are left untouched; with one, the layer is made even for an empty list.
int OrvMgrCommandProject::AppendGpsTrace(const std::vector<GpsTracePoint>& points, int* layerId, QyDRect* bounds) {
  if (project_ == nullptr) return 0;
  OrvLayer* layer = project_->FindLayer(kGpsTraceTitle);
  const bool made = layer == nullptr;
  if (made) layer = MakeTraceLayer(*project_);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  // Points already in the trace with the same time and position are not
  // added again, so that importing a file twice keeps one copy.
  std::set<TraceKey> present;
  // Record numbers start at 1, and a number without a record is skipped. A layer without a table
  // counts as having time 0 throughout.
  const int existing = layer->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= existing; ++n)
    if (const OrvPointRecord* p = layer->GetPoint(n, 0))
      present.insert(KeyOf(table != nullptr ? table->GetCellDouble(0, n, 0) : 0, p->P[0], p->P[1]));
  int added = 0;
  for (const GpsTracePoint& point : points) {
    // The insert both tests and records the key, so a point repeated within the same import is
    // dropped as well as one already in the layer.
    if (!present.insert(KeyOf(point.time, point.lon, point.lat)).second) continue;
    const _FPOINT at(point.lon, point.lat, point.alt);
    const int n = layer->AddPoint(kPointKindState, &at, kNoTemplate);
    if (n <= 0) continue;
    ++added;
    if (table != nullptr) {
      table->SetCellDouble(0, n, point.time);
      table->SetCellDouble(1, n, point.value);
    }
  }
  layer->SetStatus(1);
  QyDRect rect;
  const int hasRect = layer->GetBoundingRect(kOrvKindPoint, 0, 0, rect);
  if (made && hasRect) {
    // A new layer's extent is its points'.
    const _FPOINT corners[4] = {{rect.x1, rect.y1}, {rect.x1, rect.y2}, {rect.x2, rect.y2}, {rect.x2, rect.y1}};
    // The layer was made in degrees, so both corner sets take the same values. A layer that
    // existed before keeps its own extent.
    for (int i = 0; i < 4; ++i) layer->Block().RectQP[i] = layer->Block().DegQP[i] = corners[i];
    layer->Recompute();
  }
  // The rectangle comes from the layer, so the view zooms to the trace and not just to this
  // import.
  if (bounds != nullptr) *bounds = hasRect ? rect : QyDRect();
  if (layerId != nullptr) *layerId = layer->GetObjectId();
  return added;
}

void OrvMgrCommandProject::ClearGpsTrace() {
  if (project_ == nullptr) return;
  // The layer itself stays in the project, and the next import finds it again by its title.
  if (OrvLayer* layer = project_->FindLayer(kGpsTraceTitle)) layer->ClearPoints();
}

// ---- the commands ----

using namespace command_result;

int MapGpsLogCommands::OnGpsLogTrace() {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kNotAvailableNow;
  const std::u16string last = QyGetProfileString(kGpsLogSection, kGpsLogKey, u"");
  const std::u16string path = shell_.AskOpenFileName(u"log", last, kGpsLogFilter);
  if (path.empty()) return kCancelled;
  // Stored before the file is opened, so the next dialog starts from this path even if opening
  // fails.
  QyWriteProfileString(kGpsLogSection, kGpsLogKey, path.c_str());
  // Today's log of the GPS window is closed while it is read.
  shell_.CloseGpsLog();
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) {
    // Each way out after CloseGpsLog has to reopen the log, or the GPS window would stay without
    // one.
    shell_.OpenGpsLog();
    shell_.ShowPopupNotice(kCannotOpen + path, kNoticeSeconds);
    return kNotAvailableNow;
  }
  std::string bytes(static_cast<size_t>(file->GetLength()), '\0');
  // Cut to the bytes actually read, so that a short read leaves no zero bytes to be parsed.
  bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  file->Close();
  // The file is let go before OpenGpsLog below, because the chosen file may be that very log.
  file.reset();
  // A new reader for each import keeps fix data of one file out of the next.
  std::unique_ptr<MapNmeaReader> nmea = g_nmeaFactory != nullptr ? g_nmeaFactory() : nullptr;
  std::vector<GpsTracePoint> points;
  ReadGpsLogText(bytes, nmea.get(), points);
  shell_.OpenGpsLog();
  if (points.empty()) shell_.ShowPopupNotice(kNoData + path, kNoticeSeconds);
  int layerId = 0;
  QyDRect bounds;
  const int added = project->AppendGpsTrace(points, &layerId, &bounds);
  view_.MakeLayerCurrent(layerId);
  view_.ZoomToDataRect(bounds);
  view_.Redraw();
  shell_.SetProjectModified();
  char count[32];
  std::snprintf(count, sizeof count, "%d", added);
  shell_.ShowPopupNotice(plat::FromUtf8(count) + u" 点　取り込みました (" + path + u")", kNoticeSeconds);
  return kDone;
}

int MapGpsLogCommands::OnGpsLogClear() {
  if (MapCommandProject* project = view_.Project()) project->ClearGpsTrace();
  view_.Redraw();
  return kDone;
}
