// The elevation-layer commands of the map pane ("HMeshImport [path]",
// "HMeshExport [path]", "DispHMesh [-on|-off]"); each handler takes its command's arguments (the
// name removed) and answers a command_result code.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapHMeshCommands {
 public:
  using Args = std::vector<std::u16string>;
  MapHMeshCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}

  // Imports the file (asked for with the file-open dialog when no path is
  // given) into the project's elevation layer: 9 when the dialog was
  // cancelled, -3 with a notice when the file could not be read.
  int OnHMeshImport(const Args& args);
  // Writes the elevation layer's mesh to the file (asked for with the
  // file-save dialog when no path is given) in the form its extension names:
  // GeoTIFF (.tif), CSV (.csv, .txt) or GSI text (.mem, .sem, .tem); 9 when
  // the dialog was cancelled, -3 with a notice without a mesh or when the
  // file could not be written.
  int OnHMeshExport(const Args& args);
  // Shows ("-on"), hides ("-off") or flips the elevation layers; -3 without
  // any, -4 when the state asked for is in force.
  int OnDispHMesh(const Args& args);

 private:
  MapCommandView& view_;
  MapCommandShell& shell_;
};

// The state rule of "DispHMesh": checked while shown, disabled without an
// elevation layer.
int DispHMeshState(const MapCommandView& view);
