#include "gps/gui/gps_ctrl_wnd.h"

#include <chrono>

#include "gps/gui/qy_location.h"

GpsCtrlWnd::GpsCtrlWnd(QWidget* parent, plat::MessageTarget* parentTarget, const GpsCtrlSettings& settings)
    : QWidget(parent), plat::Window(this), parentTarget_(parentTarget) {
  hide();
  ctrl_ = std::make_unique<GpsCtrl>(static_cast<GpsCtrlHost*>(this), settings);
}

GpsCtrlWnd::~GpsCtrlWnd() {
  // The readers end before the window they post to goes.
  ctrl_.reset();
}

uint64_t GpsCtrlWnd::TickCount() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void GpsCtrlWnd::PostToParent(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (parentTarget_ != nullptr) parentTarget_->PostMessage(message, wParam, lParam);
}

bool GpsCtrlWnd::StartLocation() {
  location_ = std::make_unique<QyLocation>();
  return location_->QyLocationStart(
             [this](int kind, const GpsLocationReport& report) { PostLocationReport(kind, report); }) != 0;
}

void GpsCtrlWnd::StopLocation() { location_.reset(); }

void GpsCtrlWnd::PostLine(int kind, const std::string& line) {
  plat::Window::PostMessage(gps_message::kDataLine, static_cast<plat::WPARAM>(kind),
                            reinterpret_cast<plat::LPARAM>(new std::string(line)));
}

void GpsCtrlWnd::PostLocationReport(int kind, const GpsLocationReport& report) {
  plat::Window::PostMessage(gps_message::kLocationEvent, static_cast<plat::WPARAM>(kind),
                            reinterpret_cast<plat::LPARAM>(new GpsLocationReport(report)));
}

plat::LRESULT GpsCtrlWnd::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case gps_message::kSerialEvent:
      return ctrl_->OnSerialEvent(static_cast<intptr_t>(wParam), lParam);
    case gps_message::kDataLine: {
      std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lParam));
      if (line) ctrl_->OnDataMessage(static_cast<int>(wParam), *line);
      return 0;
    }
    case gps_message::kGarminPacket:
      return ctrl_->OnGarminPacket();
    case gps_message::kLocationEvent: {
      std::unique_ptr<GpsLocationReport> report(reinterpret_cast<GpsLocationReport*>(lParam));
      if (report) ctrl_->OnLocationEvent(static_cast<int>(wParam), *report);
      return 0;
    }
    default:
      return 0;
  }
}

void GpsCtrlWnd::OnTimer(plat::UINT id) { ctrl_->OnTimer(id); }
