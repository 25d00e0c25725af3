/*
 * Moves a map view along with the GPS position and answers the menu, toggle and state queries
 * around it. A command starts the GPS source if none exists; a one-second wait timer or the
 * repeating update timer then leads back into the follow step, which converts the fix, pans, may
 * turn the map and may look for a nearby survey point. The wait counter and the interval in
 * milliseconds are shared by the timers and the commands, and the interval must be set before the
 * update timer is armed. Options are read from the profile at each use, except the speech
 * interval, which is read once at construction.
 */
#include "mapview/map_gps_follow.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

#include "foundation/qy_char16.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"
#include "mapview/staff_table.h"
#include "platform/plat_wformat.h"

using namespace command_result;

namespace {

constexpr char16_t kSection[] = u"GPS";
// A position this close to the view's centre (both axes) does not move it.
constexpr double kSamePlace = 1.0 / 36000.0;
// Ticks of timer 100 before the wait for a first fix gives up.
constexpr int kWaitTicks = 60;
constexpr uint32_t kWaitColour = 0x00C000;
constexpr uint32_t kSearchColour = 0x006400;
// Staff names are shared with at most this many characters.
constexpr size_t kShareNameLimit = 255;

// Without status panes the text is silently dropped, so callers need no check of their own.
void SetPane0(const std::u16string& text, uint32_t colour) {
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(0, text, colour);
}

// The intervals of the menu items 10011-10014 and 10019.
int MenuInterval(int id) {
  switch (id) {
    case 10011: return 1000;
    case 10012: return 2000;
    case 10013: return 5000;
    case 10014: return 10000;
    default: return 0;
  }
}

}  // namespace

// Division before multiplication rounds the age down to whole tens of seconds: 47300 ms gives 40.
// From 60 seconds on the text counts whole minutes, so 125000 ms becomes 120 seconds and then 2
// minutes. An empty result means the fix is fresh enough to follow.
std::u16string GpsStaleText(unsigned ageMs) {
  if (ageMs <= kGpsStaleMs) return {};
  const int seconds = static_cast<int>(ageMs / 10000 * 10);
  if (seconds < 60) return plat::Format(u"%d 秒以前の古い位置情報です", seconds);
  return plat::Format(u"%d 分以前の古い位置情報です", seconds / 60);
}

// Bits 8 to 15 carry the COM port number and matter only when bit 0 is set: 0x0301 yields COM3.
// With none of the three low bits set the text stays empty, which EnsureGpsStarted takes as a
// failed start.
std::u16string GpsSourceText(int flags) {
  std::u16string text;
  if (flags & 0x1) text += plat::Format(u"シリアルポート(COM%d)\r\n", (flags >> 8) & 0xFF);
  if (flags & 0x2) text += u"機器組込GPS\r\n";
  if (flags & 0x4) text += u"GarminGPS\r\n";
  return text;
}

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two results mean anything.
uint64_t MapGpsHost::TickCount() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// A negative setting is raised to 0 before the cast, since it would otherwise turn into a huge
// unsigned interval. The product is formed in 64 bits, so large settings cannot overflow.
MapGpsFollow::MapGpsFollow(MapCtrlView& view, MapGpsHost& host)
    : view_(view),
      host_(host),
      speakIntervalMs_(static_cast<uint64_t>(std::max(0, QyGetProfileInt(kSection, u"SpeakInterval", 6))) * 1000) {}

// Answers 2 when a source already exists, leaving the text untouched, 1 when this call started
// one, and 0 when no device was found. The text pointer may be null.
int MapGpsFollow::EnsureGpsStarted(std::u16string* text) {
  if (host_.GpsSource() != nullptr) return 2;
  const int flags = host_.GpsStart();
  std::u16string sources = GpsSourceText(flags);
  if (sources.empty()) {
    if (text) *text = u"GPSデバイスを検出できませんでした";
    return 0;
  }
  if (text) *text = sources;
  return 1;
}

void MapGpsFollow::EndWait() {
  waitCounter_ = 0;
  host_.KillTimer(kGpsWaitTimer);
  host_.SetWaitCursor(false);
}

// Mode 0 arms the wait for a first fix; any other mode stores the current interval and arms or
// stops the repeating update.
void MapGpsFollow::SetGpsTimer(int mode) {
  if (mode == 0) {
    // A counter above 0 marks a wait in progress. It starts at 1 and OnTimer raises it before
    // comparing, so the limit of 60 is passed on the 60th tick, after about a minute.
    waitCounter_ = 1;
    host_.SetTimer(kGpsWaitTimer, 1000);
    return;
  }
  QyWriteProfileInt(kSection, u"Interval", intervalMs_);
  if (intervalMs_ > 0) {
    host_.SetTimer(kGpsUpdateTimer, static_cast<unsigned>(intervalMs_));
  } else {
    host_.KillTimer(kGpsUpdateTimer);
  }
}

// The output is written only on success; a missing source, a missing fix or an old one leaves the
// caller's value as it was.
bool MapGpsFollow::GetRecentGpsPosition(_FPOINT* lonLat) const {
  MapGpsFix fix;
  MapGpsSource* source = host_.GpsSource();
  if (source == nullptr || !source->GetPosition(&fix) || fix.ageMs >= kGpsStaleMs) return false;
  *lonLat = fix.lonLat;
  return true;
}

// Any follow step ends a running wait first, even if no fix can be read afterwards, so the wait
// cursor and timer cannot outlive it. The notice about a missing position appears only when the
// user flag is set; steps from the update timer stay silent.
int MapGpsFollow::FollowGps(unsigned flags) {
  if (view_.GetProject() == nullptr) return kNotAvailableNow;
  if (waitCounter_ > 0) {
    EndWait();
    SetPane0(u"", 0);
  }
  MapGpsFix fix;
  MapGpsSource* source = host_.GpsSource();
  if (source == nullptr || !source->GetPosition(&fix)) {
    if (flags & kFollowAskedByUser) host_.ShowPopupNotice(u"GPS 位置情報取得できませんでした", 7);
    return kNotAvailableNow;
  }
  const std::u16string stale = GpsStaleText(fix.ageMs);

  // The position in the system of the project's current layer.
  OrvLayer* layer = view_.GetCurrentLayer();
  if (layer == nullptr) return kNotAvailableNow;
  _FPOINT position;
  int zone = 0;
  if (!layer->FromWorldLonLat(fix.lonLat, position, zone)) return kNotAvailableNow;

  QyRotRect area;
  if (view_.GetViewRect(&area) && std::fabs(position.x - area.cx) < kSamePlace &&
      std::fabs(position.y - area.cy) < kSamePlace) {
    SetPane0(stale, 0);
    return kNothingToDo;
  }
  lastPosition_ = position;
  if (!stale.empty()) return kNotAvailableNow;

  // Re-centred only when the position leaves the inner part of the view.
  const int threshold = std::clamp(QyGetProfileInt(kSection, u"CenterTh", 3), 1, 7);
  // The setting is limited to 1 through 7, so the second argument is an odd number from 3 to 15;
  // the default 3 gives 7.
  view_.PanTo(position, static_cast<unsigned>(2 * threshold + 1));

  // Heading up: the course points up once it differs by more than 10 degrees.
  if (QyGetProfileInt(kSection, u"GpsDir", 0) != 0 &&
      fix.speed >= QyGetProfileDouble(kSection, u"GpsDirMinV", 10.0)) {
    double difference = std::fabs(fix.course - view_.rotation);
    // Takes the shorter way round the circle: course 350 against rotation 5 differs by 345, which
    // becomes 15 and turns the map.
    difference = std::min(difference, 360 - difference);
    if (difference > 10) {
      view_.SetRotation(fix.course);
      view_.Redraw(kRedrawLater);
    }
  }
  view_.Redraw(kRedrawNow | kRedrawFromCache);

  const int search = QyGetProfileInt(kSection, u"SearchPoint", 0);
  if (search != 0) SearchPoint(fix.lonLat, search);
  return kDone;
}

// The pane text and the marker follow every hit, while the announcer decides whether a sound is
// due. Mode 1 plays the alarm only; a higher mode also speaks the name and distance.
void MapGpsFollow::SearchPoint(const _FPOINT& lonLat, int mode) {
  // Without a survey layer there is nothing to look for.
  OrvLayer* layer = host_.SurveyLayer();
  if (layer == nullptr) return;
  MapSurveyPointHit hit;
  const double side = QyGetProfileInt(kSection, u"SearchPointR", 300);
  if (!FindNearestSurveyPoint(*layer, lonLat, side, &hit)) {
    host_.ShowTargetMarker(nullptr);
    return;
  }
  const std::u16string name = host_.SurveyPointName(hit.record);
  const int distance = RoundSearchDistance(hit.distance);
  SetPane0(PointSearchStatusText(name, distance), kSearchColour);
  _FPOINT pointLonLat;
  if (layer->ToWorldLonLat(hit.position, pointLonLat)) host_.ShowTargetMarker(&pointLonLat);
  if (!announcer_.Announce(name, distance, host_.TickCount(), speakIntervalMs_)) return;
  host_.PlayAlarm();
  if (mode > 1) host_.Speak(PointSearchSpeechText(name, distance));
}

// Giving up the wait uses the same follow call as success: with no fix available it shows the
// failure notice. An update tick without a fix does nothing at all, so it leaves a running wait
// alone.
void MapGpsFollow::OnTimer(unsigned id) {
  MapGpsFix fix;
  if (id == kGpsWaitTimer) {
    ++waitCounter_;
    MapGpsSource* source = host_.GpsSource();
    const bool arrived = source != nullptr && source->GetPosition(&fix);
    // The follow step ends the wait and clears its text in pane 0.
    if (arrived || waitCounter_ > kWaitTicks) FollowGps(kFollowAskedByUser);
  } else if (id == kGpsUpdateTimer) {
    MapGpsSource* source = host_.GpsSource();
    if (source != nullptr && source->GetPosition(&fix)) FollowGps(0);
  }
}

int MapGpsFollow::OnGpsPos() {
  if (view_.GetProject() == nullptr) return kNotAvailableNow;
  std::u16string text;
  // Only a source started just now needs the wait; one that was already running is asked for its
  // position at once.
  switch (EnsureGpsStarted(&text)) {
    case 0:
      host_.ShowInformation(text);
      return kNotAvailableNow;
    case 1:
      host_.ShowPopupNotice(text, 7);
      host_.SetWaitCursor(true);
      SetPane0(u"GPS情報受信待機中です．．．", kWaitColour);
      SetGpsTimer(0);
      return kStarted;
    default:
      return FollowGps(kFollowAskedByUser);
  }
}

int MapGpsFollow::OnGpsMenu(int32_t id) {
  if (view_.GetProject() == nullptr) return kNotAvailableNow;
  std::vector<MapGpsMenuItem> items = {
      {10001, u"現在位置へ移動", false},     {0, u"", false},
      {10011, u"自動更新  1秒間隔", false}, {10012, u"自動更新  2秒間隔", false},
      {10013, u"自動更新  5秒間隔", false}, {10014, u"自動更新 10秒間隔", false},
      {0, u"", false},                       {10019, u"自動更新 なし", false},
  };
  // The id test keeps the move command and the separators unchecked. An interval outside the menu,
  // such as 3000 set through OnGpsUpdate, leaves every item unchecked.
  for (MapGpsMenuItem& item : items)
    if (item.id >= 10011) item.checked = MenuInterval(item.id) == intervalMs_;
  const int chosen = host_.PopupMenu(items, id);
  if (chosen == 0) return kCancelled;
  if (chosen == 10001) return OnGpsPos();
  if (chosen == 10019) {
    SetInterval(0);
    SetGpsTimer(1);
    return kDone;
  }
  if (chosen < 10011 || chosen > 10014) return kCancelled;
  SetInterval(MenuInterval(chosen));
  std::u16string text;
  const int started = EnsureGpsStarted(&text);
  if (started == 0) {
    host_.ShowPopupNotice(text, 7);
    return kNotAvailableNow;
  }
  if (started == 1) host_.ShowPopupNotice(text, 7);
  SetGpsTimer(1);
  return kDone;
}

int MapGpsFollow::OnGpsUpdate(const std::vector<std::u16string>& args) {
  if (view_.GetProject() == nullptr) return kNotAvailableNow;
  if (args.empty()) return kEmptyOrOutOfRange;
  const int seconds = qy_text::ToInt(args[0].c_str());
  if (seconds > 0) {
    // The product is formed in 64 bits and capped: 3000000 seconds would be 3000000000 ms, beyond
    // the int range, and becomes INT32_MAX.
    SetInterval(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(seconds) * 1000, INT32_MAX)));
    std::u16string text;
    const int started = EnsureGpsStarted(&text);
    if (started == 0) {
      host_.ShowInformation(text);
      return kNotAvailableNow;
    }
    if (started == 1) host_.ShowInformation(text);
  } else {
    SetInterval(0);
  }
  SetGpsTimer(1);
  return kDone;
}

int MapGpsFollow::GpsUpdateState(const std::vector<std::u16string>& args) const {
  if (args.empty()) return command_state::kDisabled;
  const int seconds = qy_text::ToInt(args[0].c_str());
  // Argument 5 is checked at an interval of 5000 ms, while zero or a negative argument stands for
  // updating switched off.
  if (seconds > 0 ? static_cast<int64_t>(seconds) * 1000 == intervalMs_ : intervalMs_ == 0)
    return command_state::kChecked;
  return command_state::kUnchecked;
}

int MapGpsFollow::OnSpeech(const std::vector<std::u16string>& args, int32_t id) {
  // The command chooses between alarm and speech; it cannot switch the
  // search on or off.
  const int mode = QyGetProfileInt(kSection, u"SearchPoint", 0);
  if (view_.GetProject() == nullptr || mode == 0) return kNotAvailableNow;
  // Without an argument modes 1 and 2 alternate; with one, any nonzero number selects speech and
  // zero the alarm alone.
  int next = mode == 2 ? 1 : 2;
  if (!args.empty()) next = qy_text::ToInt(args[0].c_str()) != 0 ? 2 : 1;
  QyWriteProfileInt(kSection, u"SearchPoint", next);
  // Called for its side effect: with empty arguments SpeechState goes on to set the command's
  // image to match the mode just stored.
  SpeechState({}, id);
  return kDone;
}

int MapGpsFollow::SpeechState(const std::vector<std::u16string>& args, int32_t id) const {
  const int mode = QyGetProfileInt(kSection, u"SearchPoint", 0);
  if (view_.GetProject() == nullptr || mode == 0) return command_state::kDisabled;
  // Arguments 0 and 1 stand for the stored modes 1 and 2, hence the added 1. This path returns
  // before the image is touched.
  if (!args.empty()) return mode == qy_text::ToInt(args[0].c_str()) + 1 ? command_state::kChecked : command_state::kUnchecked;
  const bool speaks = mode > 1;
  host_.SetCommandImage(id, speaks ? u"86.png" : u"87.png");
  return speaks ? command_state::kChecked : command_state::kUnchecked;
}

int MapGpsFollow::OnGpsMonitor() {
  if (host_.MonitorVisible()) {
    host_.ShowMonitor(0);
    return kDone;
  }
  host_.ShowMonitor(1);
  // The text gathered while the monitor was hidden shows up at once.
  if (MapGpsSource* source = host_.GpsSource()) source->MonitorFlush();
  return kDone;
}

int MapGpsFollow::GpsMonitorState() const {
  return host_.MonitorVisible() ? command_state::kChecked : command_state::kUnchecked;
}

int MapGpsFollow::OnGpsPosPut() {
  // Sharing needs the GPS window, which holds the name.
  MapGpsSource* source = host_.GpsSource();
  if (source == nullptr) return kNotAvailableNow;
  // A name already shared is withdrawn, so the same command switches sharing on and off.
  if (!source->ShareId().empty()) {
    source->SetShareId(u"");
    return kDone;
  }
  const std::vector<StaffEntry> staff = ReadStaffList(view_.GetProject());
  if (staff.empty()) return kEmptyOrOutOfRange;
  MapStatusPanes* panes = GetMapStatusPanes();
  // Without status panes the id falls back to 0. If no staff entry has the id, nothing is shared,
  // yet the command still answers kDone.
  const int me = panes != nullptr ? panes->GetCurrentStaffId() : 0;
  for (const StaffEntry& entry : staff) {
    if (entry.id != me) continue;
    source->SetShareId(entry.name.substr(0, kShareNameLimit));
    break;
  }
  return kDone;
}

int MapGpsFollow::GpsPosPutState() const {
  MapGpsSource* source = host_.GpsSource();
  if (source == nullptr) return command_state::kDisabled;
  return source->ShareId().empty() ? command_state::kChecked : command_state::kUnchecked;
}

int MapGpsFollow::OnGpsLogPlay() {
  // Playback feeds the GPS window: it is started first when it is not there.
  if (host_.GpsSource() == nullptr) EnsureGpsStarted(nullptr);
  host_.ToggleLogPlay();
  return kDone;
}
