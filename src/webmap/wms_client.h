// OrvWMSclient: one WMS map source of a project. It keeps the service's
// address, version, system, format and layers with the drawing options, reads
// and writes itself as the XML text of its project item, and fetches the map
// image of a rectangle through a request cache of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_scale_disp_control.h"
#include "webmap/web_map_image.h"

class CFile;
class COXParserObject;

class OrvWMSclient {
 public:
  // Copies "Name" of section "Proxy" into the map clients' proxy and reads
  // "EnableInvalidCert" of section "WMS".
  OrvWMSclient();
  // Deletes every request-cache file the client made.
  ~OrvWMSclient();
  OrvWMSclient(const OrvWMSclient&) = delete;
  OrvWMSclient& operator=(const OrvWMSclient&) = delete;

  int ReadFromFile(CFile* file, uint32_t length);
  int ReadXml(const COXParserObject* node);
  int WriteXml(CFile* file) const;

  // The map of the rectangle (units of SRS) at the pixel size, or null; the
  // caller deletes it.
  WebMapImage* GetMapImage(double x1, double y1, double x2, double y2, int width, int height);
  WebMapImage* GetMap(const std::u16string& baseUrl, const std::u16string& version, const std::u16string& crs,
                      double x1, double y1, double x2, double y2, int width, int height,
                      const std::vector<std::u16string>& layers, const std::u16string& styles,
                      const std::u16string& format);
  // The GetMap address of a request (empty without a base address).
  static std::u16string GetMapUrl(const std::u16string& baseUrl, const std::u16string& version,
                                  const std::u16string& crs, double x1, double y1, double x2, double y2, int width,
                                  int height, const std::vector<std::u16string>& layers,
                                  const std::u16string& styles, const std::u16string& format);
  // The cache extension of a format: ".jpg", ".gif", ".tif" or ".png".
  static std::u16string CacheExtension(const std::u16string& format);
  // 1 when the server answered 200 and the body went into the file.
  int Download(const std::u16string& url, CFile* file, std::u16string* error, int flags);
  WebMapImage* LoadCachedMap(const std::u16string& path, double x1, double y1, double x2, double y2,
                             const std::u16string& crs);

  std::u16string Title;
  std::u16string BaseUrl;
  std::u16string Version = u"1.1.1";
  std::u16string SRS = u"EPSG:4326";
  std::u16string Format = u"image/png";
  std::vector<std::u16string> LayerName;
  int32_t display = 1;
  int32_t Aspect = 0;
  ScaleDispControl scaleDispControl;
  int32_t alpha = 0;
  uint8_t alphalevel = 255;
  int32_t Tp = 0;
  uint32_t TpCol = 0xFFFFFF;
  std::u16string User;
  std::u16string Pass;
  std::u16string Proxy;
  std::u16string lastError;
  int32_t enableInvalidCert = 0;
  std::vector<std::u16string> temporaryFiles;
};

// The key text that scrambles stored passwords: setting "PassKey" of
// section "WMS" (12 characters by default).
std::u16string WmsPasswordKey();
