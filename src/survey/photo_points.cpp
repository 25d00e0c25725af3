// Survey points made from photos that carry a GPS position: one new point
// per photo with the next UID, the photo copied into its record folder, and
// a shooting-direction arc when the photo records its image direction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "attrdb/orv_db.h"
#include "survey/survey_uid.h"
#include "foundation/qy_folder.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "survey/attachment_strip.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folders.h"

namespace {

constexpr char16_t kSection[] = u"JpegPnt";
constexpr char16_t kPathKey[] = u"JpegPath";
constexpr char16_t kFilter[] = u"JPEGファイル（位置情報つき）|*.jpg||";
// Escape asks before the run stops.
constexpr int kProgressFlags = 17;
constexpr double kDirectionLength = 5.0;  // metres
constexpr int kArcUidField = 0, kArcPathField = 1;


// "<UID>-YYYYMMDD-hhmmss.jpg" at the local time.
std::u16string PhotoName(const std::u16string& uid, int64_t nowMs) {
  const std::time_t time = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::snprintf(text, sizeof text, "-%04d%02d%02d-%02d%02d%02d.jpg", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return uid + plat::FromUtf8(text);
}

// The photo's copy in the record folder; "" when it could not be made.
std::u16string CopyIntoRecordFolder(DbListWnd& pane, OrvLayer* layer, int record, const std::u16string& photo) {
  const std::u16string uid = pane.GetRecordUid(record);
  const std::u16string folder = GetRecordFolderPath(layer, uid, record, 0);
  if (folder.empty() || !QyCreateFolderTree(folder)) return {};
  const std::u16string copy = folder + u"/" + PhotoName(uid, pane.Host().NowMs());
  std::error_code error;
  std::filesystem::copy_file(plat::ToOsPath(photo), plat::ToOsPath(copy),
                             std::filesystem::copy_options::overwrite_existing, error);
  return error ? std::u16string() : copy;
}

// The ground spans of the direction length at the point: the length itself
// in a metric system, degrees east-west and north-south in a degree system.
void DirectionSpans(OrvLayer* layer, const _FPOINT& at, double* eastWest, double* northSouth) {
  *eastWest = *northSouth = kDirectionLength;
  if (!layer->IsDegrees()) return;
  double metresEast = 0, metresNorth = 0;
  layer->DegreeSpanToMetres(1.0, &metresEast, &metresNorth, &at);
  if (metresEast > 0) *eastWest = kDirectionLength / metresEast;
  if (metresNorth > 0) *northSouth = kDirectionLength / metresNorth;
}

void AddDirectionArc(DbListWnd& pane, OrvLayer* layer, int record, const _FPOINT& at, double direction,
                     const std::u16string& photo) {
  double eastWest = 0, northSouth = 0;
  DirectionSpans(layer, at, &eastWest, &northSouth);
  const double angle = (90.0 - direction) / 180.0 * std::numbers::pi;
  const _FPOINT ends[2] = {at, _FPOINT(at.x + std::cos(angle) * eastWest, at.y + std::sin(angle) * northSouth)};
  // The fields first: a table that gains them after the arc was added would
  // leave the arc's record without its UID and photo.
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  const bool stored = EnsurePhotoDirectionFields(arcs);
  const int arc = layer->AddArc(ends, 2, 0, 0);
  if (arc <= 0) return;
  pane.MarkRecordChanged(record);
  if (!stored) return;
  arcs->SetCellParsed(kArcUidField, arc, pane.GetRecordUid(record).c_str(), 0);
  arcs->SetCellParsed(kArcPathField, arc, photo.c_str(), 0);
}

}  // namespace

int RunJpegPnt(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetProject() ? pane.Shell().GetSurveyLayer(pane.GetProject()) : nullptr;
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return command_result::kNotAvailableNow;
  DbListShell& shell = pane.Shell();
  const std::vector<std::u16string> photos =
      shell.ChooseFilesToOpen(shell.GetProfileString(kSection, kPathKey, u""), u"jpg", kFilter);
  if (photos.empty()) return command_result::kCancelled;
  shell.WriteProfileString(kSection, kPathKey, photos.front());

  shell.BeginProgress(kProgressFlags);
  const int64_t base = SurveyUidBase(*layer);
  int added = 0;
  for (size_t i = 0; i < photos.size(); ++i) {
    if (shell.StepProgress(static_cast<int>(i), static_cast<int>(photos.size()))) break;
    PhotoGps gps;
    if (!shell.ReadPhotoGps(photos[i], &gps)) continue;
    _FPOINT at;
    int zone = 0;
    // A tag that names no place (a latitude past the pole, a NaN) makes no point.
    if (!layer->FromWorldLonLat(_FPOINT(gps.longitude, gps.latitude, gps.altitude), at, zone)) continue;
    ++added;
    const int record = layer->AddPoint(1, &at, 0);
    if (record <= 0) break;
    table->SetCellInt64(0, record, base + added);
    // A photo that cannot be copied leaves its point without the photo.
    const std::u16string copy = CopyIntoRecordFolder(pane, layer, record, photos[i]);
    if (gps.hasDirection) AddDirectionArc(pane, layer, record, at, gps.imageDirection, copy);
  }
  // The new records join the list; the current record stays current.
  if (added > 0) {
    pane.RefreshRecordList(2);
    if (MapCtrlView* view = shell.GetMapView()) view->Redraw(0);
  }
  shell.EndProgress();
  return command_result::kDone;
}
