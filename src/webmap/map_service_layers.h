// The WMS and WMTS layers of a project in the view: the clients made from
// the project's stored items, stage 41 (the WMS list, then the WMTS list)
// and stage 43 (the web-tile background's tile-layer list, whose "@WMTS"
// entries name WMTS clients and whose other entries are template tiles).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"
#include "graphics/packed_dib.h"

class OrvPaint;
class PaintProject;
class OrvWMSclient;
class OrvWMTSclient;
class QyWIC;
class CoordInfo;
struct QyDRect;

// The clients of the project's stored items, in list order. A client lives
// as long as an item of the same text is drawn (its caches and the memory
// of failed downloads with it).
std::vector<OrvWMSclient*> WmsClientsOf(PaintProject* project);
std::vector<OrvWMTSclient*> WmtsClientsOf(PaintProject* project);

// Stage 41: the WMS list, the WMTS list, then the street-map tiles of a
// project whose web-tile object's parameter "@ZenrinMapAPI" is positive.
void DrawWmsLayers(OrvPaint& renderer);
void DrawWmtsTileLayers(OrvPaint& renderer);

// The pieces of a WMS request of width x height pixels over the box: one
// when neither side exceeds maxSide, else columns and rows of width / n and
// height / m pixels (the last column and row take the rest), rows upward
// from the box's lower edge; each piece's box cut in proportion (the last
// ending exactly at the box's edge).
struct WmsPiece {
  double x1, y1, x2, y2;
  int width, height;
};
std::vector<WmsPiece> SplitWmsRequest(const QyDRect& box, int width, int height, int maxSide);
// The image size of a view of width x height pixels for a box: with aspect
// on, the side that follows the box's ratio of height to width.
void WmsImageSize(const QyDRect& box, int aspect, int* width, int* height);
// The tiles a WMTS client draws for the view box (in the client's system) at
// a matrix: rows and columns from the tile numbers of the box's corners,
// ascending, negative numbers skipped. False when none is drawn: a corner
// with no tile number, a range that is not a number, more than 65536 tiles
// by the corners' span or by the rows and columns walked, or a tile number
// beyond what an int holds.
struct WmtsTileSpan {
  int colFrom = 0, colTo = -1, rowFrom = 0, rowTo = -1;
};
bool WmtsViewTiles(const OrvWMTSclient& client, const QyDRect& box, int matrix, WmtsTileSpan* span);
// Draws one WMTS client's tiles of the view box (in the client's system):
// the matrix of the view's resolution, the tile range (nothing above 65536
// tiles), each tile from the caches, now or through the pool with the given
// number of workers, each tile moved by shift (in the client's system);
// tiles fetched now that have no extension go to the decoder when one is
// given. Answers the number of tiles drawn.
int DrawWmtsClientTiles(OrvPaint& renderer, OrvWMTSclient& client, const QyDRect& box, int workers,
                        const _FPOINT& shift, QyWIC* decoder = nullptr);

// The shift o of the images in a service's system: the view's corners and
// the corners moved by -v, converted from the view's system into the
// target where both are known and the conversion holds (else taken as
// they are); o is the lower-left of the moved corners' box minus that of
// the corners' box.
_FPOINT WmsOffsetInSystem(CoordInfo* viewCrs, CoordInfo* target, const _FPOINT corners[4],
                          const _FPOINT shifted[4]);
// The request box widened by |o.x| and |o.y| on every side.
void WidenByOffset(QyDRect* box, const _FPOINT& shift);

// The view's width in pixels for the tile choice: the device width, times
// 300 / the output resolution above 300 dpi.
int WebMapViewPixels(const OrvPaint& renderer);
// An image over the rectangle (in the system bound to the renderer).
void DrawWebMapImageAt(OrvPaint& renderer, const PackedDib* dib, const QyDRect& rect, int transparentOn, uint32_t key,
                 int blend, int level);
