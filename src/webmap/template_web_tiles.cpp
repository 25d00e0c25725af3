/*
 * Draws one web-tile layer whose addresses come from a template, on a server or in a local folder.
 * DrawWebTiles settles the extension, the cache name, the zoom and the tile range, then walks the
 * range row by row and hands each tile's address and file path to a TemplateTilePass. The pass
 * takes the image from the memory cache, the file or the server and draws it, pastes it into the
 * composite, or does both. Queued downloads are drawn by Drain, which must run before
 * DrawComposite. The access key lives in one process-wide record that outlasts a paint.
 */
#include "webmap/template_web_tiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "crs/tile_arithmetic.h"
#include "crs/view_transform.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "render/backdraw/tile_support.h"
#include "render/paint/orv_paint.h"
#include "webmap/layer_scope.h"
#include "webmap/orv_cjbk.h"
#include "webmap/service_urls.h"
#include "webmap/tile_download.h"
#include "webmap/tile_painting.h"
#include "graphics/packed_dib_scale.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/web_tile_drawing.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int kTemplateLayerNumber = 66;
constexpr long long kKeyRefreshMs = 39600000;  // 11 hours
constexpr int kNotFound = 404;
constexpr int kOk = 200;

std::u16string Dec(long long v) { return plat::FromUtf8(std::to_string(v)); }

bool StartsWith(const std::u16string& text, const char16_t* head) {
  return text.rfind(head, 0) == 0;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

struct AccessKey {
  std::u16string text;
  long long refreshedMs = 0;
};

// One record serves the whole process, not one per template or host, so a key obtained for one
// template is reused for the next.
AccessKey& Key() {
  static AccessKey key;
  return key;
}

// The 40 upper-case hexadecimal digits of the template's SHA-1, last digest
// byte first.
std::u16string ReversedDigest(const std::u16string& text) {
  const std::u16string forward = Sha1TileName(text);
  std::u16string out;
  // Goes through the digits in pairs from the end, keeping the order within a pair: "12ab" becomes
  // "AB12". The bound of 2 keeps the unsigned index from wrapping below zero.
  for (size_t i = forward.size(); i >= 2; i -= 2)
    for (size_t k = i - 2; k < i; ++k) out.push_back(forward[k] >= u'a' ? static_cast<char16_t>(forward[k] - 32) : forward[k]);
  return out;
}

}  // namespace

// Replaces the first occurrence only, and answers 0 when there is none; a caller that expects
// repeats calls it again.
int ReplaceUrlToken(std::u16string& text, const std::u16string& token, int value) {
  const size_t at = text.find(token);
  if (at == std::u16string::npos) return 0;
  text.replace(at, token.size(), Dec(value));
  return 1;
}

std::u16string FillTileUrl(const std::u16string& tmpl, int z, int x, int y, const std::u16string& extension,
                           int isPath, const std::u16string& key) {
  std::u16string out;
  // The {x} token alone decides the form. A template with it is filled in place and gets no
  // extension added; one without it is taken as a base that already ends in a slash, so z 3, x 5,
  // y 2 and ".png" append "3/5/2.png".
  if (tmpl.find(u"{x}") != std::u16string::npos) {
    out = tmpl;
    // Up to three occurrences of each token are filled; further ones stay in the text.
    for (int i = 0; i < 3; ++i) ReplaceUrlToken(out, u"{x}", x);
    for (int i = 0; i < 3; ++i) ReplaceUrlToken(out, u"{y}", y);
    for (int i = 0; i < 3; ++i) ReplaceUrlToken(out, u"{z}", z);
  } else {
    const char16_t* sep = isPath ? u"/" : u"/";
    out = tmpl + Dec(z) + sep + Dec(x) + sep + Dec(y) + extension;
  }
  // A key after a query the template already holds joins with "&".
  if (!isPath && !key.empty()) out += (out.find(u'?') == std::u16string::npos ? u"?key=" : u"&key=") + key;
  return out;
}

int TileUrlExtension(const std::u16string& tmpl, std::u16string& extension) {
  const size_t slash = tmpl.find_last_of(u"/\\");
  // Only the part after the last slash is searched, so dots in a host name do not count.
  // "{y}.png?v=1" gives ".png?v=1", and the query is cut off below.
  const size_t dot = tmpl.find(u'.', slash == std::u16string::npos ? 0 : slash + 1);
  if (dot == std::u16string::npos || dot == 0) return 0;
  std::u16string found = tmpl.substr(dot);
  const size_t question = found.find(u'?');
  if (question != std::u16string::npos && question >= 2) found.erase(question);
  std::u16string lower = found;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  // A script's suffix says nothing about the image format, so the extension passed in by the
  // caller stays.
  if (lower == u".php") return 1;
  extension = found;
  return 1;
}

// Also rewrites the template: one that serves as a plain base comes back with exactly one closing
// slash, which FillTileUrl relies on when it appends the numbers.
std::u16string WebTileCacheName(std::u16string& tmpl) {
  const bool web = StartsWith(tmpl, u"http");
  const size_t brace = tmpl.find(u'{');
  if (web && brace == std::u16string::npos) {
    std::u16string base = tmpl;
    while (!base.empty() && base.back() == u'/') base.pop_back();
    const size_t slash = base.rfind(u'/');
    const std::u16string name = slash == std::u16string::npos ? base : base.substr(slash + 1);
    tmpl = base + u"/";
    return name;
  }
  if (web) {
    const size_t slashes = tmpl.find(u"//");
    // The name is the text from the host up to the first token and still holds slashes, so it has
    // to pass through SanitizeCacheName before it can be one folder name.
    if (slashes != std::u16string::npos && slashes < brace) return tmpl.substr(slashes + 2, brace - slashes - 2);
    const size_t slash = tmpl.rfind(u'/', brace);
    const size_t from = slash == std::u16string::npos ? 0 : slash + 1;
    return tmpl.substr(from, brace > from ? brace - from - 1 : 0);
  }
  const size_t x = tmpl.find(u"{x}");
  if (x == std::u16string::npos || x == 0) {
    std::u16string base = tmpl;
    while (!base.empty() && IsSeparator(base.back())) base.pop_back();
    const size_t slash = base.find_last_of(u"/\\");
    const std::u16string name = slash == std::u16string::npos ? base : base.substr(slash + 1);
    tmpl = base + u"/";
    return name;
  }
  // A local template with tokens has no single folder to be named after, so a digest of its text
  // stands in.
  return ReversedDigest(tmpl);
}

// Drops the key together with its time, so the next call for an address of the service validates
// again.
void ResetWebTileAccessKey() { Key() = AccessKey(); }

std::u16string WebTileAccessKey(const std::u16string& tmpl, long long nowMs) {
  if (AuthServiceKind(tmpl) == 0) return std::u16string();
  AccessKey& key = Key();
  // Only a non-empty key is reused, so a failed validation is tried again on the next call instead
  // of lasting for the whole interval.
  if (!key.text.empty() && nowMs - key.refreshedMs < kKeyRefreshMs) return key.text;
  // Cleared before the attempt, so each early return below answers an empty key, and FillTileUrl
  // then adds no key to the address.
  key.text.clear();
  key.refreshedMs = nowMs;
  const std::u16string user = QyGetProfileString(u"VovEvara", u"UserName", u"");
  const std::u16string account = QyGetProfileString(u"VovEvara", u"AuthKey", u"");
  if (user.empty() || account.empty()) return key.text;
  const std::u16string validate = AuthValidateUrl(tmpl, user, account);
  if (validate.empty()) return key.text;
  QyFile memory(QyFile::kMemory);
  int32_t bytes = 0;
  if (HttpDownloadToFile(validate, &memory, &bytes, nullptr, nullptr, plat::TransferKind::kCapabilities) != kOk)
    return key.text;
  std::string reply(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  // Shortened to the bytes actually read, so no zero padding reaches the parser.
  reply.resize(memory.Read(reply.data(), static_cast<unsigned>(reply.size())));
  key.text = AuthKeyFromReply(reply).substr(0, 1024);
  return key.text;
}

namespace {

// The tile format of a template's extension: ".jpg" JPEG, ".webp" WebP, any
// other PNG (in any case).
int FormatOfExtension(const std::u16string& extension) {
  std::u16string lower = extension;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  if (lower == u".jpg") return OrvCJBK::kFormatJpeg;
  if (lower == u".webp") return OrvCJBK::kFormatWebP;
  return OrvCJBK::kFormatPng;
}

// The tiles of one template layer at one zoom: from the memory cache, the
// tile file or the server (at once, or through the download queue and
// drawn as the downloads finish), drawn onto their longitude/latitude
// rectangles and pasted into the composite when there is one.
class TemplateTilePass {
 public:
  // The first column and row are the composite's origin. Columns are passed unwrapped and may be
  // negative, as the range can cross the edge of the map. The paint and the web-tile object are
  // held by reference and must outlive the pass.
  TemplateTilePass(OrvPaint& p, OrvCJBK& cjbk, int z, long long x0, long long y0, bool keyOn, uint32_t key,
                   int opacityMode, int opacity, const std::u16string& cacheRoot)
      : p_(p), cjbk_(cjbk), z_(z), x0_(x0), y0_(y0), keyOn_(keyOn), key_(key), opacityMode_(opacityMode),
        opacity_(opacity), cacheRoot_(cacheRoot) {}

  void OpenComposite(long long columns, long long rows, uint32_t fill) {
    // If the composite cannot be opened, the pass goes on without it and Show draws the tiles
    // straight onto the view.
    if (composite_.Open(columns * 256, rows * 256, fill)) fill_ = fill;
  }

  // One tile; false when the row is to stop (an abort after a failed
  // download).
  bool Tile(const std::u16string& url, const std::u16string& path, long long x, long long y, int format, bool isPath,
            int multi) {
    int32_t colour = 0;
    PackedDib* image = cjbk_.LoadTileImage(path, isPath ? 0 : OrvCJBK::kLoadCacheFile, format, &colour);
    // The marker is not an image and must be caught before the pointer is used as one. It also
    // spares a request for a tile known to be missing.
    if (image == kTileMissingMarker) return true;
    if (image != nullptr) {
      Show(image, colour, x, y);
      return true;
    }
    // A local template has no server to ask, so an absent file is simply no tile.
    if (isPath) return true;
    // A link planted in the cache is refused, not written through.
    QyFile* file = CreateTileCacheFile(cacheRoot_, path);
    if (file == nullptr) return true;
    if (multi >= 2) {
      // The unwrapped column goes along, so that Drain can place the tile on the right copy of the
      // map.
      cjbk_.QueueTileDownload(url, file, static_cast<int>(x), static_cast<int>(y), format,
                              format == OrvCJBK::kFormatJpeg ? kTileKindJpeg : kTileKindPng, nullptr);
      return true;
    }
    int bytes = 0;
    const int status = HttpRead(url, file, &bytes);
    // The file object must be gone before Decoded reads the same file by its path.
    delete file;
    if (status == kOk) {
      Decoded(path, format, x, y);
      return true;
    }
    // Any other answer leaves no file; a 404 is remembered as no tile.
    if (status == kNotFound) OrvCJBK::PutTileImage(path, kTileMissingMarker, 0);
    // With the file gone, a failure other than 404 is asked for again by a later paint.
    QyDeleteFile(path, 0);
    return !p_.IsAborted();
  }

  // The queued downloads as they finish: a 200 of at least one byte is drawn,
  // a 404 leaves its marker, any other answer is counted; their files are
  // deleted unless drawn.
  void Drain() {
    TileDownload record;
    while (NextFinishedDownload(p_, cjbk_, &record)) {
      const std::u16string path = TakeDownloadFile(record);
      if (record.status == kOk && record.byteCount > 0) {
        // The tag is taken as the tile's format, since the loader needs it to choose a decoder.
        Decoded(path, record.tag, record.tileX, record.tileY);
      } else if (record.status == kNotFound) {
        OrvCJBK::PutTileImage(path, kTileMissingMarker, 0);
        QyDeleteFile(path, 0);
      } else {
        p_.CountHttpStatus(record.status);
        QyDeleteFile(path, 0);
      }
    }
    cjbk_.AbortDownloads();
  }

  // The composite over the range up to column x1 and row y1, keyed by its
  // fill colour, when it received tiles.
  void DrawComposite(long long x1, long long y1) {
    if (!composite_.Exists() || !composite_.Received()) return;
    TileLonLatRect first, last;
    TileToLonLatRect(static_cast<int>(x0_), static_cast<int>(y0_), z_, &first);
    TileToLonLatRect(static_cast<int>(x1), static_cast<int>(y1), z_, &last);
    // Row numbers grow southward, so the upper edge comes from the first row and the lower edge
    // from the last. The corners run lower left, upper left, upper right, lower right.
    const _FPOINT corners[4] = {_FPOINT(first.x1, last.y1), _FPOINT(first.x1, first.y2), _FPOINT(last.x2, first.y2),
                                _FPOINT(last.x2, last.y1)};
    // Keying out the fill leaves the view as it was where no tile was pasted.
    if (p_.DrawRasterImage(composite_.Image(), corners, fill_, 1, opacityMode_, opacity_)) ++drawn_;
    composite_.Close();
  }

  int Drawn() const { return drawn_; }

 private:
  void Decoded(const std::u16string& path, int format, long long x, long long y) {
    int32_t colour = 0;
    // Reads the new file through the same loader as a cached one, so both get the same conversion
    // and keying. A file that does not decode is left undrawn.
    PackedDib* image = cjbk_.LoadTileImage(path, OrvCJBK::kLoadCacheFile, format, &colour);
    if (image != nullptr && image != kTileMissingMarker) Show(image, colour, x, y);
  }

  // Draws the tile straight onto the view unless a transition is held or a
  // composite takes it with an opacity mode or a colour key, and pastes it
  // into the composite (256 x 256, keyed when the key is on).
  void Show(const PackedDib* image, int32_t colour, long long x, long long y) {
    bool on = keyOn_;
    uint32_t key = key_;
    // A transparent colour of the image's own, marked by the top bit, wins over the layer's key:
    // 0x80FF00FF turns keying on with 0xFF00FF.
    if ((static_cast<uint32_t>(colour) & 0x80000000u) != 0) on = true, key = static_cast<uint32_t>(colour) & 0xFFFFFF;
    const bool composite = composite_.Exists();
    // An opaque tile without a key may be drawn here and pasted as well, which shows it early and
    // changes nothing later. A blended tile drawn both ways would have its opacity applied twice.
    if (p_.transitionDc == nullptr && !(composite && (opacityMode_ != 0 || on))) {
      TileLonLatRect r;
      TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), z_, &r);
      const _FPOINT corners[4] = {_FPOINT(r.x1, r.y1), _FPOINT(r.x1, r.y2), _FPOINT(r.x2, r.y2), _FPOINT(r.x2, r.y1)};
      if (p_.DrawRasterImage(image, corners, key, on ? 1 : 0, opacityMode_, opacity_)) ++drawn_;
    }
    if (!composite) return;
    PackedDib* scaled = nullptr;
    // The height is negative in a DIB stored top-down, hence the absolute value. A 512 x 512 tile
    // is reduced to the 256 x 256 cell.
    if (image->biWidth != 256 || std::abs(image->biHeight) != 256)
      scaled = QyDibScaledSubImage(256, 256, 0, 0, image->biWidth, std::abs(image->biHeight), image);
    // The offset counts from the first tile of the range: with x0 10, column 12 starts at pixel
    // 512.
    composite_.Paste(scaled != nullptr ? scaled : image, (x - x0_) * 256, (y - y0_) * 256, on ? &key : nullptr);
    QyDibFree(scaled);
  }

  OrvPaint& p_;
  OrvCJBK& cjbk_;
  int z_;
  long long x0_, y0_;
  bool keyOn_;
  uint32_t key_;
  int opacityMode_, opacity_;
  std::u16string cacheRoot_;
  TileComposite composite_;
  uint32_t fill_ = 0xFFFFFF;
  // Counts successful draws, the composite as one; the caller only asks whether it is above zero.
  int drawn_ = 0;
};

}  // namespace

void DrawWebTiles(OrvPaint& p, const WebTileLayer& layer) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (p.IsAborted() || cjbk == nullptr) return;
  if (p.viewCrs != nullptr && p.viewCrs->IsTokyoDatum() && p.settings.webMercatorTileForceDraw == 0) return;
  std::u16string tmpl = layer.source, extension = layer.parameter;
  // Has to come before WebTileCacheName, whose closing slash would leave no file name to search.
  // When nothing is found, the layer's own parameter remains the extension.
  TileUrlExtension(tmpl, extension);
  const int opacity = layer.firstWord, opacityMode = layer.secondWord;
  if (tmpl.empty() || extension.empty() || (opacityMode != 0 && opacity == 0)) return;
  LayerScope scope(p, cjbk, kTemplateLayerNumber, 1);
  // Needed for local paths too, although their name goes unused, because of the slash it adds to
  // the template.
  std::u16string name = WebTileCacheName(tmpl);
  SanitizeCacheName(name, 1);
  const bool isPath = !StartsWith(tmpl, u"http");
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) return;
  const double pixels = ViewTilePixels(p);
  const int flagsZ = kZoomNoFloor5 | (IsLayerWebMercator(p.viewCrs) ? kZoomNoFloor3 : 0);
  const int minZoom = layer.pairOne[0], maxZoom = layer.pairOne[1];
  const int showMin = layer.pairTwo[0], showMax = layer.pairTwo[1];
  int z = 0;
  // The zoom the view asks for regardless of the layer's tile range; the shown range below is
  // tested against this one, not against z.
  const int zAll = ChooseTileZoom(box.x2 - box.x1, pixels, flagsZ);
  // A maximum below the minimum means that the layer sets no tile range.
  if (maxZoom < minZoom) {
    z = tmpl.find(u"aac-") != std::u16string::npos ? ChooseTileZoom(box.x2 - box.x1, pixels, flagsZ + 0x11400) : zAll;
  } else {
    z = TileZoomForScale(box.x2 - box.x1, pixels, minZoom, maxZoom);
  }
  if (z < 0) return;
  if (p.settings.cjBkFixLevel >= 1) z = cjbk->ClampZoom(z, p.settings.cjBkFixLevel);
  if (showMin < showMax) {
    if (zAll > showMax || zAll < showMin) return;
    // The fixed level may have moved z out of the layer's range.
    if (maxZoom >= minZoom) z = std::clamp(z, minZoom, maxZoom);
  } else if (minZoom >= 1 && z < minZoom) {
    // Up to two levels below the minimum, the minimum's tiles are drawn smaller, at up to 16 times
    // the number. With a minimum of 10, zooms 8 and 9 become 10 and zoom 7 draws nothing.
    if (z < minZoom - 2) return;
    z = minZoom;
  }
  const TileSpan span = TileSpanOf(box, z);
  if (!span.Usable()) return;
  const long long x0 = span.x0, x1 = span.x1, y0 = span.y0, y1 = span.y1;
  const bool keyOn = (static_cast<uint32_t>(layer.word) & 0x80000000u) != 0;
  const uint32_t colourKey = keyOn ? static_cast<uint32_t>(layer.word) & 0xFFFFFF : 0xFFFFFF;
  // Parallel downloads through the web-tile object's pool.
  const int multi = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  if (multi >= 2) cjbk->ResetDownloads(multi);
  std::u16string cacheRoot;
  TileCacheRoot(*cjbk, false, &cacheRoot);
  const std::u16string root = cacheRoot + u"CJ4Y/";
  // Asked for once before the loop, so the tiles of one paint share one key. The clock is steady
  // because only the time elapsed matters, and a change of the system time must not affect it.
  const std::u16string key = isPath ? std::u16string()
                                    : WebTileAccessKey(tmpl, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                                 .count());
  const int format = FormatOfExtension(extension);
  TemplateTilePass pass(p, *cjbk, z, x0, y0, keyOn, colourKey, opacityMode, opacity, cacheRoot);
  // One composite of the range in the template budget, filled with the
  // base colour, which is keyed out when it is drawn.
  if (TilesWantComposite(p, z, x1 - x0 + 1, y1 - y0 + 1, u"CJMaxDibY", std::max(0, p.settings.cjBkGp), false))
    pass.OpenComposite(x1 - x0 + 1, y1 - y0 + 1, QyGetProfileColor(u"CJTILE", u"BaseColor", 0xFEFFFE) & 0xFFFFFF);
  const long long n = 1LL << z;
  // Rows stop at the map's top and bottom, while columns run on, since the map repeats sideways.
  for (long long y = std::max(0LL, y0); y <= std::min(y1, n - 1) && !p.IsAborted(); ++y)
    for (long long x = x0; x <= x1 && !p.IsAborted(); ++x) {
      // The remainder of a negative number is negative in C++, hence the second step. At zoom 2,
      // with 4 columns, -1 becomes 3 and 5 becomes 1.
      const int wx = static_cast<int>(((x % n) + n) % n);
      std::u16string path, url;
      if (isPath) {
        path = FillTileUrl(tmpl, z, wx, static_cast<int>(y), extension, 1, u"");
      } else {
        url = FillTileUrl(tmpl, z, wx, static_cast<int>(y), extension, 0, key);
        // Built from the wrapped column, so repeated copies of the map share one file. The access
        // key is not part of the path, so a new key leaves cached tiles usable.
        const std::u16string folder = root + name + u"/" + Dec(z) + u"/" + Dec(wx);
        path = folder + u"/" + Dec(y) + extension;
      }
      // Leaves only this row; the abort test of the outer loop then ends the walk.
      if (!pass.Tile(url, path, x, y, format, isPath, multi)) break;
    }
  // Drain pastes the late tiles, so the composite can be drawn only after it.
  if (multi >= 2) pass.Drain();
  pass.DrawComposite(x1, y1);
  const int drawn = pass.Drawn();
  p.RestoreViewTransform();
  // A layer that drew nothing gets no credit line.
  if (drawn > 0) {
    const bool blended = opacityMode != 0 && opacity != 0 && opacity != 255;
    DrawTileAttribution(&p, layer.title, blended ? 1 : 0);
  }
}
