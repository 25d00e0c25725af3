// The process-wide catalogue of the GSI tile sets (built-in sets and the
// user's "CJBKDef.txt" beside the settings file) and the tile layers of a
// background: per-zoom lists of catalogue keys, with their block form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CFile;

inline constexpr int kGsiZoomLevels = 20;

struct GsiTileSet {
  GsiTileSet() = default;
  GsiTileSet(const std::u16string& id, const std::u16string& title, int minZoom, int maxZoom,
             const std::u16string& group, const std::u16string& baseUrl, const std::u16string& extension,
             int blendMode, int blendLevel);
  std::u16string id;
  std::u16string title;
  std::u16string group;
  std::u16string baseUrl;
  std::u16string extension;
  int32_t blendMode = 0;
  int32_t blendLevel = 0;
  uint8_t zoomLevels[kGsiZoomLevels] = {};
  // "%s%d/%d/%d.%s" of baseUrl, z, x, y and extension.
  std::u16string TileUrl(int z, int x, int y) const;
};

struct GsiTileLayer {
  std::u16string name;
  std::vector<std::u16string> ids[kGsiZoomLevels];
  // 1, or 0 when the header is not a tile-layer header (layer unchanged).
  int ReadBlock(CFile* file);
  void WriteBlock(CFile* file) const;
  bool operator==(const GsiTileLayer& other) const;
  // Follows "@up" and "@low" ids: while the id names one, the zoom moves up
  // (below 18) or down (above 3) and the id becomes the first id of the new
  // zoom's list (empty when it has none), at most 20 times. An "@up" id at
  // zoom 18 keeps the zoom and is read again.
  void FollowZoomRedirects(std::u16string* id, int* zoom) const;
};

// Builds the catalogue when it is empty.
void GsiTileCatalogue();
// Adds a set, replacing (and moving to the end) a set with the same id.
void GsiTileCatalogueAdd(const std::u16string& id, const std::u16string& title, int minZoom, int maxZoom,
                         const std::u16string& group, const std::u16string& baseUrl,
                         const std::u16string& extension, int blendMode, int blendLevel);
// Copies of the sets usable at the zoom, in catalogue order; their number.
int GsiTileMapsAtZoom(int zoom, std::vector<GsiTileSet>* list);
// The whole catalogue in its order (for tests and listings).
const std::vector<GsiTileSet>& GsiTileCatalogueSets();
// Empties the catalogue (tests that rebuild it with another user file).
void GsiTileCatalogueClear();
