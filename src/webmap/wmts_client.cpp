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

WmtsTileLimit ReadLimit(const COXParserElement* e) {
  WmtsTileLimit limit;
  if (const COXAttribute* a = Attr(e, u"sid")) limit.sid = QyXmlUnescape(QyXmlAttrTextPtr(a));
  limit.x0 = AttrInt(e, u"x0");
  limit.y0 = AttrInt(e, u"y0");
  limit.x1 = AttrInt(e, u"x1");
  limit.y1 = AttrInt(e, u"y1");
  return limit;
}

// A rectangle element "<name x0 y0 x1 y1/>" kept in a member.
template <auto Member>
void RectPart(const COXParserElement* e, WebMapOwnerOf<Member>& owner) {
  owner.*Member = ReadRect(e);
}

constexpr WebMapElementPart<WmtsLayer> kLayerParts[] = {
    {u"Title", WebMapText<&WmtsLayer::Title>},
    {u"id", WebMapText<&WmtsLayer::id>},
    {u"style", WebMapText<&WmtsLayer::style>},
    {u"template", WebMapText<&WmtsLayer::templateUrl>},
    {u"Image", WebMapTextAdded<&WmtsLayer::Image>},
    {u"sid", WebMapTextAdded<&WmtsLayer::sid>},
    {u"Rect", RectPart<&WmtsLayer::Rect>},
    {u"RectWgs84", RectPart<&WmtsLayer::RectWgs84>},
    {u"Limit",
     [](const COXParserElement* e, WmtsLayer& layer) {
       WmtsTileLimit limit = ReadLimit(e);
       layer.limits[limit.sid] = limit;
     }},
};

constexpr WebMapElementPart<WmtsTileMatrix> kMatrixParts[] = {
    {u"sid", WebMapText<&WmtsTileMatrix::sid>},
    {u"wx", WebMapInt<&WmtsTileMatrix::wx>},
    {u"wy", WebMapInt<&WmtsTileMatrix::wy>},
    {u"nx", WebMapInt<&WmtsTileMatrix::nx>},
    {u"ny", WebMapInt<&WmtsTileMatrix::ny>},
    {u"topLeftCorner.x", [](const COXParserElement* e, WmtsTileMatrix& m) { m.topLeftCorner.x = QyXmlElementDouble(e); }},
    {u"topLeftCorner.y", [](const COXParserElement* e, WmtsTileMatrix& m) { m.topLeftCorner.y = QyXmlElementDouble(e); }},
    {u"ScaleDenominator", WebMapDouble<&WmtsTileMatrix::ScaleDenominator>},
};

constexpr WebMapElementPart<WmtsTileMatrixSet> kTileSetParts[] = {
    {u"sid", WebMapText<&WmtsTileMatrixSet::sid>},
    {u"crs", WebMapText<&WmtsTileMatrixSet::crs>},
    {u"scaleSet", WebMapText<&WmtsTileMatrixSet::scaleSet>},
    {u"Rect", RectPart<&WmtsTileMatrixSet::Rect>},
    {u"Tile", WebMapAdded<&WmtsTileMatrixSet::matrices, kMatrixParts>},
};

// "Options": its own text is the display value, then the attributes.
void ReadOptions(const COXParserElement* e, OrvWMTSclient& c) {
  static constexpr WebMapAttributePart<OrvWMTSclient> kAttributes[] = {
      {u"display", WebMapAttrInt<&OrvWMTSclient::display>},
      {u"alpha", WebMapAttrInt<&OrvWMTSclient::alpha>},
      {u"alphalevel", WebMapAttrInt<&OrvWMTSclient::alphalevel>},
      {u"transparent", WebMapAttrInt<&OrvWMTSclient::transparent>},
      {u"tpcolor", WebMapAttrColor<&OrvWMTSclient::tpcolor>},
      {u"useGdiP", WebMapAttrInt<&OrvWMTSclient::useGdiP>},
  };
  c.display = QyXmlElementInt(e);
  WebMapReadAttributes(e, kAttributes, c);
}

void WriteRect(QyXmlWrite& w, int level, const char16_t* name, const QyDRect& r) {
  if (!(r.x2 - r.x1 > 0)) return;
  w.WriteLineAt(level, u"<" + std::u16string(name) + u" x0=\"" + Fixed(r.x1) + u"\" y0=\"" + Fixed(r.y1) +
                           u"\" x1=\"" + Fixed(r.x2) + u"\" y1=\"" + Fixed(r.y2) + u"\"/>");
}

// The text elements: the first four written at the top, "User" after the
// layers, "CurImgType" at the end.
constexpr WebMapTextField<OrvWMTSclient> kTextFields[] = {
    {u"Title", &OrvWMTSclient::Title},     {u"BaseUrl", &OrvWMTSclient::BaseUrl},
    {u"GetTileUrl", &OrvWMTSclient::GetTileUrl}, {u"Version", &OrvWMTSclient::Version},
    {u"User", &OrvWMTSclient::User},       {u"CurImgType", &OrvWMTSclient::CurImgType},
};

// The other parts of the form.
constexpr WebMapElementPart<OrvWMTSclient> kParts[] = {
    {u"CurLayer", WebMapInt<&OrvWMTSclient::CurLayer>},
    {u"CurTileSet", WebMapInt<&OrvWMTSclient::CurTileSet>},
    {u"Pass", [](const COXParserElement* e, OrvWMTSclient& c) { WebMapReadPassword(e, WmtsPasswordKey(), 1, c.Pass); }},
    {u"Options", ReadOptions},
    {u"ScaleDispControl",
     [](const COXParserElement* e, OrvWMTSclient& c) { WebMapReadScaleControl(e, c.scaleDispControl); }},
    {u"Layer", WebMapAdded<&OrvWMTSclient::layers, kLayerParts>},
    {u"TileSet", WebMapAdded<&OrvWMTSclient::tileSets, kTileSetParts>},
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
  return WebMapReadForm(node, u"OrvWMTSclient", kTextFields, kParts, *this);
}

int OrvWMTSclient::WriteXml(CFile* file) const {
  QyXmlWrite w;
  WebMapBeginForm(w, file, u' ', u"OrvWMTSclient");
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
