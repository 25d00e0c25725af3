// OrvCJBK: the web-tile background of a project. It says which public GSI
// tile sets are drawn beneath the project and how (grey, brightened, faded,
// blended), which older mesh-level sets are chosen, the user's own tile
// folder, the overlay link layers, the tile layers (per-zoom lists of
// catalogue sets) and the web tile layers (URL templates or WMTS clients).
// It also carries the run-time state of the tile download queue and the sets
// of tiles known to be missing, and it is stored in the project file in its
// own block form (orv_cjbk_block.cpp).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "project/orv_web_tile_member.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_screen_overlay.h"
#include "foundation/qy_thread_pool.h"
#include "graphics/packed_dib.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/tile_download_queue.h"

class CFile;
class OrvPaint;
class OrvScreenOverlay;
struct QyDRect;

// A KML network-link or BBOX overlay layer, owning its screen overlays.
struct OverlayLinkLayer {
  int32_t shown = 0;     // drawn when > 0
  int32_t linkKind = 0;  // 2 KML network link, else BBOX layer
  int32_t opacity = 0;
  std::u16string title;
  std::u16string url;
  int32_t storedWord1 = 0, storedWord2 = 0;
  double region[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 in degrees
  std::vector<std::unique_ptr<OrvScreenOverlay>> screenOverlays;
};

// A web tile layer drawn over the background.
struct WebTileLayer {
  std::u16string title;
  std::u16string source;     // URL template with {x} {y} {z}, or "@WMTS"
  std::u16string parameter;  // the tile extension, or the WMTS client index
  int32_t shown = 1;
  int32_t firstWord = 255;
  int32_t secondWord = 0;
  uint8_t pairOne[2] = {1, 18};
  uint8_t pairTwo[2] = {0, 0};
  int32_t word = 0;
};

class OrvCJBK : public OrvWebTileMember, public TileDownloadQueue {
 public:
  OrvCJBK();
  ~OrvCJBK() override;
  OrvCJBK(const OrvCJBK&) = delete;
  OrvCJBK& operator=(const OrvCJBK&) = delete;

  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;

  // ---- Accessors ----
  // A path equal to kTileFolderModeOnly sets only the mode; an empty or
  // absent path clears both; otherwise both are set and the folder ends
  // with "/".
  void SetTileFolder(const char16_t* path, int mode);
  static const char16_t* const kTileFolderModeOnly;
  const std::u16string& GetTileFolder() const { return TileFolder; }
  int GetTileFolderMode() const { return TileFolderMode; }
  void SetCaption(const char16_t* text) { Caption = text != nullptr ? text : u""; }
  // Made from MapSetTitle and CaptionLevel when empty: "%s (Zoomレベル %d）".
  const std::u16string& GetCaption();
  void SetMapSetTitle(const char16_t* text) { MapSetTitle = text != nullptr ? text : u""; }
  const std::u16string& GetMapSetTitle() const { return MapSetTitle; }
  void SetCaptionLevel(int level) { CaptionLevel = level; }
  int GetCaptionLevel() const { return CaptionLevel; }
  int IsWebTileKind() const { return ServiceKind == kWebTileServiceKind ? 1 : 0; }
  int HasMapSelection() const;
  // The base URL of a public service by kind (settings of section "CJBK").
  static std::u16string GsiUrlBase(int kind, std::u16string* out = nullptr);

  // ---- Preset map styles (gsi_preset_tiles.cpp) ----
  // The GSI map of the preset style code and band selection for the tile:
  // answers 3 (the service kind of the XYZ server) with the path
  // "<set>/<z>/<x>/<y><ext>", the data set and the extension with its dot, or
  // 0 when the style has no map there (outputs emptied). Sets CaptionLevel to
  // the zoom, empties Caption and puts the credit in MapSetTitle; x is
  // wrapped into 0 to 2^zoom - 1.
  int GsiPresetTilePath(int x, int y, int zoom, std::u16string* path, std::u16string* dataSet,
                        std::u16string* extension, int style, int bandSelect);

  // ---- Legacy tile paths (gsi_legacy_tiles.cpp) ----
  // The earlier service's tile: answers 1, or 2 for a coloured variant (the
  // service kind of its URL base), with the path "<code>/latest/<z>/<six
  // two-character folders>/<file>", the file name "%07d%07d" of x and y with
  // its extension, and the data code (empty for a variant without one). Sets
  // CaptionLevel, empties Caption and puts the credit in MapSetTitle.
  int GsiLegacyTilePath(int x, int y, int zoom, std::u16string* path, std::u16string* fileName,
                        std::u16string* dataCode, int bandSelect, int style);
  static std::u16string GsiColourMapName(int style);
  static std::u16string GsiLegacyDataName(int number);

  // ---- Mesh-level map sets (mesh_map_sets.cpp) ----
  // A mesh of level L spans L x 7.5 arc-seconds (level 0: 3 arc-seconds).
  // The level whose 300-pixel meshes cover the span (degrees) across the
  // pixels, at least 1 without a map selection.
  int MeshLevelForResolution(int pixels, double span) const override;
  // The level moved to PreferredMeshLevel, kept within half and double of it.
  int ClampMeshLevel(int level) const;
  // The set drawn at the level: its name, version, kind folder ("img" or
  // "ort") and extension with its dot; 0 when the level has none. Sets
  // CaptionLevel, empties Caption and puts the set's title in MapSetTitle.
  int MeshSetNames(int level, std::u16string* set, std::u16string* version, std::u16string* folder,
                   std::u16string* extension);

  // ---- Tile arithmetic ----
  // z + offset limited to 18 and to MaxZoom when MaxZoom is 1 to 18; else z.
  int ClampZoom(int z, int offset) const;

  // ---- Tile images (tile_image_loader.cpp) ----
  // Option flags of LoadTileImage and the tile formats.
  static constexpr int kLoadCacheFile = 1;
  static constexpr int kLoadNoConversion = 16;
  static constexpr int kLoadConvertBelow24 = 32;
  static constexpr int kFormatJpeg = 1;
  static constexpr int kFormatWebP = 2;
  static constexpr int kFormatPng = 0;
  PackedDib* LoadTileImage(const std::u16string& path, int flags, int format, int32_t* colour);
  static void PutTileImage(const std::u16string& key, PackedDib* image, int32_t colour);

  // ---- Overlay link layers (overlay_link_layers.cpp) ----
  // Draws every shown layer of OverlayLinks, last to first, into the view
  // (longitude/latitude rectangle); the credits of the layers that drew,
  // joined by two spaces, become the Caption. 1 when any layer drew.
  int DrawOverlayLayers(OrvPaint& paint, const QyDRect& view, int flags);
  // One KML link layer (a KML or KMZ address or local path) and, through
  // its network links, the documents it leads to; the number of overlays
  // and links drawn, 0 on any failure or cancel.
  int DrawKmlLink(OrvPaint& paint, const std::u16string& url, const QyDRect& view, int opacity, int flags);
  // One BBOX layer: the ground overlays the server answers for the view's
  // box; their number.
  int DrawBBoxLayer(OrvPaint& paint, const std::u16string& baseUrl, const QyDRect& view, int opacity);

  // ---- Tile adjustments (tile_adjust.cpp) ----
  static constexpr int kAdjustedGrey = 1, kAdjustedBrighten = 2, kAdjustedFade = 4;
  PackedDib* AdjustTileImage(PackedDib* image, int* flags) const;

  // ---- Fields ----
  static constexpr uint8_t kWebTileServiceKind = 10;
  uint8_t ServiceKind = 0;
  uint8_t CentreLineLayers = 0;
  int32_t MeshMapSelect = 0x4430;
  int32_t AgencyMapNumber = 0;
  int32_t SaboMapNumber = 0;
  int32_t LegacyBandSelect = 0x410;
  int32_t LegacyStyle = 0;
  int32_t PresetStyle = 0x410;
  int32_t PresetBandSelect = 0;
  int32_t storedWord468 = 0;
  int32_t BlendMode = 0;
  int32_t BlendLevel = 0;
  int32_t storedWords488[2] = {0, 0};
  int32_t storedWords32[3] = {0, 0, 0};
  int32_t TileFolderMode = 0;
  std::u16string TileFolder;
  std::u16string Caption;
  std::u16string MapSetTitle;
  int32_t CaptionLevel = 0;
  int32_t storedWords20[2] = {1, 1};
  int32_t MaxZoom = -1;
  int32_t PreferredMeshLevel = -1;
  int64_t CreatedAt = 0;  // seconds since 1970
  int32_t CacheDays = 30;
  std::vector<OverlayLinkLayer> OverlayLinks;
  std::vector<WebTileLayer> WebTileLayers;
  std::vector<GsiTileLayer> TileLayers;
  std::u16string overlayCredit;
  // Vector-tile addresses whose download failed, compared exactly; the set
  // only grows.
  std::set<std::u16string> missingVectorTileUrls;
  void AddMissingVectorTile(const std::u16string& url) { missingVectorTileUrls.insert(url); }
  int IsMissingVectorTile(const std::u16string& url) const { return missingVectorTileUrls.count(url) ? 1 : 0; }
  // Whether the renderer writes the GSI credit whatever its own settings say.
  int32_t CreditSwitch = 0;
  ScaleDispControl Scale{};


 private:
  // The start of both tile-path answers: CaptionLevel the zoom, Caption and
  // MapSetTitle emptied; answers x wrapped into 0 to 2^zoom - 1.
  int BeginTilePath(int x, int zoom);
};

// The title of a mesh map-set selector (empty for an unknown one).
std::u16string MeshMapSetTitle(int selector, int agencyMapNumber, int saboMapNumber);

// A new project's web-tile background as an OrvCJBK (the project's
// OrvWebTileMaker).
OrvWebTileMember* OrvMakeWebTileBackground();
