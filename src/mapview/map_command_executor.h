// The map command executor: takes one tokenised command, finds its handler
// by name in the table of map commands (without regard to case) and answers
// its result; a name no handler takes goes to the record pane's executor
// once. Also runs whole command strings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mapview/map_app_commands.h"
#include "mapview/map_command_services.h"
#include "mapview/map_display_commands.h"
#include "mapview/map_hmesh_commands.h"
#include "mapview/map_gps_log_import.h"
#include "mapview/map_husen_commands.h"
#include "mapview/map_layer_menus.h"
#include "mapview/map_point_commands.h"
#include "mapview/map_selection_commands.h"
#include "mapview/map_program_commands.h"
#include "mapview/map_route_commands.h"
#include "mapview/map_web_link_commands.h"
#include "mapview/map_refresh_commands.h"
#include "mapview/map_sketch_commands.h"
#include "mapview/map_zoom_commands.h"

class MapGpsFollow;
class MapRecordPane;

class MapCommandExecutor {
 public:
  MapCommandExecutor(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell,
                     MapRecordPane* records)
      : view_(view), window_(window), shell_(shell), records_(records), zoom_(view, window, shell), points_(view, records), display_(view, window, shell),
        menus_(view, window, shell, records), selection_(view, shell, records), web_(view, window, shell),
        programs_(view, shell, records), routes_(view, shell, records), apps_(view, shell), refresh_(view, shell),
        gpsLog_(view, shell), sketches_(view, shell), husen_(view, window, shell), hmesh_(view, shell) {}

  void SetRecordPane(MapRecordPane* records) {
    records_ = records;
    points_.SetRecordPane(records);
    menus_.SetRecordPane(records);
    selection_.SetRecordPane(records);
    routes_.SetRecordPane(records);
    programs_.SetRecordPane(records);
  }
  // The GPS follow step of the map window (null: the GPS commands answer 0).
  void SetGpsFollow(MapGpsFollow* gps) { gps_ = gps; }

  // tokens[0] is the name; it is removed for the handler and put back when
  // the command goes on to the record pane. Answers a command_result code.
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens);
  // Every command of the string in turn, each tokenised when its turn comes;
  // the result of the last, 0 for a string without commands.
  int RunCommandString(int32_t id, const std::u16string& text);

  MapZoomCommands& ZoomCommands() { return zoom_; }
  const MapZoomCommands& ZoomCommands() const { return zoom_; }
  const MapDisplayCommands& DisplayCommands() const { return display_; }
  MapSelectionCommands& SelectionCommands() { return selection_; }
  MapLayerMenus& LayerMenus() { return menus_; }
  const MapHusenCommands& HusenCommands() const { return husen_; }

 private:
  int RunHandler(int handler, int32_t id, std::vector<std::u16string>& args);

  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
  MapRecordPane* records_;
  MapGpsFollow* gps_ = nullptr;
  MapZoomCommands zoom_;
  MapPointCommands points_;
  MapDisplayCommands display_;
  MapLayerMenus menus_;
  MapSelectionCommands selection_;
  MapWebLinkCommands web_;
  MapProgramCommands programs_;
  MapRouteCommands routes_;
  MapAppCommands apps_;
  MapRefreshCommands refresh_;
  MapGpsLogCommands gpsLog_;
  MapSketchCommands sketches_;
  MapHusenCommands husen_;
  MapHMeshCommands hmesh_;
};

// The names of the command table in the order the executor compares them
// (aliases as separate names); for the help of tools and tests.
const std::vector<std::u16string>& MapCommandNames();
// True for a name the executor knows but has no handler for yet: it answers
// 0 and the command goes on to the record pane.
bool IsMapCommandWithoutHandler(const std::u16string& name);
