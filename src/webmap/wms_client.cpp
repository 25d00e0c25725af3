/*
 * Fetches map pictures from a WMS server and reads and writes the client's settings as XML. GetMap
 * builds the request URL, names a cache file after it and returns the picture in that file if it
 * loads. Otherwise it downloads into the file, decodes it and ties the picture to the requested
 * box and reference system. A null result means failure, and a failed download or an answer that
 * is no picture leaves its text in lastError. Files a client has downloaded are listed in
 * temporaryFiles and deleted with the client.
 */
#include "webmap/wms_client.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "foundation/qy_file.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_codepage.h"
#include "platform/plat_utf8.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "webmap/web_map_requests.h"
#include "webmap/web_map_xml.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int kErrorTextLimit = 4095;

// The leading number of a version text, "1.3.0" read as 1.3.
double VersionNumber(const std::u16string& version) {
  std::string narrow;
  for (char16_t c : version) {
    if ((c >= u'0' && c <= u'9') || c == u'.') narrow.push_back(static_cast<char>(c));
    else break;
  }
  // atof stops at the second point, so "1.1.1" gives 1.1. A text that does not begin with a
  // number, the empty one included, gives 0 and is treated as older than 1.3.
  return std::atof(narrow.c_str());
}

// Whether the system orders its axes latitude (northing) first: the
// geographic systems of the EPSG register do, as WMS 1.3.0 requires.
bool LatitudeFirst(const std::u16string& crs) {
  const std::u16string upper = WebMapUpper(crs);
  // CRS:84 is WGS 84 with longitude first, so it has to leave before the switch, where WGS 84
  // under code 4326 counts as latitude first.
  if (upper.find(u"CRS:84") != std::u16string::npos || upper.find(u"CRS84") != std::u16string::npos) return false;
  EpsgCrsInfo info(crs);
  if (info.GetValid() == 0) return false;
  // The Japanese plane rectangular systems: northing (X) first.
  if (info.PlaneZone > 0) return true;
  switch (info.Code) {
    case 4326:  // WGS 84
    case 4612:  // JGD2000
    case 6668:  // JGD2011
    case 4301:  // Tokyo
    case 4019:  // GRS 1980
    case 4258:  // ETRS89
    case 4269:  // NAD83
      return true;
    // Codes not listed, such as 3857 for Web Mercator, keep x first. A further geographic system
    // has to be added above before its 1.3.0 boxes are turned round.
    default:
      return false;
  }
}

// A server's answer as text: UTF-8 when its bytes are (as XML answers
// declare), else Shift_JIS.
std::u16string ReadAnswerText(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyOpenFile(path));
  if (!file) return std::u16string();
  // The buffer is sized for at most 64 KiB and then cut to what was really read, so a huge answer
  // is not loaded whole for an error text.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(file->GetLength(), 65536)), '\0');
  try {
    bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  } catch (...) {
    return std::u16string();
  }
  const std::u16string utf16 = plat::FromUtf8(bytes);
  // Bytes that are not valid UTF-8 do not survive the way to UTF-16 and back, so an exact match
  // shows that the text was UTF-8. Plain ASCII passes here as well.
  if (plat::ToUtf8(utf16) == bytes) return utf16;
  return QyMultiByteToWideStr(std::string_view(bytes), plat::kCpShiftJis);
}

std::u16string Num(double v) { return QyFormatDouble(v, 8); }

// "Options": its own text is the display value, then the attributes.
void ReadOptions(const COXParserElement* e, OrvWMSclient& c) {
  static constexpr WebMapAttributePart<OrvWMSclient> kAttributes[] = {
      {u"display", WebMapAttrInt<&OrvWMSclient::display>}, {u"alpha", WebMapAttrInt<&OrvWMSclient::alpha>},
      {u"alphalevel", WebMapAttrInt<&OrvWMSclient::alphalevel>}, {u"Tp", WebMapAttrInt<&OrvWMSclient::Tp>},
      {u"TpCol", WebMapAttrColor<&OrvWMSclient::TpCol>}, {u"Aspect", WebMapAttrInt<&OrvWMSclient::Aspect>},
  };
  const std::u16string own = QyXmlElementText(e);
  // The element's own text is taken first, so a display attribute read afterwards replaces it. An
  // empty text leaves display as it was.
  if (!own.empty()) c.display = std::atoi(std::string(own.begin(), own.end()).c_str());
  WebMapReadAttributes(e, kAttributes, c);
}

void Georeference(WebMapImage* image, double x1, double y1, double x2, double y2, const std::u16string& crs) {
  // The rectangle stays in x, y order whatever axis order the request used; only the BBOX text of
  // GetMapUrl is swapped.
  image->rect = QyDRect{x1, y1, x2, y2};
  EpsgCrsInfo(crs).ApplyTo(*image->crs);
}

// The text elements: read by name, written in this order when "always" is
// set (the others only when not empty, after the layers).
constexpr WebMapTextField<OrvWMSclient> kTextFields[] = {
    {u"Title", &OrvWMSclient::Title, true},   {u"BaseUrl", &OrvWMSclient::BaseUrl, true},
    {u"Version", &OrvWMSclient::Version, true}, {u"SRS", &OrvWMSclient::SRS, true},
    {u"Format", &OrvWMSclient::Format, true}, {u"User", &OrvWMSclient::User, false},
    {u"Proxy", &OrvWMSclient::Proxy, false},
};

// The other parts of the form.
constexpr WebMapElementPart<OrvWMSclient> kParts[] = {
    {u"Pass", [](const COXParserElement* e, OrvWMSclient& c) { WebMapReadPassword(e, WmsPasswordKey(), 0, c.Pass); }},
    {u"Options", ReadOptions},
    {u"ScaleDispControl",
     [](const COXParserElement* e, OrvWMSclient& c) { WebMapReadScaleControl(e, c.scaleDispControl); }},
    {u"LayerName", WebMapTextAdded<&OrvWMSclient::LayerName>},
};
}  // namespace

// Reading and writing the Pass element both take the key from here, so a password is read back
// with the key it was written with as long as the profile value stays the same.
std::u16string WmsPasswordKey() { return QyGetProfileString(u"WMS", u"PassKey", u"VelunorWmsK1"); }

OrvWMSclient::OrvWMSclient() {
  SetWebMapProxy(QyGetProfileString(u"Proxy", u"Name", u""));
  enableInvalidCert = QyGetProfileInt(u"WMS", u"EnableInvalidCert", 0);
}

OrvWMSclient::~OrvWMSclient() {
  for (const std::u16string& path : temporaryFiles) QyDeleteFile(path, 0);
}

int OrvWMSclient::ReadFromFile(CFile* file, uint32_t length) {
  // These defaults are set before the file is looked at, so they also replace the old values when
  // the read fails. The layer list is emptied because each LayerName element adds to it.
  Version = u"1.1.1";
  Format = u"image/png";
  LayerName.clear();
  if (file == nullptr) return 0;
  QyXmlParser parser;
  if (!parser.ParseFile(file, length) || parser.GetRoot() == nullptr) return 0;
  return ReadXml(parser.GetRoot());
}

int OrvWMSclient::ReadXml(const COXParserObject* node) {
  return WebMapReadForm(node, u"OrvWMSclient", kTextFields, kParts, *this);
}

int OrvWMSclient::WriteXml(CFile* file) const {
  QyXmlWrite w;
  WebMapBeginForm(w, file, u'\t', u"OrvWMSclient");
  // Only the fields marked "always" are written by this loop. User and Proxy follow by hand after
  // the layers, so a new optional field in kTextFields would be read but not written until it gets
  // its own line below.
  for (const auto& f : kTextFields)
    if (f.always) WebMapWriteText(w, 1, f.name, this->*f.field);
  w.WriteLine(1, u"<Options display=\"%d\" alpha=\"%d\" alphalevel=\"%d\" Tp=\"%d\" TpCol=\"%s\" Aspect=\"%d\"/>",
              display, alpha, static_cast<int>(alphalevel), Tp, QyColorToText(TpCol).c_str(), Aspect);
  w.WriteLine(1, u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", scaleDispControl.Ctrl,
              QyFormatDoubleCompact(scaleDispControl.MinDenomi).c_str(),
              QyFormatDoubleCompact(scaleDispControl.MaxDenomi).c_str());
  for (const std::u16string& layer : LayerName) WebMapWriteText(w, 1, u"LayerName", layer);
  if (!User.empty()) WebMapWriteText(w, 1, u"User", User);
  if (!Pass.empty()) WebMapWritePassword(w, 1, WmsPasswordKey(), 0, Pass);
  if (!Proxy.empty()) WebMapWriteText(w, 1, u"Proxy", Proxy);
  w.WriteLineAt(0, u"</OrvWMSclient>");
  return 1;
}

std::u16string OrvWMSclient::GetMapUrl(const std::u16string& baseUrl, const std::u16string& version,
                                       const std::u16string& crs, double x1, double y1, double x2, double y2,
                                       int width, int height, const std::vector<std::u16string>& layers,
                                       const std::u16string& styles, const std::u16string& format) {
  if (baseUrl.empty()) return std::u16string();
  std::u16string url = baseUrl;
  // A base without a query gets "?", one ending in "?" or "&" gets nothing, and one such as
  // "wms?map=a" gets "&".
  if (url.back() != u'?' && url.back() != u'&') url += url.find(u'?') == std::u16string::npos ? u"?" : u"&";
  // SERVICE is required of a GetMap by WMS 1.3.0 and sent with 1.1.1 too.
  url += u"VERSION=" + version + u"&REQUEST=GetMap&SERVICE=WMS";
  // The small tolerance keeps rounding of the parsed number from sending 1.3.0 down the 1.1.1
  // branch.
  if (VersionNumber(version) >= 1.3 - 1e-9) {
    // 1.3.0 boxes follow the axis order of the system: latitude first for
    // the geographic systems of the EPSG register.
    url += u"&CRS=" + crs + u"&BBOX=";
    // For x 139 to 140 and y 35 to 36 in EPSG:4326 this writes 35,139,36,140, while the 1.1.1
    // branch below writes 139,35,140,36. An empty system is written latitude first too.
    if (LatitudeFirst(crs) || crs.empty())
      url += Num(y1) + u"," + Num(x1) + u"," + Num(y2) + u"," + Num(x2);
    else
      url += Num(x1) + u"," + Num(y1) + u"," + Num(x2) + u"," + Num(y2);
  } else {
    url += u"&SRS=" + crs + u"&BBOX=" + Num(x1) + u"," + Num(y1) + u"," + Num(x2) + u"," + Num(y2);
  }
  url += u"&WIDTH=" + std::u16string(QyFormatDouble(width, 0)) + u"&HEIGHT=" + QyFormatDouble(height, 0);
  url += u"&LAYERS=";
  // Each name is encoded by itself and the separating commas are added plain, so the layers "road"
  // and "river" give LAYERS=road,river.
  for (size_t i = 0; i < layers.size(); ++i) url += (i > 0 ? u"," : u"") + WmsPercentEncode(layers[i]);
  url += u"&STYLES=" + styles + u"&FORMAT=" + WmsPercentEncode(format);
  return url;
}

std::u16string OrvWMSclient::CacheExtension(const std::u16string& format) {
  // The format is matched by part of its name in any case, so "image/jpeg" gives ".jpg"; an
  // unknown or empty format falls through to ".png".
  const std::u16string upper = WebMapUpper(format);
  if (upper.find(u"JPEG") != std::u16string::npos || upper.find(u"JPG") != std::u16string::npos) return u".jpg";
  if (upper.find(u"GIF") != std::u16string::npos) return u".gif";
  if (upper.find(u"TIF") != std::u16string::npos) return u".tif";
  return u".png";
}

WebMapImage* OrvWMSclient::GetMapImage(double x1, double y1, double x2, double y2, int width, int height) {
  // The empty styles text still sends "&STYLES=", which asks the server for its default styles.
  return GetMap(BaseUrl, Version, SRS, x1, y1, x2, y2, width, height, LayerName, u"", Format);
}

WebMapImage* OrvWMSclient::GetMap(const std::u16string& baseUrl, const std::u16string& version,
                                  const std::u16string& crs, double x1, double y1, double x2, double y2, int width,
                                  int height, const std::vector<std::u16string>& layers,
                                  const std::u16string& styles, const std::u16string& format) {
  const std::u16string url = GetMapUrl(baseUrl, version, crs, x1, y1, x2, y2, width, height, layers, styles, format);
  // The URL is empty only when there is no base URL; lastError is then left as it was.
  if (url.empty()) return nullptr;
  const std::u16string path = WmsCacheFileName(url, CacheExtension(format));
  // The path comes from the whole URL, so a changed box, size or layer list looks for another
  // file. An unreadable cached file is deleted in LoadCachedMap and downloaded again below.
  if (WebMapImage* cached = LoadCachedMap(path, x1, y1, x2, y2, crs)) return cached;
  // A link planted in the cache is refused, not written through.
  std::unique_ptr<QyFile> file(CreateTileCacheFile(WmsCacheFolder(), path));
  if (!file) {
    lastError = u"cannot create " + path;
    return nullptr;
  }
  std::u16string error;
  const int ok = Download(url, file.get(), &error, 0);
  // The file is closed before it is deleted or decoded by its path. An exception from Close does
  // not end the call: the result rests on ok and on the decoding.
  try {
    file->Close();
  } catch (...) {
  }
  file.reset();
  if (!ok) {
    QyDeleteFile(path, 0);
    lastError = error;
    return nullptr;
  }
  // Decoded here rather than by LoadCachedMap, which would delete an
  // answer that is not a picture before its text is kept.
  WebMapImage* image = LoadWebMapImageFile(path);
  if (image != nullptr) Georeference(image, x1, y1, x2, y2, crs);
  if (image == nullptr) {
    // Not a picture: a service exception or another text of the server.
    const std::u16string text = ReadAnswerText(path);
    lastError = text.substr(0, kErrorTextLimit);
    QyDeleteFile(path, 0);
    return nullptr;
  }
  // Listed only once the picture has decoded, as the failing paths have already deleted their
  // file. A picture found in the cache is not listed, so this client does not delete a file it did
  // not download.
  temporaryFiles.push_back(path);
  return image;
}

int OrvWMSclient::Download(const std::u16string& url, CFile* file, std::u16string* error, int) {
  WebMapCredentials access;
  access.proxy = WebMapProxy();
  access.user = User;
  access.password = Pass;
  access.acceptInvalidCert = enableInvalidCert;
  std::u16string message = u"HTTP request failed";
  const int ok = WebMapHttpGet(url, file, &message, access);
  // The text is handed over only on failure, and a caller that does not want it may pass null. The
  // general message set above stands unless the request replaces it.
  if (!ok && error != nullptr) *error = message;
  return ok;
}

WebMapImage* OrvWMSclient::LoadCachedMap(const std::u16string& path, double x1, double y1, double x2, double y2,
                                         const std::u16string& crs) {
  if (!QyFileExists(path)) return nullptr;
  WebMapImage* image = LoadWebMapImageFile(path);
  if (image == nullptr) {
    QyDeleteFile(path, 0);
    return nullptr;
  }
  Georeference(image, x1, y1, x2, y2, crs);
  return image;
}
