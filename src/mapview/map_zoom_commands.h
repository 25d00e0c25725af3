// The map commands that change what the main view shows: zoom steps, a
// fixed scale, the whole extent, the initial view and its storing, rotation,
// re-centring by the view tool, the second view, hiding the record pane and
// swapping the map for the record list. Each handler takes its command's
// arguments (the name removed) and answers a command_result code.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapZoomCommands {
 public:
  using Args = std::vector<std::u16string>;
  MapZoomCommands(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell)
      : view_(view), window_(window), shell_(shell) {}

  int OnZoomFit(const Args& args);
  int OnZoomInit(const Args& args);
  int OnZoomInStep(const Args& args) { return ZoomStep(args, true); }
  int OnZoomOutStep(const Args& args) { return ZoomStep(args, false); }
  int OnZoomScale(const Args& args);
  int OnZoomCenter(const Args& args);
  int OnZoomRotate(const Args& args);
  int OnViewSetInit(const Args& args);
  int OnFullMap(const Args& args);
  int OnDbView(const Args& args);
  int OnSlaveView(const Args& args);

  // State rules: 1 while the record pane is hidden / the map view is hidden /
  // the argument equals the project's "@SlaveView"; 0 otherwise; -1 without
  // a project (and for "SlaveView" without an argument).
  int FullMapState() const;
  int DbViewState() const;
  int SlaveViewState(const Args& args) const;

 private:
  int ZoomStep(const Args& args, bool zoomIn);
  bool HasProject() const { return view_.Project() != nullptr; }

  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
};

// The project parameter that chooses one view (0), a second view to the
// right (1) or below (2).
inline constexpr char16_t kSlaveViewParam[] = u"@SlaveView";
