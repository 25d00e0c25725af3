// The tool stack's host over Qt: the modal loop waits in the Qt event loop,
// and an application event filter hands the loop the events it acts on
// (context menus, non-client clicks and Alt keys on the main window, function
// keys, the step-back message) before they are delivered.
#pragma once
#include <memory>

#include "ui/qy_track.h"

class QyTrackQtHost : public QyTrackHost {
 public:
  QyTrackQtHost();
  ~QyTrackQtHost() override;

  bool HasMessage() override { return true; }
  bool OnIdle(long /*count*/) override { return false; }
  bool IsIdleMessage(const QyTrackMessage& /*message*/) override { return false; }
  // Waits for events and delivers them; false once the application quits.
  bool GetMessage(QyTrackMessage* message) override;
  // The events were delivered by GetMessage.
  void DispatchMessage(const QyTrackMessage& /*message*/) override {}
  void ExitApplication() override;
  bool IsShiftDown() override;
  void SendMainWindowCommand(int commandId) override;
  void ReleaseCapture() override;

  class Filter;

 private:
  std::unique_ptr<Filter> filter_;
};
