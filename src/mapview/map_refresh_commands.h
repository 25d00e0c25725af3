// The map commands that reload, wait and measure: "RefreshMgr" reopens the
// project, "Wait" pauses a command string for some milliseconds, "TrackWait"
// until the mouse tool started before it has ended, "RangeOp" starts the
// measuring tool.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapRefreshCommands {
 public:
  MapRefreshCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}
  // "-Mode" n (0 saves fully, 1 the survey layers, 2 nothing): 1 after
  // reopening, 9 when the user keeps the edits, -3 when reopening fails.
  int OnRefreshMgr(const std::vector<std::u16string>& args);
  // Milliseconds (default 0); 1.
  int OnWait(const std::vector<std::u16string>& args);
  // The loop flags as a byte (0: until the current tool leaves the stack,
  // 1: until no tool is left); 1, at once without a current tool.
  int OnTrackWait(const std::vector<std::u16string>& args);
  // 4 when the measuring tool started, -3 without a project (0 refused).
  int OnRangeOp(const std::vector<std::u16string>& args);

 private:
  MapCommandView& view_;
  MapCommandShell& shell_;
};

// The question before reopening without saving, for the titles of the
// modified survey layers.
std::u16string RefreshDiscardQuestion(const std::vector<std::u16string>& titles);
