// GpsCtrlWnd: the hidden child window of the map window that carries the
// GPS logic (GpsCtrl). The serial readers post it their messages, log
// playback posts it text lines, and its timers drive the watchdog; what it
// accepts it tells its parent by posted messages.
#pragma once
#include <QWidget>

#include <memory>
#include <string>

#include "gps/gps_ctrl.h"
#include "platform/gui/plat_window.h"
#include "platform/plat_message_target.h"

class QyLocation;

class GpsCtrlWnd : public QWidget, public plat::Window, private GpsCtrlHost, private plat::MessageTarget {
 public:
  static constexpr int kControlId = 9999;

  // `parentTarget` receives the position and track messages.
  GpsCtrlWnd(QWidget* parent, plat::MessageTarget* parentTarget,
             const GpsCtrlSettings& settings = GpsCtrlSettings::Read());
  ~GpsCtrlWnd() override;

  GpsCtrl& Ctrl() { return *ctrl_; }
  const GpsCtrl& Ctrl() const { return *ctrl_; }
  int Start() { return ctrl_->Start(); }
  void Stop() { ctrl_->Stop(); }

  // Posts one text line to the window (the kinds of gps_line); the window
  // owns the copy from then on.
  void PostLine(int kind, const std::string& line);
  // Posts a location report (+340, the kinds of gps_location) with a copy of
  // it, from any thread; the window owns the copy from then on.
  void PostLocationReport(int kind, const GpsLocationReport& report);

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnTimer(plat::UINT id) override;

 private:
  bool IsWindowValid() override { return !IsDestroyed(); }
  uint64_t TickCount() override;
  void PostToParent(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void SetTimer(unsigned id, unsigned milliseconds) override { plat::Window::SetTimer(id, milliseconds); }
  void KillTimer(unsigned id) override { plat::Window::KillTimer(id); }
  plat::MessageTarget* SerialTarget() override { return this; }
  std::vector<std::string> SerialDevices() override { return GpsListSerialDevices(); }
  bool StartLocation() override;
  void StopLocation() override;
  bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    return plat::Window::PostMessage(message, wParam, lParam);
  }

  plat::MessageTarget* parentTarget_;
  std::unique_ptr<QyLocation> location_;
  std::unique_ptr<GpsCtrl> ctrl_;
};
