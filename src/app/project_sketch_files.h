// The sketch layers of a project written beside its file as KML when the
// project is saved: layer 1 as "<name>_shp.kml", layers 2 to 10 as
// "<name>_shp_<n>.kml", each only when changed (and, from layer 2 on, when
// it holds elements), from a copy of the layer.
#pragma once
#include <string>

class OrvMgr;

// Answers 1 when every file due was written (also when none was due).
int WriteSketchSideFiles(const OrvMgr& project, const std::u16string& projectPath);
// The side file of sketch layer n (1 to 10) of the project file.
std::u16string SketchSideFilePath(const std::u16string& projectPath, int n);
