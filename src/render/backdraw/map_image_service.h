// The map-image service: a commercial service that renders the map of a view
// as one PNG picture on request. A layer names it by its two account keys
// ("@MappleK1", "@MappleK2"); every paint of such a layer asks the service
// for the view and draws the answer at the layer's image stage (511 or 512).
// The service's host is the setting "Host" of section "MappleImage" ("name"
// or "name:port"), empty by default: without it no request is made and the
// layer draws nothing. The keys are secrets: they go into the request only,
// never into a trace line or a message.
#pragma once
#include <string>

class OrvPaint;

// The values of one request.
struct MappleQuery {
  std::u16string key1, key2, tab, cmp;
  double x = 0, y = 0;        // the view's centre: longitude and latitude in seconds of arc
  int width = 0, height = 0;  // the picture's size in pixels
  double scale = 0;           // the view's width in metres
  int jgd = 0;                // 1 for a layer on a JGD datum, 0 on the Tokyo datum
  double rotation = 0;        // degrees, as sent
};

// The picture's size for a device rectangle: its whole pixels, the larger
// side (the height when both are equal) cut to maxSize and the smaller in
// proportion when it is larger.
void MappleImageSize(double deviceWidth, double deviceHeight, int maxSize, int* width, int* height);

// The rotation sent for a view turned by the angle (radians): the angle in
// degrees negated, 0 within 0.0001 radians of no turn.
double MappleRotation(double radians);

// The host of the setting when it is a plain host name or address with an
// optional port; empty otherwise.
std::u16string MappleServiceHost();

// "http://<host>/MK1=..&K2=..&D=PC&X=..&Y=..&W=..&H=..&SCL=..&CS=..&ROT=.."
// with "&TAB=" and "&CMP=" for values that are not empty; keys and values
// percent-encoded (UTF-8). Empty for an empty host.
std::u16string MappleRequestUrl(const std::u16string& host, const MappleQuery& query);

// Asks the service for the view of the renderer's bound layer and draws the
// answer over the view with the layer's image settings. A host missing, an
// answer other than 200, a failed exchange or an answer that is not a PNG
// picture draws nothing. The renderer's view mapping is the bound layer's
// again afterwards.
void DrawMappleImage(OrvPaint& paint);
