// GpsCtrl: where GPS positions enter the program. It owns the receivers
// (NMEA serial ports) and takes the location service's reports, takes their
// data on the user-interface thread as the window messages below, turns it into the fix record, throttles the
// positions, keeps the last accepted one for queries, writes a daily GPS log
// and a monitor text, and tells its parent (the map window) about every
// accepted position. The window that carries it (GpsCtrlWnd) forwards its
// messages and timers here; what the logic needs of the window and the
// system comes through GpsCtrlHost, so that it runs without one in tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "gps/gps_fix_record.h"
#include "gps/gps_position_share.h"
#include "mapview/map_gps_notice.h"

class QySerialPort;
namespace plat {
class MessageTarget;
}

namespace gps_message {
constexpr unsigned kUser = 0x0400;
constexpr unsigned kSerialEvent = kUser + 337;   // (1 data | -1 failure, tag | error number)
constexpr unsigned kDataLine = kUser + 338;      // (line kind, the line)
constexpr unsigned kGarminPacket = kUser + 339;
constexpr unsigned kLocationEvent = kUser + 340;
constexpr unsigned kPosition = kGpsPositionNotice;  // to the parent: (1, source kind) or (2, 0) time-out
constexpr unsigned kTrackPoint = kUser + 342;    // to the parent: (1, 0)
}  // namespace gps_message

// Kinds of a +338 line.
namespace gps_line {
constexpr int kNmeaUnchecked = 0, kNmeaChecked = 1, kGarminText = 2, kLogLine = 3;
}
// Sources of an accepted position.
namespace gps_source {
constexpr int kNmea = kGpsSourceSerial, kGarmin = kGpsSourceGarmin, kLocation = kGpsSourceBuiltIn,
              kPlayback = kGpsSourcePlayback;
}

// What a location report carries.
namespace gps_location {
constexpr unsigned kLatitude = 0x1, kLongitude = 0x2, kAltitude = 0x4, kTimeStamp = 0x10, kErrorRadius = 0x20,
                   kAltitudeError = 0x40;
constexpr int kPositionReport = 1, kCivicAddress = 2;  // wParam of +340
}

// A position report of the location service, handed to the window with its
// message (a copy, so that the service's thread and the window never share
// it).
struct GpsLocationReport {
  unsigned flags = 0;
  double latitude = 0, longitude = 0, altitude = 0;  // degrees, metres
  double errorRadius = 0, altitudeError = 0;         // metres
  double timeStamp = 0;                              // days since 1899-12-30, UTC
  std::u16string status;
};

struct GpsCtrlSettings {
  int serial = 1;  // 1 one port ("Port"), 2 every port present, else none
  int garmin = 1;
  int locApi = 1;
  int locationDebug = 0;
  int locationTimer = 500;
  std::u16string logFile;
  int interval = 2;
  double minErrorRadial = 10000.0;
  int port = 1, baudRate = 4800, bits = 8, parity = 0, stop = 0;
  std::u16string device;  // a device path used instead of the port number
  std::string shareServer;  // the position sharing server's base address ("" shares nothing)
  // The "GpsCtrl" section of the settings.
  static GpsCtrlSettings Read();
};

// Where the monitor text goes while the GPS monitor is shown: answers 1 when
// it took the text, 0 while the monitor is hidden or gone.
using GpsMonitorSink = int (*)(const std::u16string& text);
// Installs the sink (null: none); answers the previous one.
GpsMonitorSink SetGpsMonitorSink(GpsMonitorSink sink);

// The throttle step of "Interval", in ms.
int GpsThrottleLimit(int interval);

class GarminGPS;

class GpsCtrlHost {
 public:
  virtual ~GpsCtrlHost() = default;
  virtual bool IsWindowValid() = 0;
  virtual uint64_t TickCount() = 0;  // ms
  virtual void PostToParent(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;
  // Where the serial readers post their messages.
  virtual plat::MessageTarget* SerialTarget() = 0;
  // The serial devices present, in the order that numbers them COM1, COM2, ...
  virtual std::vector<std::string> SerialDevices() = 0;
  // The current time, days since 1899-12-30, UTC.
  virtual double UtcNow();
  // The system's location service: started to post its reports to the GPS
  // logic (+340), false when there is none or it refuses; stopped again.
  virtual bool StartLocation() { return false; }
  virtual void StopLocation() {}
};

// The serial devices of this system in that order: USB adapters, USB modems
// (ACM), then the built-in ports, each by number.
std::vector<std::string> GpsListSerialDevices();

class GpsCtrl {
 public:
  static constexpr unsigned kWatchdogTimer = 1;
  static constexpr unsigned kLocationTimer = 100;
  static constexpr int kLineBufferSize = 4096;
  static constexpr int kMaxLine = 1023;
  static constexpr int kWatchdogTimeout = 5;
  static constexpr size_t kMonitorLimit = 1 << 20;  // bytes waiting for the monitor

  GpsCtrl(GpsCtrlHost* host, const GpsCtrlSettings& settings);
  ~GpsCtrl();
  GpsCtrl(const GpsCtrl&) = delete;
  GpsCtrl& operator=(const GpsCtrl&) = delete;

  // Opens the sources, the log and the watchdog: bit 0 a serial port, bit 1
  // the location service, bit 2 a Garmin receiver, bits 8-15 the port's
  // number; 0 without a valid window.
  int Start();
  void Stop();
  // The last accepted position; 0 before the first and when it is exactly
  // 0, 0. Age in ms.
  int GetPosition(_FPOINT* position, double* speed, double* course, unsigned* age, double* errorRadius) const;
  void SetShareId(const char16_t* id) { shareId_ = id != nullptr ? id : u""; }
  const std::u16string& ShareId() const { return shareId_; }
  // Reports the position under the id to the sharing server on a thread of
  // its own: 1 when a request was started, 0 for an empty id (or no server),
  // -1 while the previous request still runs. Positions of the location
  // service go through it while sharing is on.
  int SharePosition(const std::u16string& id, const _FPOINT& position);
  GpsPositionSharer& Sharer() { return *sharer_; }
  void OpenLog();
  void CloseLog();

  // Messages and timers of the window; all return 0.
  int OnSerialEvent(intptr_t wParam, intptr_t lParam);
  // +339: the Garmin receiver's queued packets, oldest first.
  int OnGarminPacket();
  // One Garmin packet: 1 when it was a PVT packet whose position was taken.
  int OnGarminPvt(const std::vector<uint8_t>& packet);
  int OnDataMessage(int kind, const std::string& line);
  // +340: keeps the report for timer 100 and writes it to the monitor.
  int OnLocationEvent(int kind, const GpsLocationReport& report);
  void OnTimer(unsigned id);

  // Text outputs.
  void MonitorText(const std::u16string& text);
  void StatusText(const std::u16string& text);
  void LogLine(const std::string& text);
  // Moves the waiting text out (to the GPS monitor when it is shown).
  std::u16string TakeMonitorText();
  // Hands the waiting text to the GPS monitor when it is shown.
  void MonitorFlush();

  const GpsFixRecord& Fix() const { return fix_; }
  const std::vector<_FPOINT>& Track() const { return track_; }
  int AcceptedCount() const { return acceptedCount_; }
  size_t ScannedPortCount() const { return scanned_.size(); }
  const std::u16string& LogPath() const { return logPath_; }

 private:
  struct Port {
    std::unique_ptr<QySerialPort> port;
    int tag = 0;
  };
  bool OpenPort(const std::string& device, int tag, std::unique_ptr<QySerialPort>* out);
  // The lines of the buffer: 0 none, 1 a line, 2 a line whose position was accepted.
  int TakeSerialLine();
  int OnNmeaLine(const char* sentence, int checkSum);
  int OnLogLine(const std::string& line);
  // Nothing to do before the position is announced.
  struct NoStep {
    void operator()() const {}
  };
  // The steps every source ends in. `update` writes the source's values into
  // the fix record when the position moved; `beforeNotify` runs after the
  // values are kept and before the position is announced. False when
  // throttled.
  template <class Update, class Before = NoStep>
  bool Accept(int kind, const _FPOINT& position, double speed, double course, int time, Update update,
              Before beforeNotify = {});
  // The steps after the throttle.
  template <class Update, class Before>
  void Take(int kind, const _FPOINT& position, double speed, double course, int time, Update update,
            Before beforeNotify);
  bool Throttle();
  // Timer 100: the kept location report becomes a position once.
  void OnLocationTimer();
  void NotifyPosition(int kind);

  GpsCtrlHost* host_;
  GpsCtrlSettings settings_;
  GpsFixRecord fix_;
  std::unique_ptr<QySerialPort> single_;
  std::unique_ptr<GarminGPS> garmin_;
  std::vector<Port> scanned_;
  _FPOINT lastPos_;
  double lastSpeed_ = 0, lastCourse_ = 0;
  int lastTime_ = 0;
  int acceptedCount_ = 0;
  uint64_t lastAcceptTick_ = 0;
  double lastFixTime_ = 0;  // days, UTC; 0 before the first stamped position
  GpsLocationReport locationReport_;
  double lastErrorRadius_ = 0;  // of the last location report
  int reportsWithStamp_ = 0, reportsSeen_ = 0;
  bool locationBusy_ = false;
  std::vector<_FPOINT> track_;
  int watchdogTicks_ = 0;
  char lineBuffer_[kLineBufferSize] = {};
  int lineLength_ = 0;
  std::FILE* log_ = nullptr;
  std::u16string logPath_;
  std::u16string monitorText_;
  std::u16string shareId_;
  std::unique_ptr<GpsPositionSharer> sharer_;
};
