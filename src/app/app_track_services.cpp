#include "app/app_track_services.h"

#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "mapview/track_shell.h"

namespace {

class AppTrackShell : public OrvTrackShell {
 public:
  int MessageBox(const std::u16string& text, unsigned flags) override { return VelunorMessageBox(text, flags); }
  void SetProjectModified() override {
    if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->SetProjectModified(true);
  }
};

AppTrackShell g_trackShell;

}  // namespace

void InstallTrackServices() { SetOrvTrackShell(&g_trackShell); }
