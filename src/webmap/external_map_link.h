// Links to outside web maps at a position: the site's address (a setting of
// section "ExternalMapLink") followed by the path and query of the link kind.
#pragma once
#include <string>

// kind: 2 Google Maps, 3 Yahoo! JAPAN map, 4 MapFan, 10-14 GSI Maps with a
// base map, 20-24 and 30-33 and 130-133 Google Maps forms; any other kind is
// the plain GSI Maps link. Longitude and latitude in degrees.
std::u16string ExternalMapLink(int kind, double longitude, double latitude, int zoom);
