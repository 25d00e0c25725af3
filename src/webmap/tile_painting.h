// What the tile drawings of the web-tile background share: drawing a tile
// picture onto its longitude/latitude rectangle, the composite picture of a
// pass, the cache root, the view's box in degrees, the tiles a box covers,
// the outlines of the cells, the next finished download, and the SHA-1
// names of cache files.
#pragma once
#include <string>
#include <vector>

#include "crs/tile_arithmetic.h"
#include "graphics/packed_dib.h"

class OrvBase;
class OrvPaint;
class OrvCJBK;
class CoordInfo;
struct QyDRect;
struct TileDownload;

// Whether the paint goes to a printer (its resolution is not the device's).
bool IsPrintingPaint(const OrvPaint& renderer);

// Draws the picture onto its longitude/latitude rectangle through the
// renderer's active (longitude/latitude) view transform: an overlay makes
// white transparent, an opacity mode other than 0 with a level 1 to 254
// blends with that alpha.
void DrawTileImage(OrvPaint& renderer, const PackedDib* tile, const TileLonLatRect& rect, bool overlay, int blendMode,
                   int blendLevel);

// Whether the columns x rows tiles of zoom z go into one composite image:
// within the budget of the setting budgetKey (MiB, section "SystemEnvMgr",
// default 128; 3 bytes a pixel), not while printing unless gp ("CJBKGP") is
// above 1, and then by gp (above 0 with the transition rule, else any but
// 0), at or above the zoom "CJBKOneZOOM" (not for geographic projects), in a
// Web Mercator view, or (with the rule) while the renderer holds a zoom
// transition.
bool TilesWantComposite(OrvPaint& p, int z, long long columns, long long rows, const char16_t* budgetKey, int gp,
                        bool transitionRule);

// The composite picture of a pass: every tile pasted at its place in one
// 24-bit picture that starts white (or the fill colour given), drawn once at
// the end.
class TileComposite {
 public:
  TileComposite() = default;
  ~TileComposite();
  TileComposite(const TileComposite&) = delete;
  TileComposite& operator=(const TileComposite&) = delete;

  // A white picture of the size in pixels (or one of the fill colour, a
  // colour reference); false (none) when it cannot be made.
  bool Open(long long width, long long height, uint32_t fill = 0xFFFFFF);
  void Close();
  bool Exists() const { return image_ != nullptr; }
  bool Received() const { return received_; }
  const PackedDib* Image() const { return image_; }
  long long Height() const;
  // Pastes a tile with its top-left corner at (left, top) pixels from the
  // composite's top-left; pixels of a 32-bit tile under half alpha stay as
  // they were, and with a key (a colour reference) so do the tile's pixels
  // of that colour.
  void Paste(const PackedDib* tile, long long left, long long top, const uint32_t* key = nullptr);

 private:
  PackedDib* image_ = nullptr;
  bool received_ = false;
};

// A cache folder that a project names (a tile folder, a vector-tile cache;
// a relative name is taken from the project's folder), absolute and ending
// with "/", when it is an existing folder inside the folder of the member's
// project (or that folder itself) or inside the user's cache folder; empty
// otherwise, since a project from elsewhere may not have folders and files
// made under any folder it names.
std::u16string ProjectTileCacheFolder(const OrvBase* member, const std::u16string& folder);

// The cache root of the tile drawings below "CJ4/" (or "CJ3/" for the mesh
// tiles): the project's tile folder when it exists (in online mode, where
// tiles are written there, only as ProjectTileCacheFolder allows), else the
// cache folder (which clears a missing project folder in online mode);
// made in online mode, and then taken only when it is a real folder of
// this user (else the one in the user's cache folder). Answers whether the
// drawing is online.
bool TileCacheRoot(OrvCJBK& cjbk, bool meshTiles, std::u16string* root);

// Re-binds the renderer to longitude and latitude and answers the view's
// bounding box in degrees; false when the frame fails.
bool BindViewLonLat(OrvPaint& renderer, TileLonLatRect* box);
// The same for any system: the bounding box of the device rectangle's four
// corners in it.
bool BindViewCrs(OrvPaint& renderer, CoordInfo* crs, QyDRect* box);
// The view's width in tile pixels at the tile resolution of the paint.
double ViewTilePixels(OrvPaint& renderer);

// The most columns, and the most rows, of tiles one pass draws.
inline constexpr long long kMaxTileSpan = 1000;

// The tiles of a box at a zoom: columns x0..x1 and rows y0..y1, both
// inclusive (the floors of the box's fractional tile range).
struct TileSpan {
  long long x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  long long Columns() const { return x1 - x0 + 1; }
  long long Rows() const { return y1 - y0 + 1; }
  // At least one tile, and no more than kMaxTileSpan columns or rows.
  bool Usable() const { return Columns() >= 1 && Rows() >= 1 && Columns() <= kMaxTileSpan && Rows() <= kMaxTileSpan; }
};
TileSpan TileSpanOf(const TileLonLatRect& box, int z);

// The closed outline of every cell, with the stock black pen.
void DrawCellOutlines(OrvPaint& renderer, const std::vector<TileLonLatRect>& cells);

// The next queued download that has finished, waiting for one at most one
// poll interval at a time; false when none is left or the paint is aborted.
bool NextFinishedDownload(OrvPaint& renderer, OrvCJBK& cjbk, TileDownload* record);

// The 40 lowercase hexadecimal digits of the SHA-1 of the text's UTF-16
// code units (little-endian, no terminator).
std::u16string Sha1TileName(const std::u16string& text);
