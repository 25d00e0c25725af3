// The sketch layers of a project written beside its file as KML when the
// project is saved: layer 1 as "<name>_shp.kml", layers 2 to 10 as
// "<name>_shp_<n>.kml", each only when changed (and, from layer 2 on, when
// it holds elements), from a copy of the layer.
//
// When a project opens, its ten sketch layers are loaded from the files
// beside it (a KMZ of the same name first, else the KML), which are the
// authority over any sketch stored inside the project file.
#pragma once
#include <string>

class OrvMgr;
class ZQShape;

// Answers 1 when every file due was written (also when none was due).
int WriteSketchSideFiles(const OrvMgr& project, const std::u16string& projectPath);
// The side file of sketch layer n (1 to 10) of the project file.
std::u16string SketchSideFilePath(const std::u16string& projectPath, int n);
// Writes the sketch as KML to the path, or with asKmz as the KMZ of that
// name holding the entry "shp.kml" (the KML then removed; when the archive
// cannot be made the KML stays and the answer is 0). Writing the KML
// removes an older KMZ of the name, which the loader would read first.
// The setting VelunorDlg/ShpKmz (default 0) chooses KMZ for the side files.
int WriteSketchKml(ZQShape& sketch, const std::u16string& kmlPath, bool asKmz);
// The KMZ beside a sketch's KML path (the same name, extension ".kmz").
std::u16string SketchKmzPath(const std::u16string& kmlPath);
// Reads the sketch from the KMZ of the KML path's name (its last ".kml"
// entry) or else from the KML; 0 when neither reads.
int LoadSketchKml(ZQShape& sketch, const std::u16string& kmlPath);
// Empties (or adds) the project's sketch layers 1 to 10, titles them and
// loads each from its side file; answers how many files were read.
int LoadSketchSideFiles(OrvMgr& project, const std::u16string& projectPath);
