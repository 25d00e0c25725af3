/*
 * Builds the https address of an outside map from a link kind and a position. The kind picks a
 * host, which the profile may override, and a printf pattern for the path; both are joined and
 * widened at the end. The GSI host is the starting value, so branches that leave host alone give
 * GSI links.
 */
#include "webmap/external_map_link.h"

#include <cstdio>

#include "foundation/qy_profile_values.h"

namespace {

constexpr char16_t kSection[] = u"ExternalMapLink";

// Keeps the characters 0x21 to 0x7E, so blanks and control characters in a setting drop out as
// well.
std::string Host(const char16_t* key, const char16_t* fallback) {
  std::u16string host = QyGetProfileString(kSection, key, fallback);
  std::string out;
  // Host names are ASCII; anything else is left out.
  for (char16_t c : host)
    if (c > 0x20 && c < 0x7F) out += static_cast<char>(c);
  return out;
}

// Widens byte by byte, which is right only for ASCII; the filtered host and the patterns below
// keep to that.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::u16string ExternalMapLink(int kind, double longitude, double latitude, int zoom) {
  static constexpr const char* kGsiLayers[] = {"std", "pale", "blank", "english", "ort"};
  static constexpr char kGoogleTypes[] = {'m', 'h', 'k', 'p'};
  // Kinds 131 and 132 both give satellite.
  static constexpr const char* kGoogleBaseMaps[] = {"roadmap", "satellite", "satellite", "terrain"};
  const std::string gsi = Host(u"GsiMaps", u"maps.gsi.go.jp");
  const std::string google = Host(u"GoogleMaps", u"www.google.com");
  // A longer text would be cut by snprintf, not overrun; a coordinate in degrees takes at most 15
  // characters at ten decimals.
  char path[256];
  std::string host = gsi;
  if (kind == 2) {
    host = google;
    std::snprintf(path, sizeof path, "/maps/@%.10f,%.10f,%dz", latitude, longitude, zoom);
  } else if (kind == 3) {
    host = Host(u"YahooMap", u"map.yahoo.co.jp");
    std::snprintf(path, sizeof path, "/?lat=%.10f&lon=%.10f&zoom=%d&maptype=basic", latitude, longitude, zoom);
  } else if (kind == 4) {
    host = Host(u"MapFan", u"mapfan.com");
    std::snprintf(path, sizeof path, "/map/spots/search?c=%.10f,%.10f,%d&s=std,pc,ja", latitude, longitude, zoom);
  } else if (kind >= 10 && kind <= 14) {
    // The range test keeps the index within the table: kind 12 gives index 2, "blank", used for
    // both base and ls.
    const char* layer = kGsiLayers[kind - 10];
    std::snprintf(path, sizeof path, "/#%d/%.7f/%.7f/&base=%s&ls=%s", zoom, latitude, longitude, layer, layer);
  } else if (kind >= 20 && kind <= 23) {
    host = google;
    std::snprintf(path, sizeof path, "/maps?q=%.10f,%.10f&z=%d&t=%c", latitude, longitude, zoom,
                  kGoogleTypes[kind - 20]);
  } else if (kind == 24) {
    host = google;
    // This form carries no zoom, so the zoom argument has no effect here.
    std::snprintf(path, sizeof path, "/maps?q=&cbll=%.10f,%.10f&layer=c&cbp=1,0,0,0,0", latitude, longitude);
  } else if (kind >= 30 && kind <= 33) {
    host = google;
    std::snprintf(path, sizeof path, "/maps?ll=%.10f,%.10f&z=%d&t=%c", latitude, longitude, zoom,
                  kGoogleTypes[kind - 30]);
  } else if (kind >= 130 && kind <= 133) {
    host = google;
    std::snprintf(path, sizeof path, "/maps/@?api=1&map_action=map&center=%.10f,%.10f&zoom=%d&basemap=%s", latitude,
                  longitude, zoom, kGoogleBaseMaps[kind - 130]);
  } else {
    std::snprintf(path, sizeof path, "/#%d/%.7f/%.7f/", zoom, latitude, longitude);
  }
  return Widen("https://" + host + path);
}
