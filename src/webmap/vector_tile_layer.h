// One vector tile of a wide-area line slot's tile source into a layer: the
// download job's completion step and the ".pbf" conversion through GDAL's
// ogr2ogr (its MVT driver) into GeoJSON.
#pragma once
#include <atomic>
#include <string>
#include <string_view>

class OrvLayer;
class QyGDAL;
struct TileDownload;

// Answers of VectorTileToLayer.
inline constexpr int kVectorTileBuilt = 2000;
inline constexpr int kVectorTileUnreadable = 2001;
inline constexpr int kVectorTileNoData = 2002;
inline constexpr int kVectorTileNoFetch = 9999;

// Job option bits: the layer is kept in memory only (no ".nav" file), and
// the tile comes from a local folder (its files stay).
inline constexpr int kVectorTileNoSaveNav = 1;
inline constexpr int kVectorTileLocalSource = 2;

// Set on the renderer's thread while a source's tiles are requested and
// collected; a completion step that runs while it is clear builds nothing.
extern std::atomic<int> g_vectorTileFetchRunning;

// Whether the path's extension (from the last dot of its file name) is the
// given lower-case one, letter case ignored.
bool TileFileHasExtension(const std::u16string& path, std::u16string_view lowerExtension);
// The file name without its folder and extension.
std::u16string TileFileStem(const std::u16string& path);

// The GDAL runner the conversion of ".pbf" tiles uses (null: none, and a
// ".pbf" tile cannot be read); answers the previous one.
QyGDAL* SetVectorTileGdal(QyGDAL* gdal);

// The layer of one tile file, owned by the caller, or null. A ".pbf" tile
// (letter case ignored) is first converted by ogr2ogr into a ".geojson"
// beside it, reprojected from Web Mercator into JGD2011 degrees; without a
// local-source bit in flags the downloaded tile and the GeoJSON are deleted
// afterwards. GDAL places a tile file named by its key ("16-58210-25803")
// in Web Mercator itself, and a GeoJSON tile carries its own coordinates,
// so no tile rectangle moves them here.
OrvLayer* PbfTileToGeoJson(const std::u16string& path, int flags);

// The completion step of a vector-tile download: the layer of the job's
// target file with the zoom's scale denominator, the source name as its
// kind titles, the schema applied, titled by its key and saved as its
// ".nav" file (unless kVectorTileNoSaveNav); the layer goes into
// job.result. Answers one of the codes above.
int VectorTileToLayer(TileDownload& job);
