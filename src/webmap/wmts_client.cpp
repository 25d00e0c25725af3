#include "webmap/wmts_client.h"

#include <cstdio>
#include <cstdlib>

#include "crs/coord_info.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "webmap/tile_download_queue.h"
#include "webmap/web_map_requests.h"
#include "webmap/web_map_xml.h"

namespace {

std::u16string Fixed(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13f", v);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string Int(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

const COXAttribute* Attr(const COXParserElement* e, const char16_t* name) { return e->FindAttributeNoCase(name); }

double AttrDouble(const COXParserElement* e, const char16_t* name) {
  const COXAttribute* a = Attr(e, name);
  return a != nullptr ? QyXmlAttrDouble(a) : 0.0;
}

int AttrInt(const COXParserElement* e, const char16_t* name) {
  const COXAttribute* a = Attr(e, name);
  return a != nullptr ? QyXmlAttrInt(a) : 0;
}

QyDRect ReadRect(const COXParserElement* e) {
  return QyDRect{AttrDouble(e, u"x0"), AttrDouble(e, u"y0"), AttrDouble(e, u"x1"), AttrDouble(e, u"y1")};
}

WmtsLayer ReadLayer(const COXParserElement* e) {
  WmtsLayer layer;
  WebMapEachChild(e, [&](const COXParserElement* c) {
    if (WebMapNamed(c, u"Title")) layer.Title = QyXmlElementText(c);
    else if (WebMapNamed(c, u"id")) layer.id = QyXmlElementText(c);
    else if (WebMapNamed(c, u"style")) layer.style = QyXmlElementText(c);
    else if (WebMapNamed(c, u"template")) layer.templateUrl = QyXmlElementText(c);
    else if (WebMapNamed(c, u"Image")) layer.Image.push_back(QyXmlElementText(c));
    else if (WebMapNamed(c, u"sid")) layer.sid.push_back(QyXmlElementText(c));
    else if (WebMapNamed(c, u"Rect")) layer.Rect = ReadRect(c);
    else if (WebMapNamed(c, u"RectWgs84")) layer.RectWgs84 = ReadRect(c);
    else if (WebMapNamed(c, u"Limit")) {
      WmtsTileLimit limit;
      if (const COXAttribute* a = Attr(c, u"sid")) limit.sid = QyXmlUnescape(QyXmlAttrTextPtr(a));
      limit.x0 = AttrInt(c, u"x0");
      limit.y0 = AttrInt(c, u"y0");
      limit.x1 = AttrInt(c, u"x1");
      limit.y1 = AttrInt(c, u"y1");
      layer.limits[limit.sid] = limit;
    }
  });
  return layer;
}

WmtsTileMatrix ReadMatrix(const COXParserElement* e) {
  WmtsTileMatrix m;
  WebMapEachChild(e, [&](const COXParserElement* c) {
    if (WebMapNamed(c, u"sid")) m.sid = QyXmlElementText(c);
    else if (WebMapNamed(c, u"wx")) m.wx = QyXmlElementInt(c);
    else if (WebMapNamed(c, u"wy")) m.wy = QyXmlElementInt(c);
    else if (WebMapNamed(c, u"nx")) m.nx = QyXmlElementInt(c);
    else if (WebMapNamed(c, u"ny")) m.ny = QyXmlElementInt(c);
    else if (WebMapNamed(c, u"topLeftCorner.x")) m.topLeftCorner.x = QyXmlElementDouble(c);
    else if (WebMapNamed(c, u"topLeftCorner.y")) m.topLeftCorner.y = QyXmlElementDouble(c);
    else if (WebMapNamed(c, u"ScaleDenominator")) m.ScaleDenominator = QyXmlElementDouble(c);
  });
  return m;
}

WmtsTileMatrixSet ReadTileSet(const COXParserElement* e) {
  WmtsTileMatrixSet set;
  WebMapEachChild(e, [&](const COXParserElement* c) {
    if (WebMapNamed(c, u"sid")) set.sid = QyXmlElementText(c);
    else if (WebMapNamed(c, u"crs")) set.crs = QyXmlElementText(c);
    else if (WebMapNamed(c, u"scaleSet")) set.scaleSet = QyXmlElementText(c);
    else if (WebMapNamed(c, u"Rect")) set.Rect = ReadRect(c);
    else if (WebMapNamed(c, u"Tile")) set.matrices.push_back(ReadMatrix(c));
  });
  return set;
}

void ReadOptions(const COXParserElement* e, OrvWMTSclient& c) {
  c.display = QyXmlElementInt(e);
  for (int i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    const std::u16string name = WebMapUpper(a->GetName());
    if (name == u"DISPLAY") c.display = QyXmlAttrInt(a);
    else if (name == u"ALPHA") c.alpha = QyXmlAttrInt(a);
    else if (name == u"ALPHALEVEL") c.alphalevel = static_cast<uint8_t>(QyXmlAttrInt(a) & 0xFF);
    else if (name == u"TRANSPARENT") c.transparent = QyXmlAttrInt(a);
    else if (name == u"USEGDIP") c.useGdiP = QyXmlAttrInt(a);
    else if (name == u"TPCOLOR") c.tpcolor = QyXmlAttrColor(a);
  }
}

void WriteRect(QyXmlWrite& w, int level, const char16_t* name, const QyDRect& r) {
  if (!(r.x2 - r.x1 > 0)) return;
  w.WriteLineAt(level, u"<" + std::u16string(name) + u" x0=\"" + Fixed(r.x1) + u"\" y0=\"" + Fixed(r.y1) +
                           u"\" x1=\"" + Fixed(r.x2) + u"\" y1=\"" + Fixed(r.y2) + u"\"/>");
}

// The text elements: the first four written at the top, "User" after the
// layers, "CurImgType" at the end.
struct TextField {
  const char16_t* name;
  std::u16string OrvWMTSclient::*field;
};
constexpr TextField kTextFields[] = {
    {u"Title", &OrvWMTSclient::Title},     {u"BaseUrl", &OrvWMTSclient::BaseUrl},
    {u"GetTileUrl", &OrvWMTSclient::GetTileUrl}, {u"Version", &OrvWMTSclient::Version},
    {u"User", &OrvWMTSclient::User},       {u"CurImgType", &OrvWMTSclient::CurImgType},
};

}  // namespace

std::u16string WmtsPasswordKey() { return QyGetProfileString(u"WMTS", u"PassKey", u"VelunorWmtsK1"); }

OrvWMTSclient::OrvWMTSclient() : crs(std::make_unique<CoordInfo>()) {
  CacheMB = QyGetProfileInt(u"WMTS", u"CacheMB", 256);
  enableInvalidCert = QyGetProfileInt(u"WMTS", u"EnableInvalidCert", 0);
  SetWebMapProxy(QyGetProfileString(u"Proxy", u"Name", u""));
}

int OrvWMTSclient::ReadFromFile(CFile* file, uint32_t length) {
  Version = u"1.0.0";
  layers.clear();
  tileSets.clear();
  int result = 0;
  if (file != nullptr) {
    QyXmlParser parser;
    if (parser.ParseFile(file, length) && parser.GetRoot() != nullptr) result = ReadXml(parser.GetRoot());
  }
  if (!layers.empty()) {
    extent = layers.front().Rect;
    SetupCoordinateSystem();
  }
  return result;
}

int OrvWMTSclient::ReadXml(const COXParserObject* node) {
  if (node == nullptr || !node->IsElement()) return 0;
  const auto* e = static_cast<const COXParserElement*>(node);
  if (WebMapNamed(e, u"[Root]") || WebMapNamed(e, u"OrvWMTSclient")) {
    WebMapEachChild(e, [&](const COXParserElement* c) { ReadXml(c); });
    return 1;
  }
  for (const TextField& f : kTextFields)
    if (WebMapNamed(e, f.name)) {
      this->*f.field = QyXmlElementText(e);
      return 1;
    }
  if (WebMapNamed(e, u"CurLayer")) CurLayer = QyXmlElementInt(e);
  else if (WebMapNamed(e, u"CurTileSet")) CurTileSet = QyXmlElementInt(e);
  else if (WebMapNamed(e, u"Pass")) WebMapReadPassword(e, WmtsPasswordKey(), 1, Pass);
  else if (WebMapNamed(e, u"Options")) ReadOptions(e, *this);
  else if (WebMapNamed(e, u"ScaleDispControl")) WebMapReadScaleControl(e, scaleDispControl);
  else if (WebMapNamed(e, u"Layer")) layers.push_back(ReadLayer(e));
  else if (WebMapNamed(e, u"TileSet")) tileSets.push_back(ReadTileSet(e));
  else return 0;
  return 1;
}

int OrvWMTSclient::WriteXml(CFile* file) const {
  QyXmlWrite w;
  w.SetFile(file);
  w.SetIndentChar(u' ');
  w.SetEncoding(2);
  w.WriteDeclaration();
  w.WriteLineAt(0, u"<OrvWMTSclient>");
  for (int i = 0; i < 4; ++i) WebMapWriteText(w, 1, kTextFields[i].name, this->*kTextFields[i].field);
  w.WriteLineAt(1, u"<Options display=\"" + Int(display) + u"\" alpha=\"" + Int(alpha) + u"\" alphalevel=\"" +
                       Int(alphalevel) + u"\" transparent=\"" + Int(transparent) + u"\" tpcolor=\"" +
                       QyColorToText(tpcolor) + u"\" useGdiP=\"" + Int(useGdiP) + u"\"/>");
  w.WriteLineAt(1, u"<ScaleDispControl ctrl=\"" + Int(scaleDispControl.Ctrl) + u"\" MinDenomi=\"" +
                       QyFormatDoubleCompact(scaleDispControl.MinDenomi) + u"\" MaxDenomi=\"" +
                       QyFormatDoubleCompact(scaleDispControl.MaxDenomi) + u"\"/>");
  for (const WmtsLayer& layer : layers) {
    w.WriteLineAt(1, u"<Layer>");
    WebMapWriteText(w, 2, u"Title", layer.Title);
    WebMapWriteText(w, 2, u"id", layer.id);
    WebMapWriteText(w, 2, u"style", layer.style);
    for (const std::u16string& image : layer.Image) WebMapWriteText(w, 2, u"Image", image);
    WriteRect(w, 2, u"Rect", layer.Rect);
    WriteRect(w, 2, u"RectWgs84", layer.RectWgs84);
    for (const std::u16string& sid : layer.sid) WebMapWriteText(w, 2, u"sid", sid);
    WebMapWriteText(w, 2, u"template", layer.templateUrl);
    for (const auto& [sid, limit] : layer.limits)
      w.WriteLineAt(2, u"<Limit sid=\"" + QyXmlEscapeAttrValue(sid) + u"\" x0=\"" + Int(limit.x0) + u"\" y0=\"" +
                           Int(limit.y0) + u"\" x1=\"" + Int(limit.x1) + u"\" y1=\"" + Int(limit.y1) + u"\"/>");
    w.WriteLineAt(1, u"</Layer>");
  }
  WebMapWriteText(w, 1, u"User", User);
  if (!Pass.empty()) {
    WebMapWritePassword(w, 1, WmtsPasswordKey(), 1, Pass);
  } else {
    w.WriteLineAt(1, u"<Pass></Pass>");
  }
  for (const WmtsTileMatrixSet& set : tileSets) {
    w.WriteLineAt(1, u"<TileSet>");
    WebMapWriteText(w, 2, u"sid", set.sid);
    for (const WmtsTileMatrix& m : set.matrices) {
      w.WriteLineAt(2, u"<Tile>");
      WebMapWriteText(w, 3, u"sid", m.sid);
      w.WriteLineAt(3, u"<wx>" + Int(m.wx) + u"</wx>");
      w.WriteLineAt(3, u"<wy>" + Int(m.wy) + u"</wy>");
      w.WriteLineAt(3, u"<nx>" + Int(m.nx) + u"</nx>");
      w.WriteLineAt(3, u"<ny>" + Int(m.ny) + u"</ny>");
      w.WriteLineAt(3, u"<topLeftCorner.x>" + Fixed(m.topLeftCorner.x) + u"</topLeftCorner.x>");
      w.WriteLineAt(3, u"<topLeftCorner.y>" + Fixed(m.topLeftCorner.y) + u"</topLeftCorner.y>");
      w.WriteLineAt(3, u"<ScaleDenominator>" + Fixed(m.ScaleDenominator) + u"</ScaleDenominator>");
      w.WriteLineAt(2, u"</Tile>");
    }
    WebMapWriteText(w, 2, u"crs", set.crs);
    WebMapWriteText(w, 2, u"scaleSet", set.scaleSet);
    WriteRect(w, 2, u"Rect", set.Rect);
    w.WriteLineAt(1, u"</TileSet>");
  }
  w.WriteLineAt(1, u"<CurLayer>" + Int(CurLayer) + u"</CurLayer>");
  w.WriteLineAt(1, u"<CurTileSet>" + Int(CurTileSet) + u"</CurTileSet>");
  WebMapWriteText(w, 1, u"CurImgType", CurImgType);
  w.WriteLineAt(0, u"</OrvWMTSclient>");
  return 1;
}

const WmtsLayer* OrvWMTSclient::GetCurLayer() const {
  if (layers.empty()) return nullptr;
  const int i = CurLayer < 0 ? 0 : CurLayer >= static_cast<int>(layers.size()) ? static_cast<int>(layers.size()) - 1 : CurLayer;
  return &layers[static_cast<size_t>(i)];
}

const WmtsTileMatrixSet* OrvWMTSclient::GetCurTileSet() const {
  if (tileSets.empty()) return nullptr;
  const int n = static_cast<int>(tileSets.size());
  const int i = CurTileSet < 0 ? 0 : CurTileSet >= n ? n - 1 : CurTileSet;
  return &tileSets[static_cast<size_t>(i)];
}
