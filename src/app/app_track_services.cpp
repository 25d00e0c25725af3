/*
 * Sends the map tools' message boxes to VelunorMessageBox through one shell object, built on first
 * use and shared afterwards.
 */
#include "app/app_track_services.h"

#include "app/app_message_box.h"
#include "mapview/track_shell.h"

namespace {

class MessageBoxTrackShell : public OrvTrackShell {
 public:
  int MessageBox(const std::u16string& text, unsigned flags) override { return VelunorMessageBox(text, flags); }
};

}  // namespace

OrvTrackShell& AppTrackShell() {
  static MessageBoxTrackShell shell;
  return shell;
}
