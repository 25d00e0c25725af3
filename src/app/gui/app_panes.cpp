#include "app/gui/app_panes.h"

#include "survey/gui/db_view_wnd.h"

#include "app/app_images.h"
#include "app/gui/app_db_list_shell.h"
#include "app/gui/app_map_shell.h"
#include "survey/db_list_wnd.h"

namespace {
// Keeps the record pane's services alive as a child of the pane, so that
// they outlive the pane's own last save.
class RecordShellHolder : public QObject {
 public:
  using QObject::QObject;
  AppDbListShell shell;
};
}  // namespace

DbListWndWidget* CreateDbListWnd(const CommandDefs& defs, int screenDpi, QWidget* parent) {
  auto* holder = new RecordShellHolder(parent);
  auto* records = new DbListWndWidget(defs, holder->shell, screenDpi, parent);
  holder->setParent(records);
  return records;
}

MapCtrlWnd* CreateMapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListWndWidget* records, QWidget* parent) {
  // The shell holds no state of its own: one serves every map window.
  static AppMapShell shell;
  auto* map = new MapCtrlWnd(defs, screenDpi, FindAppImageFile, shell, parent);
  if (records) {
    map->SetRecordPane(&records->Pane());
    // The map's record list view, following the pane's record as its own.
    auto* view = new CDbViewWnd(records->Pane(), defs, map);
    map->SetRecordListView(view, [view] { view->Reload(); });
    records->AddFollowingView(view);
    if (auto* recordShell = dynamic_cast<AppDbListShell*>(&records->Pane().Shell())) recordShell->SetMapWindow(map);
  }
  return map;
}
