// OrvWai: the project's wide-area image set, an ordered list of image layers
// (OrvWaiLayer) that each list georeferenced image files covering a large
// area and drawn beneath the user's data. The set keeps a cache of decoded
// images for drawing. Each layer holds its image entries (_OrvWaiImage) and a
// pool of their UTF-16 paths, addressed by byte offset.
//
// Both classes have an XML form and a block form; the block readers fall back
// to the older block forms of earlier versions.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_image_disp_params.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_value_pools.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

class OrvImage;
class OrvWai;
class OrvWaiLayer;
class OrvMgr;
class OrvWTiff;
class OrvWImage;

// State bits of an entry.
inline constexpr uint8_t kWaiImageLoaded = 0x01;
inline constexpr uint8_t kWaiImageTiledPyramid = 0x10;

#pragma pack(push, 1)
// An image entry as files store it (756 bytes).
struct _OrvWaiImageF {
  int32_t pathOffset;  // byte offset of the path in the layer's pool
  int32_t WE;          // drawing-order key, ascending
  int32_t layerIndex;  // work field of the layer choice
  uint8_t state;
  uint8_t Hide;
  uint8_t cmyk;
  uint8_t reserved;
  double resolution;  // image pixels per ground unit
  BITMAPINFOHEADER header;
  CoordBlock coord;
};
#pragma pack(pop)
static_assert(sizeof(_OrvWaiImageF) == 756, "an image entry is 756 bytes");

// An entry in memory: the file form and the whole image last loaded for it
// (owned by the set's cache, valid until the cache next changes).
struct _OrvWaiImage {
  _OrvWaiImageF f{};
  PackedDib* image = nullptr;
};

// One decoded image of the set's cache.
struct WaiCacheEntry {
  PackedDib* image = nullptr;  // owned
  std::u16string path;
  double scale = 0;       // 0 for a whole image
  int32_t rect[4] = {};   // left, top, right, bottom; zeros for a whole image
};

// What the set asks of its owner project: the project module installs these
// (OrvSetWaiProjectQueries); without them a project has no relative-path flag
// and is never a network project.
struct OrvWaiProjectQueries {
  int (*relativePaths)(OrvBase* project) = nullptr;
  int (*isNetwork)(OrvBase* project) = nullptr;
  // A network project's file from its server, rewound and owned by the
  // caller; null when nothing came.
  // The flags go to the project's server access (1 for the set's images).
  CFile* (*openNetworkFile)(OrvBase* project, const std::u16string& path, uint32_t flags) = nullptr;
  // A network project's file from its server copied into the temporary
  // folder under its own name; the copy's path (the caller deletes it), or
  // empty when nothing came.
  std::u16string (*copyNetworkFileToTemp)(OrvBase* project, const std::u16string& path) = nullptr;
  // The project's vector layer of the title (by folder path, then by title
  // at any depth) for a layer synchronised with it: -1 when there is none; 0
  // when it is hidden (by the map's state for its object id when the map
  // holds it, else by its own status) or its scale range leaves out the
  // denominator; 1 when it shows.
  int (*syncedLayerState)(OrvBase* project, const std::u16string& title, const std::map<int, int32_t>* layers,
                          double denominator) = nullptr;
};
OrvWaiProjectQueries OrvSetWaiProjectQueries(const OrvWaiProjectQueries& queries);
const OrvWaiProjectQueries& OrvGetWaiProjectQueries();
// Whether the project is a network project, by the installed queries.
bool OrvWaiIsNetworkProject(OrvBase* project);

class OrvWaiLayer : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  OrvWaiLayer();
  ~OrvWaiLayer() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  OrvWai* GetOwnerSet() const { return m_ownerSet; }
  void SetOwnerSet(OrvWai* set) { m_ownerSet = set; }

  // ---- Entries and paths ----
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  _OrvWaiImage* GetImage(int index);
  const _OrvWaiImage* GetImage(int index) const;
  // The entry's path text, null for no entry or a path beyond the pool.
  const char16_t* GetImagePath(const _OrvWaiImage* entry) const;
  uint32_t AddPath(const char16_t* text);
  const char16_t* GetPath(uint32_t offset) const;
  void SetImagePath(_OrvWaiImage* entry, const char16_t* text);
  void ClearImages();
  int RemoveImage(int index);

  // ---- Adding ----
  // The new number of entries, or -1 (empty path, missing image or a file
  // that does not open unless missing files are allowed).
  int AddImageRecord(const char16_t* path, const CoordBlock& coord, const BITMAPINFOHEADER& header, int32_t we);
  int AddImage(OrvImage* image, const char16_t* path);
  int AddImageFile(const char16_t* path, const CoordBlock* coord, int32_t we, int allowMissing);
  // Why the last AddImageFile refused its file (empty when it did not):
  // a text naming the file and the cause, for the user.
  const std::u16string& GetRefusal() const { return m_refusal; }
  int AppendImage(const _OrvWaiImage& entry);

  // ---- Loading (through the set's cache) ----
  // 0 whole image, 1 codec or partial TIFF region, 2 tiled TIFF region, 3
  // tiled image store.
  int GetLoadKind(int index) const;
  // A region of the entry's image: `rect` in image pixels (right and bottom
  // inclusive) at `scale` delivered pixels per image pixel; the image is the
  // set's cache's (a tile store's own for ".wnai" files), and `rect` ends as
  // the rectangle it covers. Null when nothing is read (TIFF files and tile
  // stores are read in regions here; ".jp2" through the plug-in decoder).
  PackedDib* LoadRegion(int index, int32_t* rect, double scale);
  // 1 when the whole image is loaded and referenced by the entry.
  int Fix16BitImage(int index);
  // The open tile store of a ".wnai" entry's file, or null.
  OrvWImage* GetTileStoreOfImage(int index);
  // The path the entry's file is found under for reading; empty when it has
  // no path (its state is then cleared).
  std::u16string FindImageFile(int index);

  // ---- Order ----
  // Modes: 1 position, 5 WE, 10 resolution.
  void SortImages(int mode);

  // ---- Flags ----
  int32_t Hide = 0;
  int32_t NoGdiplus = 0;
  int32_t Grayed = 0;
  uint32_t Color = 0x808080;
  OrvImageDispParams DispParams;
  int32_t Transparent = 0;
  int32_t TopLevel = 0;
  uint32_t TransparentEx = 0;
  uint32_t ColorTP = 0xFFFFFF;
  ScaleDispControl ScaleControl;
  int32_t Blend = 0;
  int32_t Alpha = 128;
  int32_t DispSyncLayer = 0;
  double RegResoX = 0;
  double RegResoY = 0;
  int32_t RegResoUnit = 0;

  // ---- Forms ----
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinaryV6(CFile* file);
  int LoadBinaryV5(CFile* file);
  int LoadBinaryV1(CFile* file);

 private:
  void ReadWaiElement(const COXParserElement* element);
  // Entries of the older forms: narrow path, older coordinate block, header.
  void AddOldEntry(const char* narrowPath, const uint8_t* oldCoord, const uint8_t* header, int32_t we);

  OrvWai* m_ownerSet = nullptr;
  std::vector<_OrvWaiImage> m_images;
  std::u16string m_refusal;
  OrvRecordBuffer m_pool;
};

class OrvWai : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  OrvWai();
  ~OrvWai() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  OrvWaiLayer* GetLayer(int index) const;
  int AddLayer(OrvWaiLayer* layer);

  int32_t GetCacheSize() const { return m_cacheSizeMb; }
  void SetCacheSize(int32_t mb) { m_cacheSizeMb = mb; }
  int32_t DrawAllLayer = 0;

  void SetOwnerProject(OrvBase* project) override;
  int IsModified() const override;
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement*, OrvBaseParser*) override {}
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinaryV6(CFile* file);
  int LoadBinaryV5(CFile* file);
  int LoadBinaryV1(CFile* file);
  // The format version the set was last read in (700, 600, 500, 400): the
  // object's version value.
  int GetFormatVersion() const { return GetDataVersion(); }

  // ---- The decoded-image cache ----
  PackedDib* GetWholeImage(const std::u16string& path);
  void AddCacheEntry(PackedDib* image, const std::u16string& path, const int32_t* rect, double scale);
  // A cached image of 16 bits per sample reduced in place to 8 bits per
  // sample with the reduction's mode word (OrvImageReduceDepth); the cache
  // holds the reduced image from then on. The image as it is now.
  PackedDib* ReduceCachedImage(PackedDib* image, int mode);
  // Drops the first entry of the path, or every entry for a null path.
  void DropCache(const char16_t* path);
  // A region of a TIFF file at the scale made a power of two, from the cache
  // when a cached region of that scale holds `rect` (right and bottom
  // exclusive), else read by the file's reader and cached; `rect` ends as
  // the cached region's rectangle (right and bottom inclusive). A deep
  // region (16 bits a sample) is reduced for display as the whole image is,
  // stretched over the whole image's range so that its regions match.
  PackedDib* GetTiffRegion(const std::u16string& path, int32_t* rect, double scale);
  // The open reader of the path, opened (with the set's project as owner) on
  // first use; null when the file does not open.
  OrvWTiff* GetTiffReader(const std::u16string& path);
  // Closes the reader of the path.
  void DropTiffReader(const char16_t* path);
  // A region of a file read by a codec (".sid", ".ecw", ".jp2") at the scale
  // rounded for codecs, from the cache when a cached region holds `rect`;
  // `rect` ends as the cached region's rectangle (right and bottom
  // inclusive). Regions not in the cache come from the plug-in raster
  // decoder of the name; null without one.
  PackedDib* GetCodecRegion(const std::u16string& path, int32_t* rect, double scale);
  // Tiled image stores (".wnai"): one open store per canonical path, its tile
  // cache limited to half the set's cache limit; regions come from the
  // store's own output buffer (not the set's cache) with the ink colour.
  OrvWImage* GetTileStore(const std::u16string& path);
  PackedDib* GetTileStoreRegion(const std::u16string& path, int32_t* rect, double scale, uint32_t colour);
  void DropTileStore(const char16_t* path);
  const std::vector<OrvWImage*>& GetTileStores() const { return m_tileStores; }
  uint64_t TrimCache(uint64_t total, uint64_t limit);
  uint64_t GetCacheLimit() const { return static_cast<uint64_t>(m_cacheSizeMb) * 1048576u; }
  const std::list<WaiCacheEntry>& GetCache() const { return m_cache; }

  // ---- Choosing layers ----
  // Appends the eligible layers' indexes in drawing order; flags bit 0 asks
  // for a matching coordinate type, bits 1-2 the order mode.
  int ListLayersToDraw(const CoordBlock& view, double denominator, const std::map<int, int32_t>* visibility,
                       std::vector<int>* out, int flags);
  // The layer whose resolution fits a display of devicePixels across
  // viewWidth view units best, or -1. With a denominator above 0 a layer
  // synchronised with a project vector layer of its title is a candidate
  // only while that layer shows (projectLayers: the paint's states of the
  // project's layers by object id, or null).
  int ChooseLayer(const CoordBlock& view, double viewWidth, double devicePixels, double denominator,
                  const std::map<int, int32_t>* visibility, int typeCheck,
                  const std::map<int, int32_t>* projectLayers = nullptr);
  int IsLayerEligible(int index, const CoordBlock& view, double denominator,
                      const std::map<int, int32_t>* visibility, int typeCheck) const;

  // Process-wide settings read by the first set constructed.
  static int TiffPartialLoad();
  static int AbsPathFirst();

 private:
  void ForgetImage(const PackedDib* image);
  // The cached region of the path at the scale that holds `asked` (right and
  // bottom inclusive), moved to the end of the list with its rectangle copied
  // to `rect`; null when none, after adding up every cached image's size in
  // `total`.
  PackedDib* FindCachedRegion(const std::u16string& path, const int32_t* asked, double scale, int32_t* rect,
                              uint64_t* total);

  std::vector<OrvWaiLayer*> m_layers;
  int32_t m_cacheSizeMb = 128;
  std::list<WaiCacheEntry> m_cache;
  std::vector<OrvWTiff*> m_tiffReaders;  // owned
  std::vector<OrvWImage*> m_tileStores;  // owned
};

// The scale a TIFF region is read at: 2, 4, 8, ... (the first not below) from
// 2 on, 0.5, 0.25, ... (the first not above) up to 0.5, otherwise 1.
double WaiTiffRegionScale(double scale);
// The scale a codec region is read at: 2, 4, 8, ... (the first not below)
// from 2 on; up to 0.5 the first of 0.001, 0.002, 0.004, ... not below it,
// 1 when that lies between 0.5 and 2; otherwise 1.
double WaiCodecRegionScale(double scale);
// The mode word of the reduction of deep images for display: the setting
// "FixBits16Norm" (scale by the largest sample and stretch), with the
// channel order kept when "FixBits16RGB" is 1 or TIFF files are read by
// libtiff ("LibTIFF"), whose rows are already in the pictures' order.
int OrvWaiDisplayReductionMode();
// The path with "." and ".." folders taken out, its separators kept.
std::u16string WaiCanonicalPath(const std::u16string& path);
// 1 when `outer` (left, top, right, bottom) holds `inner`.
int WaiRectContains(const int32_t* outer, const int32_t* inner);

// 1 when a layer with this control shows at the denominator.
int WaiIsShownAtScale(const ScaleDispControl& control, double denominator);
// The entry's resolution (pixels per ground unit), also stored in it.
double WaiImageResolution(_OrvWaiImageF* entry);
// The bounding rectangle of the entry's corner points in its own system.
int WaiImageBounds(const _OrvWaiImageF& entry, QyDRect* rect);
