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
#include <vector>

class OrvMgr;
class ZQShape;
struct OrvFileImage;

// The project's sketch layers with side files.
inline constexpr int kSketchLayers = 10;

// Answers 1 when every file due was written (also when none was due).
int WriteSketchSideFiles(const OrvMgr& project, const std::u16string& projectPath);
// A sketch layer whose side file is due, and the KML path of that file.
struct SketchSideFile {
  ZQShape* sketch = nullptr;
  std::u16string path;
};
// The sketch layers whose side files are due: the changed ones; from layer 2
// on an empty one only when it has a file, which then takes its deletions.
std::vector<SketchSideFile> SketchSideFilesDue(const OrvMgr& project, const std::u16string& projectPath);
// The side file of sketch layer n (1 to 10) of the project file.
std::u16string SketchSideFilePath(const std::u16string& projectPath, int n);
// The setting VelunorDlg/ShpKmz (default 0): the side files as KMZ.
bool SketchSideFilesAsKmz();
// The sketch's KML document in memory, made from a copy of the sketch; 0
// when it could not be made.
int MakeSketchKmlImage(const ZQShape& sketch, OrvFileImage* image);
// Removes the KMZ of the KML path's name, if there is one: the loader reads
// it first, so an older one must not hide a KML just written.
void RemoveStaleSketchKmz(const std::u16string& kmlPath);
// Puts the KML document in place at the path the safe way (a temporary
// name, synced, renamed over the old file), or with asKmz as the KMZ of
// that name holding the entry "shp.kml" (made under a temporary name and
// renamed; the KML then removed; when the archive cannot be made the KML
// stays and the answer is 0). Writing the KML removes an older KMZ of the
// name, which the loader would read first.
int WriteSketchKml(const OrvFileImage& image, const std::u16string& kmlPath, bool asKmz);
// The KMZ beside a sketch's KML path (the same name, extension ".kmz").
std::u16string SketchKmzPath(const std::u16string& kmlPath);
// Reads the sketch from the KMZ of the KML path's name (its last ".kml"
// entry) or else from the KML; 0 when neither reads.
int LoadSketchKml(ZQShape& sketch, const std::u16string& kmlPath);
// Empties (or adds) the project's sketch layers 1 to 10, titles them and
// loads each from its side file; answers how many files were read.
int LoadSketchSideFiles(OrvMgr& project, const std::u16string& projectPath);
