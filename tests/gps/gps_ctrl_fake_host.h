// A GPS window host for the GPS logic without a window: its clock, timers and
// the messages to the parent are the test's, the serial readers post into a
// queue the test takes in order.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gps/gps_ctrl.h"
#include "platform/plat_message_target.h"

// Where the serial readers post; the test takes the messages in order.
class QueueTarget : public plat::MessageTarget {
 public:
  bool PostMessage(unsigned, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> hold(lock);
    posted.push_back({static_cast<intptr_t>(wParam), lParam});
    changed.notify_all();
    return true;
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<intptr_t, intptr_t>> posted;
};

class FakeHost : public GpsCtrlHost {
 public:
  bool IsWindowValid() override { return valid; }
  uint64_t TickCount() override { return tick; }
  void PostToParent(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    parent.push_back({message, static_cast<intptr_t>(wParam), lParam});
  }
  void SetTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void KillTimer(unsigned id) override { timers.erase(id); }
  plat::MessageTarget* SerialTarget() override { return &serial; }
  std::vector<std::string> SerialDevices() override { return devices; }
  double UtcNow() override { return now; }
  bool StartLocation() override {
    ++locationStarts;
    return locationWorks;
  }
  void StopLocation() override { ++locationStops; }

  int Count(unsigned message, intptr_t wParam) const {
    int n = 0;
    for (const auto& p : parent) n += p.message == message && p.wParam == wParam;
    return n;
  }
  struct Post {
    unsigned message;
    intptr_t wParam, lParam;
  };
  bool valid = true;
  bool locationWorks = false;
  int locationStarts = 0, locationStops = 0;
  uint64_t tick = 1000000;
  double now = 46371.25;  // 2026-12-15 06:00 UTC
  std::vector<Post> parent;
  std::map<unsigned, unsigned> timers;
  QueueTarget serial;
  std::vector<std::string> devices;
};

inline GpsCtrlSettings Quiet() {
  GpsCtrlSettings s;
  s.serial = 0;
  s.garmin = 0;
  s.locApi = 0;
  return s;
}
