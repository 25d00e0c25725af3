// Template web tiles: the web-tile background's own tile layers, each named
// by a URL template (an XYZ tile server, the account-based commercial tile
// service, or a local folder of tiles), drawn over the view from the tile
// cache "CJ4Y/" or the server; and the small helpers of URL templates.
#pragma once
#include <string>

class OrvPaint;
struct WebTileLayer;

void DrawWebTiles(OrvPaint& renderer, const WebTileLayer& layer);

// The tile URL (or with isPath the local path "folder z/x/y.ext"): "{x}",
// "{y}" and "{z}" replaced up to three times each, else the template as a
// base followed by "z/x/y" and the extension. A key is added as "key=" after
// "?" or, when the URL already has a query, after "&".
std::u16string FillTileUrl(const std::u16string& tmpl, int z, int x, int y, const std::u16string& extension,
                           int isPath, const std::u16string& key);
// Replaces the first token by the decimal value; 0 when it is absent.
int ReplaceUrlToken(std::u16string& text, const std::u16string& token, int value);
// 1 and the extension of the template's last path segment (cut before a "?"
// that is its third character or later; ".php" is not taken), else 0.
int TileUrlExtension(const std::u16string& tmpl, std::u16string& extension);
// The cache folder name of a template (before the strict clean-up), and the
// template as the requests use it (a trailing "/" or "\" added where the
// name is its last segment).
std::u16string WebTileCacheName(std::u16string& tmpl);
// The account service's access key for tile URLs: refreshed when empty or
// 11 hours old from "UserName" and "AuthKey" of section "VovEvara" (now in
// milliseconds of any steady clock; tests pass their own).
std::u16string WebTileAccessKey(const std::u16string& tmpl, long long nowMs);
void ResetWebTileAccessKey();
