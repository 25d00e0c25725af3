// The vector slots the tile loaders fill: titled slots of tile layers, each
// entry shown or hidden for the current view. The project's wide-area line
// set will hold these slots; until it is part of the project the web-tile
// background keeps this set for the session, and the background stages draw
// its shown entries with the display mode's background record.
#pragma once
#include <memory>
#include <string>
#include <vector>

class OrvLayer;
class OrvPaint;

struct VectorSlotEntry {
  std::u16string title;  // the tile's key
  std::u16string path;   // its file, empty for a layer kept in memory only
  int status = 0;        // 1 shown
  std::unique_ptr<OrvLayer> layer;
  VectorSlotEntry();
  ~VectorSlotEntry();
  VectorSlotEntry(VectorSlotEntry&&) noexcept;
  VectorSlotEntry& operator=(VectorSlotEntry&&) noexcept;
};

// A slot's vector-tile source: a server address template or a local folder
// of GeoJSON or Mapbox vector tiles by Web-Mercator zoom, column and row.
struct VectorTileSource {
  int ready = 0;
  std::u16string baseUrl, requestHeader;
  int zoomMin = 0, zoomMax = 0;
  int vecType = 0;  // 1 Mapbox vector tiles (".pbf"), otherwise GeoJSON
  std::u16string title, cacheFolder;
  int useSchema = 0;
  std::u16string schemaPath;
  int maxTileOneTime = 100;
  int noSaveNav = 0;

  int IsReady() const { return ready != 0 && !baseUrl.empty() && vecType >= 0 && zoomMin >= 0 && zoomMax > 0; }
  // The address to fill, the source's name and the tile extension with its dot.
  void GetUrlParts(std::u16string* url, std::u16string* name, std::u16string* extension) const;
};

class VectorSlot {
 public:
  std::u16string title;
  VectorTileSource tileSource;
  int layerSlave = 0;
  int status = 1;
  std::vector<VectorSlotEntry> entries;

  VectorSlotEntry* FindLayerInfoByTitle(const std::u16string& key);
  // Takes the layer as a shown entry titled by the layer's title (an entry
  // of that title gets the new layer).
  VectorSlotEntry& AddLayer(OrvLayer* layer);
};

class VectorSlotSet {
 public:
  VectorSlot* FindSlotByTitle(const std::u16string& title);
  // The slot titled so: an existing one, else the first without entries
  // (retitled), else a new one at the end.
  VectorSlot& SlotForTitle(const std::u16string& title);
  int GetCacheLimit() const { return cacheLimit_; }
  void SetCacheLimit(int limit) { cacheLimit_ = limit; }
  std::vector<std::unique_ptr<VectorSlot>> slotList;

 private:
  int cacheLimit_ = 0;
};

// Draws the shown entries of the set's shown slots, last slot first, on the
// background side of the display mode: at the vector fill stage (899) their
// polygons, at the vector geometry stage (821) their arcs and points, at
// stage 0 all of them; the current layer is bound again afterwards.
void DrawVectorSlotLayers(OrvPaint& renderer, VectorSlotSet& set, int stage);
