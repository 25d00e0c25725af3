/*
 * Ties the map window to a GPS source that an installed factory makes, and serves the follow
 * object as its host for timers, cursor, notices and sounds. GpsStart closes the old source, has
 * the factory make a new one and starts it; the source then reports through PostMessage, which
 * queues the work on context_. Timer ticks arrive in OnTimer, which keeps the start timer for
 * itself and passes other ids to the follow object. The factory and the dialog callbacks are
 * shared by the whole process, and an empty one turns the calls that need it into no-ops.
 */
#include "mapview/gui/map_gps_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "foundation/qy_path.h"
#include "foundation/qy_trace.h"
#include "mapview/gps_alarm_sound.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_gps_notice.h"
#include "mapview/map_record_pane.h"
#include "platform/plat_sound.h"

namespace {

constexpr unsigned kGpsStartDelayMs = 500;
// Spoken texts are cut to this length; the speech runs slower than normal.
constexpr size_t kSpeechLimit = 4095;
constexpr int kSpeechRate = -5;

// Built on first use, so a setter may already run while other files' statics are being
// initialised.
MapGpsWindowFactory& Factory() {
  static MapGpsWindowFactory factory;
  return factory;
}

MapGpsDialogs& Dialogs() {
  static MapGpsDialogs dialogs;
  return dialogs;
}

}  // namespace

MapGpsDialogs SetMapGpsDialogs(MapGpsDialogs dialogs) {
  MapGpsDialogs previous = std::move(Dialogs());
  Dialogs() = std::move(dialogs);
  return previous;
}

MapGpsWindowFactory SetMapGpsWindowFactory(MapGpsWindowFactory factory) {
  MapGpsWindowFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

// The follow object gets *this before source_, timers_ and context_ exist, so its constructor must
// not call back into the host's timers. The window's view must exist by now, as it is dereferenced
// here.
MapCtrlWndGps::MapCtrlWndGps(MapCtrlWnd& window)
    : window_(window), follow_(std::make_unique<MapGpsFollow>(*window.GetView(), *this)) {}

// The timers have no Qt parent, so they are deleted by hand.
MapCtrlWndGps::~MapCtrlWndGps() {
  Close();
  for (auto& [id, timer] : timers_) delete timer;
}

void MapCtrlWndGps::Close() {
  if (source_) source_->CloseSources();
  source_.reset();
}

void MapCtrlWndGps::StartSoon() { SetTimer(kGpsStartTimer, kGpsStartDelayMs); }

int MapCtrlWndGps::GpsStart() {
  QyTrace(u"GpsStart()");
  // A new window always replaces the one before, so that changed settings
  // take effect.
  Close();
  const MapGpsWindowFactory& factory = Factory();
  if (!factory) return 0;
  // Stored before Start, so that GpsSource() already answers the new source while it starts.
  source_ = factory(&window_, this);
  return source_ ? source_->Start() : 0;
}

void MapCtrlWndGps::SetTimer(unsigned id, unsigned milliseconds) {
  // A new id gets a null entry here, and the reference lets the new timer land in the map.
  QTimer*& timer = timers_[id];
  if (timer == nullptr) {
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, &context_, [this, id] { OnTimer(id); });
  }
  // Starting a running timer begins its wait again with the new interval.
  timer->start(static_cast<int>(milliseconds));
}

// The timer is only stopped and stays in the map for reuse; an unknown id is ignored.
void MapCtrlWndGps::KillTimer(unsigned id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void MapCtrlWndGps::OnTimer(unsigned id) {
  if (id == kGpsStartTimer) {
    // QTimer repeats, so without this the GPS would be restarted every 500 ms.
    KillTimer(kGpsStartTimer);
    GpsStart();
    return;
  }
  follow_->OnTimer(id);
}

void MapCtrlWndGps::SetWaitCursor(bool on) {
  // Qt stacks override cursors, so each set needs exactly one restore; the flag swallows repeated
  // calls.
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MapCtrlWndGps::ShowPopupNotice(const std::u16string& text, int seconds) {
  window_.shell_.ShowPopupNotice(text, seconds);
}

void MapCtrlWndGps::ShowInformation(const std::u16string& text) { window_.shell_.ShowInformation(text); }

int MapCtrlWndGps::PopupMenu(const std::vector<MapGpsMenuItem>& items, int32_t commandId) {
  return window_.PopupMenu(items, commandId);
}

OrvLayer* MapCtrlWndGps::SurveyLayer() {
  return window_.records_ != nullptr ? window_.records_->GetSurveyLayer() : nullptr;
}

std::u16string MapCtrlWndGps::SurveyPointName(int record) {
  return window_.records_ != nullptr ? window_.records_->GetPointDisplayName(record) : std::u16string();
}

void MapCtrlWndGps::ShowTargetMarker(const _FPOINT* lonLat) { window_.mainWidget_->ShowTargetMarker(lonLat); }

void MapCtrlWndGps::PlayAlarm() {
  // The first sound that starts ends the search; the beep follows when none does or the list is
  // empty.
  for (const std::u16string& sound : GpsAlarmSounds())
    if (plat::PlaySoundFileAsync(sound)) return;
  QApplication::beep();
}

int MapCtrlWndGps::Speak(const std::u16string& text) {
  return plat::SpeakText(text.substr(0, kSpeechLimit), kSpeechRate);
}

void MapCtrlWndGps::SetCommandImage(int32_t commandId, const std::u16string& image) {
  QPushButton* button = window_.Button(commandId);
  if (button != nullptr && window_.findImage_) SetCommandButtonImage(button, image, window_.findImage_, button->size());
}

bool MapCtrlWndGps::MonitorVisible() { return Dialogs().monitorVisible && Dialogs().monitorVisible(); }

void MapCtrlWndGps::ShowMonitor(int mode) {
  if (Dialogs().showMonitor) Dialogs().showMonitor(mode);
}

void MapCtrlWndGps::ToggleLogPlay() {
  if (Dialogs().toggleLogPlay) Dialogs().toggleLogPlay();
}

bool MapCtrlWndGps::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message != kGpsPositionNotice) return true;
  const int kind = static_cast<int>(wParam), source = static_cast<int>(lParam);
  // Runs later on context_'s thread with copied values, so source_ is tested again at delivery:
  // Close may have run in between.
  QMetaObject::invokeMethod(
      &context_,
      [this, kind, source] {
        window_.OnGpsNotice(kind, source);
        // A fix moves the main view's GPS marker to the position.
        MapGpsFix fix;
        if (kind == kGpsNoticeFix && source_ && source_->GetPosition(&fix))
          window_.mainWidget_->ShowPositionMarker(&fix.lonLat, fix.errorRadius);
      },
      Qt::QueuedConnection);
  return true;
}
