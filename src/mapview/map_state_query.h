// The state query beside the map command executor: for a tokenised command
// it answers whether a button showing it is available and whether it is
// checked (a command_state value). A rule only reads the switch or tool its
// command would change. Names without a state here go to the record pane's
// state query once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapGpsFollow;
class MapRecordPane;
class MapZoomCommands;

class MapStateQuery {
 public:
  MapStateQuery(const MapCommandView& view, const MapCommandShell& shell, const MapZoomCommands& zoom,
                MapRecordPane* records)
      : view_(view), shell_(shell), zoom_(zoom), records_(records) {}

  void SetRecordPane(MapRecordPane* records) { records_ = records; }
  void SetGpsFollow(const MapGpsFollow* gps) { gps_ = gps; }

  // tokens[0] is the name; it is removed for the rules and put back when the
  // query goes on to the record pane.
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens);

 private:
  const MapCommandView& view_;
  const MapCommandShell& shell_;
  const MapZoomCommands& zoom_;
  MapRecordPane* records_;
  const MapGpsFollow* gps_ = nullptr;
};

// True for the names that answer -1 while the main view shows no project or
// is not visible.
bool NeedsVisibleMapProject(const std::u16string& name);
