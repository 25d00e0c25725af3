// The map commands of the road network's patrol tours: "Tsp" orders the
// selected survey points into a tour over the layer "@ネットワーク", draws it
// and reports the leg lengths; "TspClear" and "RouteClear" remove the tours
// ("TSPGA") and the routes ("RouteMin") from the first sketch shape.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapRecordPane;

// Names of the sketch elements the commands draw and remove.
constexpr const char16_t* kRouteElementName = u"RouteMin";
constexpr const char16_t* kTourElementName = u"TSPGA";
constexpr const char16_t* kRoadNetworkTitle = u"@ネットワーク";
// The flag bit of the survey points chosen as tour targets.
constexpr unsigned kTourTargetFlag = 0x20000;
constexpr int kTourMinTargets = 3;
constexpr int kTourMaxTargets = 50;
// The switch-block byte of the current display mode that shows the tour.
constexpr int kDmTourDisplay = 0x10e;
constexpr unsigned char kTourDisplayOn = 3;

class MapRouteCommands {
 public:
  MapRouteCommands(MapCommandView& view, MapCommandShell& shell, MapRecordPane* records)
      : view_(view), shell_(shell), records_(records) {}
  void SetRecordPane(MapRecordPane* records) { records_ = records; }

  // 1 after the report; -2 without survey points or with a number of chosen
  // points outside 3 to 50; -3 without the road network or when no tour is
  // found.
  int OnTsp();
  // 1 after removing, -4 when there was nothing to remove.
  int OnTspClear();
  int OnRouteClear();

 private:
  int RemoveElements(const char16_t* name, bool purge);

  MapCommandView& view_;
  MapCommandShell& shell_;
  MapRecordPane* records_;
};

// The report of a tour: one line per visited point (its display name), the
// leg back to the start and the total, each rounded up to 10 m.
std::u16string TourReport(const std::vector<std::u16string>& names, const std::vector<double>& legs);
