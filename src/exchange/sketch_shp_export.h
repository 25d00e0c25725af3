// Sketches as vector layers: the GeoJSON importer in the form the sketch
// layer converts itself through, and the Shapefile sets of a project's
// sketches written beside the project.
#pragma once
#include <string>

class CFile;
class OrvLayer;
class OrvMgr;
class RenderParams;

// Reads the GeoJSON at the file's position into a new layer (null when none
// was built), titles an untitled layer with fallbackTitle and answers in
// *symbology the rendering parameters its style properties make. Both are
// owned by the caller. Start-up installs it as the sketches' importer.
OrvLayer* GeoJsonImportStyledLayer(CFile* file, const std::u16string& fallbackTitle, RenderParams** symbology);

// Shapefile options of a sketch export: points, lines and polygons, each as
// a set of its own, with the side files.
inline constexpr unsigned kSketchShpOptions = 5127;

// Writes each of the project's sketches 0 to 9 that exists (and, after the
// first, holds an element) as a Shapefile set beside the project:
// "<folder><name>_shape.shp" for the first and "<folder><name>_shape_<n>.shp"
// with n = index + 1 for the others. Nothing is written for a project with a
// file password. 1 when at least one set was written, -3 otherwise.
int SaveProjectSketchesAsShp(OrvMgr& project);
