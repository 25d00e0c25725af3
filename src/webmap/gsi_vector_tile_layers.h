// The GSI vector tiles: a GeoJSON or TopoJSON file of one theme of the GSI
// tile server (road, railway and river centre lines, control points, photo
// points, annotations, place names, landform classes and others) becomes a
// vector layer ready for drawing: the server's attribute keys become the
// system's Japanese field names, a "@Render" field carries the class code
// of each object for the "CJVEC" symbology, and the display switches each
// theme needs are set. The theme comes from the file path, which keeps the
// server's theme folder name.
#pragma once
#include <string>

class CFile;
class OrvLayer;
class QyProgress;

// The symbology set that styles the vector-tile classes.
inline constexpr char16_t kGsiVectorRenderSet[] = u"CJVEC";

// Replaces one field name by the system's name of a server key; 1 when it
// changed, else 0.
int GsiFieldNameFor(std::u16string& name);

// A new layer for the tile file at path, owned by the caller, or null: what
// the layer-file opener (OrvGetLayerFileOpener) reads from it first, handed
// the password, flags and progress (a ".nav" layer file as it stands),
// else a ".geojson" or ".topojson" file (letter case ignored) read and
// dressed by its theme. A path that is empty or begins with "@" answers
// null without touching the file. The file is not used.
OrvLayer* GsiVectorTileLayers(const std::u16string& path, const char16_t* password = nullptr, int flags = 0,
                              CFile* file = nullptr, QyProgress* progress = nullptr);
