// OrvWMTSclient: one WMTS background source of a project. It keeps the tile
// server's addresses, version, credentials and drawing options with a copy
// of the server's capabilities (layers, tile matrix sets and matrices) in
// the XML text of its project item, turns the current layer and set into a
// coordinate system and tile geometry, and fetches tiles synchronously or
// through the process's worker pool, with a memory cache of decoded tiles
// and the memory of failed downloads.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/orv_scale_disp_control.h"
#include "crs/mercator_converter.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "webmap/web_image_cache.h"
#include "webmap/web_map_image.h"

class CFile;
class COXParserObject;
class CoordInfo;
class QyThreadPool;
class QyWIC;
struct TileDownload;
class TileDownloadQueue;

struct WmtsTileLimit {
  std::u16string sid;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct WmtsLayer {
  std::u16string id;
  std::vector<std::u16string> Image;
  std::vector<std::u16string> sid;
  std::u16string templateUrl;  // "template"
  std::u16string style;
  std::u16string Title;
  QyDRect Rect{};
  QyDRect RectWgs84{};
  std::map<std::u16string, WmtsTileLimit> limits;
};

struct WmtsTileMatrix {
  std::u16string sid;
  int32_t wx = 256, wy = 256;
  int32_t nx = 1, ny = 1;
  _FPOINT topLeftCorner{0, 0, 0};
  double ScaleDenominator = 1.0;
};

struct WmtsTileMatrixSet {
  std::u16string sid;
  std::vector<WmtsTileMatrix> matrices;
  std::u16string crs;
  std::u16string scaleSet;
  QyDRect Rect{};
};

// The three answers of WmtsFetchTile.
struct WmtsFetchResult {
  int queued = 0;
  WebMapImage* image = nullptr;
};

inline constexpr double kWebMercatorHalfWorld = 20037508.34278925;
inline constexpr double kWebMercatorMaxLatitude = 85.05112877980658;

class OrvWMTSclient {
 public:
  OrvWMTSclient();
  virtual ~OrvWMTSclient();
  OrvWMTSclient(const OrvWMTSclient&) = delete;
  OrvWMTSclient& operator=(const OrvWMTSclient&) = delete;

  // ---- settings and capabilities ----
  int ReadFromFile(CFile* file, uint32_t length);
  int ReadXml(const COXParserObject* node);
  int WriteXml(CFile* file) const;
  const WmtsLayer* GetCurLayer() const;
  const WmtsTileMatrixSet* GetCurTileSet() const;

  // ---- tile geometry ----
  int SetupCoordinateSystem();
  // -1 without a layer; non-zero when the view lies wholly outside the
  // system's bounding rectangle.
  int IsOutside(const QyDRect& view) const;
  int ChooseTileMatrix(double viewWidth, int pixelWidth) const;
  int PointToTile(double x, double y, int matrix, double* column, double* row) const;
  int GetTileRect(int column, int row, int matrix, QyDRect* rect, int flags) const;
  // Whether the system is a projected one with a geographic conversion of
  // its own (a plane zone or its own transverse Mercator).
  bool IsOwnProjected() const;
  bool IsDegreeSystem() const;

  // ---- tile fetching ----
  // With a decoder, a tile without an extension is decoded by it (and its
  // file kept when that fails); otherwise every tile is read as PNG or JPEG.
  WebMapImage* WmtsLoadTile(int column, int row, int matrix, QyWIC* decoder = nullptr);
  WmtsFetchResult WmtsFetchTile(int column, int row, int matrix);
  void ReleaseTile(WebMapImage* image);
  void BeginAsync(int workers);
  int PendingJobs() const;
  int TakeFinishedJob(TileDownload* record, int* running);
  WebMapImage* LoadJobResult(TileDownload& record);
  // Waits for the started downloads a bounded time, then cancels what still
  // runs (the workers free their records) and frees the waiting records.
  void EndAsync();
  // The queue of the asynchronous downloads (null before BeginAsync).
  TileDownloadQueue* Queue() const { return queue_.get(); }
  WebMapImage* FindInMemCache(const std::u16string& name);
  void AddToMemCache(WebMapImage* image, const std::u16string& name);
  int64_t TrimMemCache(int64_t total, int64_t limit);
  int WmtsHttpGet(const std::u16string& url, CFile* sink, std::u16string* error, int flags,
                  const std::u16string* user, const std::u16string* password) const;
  // The address and cache name of a tile (after the checks that need neither
  // disk nor network); false for no tile. sync: the rules of WmtsLoadTile.
  bool PrepareTile(int column, int row, int matrix, bool sync, std::u16string* url, std::u16string* secureUrl,
                   std::u16string* cacheName, bool* jpeg, bool* commercial, std::u16string* extension = nullptr);
  void PlaceImage(WebMapImage* image, int column, int row, int matrix) const;

  int32_t enableInvalidCert = 0;
  std::vector<WmtsLayer> layers;
  std::vector<WmtsTileMatrixSet> tileSets;
  int32_t CurLayer = 0;
  int32_t CurTileSet = 0;
  std::u16string CurImgType = u"image/png";
  std::unique_ptr<CoordInfo> crs;
  // The coordinate system's bounding rectangle (degrees for degree systems).
  QyDRect crsBounds{};
  QyDRect extent{};
  int32_t webMercator = 0;
  // Web Mercator metres to and from degrees: the sphere of 6,378,137 m.
  MercatorConverter sphericalMercator = SphericalMercatorConverter();
  std::u16string Version = u"1.0.0";
  std::u16string BaseUrl;
  std::u16string GetTileUrl;
  std::u16string Title;
  int32_t display = 1;
  ScaleDispControl scaleDispControl;
  int32_t alpha = 0;
  uint8_t alphalevel = 255;
  int32_t transparent = 0;
  uint32_t tpcolor = 0xFFFFFF;
  int32_t useGdiP = 0;
  std::u16string User;
  std::u16string Pass;
  std::u16string authorizationKey;
  int32_t CacheMB = 256;
  int32_t retryCount = 1;
  WebImageCache memCache;
  std::set<std::u16string> failedDownloads;

 private:
  std::unique_ptr<TileDownloadQueue> queue_;
  bool ObtainAuthorizationKey(const std::u16string& validateUrl);
};

// Fills a RESTful tile template; 1 when "{TileMatrix}", "{TileRow}" and
// "{TileCol}" were all present, else 0 with url untouched.
int WmtsFillTemplate(const std::u16string& tmpl, const std::u16string& style, const std::u16string& setId,
                     const std::u16string& matrixId, const std::u16string& row, const std::u16string& column,
                     std::u16string* url);

// The key text of stored passwords: setting "PassKey" of section "WMTS" (13
// characters by default).
std::u16string WmtsPasswordKey();
// The commercial service's WMTS host: setting "WmtsHost" of section "CJBK".
std::u16string WmtsCommercialHost();
