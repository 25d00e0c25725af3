// The map commands that select survey points by area and show the
// selection in the record list: "FindByRect", "FindByCir", "FindByArea"
// start the view tool to draw a rectangle, a circle or a polygon; "ClearSel"
// clears the marks; "DispSel" 1 lists only the selection, 0 every point;
// "GpsPnt" adds a survey point at the GPS position. SelectPointsInArea is
// what the view tool calls when the figure is drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "mapview/map_command_services.h"

class CoordInfo;
class MapGpsFollow;
class MapRecordPane;
class OrvLayer;

// Flag bits of the survey layer's points.
constexpr uint32_t kPointSearchMark = 0x1;
constexpr uint32_t kPointLeftOut = 0x2;
constexpr uint32_t kPointAreaSelected = 0x20000;

// Figure kinds of an area selection, and the view tool's modes for them.
constexpr int kAreaRect = 0;
constexpr int kAreaCircle = 1;
constexpr int kAreaPolygon = 2;
constexpr int kClearSelection = 9;
constexpr int kAreaSelectFirstMode = 30;
// Bit 0 of the selection flags: the points shown before stay shown.
constexpr int kAreaKeepShown = 0x1;

// The valid points of the layer inside the figure, only while the current
// display mode shows points: kind 0 the rectangle of the first two points and
// kind 2 the polygon of the points (the layer's query of the points strictly
// inside one ring: a point on the edge is not inside), kind 1 the circle
// around the first point through the second (the layer's ellipse query, the
// rim included); ascending point numbers. Too few points (two, two, three)
// give none.
std::vector<int> SurveyPointsInFigure(const OrvLayer& layer, int kind, const std::vector<_FPOINT>& figure);

// The figure drawn in one system, in the layer's: unchanged when both are the
// same object; otherwise converted point by point, a rectangle first becoming
// the polygon of its four corners (kind 2), as a rectangle in one system is
// not one in another. 0, with the figure unchanged, when there is no way
// between the two systems.
int FigureInLayerSystem(CoordInfo& drawnIn, CoordInfo& layer, int* kind, std::vector<_FPOINT>* figure);

class MapSelectionCommands {
 public:
  MapSelectionCommands(MapCommandView& view, MapCommandShell& shell, MapRecordPane* records)
      : view_(view), shell_(shell), records_(records) {}
  void SetRecordPane(MapRecordPane* records) { records_ = records; }

  // Kind 0, 1, 2 start the view tool; kind 9 is "ClearSel".
  int OnFindBy(int kind, std::vector<std::u16string>& args);
  int OnDispSel(const std::vector<std::u16string>& args);
  // The position comes from the GPS follow step (null: no GPS).
  int OnGpsPnt(const std::vector<std::u16string>& args, const MapGpsFollow* gps);
  // Selects the points inside the figure (see SurveyPointsInFigure) in the
  // layer the last "FindBy*" named with "-Layer", else in the survey layer;
  // flags as kAreaKeepShown. The figure is in the current layer's
  // coordinates, as the view tool picks it. Answers the number selected.
  int SelectPointsInArea(int kind, const std::vector<_FPOINT>& figure, int flags);

 private:
  // The survey layer when the view is shown with a project, else null.
  OrvLayer* SurveyLayer() const;
  // The record list rebuilt while the visible area stays as it was.
  void RefreshListKeepingView();
  // The layer an area selection marks: the one "-Layer" named when it is
  // still in the project, else the survey layer.
  OrvLayer* SelectionLayer() const;

  MapCommandView& view_;
  MapCommandShell& shell_;
  MapRecordPane* records_;
  // The object id of the layer "-Layer" named for the figure being drawn;
  // 0 for the survey layer.
  int namedLayerId_ = 0;
};
