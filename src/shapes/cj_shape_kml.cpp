// The web-map drawing layer as KML 2.2: shared styles any KML reader knows,
// the web map's own style objects as JSON texts in the document's extended
// data, and the element fields KML has no place for as extended data of
// each placemark. Style ids end in a 64-bit number made from the style's
// values, so that an unchanged layer is written to the same bytes again.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_temp_name.h"
#include "net/qy_xml_reader.h"
#include "net/qy_xml_write.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "shapes/cj_shape.h"
#include "shapes/kml_support.h"

namespace {

constexpr int kEncodingUtf8 = 2;

struct WrittenStyle {
  int kind = 0;  // the element kind that made it (1 icon, 2 label, 3 line, 4 polygon)
  std::u16string id, href;
  double scale = 0, width = 0;
  uint32_t color = 0, fillColor = 0;
  int fillStyle = 0;
  // Compares the values but not the id, which is given after the search. The doubles must be equal
  // to the last bit.
  bool Same(const WrittenStyle& o) const {
    return kind == o.kind && href == o.href && scale == o.scale && width == o.width && color == o.color &&
           fillColor == o.fillColor && fillStyle == o.fillStyle;
  }
};

// FNV-1a over the style's values: the number in its id.
uint64_t StyleNumber(const WrittenStyle& s) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  // The values are mixed in one at a time because the struct's raw bytes would bring in padding
  // and string addresses, which differ between runs. The href counts two bytes per UTF-16 unit.
  // Changing the order or the set of values changes the ids of all styles written.
  mix(&s.kind, sizeof s.kind), mix(s.href.data(), s.href.size() * 2), mix(&s.scale, 8), mix(&s.width, 8);
  mix(&s.color, 4), mix(&s.fillColor, 4), mix(&s.fillStyle, sizeof s.fillStyle);
  return hash;
}

int R(uint32_t c) { return static_cast<int>(c & 0xff); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
int B(uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }

// The web map's own form of a style. Its colours are plain red, green and blue; the opacity byte
// is carried by the KML style alone. CJKmlReader takes its styles from the Style elements, not
// from these texts.
std::u16string Json(const WrittenStyle& s) {
  switch (s.kind) {
    // A scale of 1 stands for a symbol size of 20.
    case CJShape::kPoint:
      return plat::Format(u"{\"name\":\"symbolStyle\",\"type\":\"SYMBOL\",\"symbol\":{\"size\":\"%s,%s\",\"uri\":\"%s\"},"
                          u"\"display\":\"ON\",\"displaylevel\":\"all\",\"selection\":\"ON\",\"transparent\":\"OFF\"}",
                          QyFormatDouble(s.scale * 20, 1).c_str(), u"static", s.href.c_str());
    case CJShape::kText: {
      // Turns the scale, at 6 mm per unit, into whole pixels at 96 per inch: scale 1 gives 6 x 96
      // / 25.4 = 22.68, so 23, and 0.5 gives 11. The sign of the scale is dropped.
      const long size = std::lround(std::fabs(s.scale * 6 * 96 / 25.4));
      return plat::Format(u"{\"name\":\"textStyle\",\"type\":\"TEXT\",\"display\":\"ON\",\"displaylevel\":\"all\","
                          u"\"selection\":\"ON\",\"transparent\":\"OFF\",\"rgb\":\"%d,%d,%d\",\"paint\":\"ON\","
                          u"\"mode\":\"%s\",\"font\":{\"name\":\"%s\",\"style\":\"標準\", \"size\":\"%d,%s\" } }",
                          R(s.color), G(s.color), B(s.color), u"LT", u"ＭＳ ゴシック", static_cast<int>(size),
                          u"static");
    }
    case CJShape::kLine:
      return plat::Format(u"{\"name\":\"lineStringStyle\",\"type\":\"STRING\",\"width\":\"%s,%s\",\"style\":{\"value\":"
                          u"\"solid\",\"kind\":\"SYSTEM\"},\"rgb\":\"%d,%d,%d\",\"display\":\"ON\",\"displaylevel\":"
                          u"\"all\",\"selection\":\"ON\",\"transparent\":\"ON\"}",
                          QyFormatDouble(s.width, 2).c_str(), u"static", R(s.color), G(s.color), B(s.color));
    // Polygons and circles. Both rgb and hrgb take the fill colour, while the outline's colour and
    // width appear just in the KML LineStyle.
    default:
      return plat::Format(u"{\"name\":\"polygonStyle\",\"type\":\"POLYGON\",\"display\":\"ON\",\"displaylevel\":\"all\","
                          u"\"selection\":\"ON\",\"transparent\":\"ON\",\"width\":\"0.0,static\",\"brgb\":\"%d,%d,%d\","
                          u"\"brush\":\"SOLID\",\"rgb\":\"%d,%d,%d\",\"hrgb\":\"%d,%d,%d\",\"style\":{\"value\":\"SOLID\","
                          u"\"kind\":\"SYSTEM\"},\"paint\":\"ON\"}",
                          255, 255, 255, R(s.fillColor), G(s.fillColor), B(s.fillColor), R(s.fillColor),
                          G(s.fillColor), B(s.fillColor));
  }
}

WrittenStyle StyleOf(const CJShape::CJElm& e) {
  // Values a kind does not use stay at zero or empty, so they cannot make two otherwise equal
  // styles differ in Same or StyleNumber.
  WrittenStyle s;
  switch (e.Kind) {
    case CJShape::kPoint: {
      const auto& p = static_cast<const CJShape::CJPoint&>(e);
      s.kind = CJShape::kPoint, s.href = p.Href, s.scale = p.Scale;
      break;
    }
    case CJShape::kText: {
      const auto& t = static_cast<const CJShape::CJText&>(e);
      s.kind = CJShape::kText, s.color = t.Color, s.scale = t.Scale;
      break;
    }
    case CJShape::kLine: {
      const auto& l = static_cast<const CJShape::CJLine&>(e);
      s.kind = CJShape::kLine, s.color = l.Color, s.width = l.Width;
      break;
    }
    case CJShape::kPolygon: {
      const auto& g = static_cast<const CJShape::CJPolygon&>(e);
      s.kind = CJShape::kPolygon, s.color = g.Color, s.width = g.Width, s.fillColor = g.FillColor;
      s.fillStyle = g.FillStyle;
      break;
    }
    // A circle is written under the polygon kind, so a circle and a polygon of equal look share
    // one style.
    default: {
      const auto& c = static_cast<const CJShape::CJCircle&>(e);
      s.kind = CJShape::kPolygon, s.color = c.Color, s.width = c.Width, s.fillColor = c.FillColor;
      s.fillStyle = c.FillStyle;
      break;
    }
  }
  return s;
}

// Writes longitude, latitude pairs separated by spaces, without height: (139.5, 35.25) becomes
// "139.5000000000,35.2500000000". Ten decimals of a degree are about a hundredth of a millimetre
// on the ground.
std::string CoordinateText(const std::vector<_FPOINT>& points) {
  std::string text;
  char buffer[80];
  for (const _FPOINT& p : points) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.10f,%.10f ", p.x, p.y);
    text.append(buffer, static_cast<size_t>(n));
  }
  // Drops the space behind the last pair; an empty list has none to drop.
  if (!text.empty()) text.pop_back();
  return text;
}

// The value goes in as an argument, not as the format, so a percent sign in a name or attribute
// text is written as it stands. ReadExtendedData reads this same shape back: the key from Data,
// the text from value.
void Data(QyXmlWrite& w, const char16_t* key, const std::u16string& value) {
  w.BeginElement(u"Data");
  w.AddAttribute(u"name", u"%s", key);
  w.AddElement(u"value", u"%s", value.c_str());
  w.EndElement();
}

// Writes one outer ring without holes and does not close it; AddElement has closed the points
// before.
void Ring(QyXmlWrite& w, const std::vector<_FPOINT>& points) {
  w.BeginElement(u"Polygon");
  w.BeginElement(u"outerBoundaryIs");
  w.BeginElement(u"LinearRing");
  w.AddElement(u"coordinates", u"%hs", CoordinateText(points).c_str());
  w.EndElement();
  w.EndElement();
  w.EndElement();
}

}  // namespace

int CJShape::WriteKml(CFile* file) {
  QyXmlWrite w;
  w.SetFile(file);
  // Has to agree with the encoding named in the XML declaration written below.
  w.SetEncoding(kEncodingUtf8);
  w.SetLineEndMode(0);
  w.WriteLineAt(0, u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  w.WriteLineAt(0,
                u"<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                u"xmlns:atom=\"http://www.w3.org/2005/Atom\" xmlns:xal=\"urn:oasis:names:tc:ciq:xsdschema:xAL:2.0\">");
  w.WriteLineAt(0, u"<Document>");
  // Styles in order of creation, one list per kind, and each element's id.
  std::map<int, std::vector<WrittenStyle>> lists;
  // Runs parallel to m_elements: entry i is the style id of element i, used for its styleUrl.
  std::vector<std::u16string> styleOf;
  for (const auto& e : m_elements) {
    WrittenStyle s = StyleOf(*e);
    // Lists go by the style's kind, not the element's, so circles join the polygons' list.
    std::vector<WrittenStyle>& list = lists[s.kind];
    const WrittenStyle* found = nullptr;
    for (const WrittenStyle& have : list)
      if (have.Same(s)) found = &have;
    if (!found) {
      const char16_t* prefix = s.kind == kPoint ? u"ICON" : s.kind == kText ? u"LABEL" : s.kind == kLine ? u"LINE" : u"POLY";
      // The size is taken before the style is added, so the first icon is ICON1 followed by its
      // number. The prefix keeps ids of different kinds apart, and the counter those within a
      // kind.
      s.id = plat::Format(u"%s%d_%llu", prefix, static_cast<int>(list.size()) + 1,
                          static_cast<unsigned long long>(StyleNumber(s)));
      list.push_back(s);
      // The pointer is taken after push_back, which may move the list's contents; it is used below
      // before the list can grow again.
      found = &list.back();
    }
    styleOf.push_back(found->id);
  }
  // A fixed order, independent of which kind was added first. Circles need no entry, as their
  // styles are in the polygon list.
  const int order[] = {kPoint, kText, kLine, kPolygon};
  for (int kind : order) {
    // For a kind without styles, the lookup makes an empty list and nothing is written.
    for (const WrittenStyle& s : lists[kind]) {
      w.BeginElement(u"Style");
      w.AddAttribute(u"id", u"%s", s.id.c_str());
      if (kind == kPoint) {
        w.BeginElement(u"IconStyle");
        w.AddElement(u"scale", u"%s", QyFormatDouble(s.scale, 2).c_str());
        w.AddElement(u"heading", u"0.0");
        w.BeginElement(u"Icon");
        w.AddElement(u"href", u"%s", s.href.c_str());
        w.AddElement(u"refreshInterval", u"0.0");
        w.AddElement(u"viewRefreshTime", u"0.0");
        w.AddElement(u"viewBoundScale", u"0.0");
        w.EndElement();
        w.EndElement();
      } else if (kind == kText) {
        w.BeginElement(u"LabelStyle");
        // The layer's colour layout, opacity on top and red lowest, is already KML's aabbggrr, so
        // no bytes are swapped: 0xb200ffff is written as b200ffff, opacity b2 with full green and
        // red, a yellow.
        w.AddElement(u"color", u"%08x", s.color);
        w.AddElement(u"scale", u"%s", QyFormatDouble(s.scale, 2).c_str());
        w.EndElement();
      } else {
        w.BeginElement(u"LineStyle");
        w.AddElement(u"color", u"%08x", s.color);
        w.AddElement(u"width", u"%s", QyFormatDouble(s.width, 2).c_str());
        w.EndElement();
        // Polygon styles carry a LineStyle and a PolyStyle under one id; CJKmlReader::Add relies
        // on that pair to tell polygons from lines.
        if (kind == kPolygon) {
          w.BeginElement(u"PolyStyle");
          w.AddElement(u"color", u"%08x", s.fillColor);
          w.AddElement(u"fill", u"%d", s.fillStyle);
          w.EndElement();
        }
      }
      w.EndElement();
    }
  }
  w.BeginElement(u"ExtendedData");
  // The key of each JSON text is the id of the style it belongs to.
  for (int kind : order)
    for (const WrittenStyle& s : lists[kind]) Data(w, s.id.c_str(), Json(s));
  w.EndElement();
  // Folder, Document and kml are opened as plain lines, so the writer's EndElement does not close
  // them; the three closing lines at the end have to match them in reverse order.
  w.WriteLineAt(0, u"<Folder>");
  w.AddElement(u"name", u"%s", GetTitle().c_str());
  w.AddElement(u"visibility", u"%d", GetStatus());
  w.AddElement(u"description", u"%s", GetMemo().c_str());
  for (size_t i = 0; i < m_elements.size(); ++i) {
    const CJElm& e = *m_elements[i];
    w.BeginElement(u"Placemark");
    w.AddElement(u"name", u"%s", e.Name.c_str());
    // Other KML readers understand just shown or hidden. The exact number goes into "valid" below:
    // a Valid of 2 gives visibility 0 and valid 2, and reading takes the latter.
    w.AddElement(u"visibility", u"%d", e.Valid == 1 ? 1 : 0);
    w.AddElement(u"description", u"%s", e.Description.c_str());
    w.AddElement(u"styleUrl", u"#%s", styleOf[i].c_str());
    // The extended data has to stand before the geometry, because ReadPlacemark builds the element
    // as soon as it meets the coordinates, from what it has collected by then.
    w.BeginElement(u"ExtendedData");
    // Reading does not use this entry: Add chooses the class from the style tables and the radius
    // entry.
    Data(w, u"type", plat::Format(u"%d", e.Kind));
    Data(w, u"valid", plat::Format(u"%d", e.Valid));
    Data(w, u"cflag", plat::Format(u"%d", e.CFlag));
    Data(w, u"cflag2", plat::Format(u"%d", e.CFlag2));
    if (e.Kind == kText) {
      const auto& t = static_cast<const CJText&>(e);
      Data(w, u"bkcolor", plat::Format(u"%08x", t.BkColor));
      Data(w, u"tflag", plat::Format(u"%d", t.TFlag));
    }
    if (e.Kind == kLine) Data(w, u"linestyle", plat::Format(u"%d", static_cast<const CJLine&>(e).LineStyle));
    if (e.Kind == kPolygon) {
      const auto& g = static_cast<const CJPolygon&>(e);
      Data(w, u"linestyle", plat::Format(u"%d", g.LineStyle));
      Data(w, u"fillstyle", plat::Format(u"%d", g.FillStyle));
    }
    if (e.Kind == kCircle) {
      const auto& c = static_cast<const CJCircle&>(e);
      Data(w, u"linestyle", plat::Format(u"%d", c.LineStyle));
      Data(w, u"fillstyle", plat::Format(u"%d", c.FillStyle));
      // The presence of "radius" is what makes reading build a circle instead of a polygon, so no
      // other kind may write this key.
      Data(w, u"radius", QyFormatDouble(c.Radius, 2));
      Data(w, u"center", plat::Format(u"%.10f,%.10f", c.Center.x, c.Center.y));
    }
    Data(w, u"attrs", e.Attrs);
    w.EndElement();
    switch (e.Kind) {
      case kPoint: {
        const auto& p = static_cast<const CJPoint&>(e);
        w.BeginElement(u"Point");
        // Height is written for icon points alone, with one decimal, and left out when it is 0.
        if (p.Position.z != 0)
          w.AddElement(u"coordinates", u"%.10f,%.10f,%.1f", p.Position.x, p.Position.y, p.Position.z);
        else
          w.AddElement(u"coordinates", u"%.10f,%.10f", p.Position.x, p.Position.y);
        w.EndElement();
        break;
      }
      case kText: {
        const auto& t = static_cast<const CJText&>(e);
        w.BeginElement(u"Point");
        w.AddElement(u"coordinates", u"%.10f,%.10f", t.Position.x, t.Position.y);
        w.EndElement();
        break;
      }
      case kLine:
        w.BeginElement(u"LineString");
        w.AddElement(u"coordinates", u"%hs", CoordinateText(static_cast<const CJLine&>(e).Points).c_str());
        w.EndElement();
        break;
      case kPolygon: Ring(w, static_cast<const CJPolygon&>(e).Points); break;
      // KML has no circle, so its outline goes out as a polygon that any reader can draw.
      default: Ring(w, static_cast<const CJCircle&>(e).Points); break;
    }
    w.EndElement();
  }
  w.WriteLineAt(0, u"</Folder>");
  w.WriteLineAt(0, u"</Document>");
  w.WriteLineAt(0, u"</kml>");
  return 1;
}

int CJShape::SaveBinary(CFile* file, int* /*code*/, QyProgress* /*progress*/) {
  if (file == nullptr) return 0;
  QyMemFile memory;
  // The document is finished in memory before the target file is touched.
  if (!WriteKml(&memory)) return 0;
  return KmlCopyDocument(memory, file);
}

// Reads a drawing document into the layer: styles into the four tables,
// the placemarks of folders into elements.
class CJKmlReader : KmlElementWalker {
 public:
  CJKmlReader(QyXmlReader& reader, CJShape& shape) : KmlElementWalker(reader), shape_(shape) {}

  // Styles have to come before the folder that uses them, as WriteKml writes them: Add looks an id
  // up at once, and a placemark whose style is not yet read is dropped.
  void ReadAll() {
    EachStart([this](const std::u16string& name) {
      if (Is(name, u"Style"))
        ReadStyle();
      else if (Is(name, u"Folder"))
        ReadFolder();
    });
  }

 private:
  void ReadStyle() {
    std::u16string id, name;
    // Fetched before the walk leaves the start tag that carries it.
    r_.GetAttribute(u"id", id);
    if (r_.IsEmptyElement()) return;
    while (NextIn(u"Style", &name) == 1) {
      // An empty part has no end tag, so the inner loop would run on into the parts behind it.
      if (r_.IsEmptyElement()) continue;
      // The inner loop overwrites name, so the part's own name is kept for its end tag and for the
      // choice of table.
      const std::u16string part = name;
      // New records for each part, so a value left out keeps its default and nothing carries over
      // from the part before.
      CJShape::LabelStyle label;
      CJShape::IconStyle icon;
      CJShape::LineStyleRecord line;
      CJShape::PolyStyle poly;
      while (NextIn(part.c_str(), &name) == 1) {
        if (Is(name, u"color")) {
          const uint32_t c = Colour(Text());
          // All the records take the value here; the part's name decides below which one is kept.
          label.color = line.color = poly.color = c;
        } else if (Is(name, u"scale")) {
          label.scale = icon.scale = Number(Text());
        } else if (Is(name, u"href")) {
          icon.href = Text();
        } else if (Is(name, u"width")) {
          line.width = Number(Text());
        } else if (Is(name, u"fill")) {
          poly.fill = Integer(Text());
        }
      }
      // emplace leaves an existing entry alone, so with a repeated id the first style counts. One
      // id may enter several tables, as a polygon's does with its line and fill.
      if (Is(part, u"LabelStyle")) shape_.m_labelStyles.emplace(id, label);
      else if (Is(part, u"IconStyle")) shape_.m_iconStyles.emplace(id, icon);
      else if (Is(part, u"LineStyle")) shape_.m_lineStyles.emplace(id, line);
      else if (Is(part, u"PolyStyle")) shape_.m_polyStyles.emplace(id, poly);
    }
  }

  void ReadFolder() {
    if (r_.IsEmptyElement()) return;
    std::u16string name;
    while (NextIn(u"Folder", &name) == 1) {
      if (Is(name, u"name")) {
        shape_.SetTitle(Text().c_str());
      } else if (Is(name, u"visibility")) {
        shape_.SetStatus(Integer(Text()));
      } else if (Is(name, u"description")) {
        const std::u16string text = Text();
        std::u16string memo = shape_.GetMemo();
        // The layer may already hold a memo, from its own use or an earlier folder, so the
        // description is added on a new line. The title and status, by contrast, are replaced.
        if (!memo.empty()) memo += u"\r\n";
        shape_.SetMemo(memo + text);
      } else if (Is(name, u"Placemark")) {
        ReadPlacemark();
      }
    }
  }

  void ReadExtendedData(std::map<std::u16string, std::u16string>* data) {
    if (r_.IsEmptyElement()) return;
    std::u16string name, key;
    while (NextIn(u"ExtendedData", &name) == 1) {
      if (Is(name, u"Data")) {
        // Cleared first so that a Data element without a name cannot file its value under the key
        // before it.
        key.clear();
        r_.GetAttribute(u"name", key);
      } else if (Is(name, u"value")) {
        data->emplace(key, Text());  // the first value of a name counts
      }
    }
  }

  void ReadPlacemark() {
    if (r_.IsEmptyElement()) return;
    CJShape::CJPoint scratch;  // carries the common fields
    std::u16string styleUrl, name;
    std::map<std::u16string, std::u16string> data;
    // Each coordinates element adds an element of its own, so a placemark with several geometries
    // gives several, all sharing the fields read so far. Name, style and extended data that come
    // after the coordinates do not reach it.
    while (NextIn(u"Placemark", &name) == 1) {
      if (Is(name, u"name")) scratch.Name = Text();
      else if (Is(name, u"visibility")) scratch.Valid = Integer(Text());
      else if (Is(name, u"description")) scratch.Description = Text();
      else if (Is(name, u"styleUrl")) styleUrl = Text();
      else if (Is(name, u"ExtendedData")) ReadExtendedData(&data);
      else if (Is(name, u"coordinates")) Add(scratch, styleUrl, data, KmlParseCoordinates(Text()));
    }
  }

  void Add(CJShape::CJElm& scratch, const std::u16string& styleUrl,
           const std::map<std::u16string, std::u16string>& data, const std::vector<_FPOINT>& points) {
    // Without a style there is no telling which class to build, so the placemark is left out. The
    // test also keeps substr(1) below within the text.
    if (points.empty() || styleUrl.empty()) return;
    // Drops the leading "#": "#LINE1_5" looks up "LINE1_5".
    const std::u16string id = styleUrl.substr(1);
    // Answers whether the key is there and leaves out untouched when it is not, so defaults
    // survive.
    auto value = [&](const char16_t* key, std::u16string* out) {
      auto found = data.find(key);
      if (found == data.end()) return false;
      *out = found->second;
      return true;
    };
    std::u16string v;
    // Replaces what visibility gave, since this entry holds the exact number. Files without it
    // keep the visibility.
    if (value(u"valid", &v)) scratch.Valid = Integer(v);
    if (value(u"cflag", &v)) scratch.CFlag = Integer(v);
    if (value(u"cflag2", &v)) scratch.CFlag2 = Integer(v);
    if (value(u"attrs", &v)) scratch.Attrs = v;
    // Copies field by field, because assigning the scratch element as a whole would also copy its
    // Kind, that of a point, into the new element.
    auto common = [&](CJShape::CJElm& e) {
      e.Name = scratch.Name, e.Valid = scratch.Valid, e.CFlag = scratch.CFlag, e.CFlag2 = scratch.CFlag2;
      e.Description = scratch.Description, e.Attrs = scratch.Attrs;
    };
    const auto line = shape_.m_lineStyles.find(id);
    const bool hasLine = line != shape_.m_lineStyles.end();
    // The order of these tests matters: icon, label, fill, line. A polygon's id is in both the
    // fill and the line table, so testing the line first would turn polygons into lines. A style
    // with an icon gives a point at the first position, whatever else it holds.
    if (auto icon = shape_.m_iconStyles.find(id); icon != shape_.m_iconStyles.end()) {
      auto p = std::make_unique<CJShape::CJPoint>();
      common(*p);
      p->Href = icon->second.href, p->Scale = icon->second.scale, p->Position = points.front();
      shape_.AddElement(std::move(p));
    } else if (auto label = shape_.m_labelStyles.find(id); label != shape_.m_labelStyles.end()) {
      auto t = std::make_unique<CJShape::CJText>();
      common(*t);
      t->Color = label->second.color, t->Scale = label->second.scale, t->Position = points.front();
      if (value(u"bkcolor", &v)) t->BkColor = Colour(v);
      if (value(u"tflag", &v)) t->TFlag = Integer(v);
      shape_.AddElement(std::move(t));
    } else if (auto poly = shape_.m_polyStyles.find(id); poly != shape_.m_polyStyles.end()) {
      // Generic because the circle and the polygon have the same field names but no common base
      // that declares them.
      auto fill = [&](auto& e) {
        common(e);
        e.FillColor = poly->second.color;
        if (value(u"fillstyle", &v)) e.FillStyle = Integer(v);
        // Without a line style the class's own defaults stay: width 0 for a polygon, 1 for a
        // circle. The "linestyle" entry is then ignored too.
        if (hasLine) {
          e.Width = line->second.width, e.Color = line->second.color;
          if (value(u"linestyle", &v)) e.LineStyle = Integer(v);
        }
        e.Points = points;
      };
      std::u16string radius, centre;
      if (value(u"radius", &radius)) {
        auto c = std::make_unique<CJShape::CJCircle>();
        fill(*c);
        // The radius is set directly and the outline stays the one from the file; SetCentreRadius
        // would replace it with a computed one.
        c->Radius = Number(radius);
        if (value(u"center", &centre)) {
          const std::string text = plat::ToUtf8(centre);
          const size_t comma = text.find(',');
          // strtod stops at the comma: "139.5,35.25" gives x 139.5, and reading on behind the
          // comma gives y 35.25. Without a comma y keeps its initial value.
          c->Center.x = std::strtod(text.c_str(), nullptr);
          if (comma != std::string::npos) c->Center.y = std::strtod(text.c_str() + comma + 1, nullptr);
        }
        shape_.AddElement(std::move(c));
      } else {
        auto g = std::make_unique<CJShape::CJPolygon>();
        fill(*g);
        shape_.AddElement(std::move(g));
      }
    } else if (hasLine) {
      auto l = std::make_unique<CJShape::CJLine>();
      common(*l);
      l->Width = line->second.width, l->Color = line->second.color, l->Points = points;
      if (value(u"linestyle", &v)) l->LineStyle = Integer(v);
      shape_.AddElement(std::move(l));
    }
  }

  CJShape& shape_;
};

int CJShape::OpenFile(const std::u16string& path, int* /*code*/, QyProgress* /*progress*/) {
  // Cleared here because ReadKmlFile returns without setting it when the file cannot be opened,
  // and the answer of the previous reading would remain.
  m_readEndedEarly = 0;
  return ReadKmlFile(path, &m_readEndedEarly);
}

int CJShape::ReadKmlFile(const std::u16string& path, int* endedEarly) {
  QyXmlReader reader;
  // A failure here leaves the layer as it was, styles and elements included.
  if (!reader.Init() || !reader.Open(path, -1)) return 0;
  // Ids can repeat between files, and as the first entry of an id wins, styles left from an
  // earlier file would override the new ones. The elements are kept, so the new ones follow them.
  m_labelStyles.clear(), m_iconStyles.clear(), m_lineStyles.clear(), m_polyStyles.clear();
  CJKmlReader(reader, *this).ReadAll();
  // Asked after the whole walk: any result besides success or the end of input means it stopped at
  // malformed content.
  const uint32_t last = reader.GetLastResult();
  if (endedEarly != nullptr) *endedEarly = last != QyXmlResultOk && last != QyXmlResultEnd ? 1 : 0;
  // Has to come last, as each AddElement during the reading marked the layer modified.
  SetModified(0);
  return 1;
}
