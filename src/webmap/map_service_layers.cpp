/*
 * Draws a project's WMS images, WMTS tiles and web-tile background into the current view. Stored
 * items become clients held in function-local caches, so both drawing stages reach the same client
 * object for the same item text. Each stage binds a service's coordinate system to the renderer,
 * gets the view box in that system, works out which images or tiles cover it, and hands each one
 * to the raster drawing. Lists are walked from the last entry to the first, so earlier entries are
 * painted over later ones. The saved draw state must be restored before another kind of layer
 * starts, because binding a service's system changes the renderer.
 */
#include "webmap/map_service_layers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "crs/web_mercator.h"
#include "crs/web_mercator_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "project/project_file_layout.h"
#include "raster/qy_wic.h"
#include "render/backdraw/offset_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_draw_state.h"
#include "render/paint/paint_project.h"
#include "webmap/layer_scope.h"
#include "webmap/orv_cjbk.h"
#include "webmap/template_web_tiles.h"
#include "webmap/tile_download_queue.h"
#include "webmap/tile_painting.h"
#include "webmap/web_tile_drawing.h"
#include "webmap/wms_client.h"
#include "webmap/wmts_client.h"
#include "webmap/zenrin_map_layer.h"

namespace {

constexpr int kWmsLayerNumber = 36;
constexpr int kMaxWmtsTiles = 65536;
constexpr int kPollMs = 100;
constexpr uint32_t kWhite = 0xFFFFFF;

// Finds or builds the client of each stored item in a section. Equal items give the same pointer
// twice, so the list keeps one entry per item and its indexes match the project's order; a null
// project gives an empty list.
template <typename Client>
std::vector<Client*> ClientsOf(PaintProject* project, int section) {
  // One map exists per client type, keyed by the item's whole bytes, zeros included. The clients
  // sit behind unique_ptr, so pointers handed out earlier stay valid when the map grows.
  static std::map<std::string, std::unique_ptr<Client>> clients;
  std::vector<Client*> list;
  if (project == nullptr) return list;
  std::vector<const std::vector<uint8_t>*> items;
  project->GetMapServiceItems(section, &items);
  for (const std::vector<uint8_t>* bytes : items) {
    const std::string key(bytes->begin(), bytes->end());
    std::unique_ptr<Client>& client = clients[key];
    if (!client) {
      client = std::make_unique<Client>();
      // The client parses itself from a file object, so the bytes go through a memory file, which
      // must be rewound after the write or reading would start at its end.
      QyFile memory(QyFile::kMemory);
      memory.Write(bytes->data(), static_cast<unsigned>(bytes->size()));
      memory.SeekToBegin();
      client->ReadFromFile(&memory, static_cast<uint32_t>(bytes->size()));
    }
    list.push_back(client.get());
  }
  return list;
}

// The scale test of a layer with the renderer's scale control on.
bool InScale(OrvPaint& p, const ScaleDispControl& range) {
  // The caller's setting is put back after the test, so that forcing the control on affects this
  // one question only.
  const int saved = p.scaleControl;
  p.scaleControl = 1;
  const int in = p.IsInScaleRange(range);
  p.scaleControl = saved;
  return in != 0;
}

// Draws one tile moved by the shift, counts it and gives it back to its client. A null tile, such
// as one still downloading, leaves the count alone.
void DrawTile(OrvPaint& p, OrvWMTSclient& c, WebMapImage* tile, const _FPOINT& shift, int* drawn) {
  if (tile == nullptr) return;
  // The client's own transparent colour wins. Only when that is off does the tile's colour apply:
  // the top bit of ownTransparent says that one is present and the low 24 bits hold it.
  int on = c.transparent;
  uint32_t key = c.tpcolor & 0xFFFFFF;
  if (on == 0 && (tile->ownTransparent & 0x80000000u) != 0) {
    on = 1;
    key = tile->ownTransparent & 0xFFFFFF;
  }
  const QyDRect at{tile->rect.x1 + shift.x, tile->rect.y1 + shift.y, tile->rect.x2 + shift.x, tile->rect.y2 + shift.y};
  DrawWebMapImageAt(p, tile->dib, at, on, key, c.alpha, c.alphalevel);
  ++*drawn;
  // The tile must not be used after this call, so it comes last.
  c.ReleaseTile(tile);
}

QyDRect BoundsOf(const _FPOINT corners[4]) {
  QyDRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) {
    box.x1 = std::min(box.x1, corners[i].x);
    box.y1 = std::min(box.y1, corners[i].y);
    box.x2 = std::max(box.x2, corners[i].x);
    box.y2 = std::max(box.y2, corners[i].y);
  }
  return box;
}

// The view's corners (left-top, left-bottom, right-bottom, right-top) in
// the view's own system.
void ViewCorners(OrvPaint& p, _FPOINT corners[4]) {
  // The view transform has to be restored first; with a service's system still bound, the corners
  // would come out in that system.
  p.RestoreViewTransform();
  const QyDRect& r = p.clientRect;
  const _FPOINT device[4] = {_FPOINT(r.x1, r.y1), _FPOINT(r.x1, r.y2), _FPOINT(r.x2, r.y2), _FPOINT(r.x2, r.y1)};
  for (int i = 0; i < 4; ++i) p.DeviceToMap(device[i], corners[i]);
}

}  // namespace

_FPOINT WmsOffsetInSystem(CoordInfo* viewCrs, CoordInfo* target, const _FPOINT corners[4], const _FPOINT shifted[4]) {
  _FPOINT c[4], s[4];
  std::copy(corners, corners + 4, c);
  std::copy(shifted, shifted + 4, s);
  // The converted corners are taken only when both sets convert. Mixing one converted set with one
  // unconverted set would subtract values in different units.
  if (viewCrs != nullptr && target != nullptr) {
    _FPOINT cc[4], ss[4];
    if (CoordInfo::ConvertPoints(*viewCrs, corners, *target, cc, 4) == 1 &&
        CoordInfo::ConvertPoints(*viewCrs, shifted, *target, ss, 4) == 1) {
      std::copy(cc, cc + 4, c);
      std::copy(ss, ss + 4, s);
    }
  }
  const QyDRect b = BoundsOf(c), shiftedBox = BoundsOf(s);
  const _FPOINT o(shiftedBox.x1 - b.x1, shiftedBox.y1 - b.y1);
  // A conversion can yield infinity or not-a-number for far corners; no shift is then applied,
  // which keeps such values out of the request box.
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) return _FPOINT(0, 0);
  return o;
}

void WidenByOffset(QyDRect* box, const _FPOINT& o) {
  box->x1 -= std::fabs(o.x);
  box->x2 += std::fabs(o.x);
  box->y1 -= std::fabs(o.y);
  box->y2 += std::fabs(o.y);
}

void DrawWebMapImageAt(OrvPaint& p, const PackedDib* dib, const QyDRect& r, int transparentOn, uint32_t key, int blend,
                 int level) {
  // With y growing upward the order is lower-left, upper-left, upper-right, lower-right.
  const _FPOINT corners[4] = {_FPOINT(r.x1, r.y1), _FPOINT(r.x1, r.y2), _FPOINT(r.x2, r.y2), _FPOINT(r.x2, r.y1)};
  p.DrawRasterImage(dib, corners, key, transparentOn, blend, level);
}

int WebMapViewPixels(const OrvPaint& p) {
  int pixels = static_cast<int>(p.clientRect.x2 - p.clientRect.x1);
  // For example, 4000 device pixels at 600 dpi count as 2000, while at 300 dpi or less the width
  // is kept.
  if (p.dpi > 300) pixels = static_cast<int>(pixels * 300.0 / p.dpi);
  return pixels;
}

std::vector<OrvWMSclient*> WmsClientsOf(PaintProject* project) {
  return ClientsOf<OrvWMSclient>(project, kOrvSectionWms);
}

std::vector<OrvWMTSclient*> WmtsClientsOf(PaintProject* project) {
  return ClientsOf<OrvWMTSclient>(project, kOrvSectionWmts);
}

void WmsImageSize(const QyDRect& box, int aspect, int* width, int* height) {
  // Written as a negated comparison so that a zero, negative or not-a-number width leaves both
  // sizes as they were.
  if (aspect == 0 || !(box.x2 - box.x1 > 0)) return;
  const double ratio = (box.y2 - box.y1) / (box.x2 - box.x1);
  // The longer side of the box keeps its pixels and the other follows. For a view of 1000 x 800, a
  // box twice as wide as high gives 1000 x 500, and one twice as high as wide gives 400 x 800.
  if (ratio >= 1) *width = static_cast<int>(*height / ratio + 0.5);
  else *height = static_cast<int>(*width * ratio + 0.5);
}

std::vector<WmsPiece> SplitWmsRequest(const QyDRect& box, int width, int height, int maxSide) {
  std::vector<WmsPiece> pieces;
  if (width <= 0 || height <= 0) return pieces;
  if (maxSide <= 0 || (width <= maxSide && height <= maxSide)) {
    pieces.push_back(WmsPiece{box.x1, box.y1, box.x2, box.y2, width, height});
    return pieces;
  }
  // Rounded-up division: 2500 pixels with a maxSide of 1000 give 3 columns of 833, 833 and 834
  // pixels.
  const int n = (width - 1) / maxSide + 1, m = (height - 1) / maxSide + 1;
  const int cw = width / n, rh = height / m;
  for (int row = 0; row < m; ++row) {
    const int top = row * rh, h = row == m - 1 ? height - top : rh;
    // Edges are computed from whole pixel positions over the full size, so one piece's upper edge
    // and the next piece's lower edge come from the same formula and leave no gap.
    const double y1 = box.y1 + (box.y2 - box.y1) * top / height;
    const double y2 = row == m - 1 ? box.y2 : box.y1 + (box.y2 - box.y1) * (top + h) / height;
    for (int col = 0; col < n; ++col) {
      const int left = col * cw, w = col == n - 1 ? width - left : cw;
      const double x1 = box.x1 + (box.x2 - box.x1) * left / width;
      const double x2 = col == n - 1 ? box.x2 : box.x1 + (box.x2 - box.x1) * (left + w) / width;
      pieces.push_back(WmsPiece{x1, y1, x2, y2, w, h});
    }
  }
  return pieces;
}

bool WmtsViewTiles(const OrvWMTSclient& c, const QyDRect& box, int matrix, WmtsTileSpan* span) {
  double c1 = 0, r2 = 0, c2 = 0, r1 = 0;
  // Tile rows count downward while y counts upward, so the box's lower corner yields the last row,
  // r2, and its upper corner the first row, r1.
  if (!c.PointToTile(box.x1, box.y1, matrix, &c1, &r2) || !c.PointToTile(box.x2, box.y2, matrix, &c2, &r1)) return false;
  // (Written so that a range that is not a number is refused too.)
  if (!((c2 - c1) * (r2 - r1) <= kMaxWmtsTiles)) return false;
  // The range walked is counted in doubles before any tile number becomes
  // an int: a matrix of a stored item can put the corners anywhere.
  const double colFrom = std::max(0.0, std::floor(c1)), colTo = std::floor(c2);
  const double rowFrom = std::max(0.0, std::floor(r1)), rowTo = std::floor(r2);
  if (!(colTo >= colFrom && rowTo >= rowFrom)) return false;
  // Checked again after rounding, since a small span can touch more tiles than its size suggests:
  // columns 0.9 to 1.1 span 0.2 but touch columns 0 and 1.
  if ((colTo - colFrom + 1) * (rowTo - rowFrom + 1) > kMaxWmtsTiles) return false;
  // The margin of one lets the drawing loops step past the last tile number without overflowing an
  // int.
  if (colTo > std::numeric_limits<int>::max() - 1 || rowTo > std::numeric_limits<int>::max() - 1) return false;
  *span = WmtsTileSpan{static_cast<int>(colFrom), static_cast<int>(colTo), static_cast<int>(rowFrom),
                       static_cast<int>(rowTo)};
  return true;
}

// Every early return stands before the GDI+ suspension, so suspend and resume stay paired. Below
// two workers each tile is loaded in turn; otherwise tiles at hand are drawn at once and the rest
// as their downloads finish.
int DrawWmtsClientTiles(OrvPaint& p, OrvWMTSclient& c, const QyDRect& box, int workers, const _FPOINT& shift,
                        QyWIC* decoder) {
  if (c.GetCurLayer() == nullptr || c.IsOutside(box) != 0) return 0;
  const int matrix = c.ChooseTileMatrix(box.x2 - box.x1, WebMapViewPixels(p));
  if (matrix < 0) return 0;
  WmtsTileSpan tiles;
  if (!WmtsViewTiles(c, box, matrix, &tiles)) return 0;
  const bool gdip = p.settings.wmtsGdiP != 0 || c.useGdiP != 0;
  if (!gdip) p.SuspendGdiplus();
  int drawn = 0;
  const int rowFrom = tiles.rowFrom, rowTo = tiles.rowTo, colFrom = tiles.colFrom, colTo = tiles.colTo;
  if (workers < 2) {
    for (int row = rowFrom; row <= rowTo && !p.IsAborted(); ++row)
      for (int col = colFrom; col <= colTo && !p.IsAborted(); ++col) DrawTile(p, c, c.WmtsLoadTile(col, row, matrix, decoder), shift, &drawn);
  } else {
    c.BeginAsync(workers);
    for (int row = rowFrom; row <= rowTo && !p.IsAborted(); ++row)
      for (int col = colFrom; col <= colTo && !p.IsAborted(); ++col) {
        const WmtsFetchResult got = c.WmtsFetchTile(col, row, matrix);
        DrawTile(p, c, got.image, shift, &drawn);
      }
    // Finished downloads are drawn as they come; the wait is bounded by the
    // setting "WMTSWaitMs" of section "SystemEnvMgr" (30 s), after which the
    // transfers still running are cancelled.
    const int limitMs = QyGetProfileInt(u"SystemEnvMgr", u"WMTSWaitMs", 30000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    QyThreadPool* pool = c.Queue() != nullptr ? c.Queue()->downloadPool : nullptr;
    while (c.PendingJobs() > 0 && !p.IsAborted() && std::chrono::steady_clock::now() < until) {
      // Read before asking for a finished job: a download that ends between the two calls has
      // already moved the generation on, so the wait below does not sleep through it.
      const std::uint64_t seen = pool != nullptr ? pool->DoneGeneration() : 0;
      TileDownload record;
      int running = 0;
      if (c.TakeFinishedJob(&record, &running)) {
        DrawTile(p, c, c.LoadJobResult(record), shift, &drawn);
      } else if (running < 1) {
        break;
      } else if (pool != nullptr) {
        // The wait is cut into short slices so that an abort or the deadline is noticed while
        // downloads are still running.
        pool->WaitForDone(seen, kPollMs);
      }
    }
    c.EndAsync();
  }
  if (!gdip) p.ResumeGdiplus();
  return drawn;
}

void DrawWmsLayers(OrvPaint& p) {
  if (p.IsAborted() || p.project == nullptr) return;
  const std::vector<OrvWMSclient*> wms = WmsClientsOf(p.project);
  const std::vector<OrvWMTSclient*> wmts = WmtsClientsOf(p.project);
  OrvCJBK* cjbk = WebTileObjectOf(p);
  const int streetMap = cjbk != nullptr ? cjbk->GetParamInt(u"@ZenrinMapAPI", 0) : 0;
  if (wms.empty() && wmts.empty() && streetMap <= 0) return;
  LayerScope scope(p, nullptr, kWmsLayerNumber, 1);
  std::unique_ptr<OrvPaintDrawState> state = p.SaveDrawState();
  const int width = static_cast<int>(p.clientRect.x2 - p.clientRect.x1);
  const int height = static_cast<int>(p.clientRect.y2 - p.clientRect.y1);
  // The offset layer shifts every image of this stage: the view's corners C
  // and C - v, in each service's system, give the shift o of the images and
  // the widening of the request box.
  _FPOINT v;
  const bool offset = OffsetLayerRun(p.project, u"@WMSOFFSET", &v);
  _FPOINT corners[4], shifted[4];
  if (offset) {
    ViewCorners(p, corners);
    // With v = (10, 0) a corner at x = 100 moves to 90, so in an unconverted system o.x is -10:
    // the box grows by 10 on each side and the images are drawn 10 to the left.
    for (int k = 0; k < 4; ++k) shifted[k] = _FPOINT(corners[k].x - v.x, corners[k].y - v.y);
  }
  for (size_t i = wms.size(); i-- > 0 && !p.IsAborted();) {
    OrvWMSclient& c = *wms[i];
    if (c.display == 0 || !InScale(p, c.scaleDispControl)) continue;
    CoordInfo system;
    EpsgCrsInfo info(c.SRS);
    if (info.GetValid()) info.ApplyTo(system);
    else system.SetCoordType(kCoordDegrees);
    QyDRect box;
    CoordInfo* viewCrs = p.viewCrs;
    if (!BindViewCrs(p, &system, &box)) continue;
    _FPOINT o(0, 0);
    if (offset) {
      o = WmsOffsetInSystem(viewCrs, &system, corners, shifted);
      WidenByOffset(&box, o);
    }
    int w = width, h = height;
    WmsImageSize(box, c.Aspect, &w, &h);
    const bool mercator = info.IsWebMercator != 0;
    WebMercatorConverter metres;
    metres.SetScale(kWebMercatorHalfCircumference, kWebMercatorHalfCircumference);
    // The cutting is done in the bound system. For Web Mercator only the request is turned into
    // metres, while the drawing rectangle stays in the bound system's units.
    const std::vector<WmsPiece> pieces = SplitWmsRequest(box, w, h, p.settings.maxWmsPx);
    const bool split = pieces.size() > 1;
    if (split) p.SuspendGdiplus();
    for (const WmsPiece& piece : pieces) {
      if (p.IsAborted()) break;
      QyDRect request{piece.x1, piece.y1, piece.x2, piece.y2};
      if (mercator) request = metres.ForwardRect(request);
      std::unique_ptr<WebMapImage> image(
          c.GetMapImage(request.x1, request.y1, request.x2, request.y2, piece.width, piece.height));
      // A piece that fails is left out and the remaining pieces are still drawn.
      if (!image) continue;
      const QyDRect at{piece.x1 + o.x, piece.y1 + o.y, piece.x2 + o.x, piece.y2 + o.y};
      DrawWebMapImageAt(p, image->dib, at, c.Tp, c.TpCol & 0xFFFFFF, c.alpha, c.alphalevel);
    }
    if (split) p.ResumeGdiplus();
  }
  p.RestoreDrawState(*state);
  // The default of 1 loads tiles one after another; 2 or more turns on the download pool. The
  // decoder is shared by all clients of the list and takes part only in the one-by-one loading.
  const int workers = QyGetProfileInt(u"SystemEnvMgr", u"WMTSMulti", 1);
  QyWIC decoder;
  for (size_t i = wmts.size(); i-- > 0 && !p.IsAborted();) {
    OrvWMTSclient& c = *wmts[i];
    if (c.display == 0 || !InScale(p, c.scaleDispControl)) continue;
    QyDRect box;
    CoordInfo* viewCrs = p.viewCrs;
    if (!BindViewCrs(p, c.crs.get(), &box)) continue;
    _FPOINT o(0, 0);
    if (offset) {
      o = WmsOffsetInSystem(viewCrs, c.crs.get(), corners, shifted);
      WidenByOffset(&box, o);
    }
    DrawWmtsClientTiles(p, c, box, workers, o, &decoder);
  }
  p.RestoreDrawState(*state);
  if (streetMap > 0 && !p.IsAborted()) {
    // Null corners tell the street map that no offset is in force. It is drawn last and so lies
    // above both lists.
    DrawZenrinMapLayer(p, streetMap, offset ? corners : nullptr, offset ? shifted : nullptr);
    p.RestoreDrawState(*state);
  }
}

// Walks the background's layer list, where an entry either points at a project's WMTS client by
// index or is a template tile layer. Here the entry's own shown value decides about drawing; the
// client's display switch and scale range are not consulted.
void DrawWmtsTileLayers(OrvPaint& p) {
  if (p.IsAborted()) return;
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr) return;
  const std::vector<OrvWMTSclient*> wmts = WmtsClientsOf(p.project);
  std::unique_ptr<OrvPaintDrawState> state = p.SaveDrawState();
  for (size_t i = cjbk->WebTileLayers.size(); i-- > 0 && !p.IsAborted();) {
    const WebTileLayer& layer = cjbk->WebTileLayers[i];
    if (layer.shown <= 0) continue;
    if (layer.title == u"@WMTS" || layer.source == u"@WMTS") {
      // The index stands in whichever field the marker leaves free: a source of "@WMTS" takes it
      // from the parameter, a title of "@WMTS" from the source.
      const std::u16string& text = layer.source == u"@WMTS" ? layer.parameter : layer.source;
      const std::string digits(text.begin(), text.end());
      char* end = nullptr;
      const long index = std::strtol(digits.c_str(), &end, 10);
      // Text without a leading number, a negative index or one past the list skips the entry. With
      // three clients, "2" picks the last one and "3" is skipped.
      if (digits.empty() || end == digits.c_str() || index < 0 || index >= static_cast<long>(wmts.size())) continue;
      OrvWMTSclient& c = *wmts[static_cast<size_t>(index)];
      if (c.alphalevel == 0) continue;
      QyDRect box;
      if (BindViewCrs(p, c.crs.get(), &box)) DrawWmtsClientTiles(p, c, box, 1, _FPOINT(0, 0));
      // Restored even when binding fails, so that the next entry starts from the state saved
      // before the loop.
      p.RestoreDrawState(*state);
      continue;
    }
    DrawWebTiles(p, layer);
    p.RestoreDrawState(*state);
  }
}
