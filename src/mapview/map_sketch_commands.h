// The sketch commands of the map window: "Sakuzu" starts the sketch tool
// with its palette, "SakuzuTrack" starts it preset to one shape kind and
// style, "SakuzuEdit" moves, edits or deletes one element, undoes or redoes
// sketch edits or deletes every sketch, and "DispSakuzu" shows or hides the
// sketches. Each answers -3 while the main view has no project or is hidden.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"
#include "shapes/zq_shape.h"

// How the view starts the sketch tool for a command.
struct SketchToolStart {
  int mode = 0;  // 0 with the palette, else a one-shot start mode
  // End the running tools that are not resident first ("Sakuzu").
  bool clearTools = false;
  // The element templates; the point's icon is resolved by name against the
  // project's symbol set when iconName is set.
  ZQShape::ZQPoint point;
  ZQShape::ZQLine line;
  ZQShape::ZQMLine mline;
  ZQShape::ZQPolygon polygon;
  std::u16string iconName;
  bool hasIconName = false;
  int menuOnAdd = 0;
  // A one-shot point start goes on placing points after the first (stamps).
  bool keepAfterPoint = false;
  int styleLock = 0;
};

class MapSketchCommands {
 public:
  MapSketchCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}

  int OnSakuzu(std::vector<std::u16string>& args);
  int OnSakuzuTrack(std::vector<std::u16string>& args);
  int OnSakuzuEdit(std::vector<std::u16string>& args);
  int OnDispSakuzu(std::vector<std::u16string>& args);

 private:
  bool HasVisibleProject() const;

  MapCommandView& view_;
  MapCommandShell& shell_;
};

// The "DispSakuzu" button: checked while sketches are shown, -1 without a
// visible project or display mode.
int DispSakuzuState(const MapCommandView& view);

// Fills the template of a "SakuzuTrack" kind (1 point, 2 line, 3 polygon,
// 4 circle, 5 double line) from the positional values (argument 2 on); the
// tool mode of the kind, 0 for another kind.
int FillSketchTemplate(int kind, const std::vector<std::u16string>& values, SketchToolStart* start);
