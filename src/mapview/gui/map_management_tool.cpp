// The map window's run of the management tool: what changed in the settings
// decides whether the program offers a restart or applies them at once.
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "platform/plat_fs.h"

int MapCtrlWnd::RunManagementTool() {
  const std::u16string oldProject = QyGetProfileString(u"App", u"Project", u"");
  const double oldSplitter = QyGetProfileDouble(u"App", u"SplitterWidth", 5.0);
  if (!shell_.ShowManagementSheet()) return 0;
  const std::u16string newProject = QyGetProfileString(u"App", u"Project", u"");
  if (!newProject.empty() && !plat::EqualIgnoreCase(newProject, oldProject) &&
      shell_.AskYesNo(u"起動時に開くプロジェクトが更新されています\r\n 今すぐ再起動しますか？")) {
    if (shell_.SaveProject()) shell_.Restart();
    return 1;
  }
  shell_.ApplyDisplaySettings(QyGetProfileDouble(u"App", u"SplitterWidth", 5.0) != oldSplitter);
  // Changed receiver settings take effect with a new GPS window.
  GpsStart();
  return 1;
}
