// The map commands that open the place the map shows in a public web map:
// "GoogleMaps" (default site "google") and "MapView" (default "Bing", and a
// switch for the main dialog's web pane). Every word of the arguments but
// "-BarCode" names the site (the last one wins); "-BarCode" shows the
// address as a QR code instead of opening the browser.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapWebLinkCommands {
 public:
  using Args = std::vector<std::u16string>;
  MapWebLinkCommands(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell)
      : view_(view), window_(window), shell_(shell) {}

  // 1 after opening or showing the address; -3 without a project or for an
  // unknown site.
  int OnGoogleMaps(const Args& args);
  // While the web pane shows the site (or without a project), puts back the
  // pane it replaced; otherwise as "GoogleMaps". Refreshes the button states.
  int OnMapView(const Args& args);

 private:
  int OpenOrShow(const Args& args, const char16_t* defaultSite);

  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
};

// The address of the site for the view's centre and scale; empty without a
// project, without a centre in degrees or for an unknown site.
std::u16string WebMapUrlOfView(const MapCommandView& view, const std::u16string& siteKey);
// The state rule of "MapView": -1 without a project; 1 while the web pane
// shows the site of the first argument (default "Bing"), else 0.
int MapViewState(const MapCommandView& view, const MapCommandShell& shell, const std::vector<std::u16string>& args);
