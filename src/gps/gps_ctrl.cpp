// The GPS window's logic: sources, throttling, acceptance, log and monitor.
#include "gps/gps_ctrl.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "crs/sphere_geodesy.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "gps/garmin_gps.h"
#include "gps/gps_fields.h"
#include "gps/qy_serial_port.h"
#include "platform/plat_fs.h"
#include "platform/plat_ole_types.h"
#include "platform/plat_process.h"

namespace {

// A fix that carries only a position, speed, course and time (hhmmss) and
// date (yyyymmdd) of quality 1: a played-back or location-service report.
void SetPlainFix(GpsFixRecord& fix, const _FPOINT& position, double speed, double course, int time, int date) {
  fix.pos = position;
  fix.speed = speed;
  fix.course = course;
  fix.time = time;
  // 20240315 splits into 2024, 3 and 15.
  fix.year = date / 10000;
  fix.month = date / 100 % 100;
  fix.day = date % 100;
  fix.quality = 1;
}

constexpr const char16_t* kSection = u"GpsCtrl";
constexpr double kSecondsPerDay = 86400;
// Added to or taken from a day count to pass between the program's date-times and time_t.
constexpr double kUnixEpochDays = 25569;  // 1970-01-01 after 1899-12-30

// Each byte becomes one character, which is right for ASCII only.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// hhmmss as seconds of the day.
int SecondsOfDay(int hhmmss) { return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100; }

// A local date-time (days) as a UTC one, through the system's time zone.
double LocalToUtc(double localDays) {
  const double whole = std::floor(localDays);
  // Rounded, because a day fraction rarely holds a second exactly. Should it round up to 86400,
  // mktime carries hour 24 into the next day.
  const long long seconds = std::llround((localDays - whole) * kSecondsPerDay);
  const std::time_t day = static_cast<std::time_t>((whole - kUnixEpochDays) * kSecondsPerDay);
  std::tm civil{};
  gmtime_r(&day, &civil);  // the civil date of the local day
  civil.tm_hour = static_cast<int>(seconds / 3600);
  civil.tm_min = static_cast<int>(seconds / 60 % 60);
  civil.tm_sec = static_cast<int>(seconds % 60);
  // Leaves it to mktime to decide whether summer time applies on that date.
  civil.tm_isdst = -1;
  const std::time_t utc = std::mktime(&civil);
  return static_cast<double>(utc) / kSecondsPerDay + kUnixEpochDays;
}

// A UTC date-time (days) as a local one, through the system's time zone.
double UtcToLocal(double utcDays) {
  const std::time_t utc = static_cast<std::time_t>(std::llround((utcDays - kUnixEpochDays) * kSecondsPerDay));
  std::tm civil{};
  localtime_r(&utc, &civil);
  // The local clock parts are read back as if they were UTC, which adds the zone offset: in a zone
  // nine hours ahead, 00:00 becomes 09:00.
  return static_cast<double>(timegm(&civil)) / kSecondsPerDay + kUnixEpochDays;
}

// The civil parts of a date-time (days): year, month, day, hour, minute, second.
std::tm CivilOf(double days) {
  // Truncating instead could show a time one second early.
  const std::time_t t = static_cast<std::time_t>(std::llround((days - kUnixEpochDays) * kSecondsPerDay));
  std::tm civil{};
  gmtime_r(&t, &civil);
  return civil;
}

// The system's text of an errno value (UTF-8 Japanese) as program text.
std::u16string ErrorText(int error) { return plat::FromUtf8(plat::ErrorText(error)); }

}  // namespace

GpsCtrlSettings GpsCtrlSettings::Read() {
  GpsCtrlSettings s;
  // 1 opens the one configured port, 2 tries every listed device, and other values open none.
  s.serial = QyGetProfileInt(kSection, u"Serial", 1);
  s.garmin = QyGetProfileInt(kSection, u"Garmin", 1);
  s.locApi = QyGetProfileInt(kSection, u"LocAPI", 1);
  s.locationDebug = QyGetProfileInt(kSection, u"LocationDebug", 0);
  s.locationTimer = QyGetProfileInt(kSection, u"LocationTimer", 500);
  s.logFile = QyGetProfileString(kSection, u"LogFile", u"");
  s.shareServer = plat::ToUtf8(QyGetProfileString(kSection, u"ShareServer", u""));
  s.interval = QyGetProfileInt(kSection, u"Interval", 2);
  // Acts as an upper bound: a location report with a larger error radius is not taken as a
  // position. Zero or less turns the test off.
  s.minErrorRadial = QyGetProfileDouble(kSection, u"MinErrorRadial", 10000.0);
  s.port = QyGetProfileInt(kSection, u"Port", 1);
  s.baudRate = QyGetProfileInt(kSection, u"BaudRate", 4800);
  s.bits = QyGetProfileInt(kSection, u"Bits", 8);
  s.parity = QyGetProfileInt(kSection, u"Parity", 0);
  s.stop = QyGetProfileInt(kSection, u"Stop", 0);
  s.device = QyGetProfileString(kSection, u"Device", u"");
  return s;
}

// The interval is a choice, not a number of seconds: 5 gives 9900, and 0 or an unknown value gives
// 900. Throttle demands more ticks than the limit.
int GpsThrottleLimit(int interval) {
  switch (interval) {
    case 1: return 1900;
    case 2: return 2900;
    case 3: return 3900;
    case 4: return 4900;
    case 5: return 9900;
    default: return 900;
  }
}

std::vector<std::string> GpsListSerialDevices() {
  std::vector<std::string> devices;
  // The order of the prefixes fixes the numbering that Start uses for ports: USB adapters come
  // before the built-in ttyS ports.
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    // Paired with the number so that ttyUSB10 sorts behind ttyUSB2.
    std::vector<std::pair<int, std::string>> found;
    if (DIR* dir = opendir("/dev")) {
      while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0 || name.size() == std::strlen(prefix)) continue;
        const std::string number = name.substr(std::strlen(prefix));
        // Names with anything but digits after the prefix are left out, which also keeps std::stoi
        // from meeting a non-number.
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        found.push_back({std::stoi(number), "/dev/" + name});
      }
      closedir(dir);
    }
    std::sort(found.begin(), found.end());
    for (auto& f : found) devices.push_back(f.second);
  }
  return devices;
}

GpsCtrl::GpsCtrl(GpsCtrlHost* host, const GpsCtrlSettings& settings)
    : host_(host), settings_(settings), sharer_(std::make_unique<GpsPositionSharer>(settings.shareServer)) {
  // Dated back by 100 ticks, so at the 900 limit the first fix passes once more than 800 ticks
  // have gone by.
  lastAcceptTick_ = host_->TickCount() - 100;
}

// Stop can call the host, so the host must outlive this object.
GpsCtrl::~GpsCtrl() {
  CloseLog();
  Stop();
}

// The tag comes back as lParam of the port's events. On failure *out is left as it was.
bool GpsCtrl::OpenPort(const std::string& device, int tag, std::unique_ptr<QySerialPort>* out) {
  auto port = std::make_unique<QySerialPort>();
  const std::u16string name = Widen(device);
  if (!port->Open(device, host_->SerialTarget(), gps_message::kSerialEvent, tag)) {
    StatusText(u"GPS シリアルポート " + name + u"  オープンできません: " + ErrorText(errno));
    return false;
  }
  port->Configure(settings_.baudRate, settings_.bits, settings_.parity, settings_.stop);
  // The line buffer is shared by all ports, so opening one discards an unfinished line.
  lineLength_ = 0;
  StatusText(u"GPS シリアルポート " + name + u" port OK.");
  if (!port->StartThread()) {
    StatusText(name + u" port thread error: " + ErrorText(errno));
    port->Stop();
    return false;
  }
  *out = std::move(port);
  return true;
}

// Returns a bit set: 1 for serial, 2 for the location service, 4 for Garmin, with the port number
// from bit 8 up. Serial port 3 alone gives 0x301. A source that fails does not keep the others
// from starting.
int GpsCtrl::Start() {
  if (!host_->IsWindowValid()) return 0;
  int bits = 0;
  track_.clear();
  track_.reserve(18000);
  // Listed once, so port numbers keep their meaning throughout this start.
  const std::vector<std::string> devices = host_->SerialDevices();
  // COM n is the n-th serial device present; a device path of the settings
  // stands for itself.
  auto deviceOf = [&](int number) -> std::string {
    if (number >= 1 && static_cast<size_t>(number) <= devices.size()) return devices[static_cast<size_t>(number) - 1];
    // A number beyond the list falls back to the fixed names: port 1 becomes /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(std::max(0, number - 1));
  };
  if (settings_.serial == 1) {
    const std::string device =
        settings_.device.empty() ? deviceOf(settings_.port) : std::string(settings_.device.begin(), settings_.device.end());
    if (OpenPort(device, 0, &single_)) bits |= 1 | (settings_.port & 0xFF) << 8;
  } else if (settings_.serial == 2) {
    for (size_t i = 0; i < devices.size() && i < 99; ++i) {
      std::unique_ptr<QySerialPort> port;
      // Tags start at 1 because OnSerialEvent takes 0 for the single port. A device that does not
      // open uses up no tag.
      const int tag = static_cast<int>(scanned_.size()) + 1;
      if (!OpenPort(devices[i], tag, &port)) continue;
      scanned_.push_back({std::move(port), tag});
      bits |= 1 | (static_cast<int>(i + 1) & 0xFF) << 8;
    }
  }
  if (settings_.garmin) {
    garmin_ = std::make_unique<GarminGPS>();
    if (garmin_->Detect()) {
      StatusText(u"Garmin GPS : " + QyMultiByteToWideStr(garmin_->ProductDescription(), 1));
      // The target is set before Start, so the first packet already has a receiver.
      garmin_->SetTarget(host_->SerialTarget(), gps_message::kGarminPacket, 0, 0);
      garmin_->Start();
      bits |= 4;
    } else {
      StatusText(u"Garmin GPSを検知できませんでした");
    }
  }
  if (settings_.locApi) {
    if (host_->StartLocation()) {
      bits |= 2;
      host_->SetTimer(kLocationTimer, static_cast<unsigned>(settings_.locationTimer));
      StatusText(u"ロケーションデバイス（GPS) 検出しました");
    } else {
      StatusText(u"ロケーションデバイス（GPS)を検出できませんでした");
    }
  }
  OpenLog();
  // Runs even if no source was found, so the parent still hears of the missing position.
  host_->SetTimer(kWatchdogTimer, 1000);
  return bits;
}

// A second call, such as the destructor's after an explicit stop, finds the pointers reset and the
// list empty. The location part goes to the host each time.
void GpsCtrl::Stop() {
  if (garmin_) {
    garmin_->Stop();
    garmin_.reset();
  }
  if (single_) {
    host_->KillTimer(kWatchdogTimer);
    single_->Stop();
    single_.reset();
  }
  for (Port& p : scanned_) {
    host_->KillTimer(kWatchdogTimer);
    p.port->Stop();
  }
  scanned_.clear();
  if (settings_.locApi) {
    host_->KillTimer(kLocationTimer);
    host_->StopLocation();
  }
  CloseLog();
}

int GpsCtrl::GetPosition(_FPOINT* position, double* speed, double* course, unsigned* age, double* errorRadius) const {
  // The point 0, 0 counts as no position. Null may be passed for any value the caller does not
  // want.
  if (acceptedCount_ == 0 || (lastPos_.x == 0 && lastPos_.y == 0)) return 0;
  if (position != nullptr) *position = lastPos_;
  if (speed != nullptr) *speed = lastSpeed_;
  if (course != nullptr) *course = lastCourse_;
  // Age in ticks of the host's counter, not in seconds.
  if (age != nullptr) *age = static_cast<unsigned>(host_->TickCount() - lastAcceptTick_);
  if (errorRadius != nullptr) *errorRadius = lastErrorRadius_;  // only the location service reports one
  return 1;
}

void GpsCtrl::OpenLog() {
  CloseLog();
  if (settings_.logFile.empty()) return;
  const QySplitPath parts(settings_.logFile);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  // The date is taken when the log opens, so a run past midnight stays in the same file.
  std::snprintf(date, sizeof date, "-%04d%02d%02d.log", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  logPath_ = parts.Drive() + parts.Folder() + parts.Name() + Widen(date);
  // Append mode lets a second start on the same day continue the file. If opening fails, log_ is
  // null and LogLine writes to the monitor alone.
  log_ = std::fopen(plat::ToOsPath(logPath_).c_str(), "a");
}

void GpsCtrl::CloseLog() {
  if (log_ != nullptr) std::fclose(log_);
  // Cleared so that a repeated call does not close the file twice.
  log_ = nullptr;
}

namespace {
// One sink serves every GpsCtrl. A nonzero result from it means that the text was taken.
GpsMonitorSink g_monitorSink = nullptr;
}

GpsMonitorSink SetGpsMonitorSink(GpsMonitorSink sink) {
  // The old sink is handed back so that the caller can restore it.
  GpsMonitorSink previous = g_monitorSink;
  g_monitorSink = sink;
  return previous;
}

void GpsCtrl::MonitorFlush() {
  // Text that the sink does not take stays for the next flush or for TakeMonitorText.
  if (!monitorText_.empty() && g_monitorSink != nullptr && g_monitorSink(monitorText_) != 0) monitorText_.clear();
}

void GpsCtrl::MonitorText(const std::u16string& text) {
  monitorText_ += text;
  monitorText_ += u"\r\n";
  MonitorFlush();
  // With the monitor never shown the text would grow all day: the oldest
  // lines go first.
  if (monitorText_.size() > kMonitorLimit) {
    // Keeps roughly the newest half of the limit and starts at a whole line. With a limit of 1000
    // and 1010 characters the search begins at 510; a line end at 530 removes 531 characters.
    const size_t cut = monitorText_.find(u'\n', monitorText_.size() - kMonitorLimit / 2);
    monitorText_.erase(0, cut == std::u16string::npos ? monitorText_.size() - kMonitorLimit / 2 : cut + 1);
  }
}

std::u16string GpsCtrl::TakeMonitorText() {
  std::u16string text;
  // The swap hands over the text and empties the member in one step.
  text.swap(monitorText_);
  return text;
}

void GpsCtrl::StatusText(const std::u16string& text) {
  QyTraceText(text.c_str());
  MonitorText(text);
}

void GpsCtrl::LogLine(const std::string& text) {
  if (log_ != nullptr) {
    std::fputs(text.c_str(), log_);
    std::fputc('\n', log_);
    // Flushed line by line, so lines already written survive if the program ends abruptly.
    std::fflush(log_);
  }
  MonitorText(QyMultiByteToWideStr(text, 1));
}

double GpsCtrlHost::UtcNow() {
  return static_cast<double>(std::time(nullptr)) / kSecondsPerDay + kUnixEpochDays;
}

// A true result uses up the slot, so call it once per candidate fix. With interval 2, a fix 2900
// ticks after the last is refused and one after 2901 passes.
bool GpsCtrl::Throttle() {
  const uint64_t now = host_->TickCount();
  if (now - lastAcceptTick_ <= static_cast<uint64_t>(GpsThrottleLimit(settings_.interval))) return false;
  lastAcceptTick_ = now;
  return true;
}

void GpsCtrl::NotifyPosition(int kind) {
  // Killing and setting the timer begins a new period. It also brings the watchdog back after a
  // timeout has stopped it.
  host_->KillTimer(kWatchdogTimer);
  host_->SetTimer(kWatchdogTimer, 1000);
  watchdogTicks_ = 0;
  host_->PostToParent(gps_message::kPosition, 1, kind);
}

// Throttle and Take in one call. OnLocationTimer calls the two separately, because an inaccurate
// report there is logged without being taken.
template <class Update, class Before>
bool GpsCtrl::Accept(int kind, const _FPOINT& position, double speed, double course, int time, Update update,
                     Before beforeNotify) {
  if (!Throttle()) return false;
  Take(kind, position, speed, course, time, update, beforeNotify);
  return true;
}

// Records a fix that has passed the throttle. The update step runs only for a changed position,
// while beforeNotify runs each time, ahead of the message to the parent.
template <class Update, class Before>
void GpsCtrl::Take(int kind, const _FPOINT& position, double speed, double course, int time, Update update,
                   Before beforeNotify) {
  // A receiver standing still adds no track points but is still counted and announced, which keeps
  // the watchdog quiet. The count test lets the first fix through whatever lastPos_ holds.
  if (acceptedCount_ == 0 || position.x != lastPos_.x || position.y != lastPos_.y) {
    update();
    track_.push_back(position);
    host_->PostToParent(gps_message::kTrackPoint, 1, 0);
    // Only the location service's positions are shared.
    if (kind == gps_source::kLocation) SharePosition(shareId_, position);
  }
  // Replaced only after the comparison above. Callers that work out speed from lastPos_ must do so
  // before they get here.
  lastPos_ = position;
  lastSpeed_ = speed;
  lastCourse_ = course;
  lastTime_ = time;
  ++acceptedCount_;
  beforeNotify();
  NotifyPosition(kind);
}

int GpsCtrl::SharePosition(const std::u16string& id, const _FPOINT& position) {
  return sharer_->SharePosition(id, position);
}

int GpsCtrl::OnNmeaLine(const char* sentence, int checkSum) {
  // fix_ gathers fields over several sentences, so one that carries no position can still add to
  // the next fix.
  const int r = fix_.ParseNmea(sentence, checkSum);
  LogLine(sentence);
  if (r != gps_sentence::kRmc && r != gps_sentence::kGga && r != gps_sentence::kGgk && r != gps_sentence::kGll)
    return 0;
  if (!fix_.HasMotion()) {
    // A receiver without RMC or VTG: the speed from the last accepted
    // position. Before the first one there is nothing to measure from.
    fix_.speed = 0;
    // At midnight the time falls from 235959 to 0, so this test fails and the speed stays 0.
    if (acceptedCount_ > 0 && fix_.time > lastTime_) {
      // Clock values cannot be subtracted directly: 100000 less 95959 is 4041, though one second
      // has passed.
      const double seconds = SecondsOfDay(fix_.time) - SecondsOfDay(lastTime_);
      // Metres over seconds become km/h: 50 m in 2 s gives 90.
      if (seconds > 0)
        fix_.speed = SphereDistance(fix_.pos.y, fix_.pos.x, lastPos_.y, lastPos_.x) / 1000 / (seconds / 3600);
    }
  }
  int accepted = 0;
  if (fix_.HasFix()) {
    // A throttled fix returns before ClearEpoch, so the gathered fields stay for the next
    // sentence. The update step is empty because fix_ already holds the data.
    if (!Accept(gps_source::kNmea, fix_.pos, fix_.speed, fix_.course, fix_.time, [] {})) return 0;
    accepted = 1;
  }
  fix_.ClearEpoch();
  return accepted;
}

// Takes one line off the front of the buffer. 0 means that no line was handled, 1 a line without
// an accepted position, 2 an accepted one.
int GpsCtrl::TakeSerialLine() {
  int end = 0;
  while (end < lineLength_ && lineBuffer_[end] != '\r' && lineBuffer_[end] != '\n') ++end;
  if (end == lineLength_) {
    // A full buffer without a line end is dropped; otherwise there would be no room to read into
    // and reception would stall.
    if (lineLength_ >= kLineBufferSize) lineLength_ = 0;
    return 0;
  }
  std::string line;
  // Line noise outside printable ASCII is left out, and characters beyond kMaxLine are lost.
  for (int i = 0; i < end && static_cast<int>(line.size()) < kMaxLine; ++i)
    if (lineBuffer_[i] >= 32 && lineBuffer_[i] <= 126) line += lineBuffer_[i];
  int next = end;
  while (next < lineLength_ && (lineBuffer_[next] == '\r' || lineBuffer_[next] == '\n')) ++next;
  // Source and target overlap, which memmove allows and memcpy does not.
  std::memmove(lineBuffer_, lineBuffer_ + next, static_cast<size_t>(lineLength_ - next));
  lineLength_ -= next;
  if (line.empty()) return 0;
  return OnNmeaLine(line.c_str(), 1) ? 2 : 1;
}

int GpsCtrl::OnSerialEvent(intptr_t wParam, intptr_t lParam) {
  // For wParam -1, lParam is an error number and not a port tag.
  if (wParam == -1) {
    StatusText(ErrorText(static_cast<int>(lParam)));
    return 0;
  }
  if ((wParam & 1) == 0) return 0;
  QySerialPort* port = nullptr;
  size_t scannedIndex = 0;
  if (lParam == 0) {
    port = single_.get();
  } else {
    for (size_t i = 0; i < scanned_.size(); ++i)
      if (scanned_[i].tag == lParam) port = scanned_[i].port.get(), scannedIndex = i;
  }
  // An event may still be waiting when its port has been closed, and its tag then finds nothing.
  if (port == nullptr) return 0;
  bool acceptedHere = false;
  for (;;) {
    // New bytes go behind the unfinished line left by the previous read.
    const size_t n = port->Read(lineBuffer_ + lineLength_, static_cast<size_t>(kLineBufferSize - lineLength_));
    if (n == 0) break;
    lineLength_ += static_cast<int>(n);
    // Lines are taken out before the next read to make room for it.
    for (int taken; (taken = TakeSerialLine()) != 0;)
      if (taken == 2) acceptedHere = true;
  }
  if (lParam != 0 && acceptedHere && scanned_.size() > 1) {
    // The port that gave a position is the receiver: the others close.
    Port keep = std::move(scanned_[scannedIndex]);
    // The kept entry was moved out, so its place in the list holds a null port and must be
    // skipped.
    for (Port& p : scanned_)
      if (p.port) p.port->Stop();
    scanned_.clear();
    // The entry keeps its tag, so later events of this port still find it although its index is
    // now 0.
    scanned_.push_back(std::move(keep));
  }
  return 0;
}

// Plays back the line format that OnLocationTimer writes: a tag, then x, y, z, speed, course, time
// and date.
int GpsCtrl::OnLogLine(const std::string& line) {
  const std::vector<std::string> f = GpsSplitCommas(line, 10);
  if (f.size() < 8) return 0;
  const _FPOINT position(std::atof(f[1].c_str()), std::atof(f[2].c_str()), std::atof(f[3].c_str()));
  double speed = std::atof(f[4].c_str()), course = std::atof(f[5].c_str());
  const int time = std::atoi(f[6].c_str()), date = std::atoi(f[7].c_str());
  double local = 0;
  if (!plat::MakeDateTime(date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100,
                          &local))
    return 0;
  // Logged times are local, while lastFixTime_ is in UTC because the location service shares it.
  const double utc = LocalToUtc(local);
  const double elapsed = (utc - lastFixTime_) * kSecondsPerDay;
  // Within 30 seconds of the last accepted fix, speed and course are worked out afresh: 100 m in
  // 10 s gives 36 km/h. After a longer gap the recorded values stand.
  if (lastFixTime_ != 0 && elapsed > 0 && elapsed <= 30) {
    speed = SphereDistance(position.y, position.x, lastPos_.y, lastPos_.x) / elapsed * 3600 / 1000;
    course = GeodeticAzimuth(lastPos_.y, lastPos_.x, position.y, position.x, 0);
  }
  const bool accepted = Accept(gps_source::kPlayback, position, speed, course, time,
                               [&] { SetPlainFix(fix_, position, speed, course, time, date); });
  // Moves only with an accepted fix, so that it belongs to the same point as lastPos_.
  if (accepted) lastFixTime_ = utc;
  return accepted ? 1 : 0;
}

// Empties the whole queue, so a later message for a packet already handled does nothing.
int GpsCtrl::OnGarminPacket() {
  while (garmin_ && garmin_->QueuedCount() > 0) OnGarminPvt(garmin_->PopPacket());
  return 0;
}

int GpsCtrl::OnGarminPvt(const GarminPacket& packet) {
  _FPOINT position;
  std::tm local{};
  double speed = 0, course = 0;
  int fixType = 0;
  if (!GarminPvtToFix(packet, &position, &local, &speed, &course, &fixType)) return 0;
  const int time = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  const int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  const bool accepted = Accept(
      gps_source::kGarmin, position, speed, course, time,
      [&] {
        SetPlainFix(fix_, position, speed, course, time, date);
        // Must follow SetPlainFix, which sets quality 1. Types above 3 give 2, types 2 and 3 give
        // 1, and lower ones 0.
        fix_.quality = fixType > 3 ? 2 : fixType >= 2 ? 1 : 0;
      },
      [&] {
        // The packet's text line goes to the log before the position is announced.
        std::string line;
        if (GarminPvtToText(packet, &line)) LogLine(line);
      });
  return accepted ? 1 : 0;
}

// Feeds supplied text lines through the same handlers as live data, so throttling and logging
// apply to them too.
int GpsCtrl::OnDataMessage(int kind, const std::string& line) {
  switch (kind) {
    case gps_line::kNmeaUnchecked: OnNmeaLine(line.c_str(), 0); break;
    case gps_line::kNmeaChecked: OnNmeaLine(line.c_str(), 1); break;
    case gps_line::kLogLine: OnLogLine(line); break;
    case gps_line::kGarminText: {
      const GarminPacket packet = GarminTextToPvt(line);
      if (!packet.empty()) OnGarminPvt(packet);
      break;
    }
    default: break;
  }
  return 0;
}

int GpsCtrl::OnLocationEvent(int kind, const GpsLocationReport& report) {
  if (kind != gps_location::kPositionReport) return 0;
  // Only stored here; OnLocationTimer does the work. A newer report replaces one that has not been
  // handled yet.
  locationReport_ = report;
  locationReport_.status.clear();
  const std::tm stamp = CivilOf(report.timeStamp);
  char text[256];
  std::snprintf(text, sizeof text, "LocationAPI[%02X] (%.6f %.6f %.0f) R(%.0f) %04d/%02d/%02d %02d:%02d:%02d ",
                report.flags & 0xff, report.longitude, report.latitude, report.altitude, report.errorRadius,
                stamp.tm_year + 1900, stamp.tm_mon + 1, stamp.tm_mday, stamp.tm_hour, stamp.tm_min, stamp.tm_sec);
  MonitorText(Widen(text) + report.status);
  return 0;
}

void GpsCtrl::OnLocationTimer() {
  // Keeps a timer call that arrives during the work below from handling the same report twice.
  if (locationBusy_) return;
  locationBusy_ = true;
  // Clears the flag on each of the early returns below.
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{locationBusy_};
  GpsLocationReport& report = locationReport_;
  const bool inaccurate = (report.flags & gps_location::kErrorRadius) != 0 && settings_.minErrorRadial > 0 &&
                          report.errorRadius > settings_.minErrorRadial;
  double fixUtc = 0, elapsed = 0;
  if (report.flags & gps_location::kTimeStamp) {
    fixUtc = report.timeStamp;
    // The first stamped report has no predecessor, so elapsed stays 0 and no speed is derived.
    if (reportsWithStamp_ > 0) elapsed = (fixUtc - lastFixTime_) * kSecondsPerDay;
    ++reportsWithStamp_;
  } else {
    fixUtc = host_->UtcNow();
    elapsed = (fixUtc - lastFixTime_) * kSecondsPerDay;
    // Without a time stamp, less than half a second since the last fix counts as no time passed.
    if (std::llround(elapsed) == 0) return;
  }
  const unsigned both = gps_location::kLatitude | gps_location::kLongitude;
  // The flags are zeroed once a report is used, so a tick without a new report gets no further
  // than this.
  if ((report.flags & both) != both) return;
  const _FPOINT position(report.longitude, report.latitude,
                         (report.flags & gps_location::kAltitude) ? report.altitude : 0);
  double speed = 0, course = 0;
  if (reportsSeen_ > 0 && elapsed > 0 && elapsed <= 30) {
    speed = SphereDistance(position.y, position.x, lastPos_.y, lastPos_.x) / elapsed * 3600 / 1000;
    course = GeodeticAzimuth(lastPos_.y, lastPos_.x, position.y, position.x, 0);
  }
  ++reportsSeen_;
  lastErrorRadius_ = report.errorRadius;
  // Done before the throttle, so a throttled report is dropped instead of being tried again.
  report.flags = 0;
  if (!Throttle()) return;
  const std::tm local = CivilOf(UtcToLocal(fixUtc));
  const int time = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  const int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  // An inaccurate report has used the throttle slot and is still logged, but it neither changes
  // the last position nor restarts the watchdog.
  if (!inaccurate) {
    Take(gps_source::kLocation, position, speed, course, time,
         [&] { SetPlainFix(fix_, position, speed, course, time, date); }, NoStep{});
    lastFixTime_ = fixUtc;
  }
  char line[256];
  // Same field order as OnLogLine reads, so the log can be played back. The time loses its leading
  // zero, yet 90507 still splits into 9, 5 and 7. The closing error radius is not read there.
  std::snprintf(line, sizeof line, "@1,%.9f,%.9f,%.1f,%.1f,%.1f,%d,%d,%.0f", position.x, position.y, position.z,
                speed, course, time, date, report.errorRadius);
  LogLine(line);
}

void GpsCtrl::OnTimer(unsigned id) {
  if (id == kLocationTimer) {
    OnLocationTimer();
    return;
  }
  if (id != kWatchdogTimer) return;
  if (++watchdogTicks_ < kWatchdogTimeout) return;
  // Stops itself so that a lasting outage is reported once. The next accepted position sets the
  // timer again.
  host_->KillTimer(kWatchdogTimer);
  // 2 tells the parent of a timeout, where NotifyPosition sends 1.
  host_->PostToParent(gps_message::kPosition, 2, 0);
  StatusText(u"GPS WatchDog タイムアウト");
  if (settings_.locApi) {
    host_->StopLocation();
    if (host_->StartLocation()) {
      host_->SetTimer(kLocationTimer, static_cast<unsigned>(settings_.locationTimer));
      StatusText(u"ロケーションデバイス（GPS) 再起動しました");
    } else {
      StatusText(u"ロケーションデバイス（GPS) 再起動失敗");
    }
  }
  watchdogTicks_ = 0;
}
