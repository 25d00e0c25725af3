// The map commands that start the survey point tool: "NewPnt" (new points;
// a second press ends the running tool), "MovePnt" (likewise), "SelPnt"
// (pick the current record), "SelectPnt" (toggle selection marks) and
// "Route" (measure between two points). Each makes the survey layer current
// and clears the map tools that are not resident before it starts the tool.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapRecordPane;

class MapPointCommands {
 public:
  MapPointCommands(MapCommandView& view, MapRecordPane* records) : view_(view), records_(records) {}
  void SetRecordPane(MapRecordPane* records) { records_ = records; }

  int OnNewPnt(std::vector<std::u16string>& args);
  int OnMovePnt(std::vector<std::u16string>& args);
  int OnSelPnt(std::vector<std::u16string>& args);
  int OnSelectPnt(std::vector<std::u16string>& args);
  int OnRoute(std::vector<std::u16string>& args);

 private:
  // The survey layer made current and the tools above resident ones
  // cleared; false when there is no visible view, project or survey layer.
  bool PrepareSurveyLayer();
  // Starts the tool and hands the options to it when it became current.
  int Start(int mode, const std::vector<std::u16string>& args, int confirm, int rightButton);

  MapCommandView& view_;
  MapRecordPane* records_;
};

// The state of the "NewPnt" and "MovePnt" buttons: 1 while the survey point
// tool runs in that mode and is usable, else 0.
int SurveyPointToolState(int mode);
