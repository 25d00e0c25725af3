// The two panes of the main dialog as far as the shell builds them: the map
// window (MapCtrlWnd, of the map module) wired to the application, and the
// survey-record pane with its buttons. The record pane shows nothing yet:
// its executor and state query know no names and hand every command to the
// map window once.
#pragma once
#include <QWidget>

#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_record_pane.h"

class CommandDefs;

class DbListPanePlaceholder : public QWidget, public MapRecordPane {
 public:
  static constexpr int kControlId = 2000;
  DbListPanePlaceholder(const CommandDefs& defs, int screenDpi, QWidget* parent);
  void SetMapWindow(MapCtrlWnd* map) { map_ = map; }

  // MapRecordPane.
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) override;
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) override;
  std::u16string GetCurrentUid() const override { return {}; }
  bool IsEditing() const override { return false; }

 private:
  MapCtrlWnd* map_ = nullptr;
};

// The map window of the main dialog, joined to the record pane both ways and
// to the application's services.
MapCtrlWnd* CreateMapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListPanePlaceholder* records, QWidget* parent);
