// Reading a sketch from KML 2.2: shared styles by id (with or without the
// "ZQ_" prefix), folders whose names tell circles and circle markers apart,
// and placemarks whose coordinates become points, lines, multi-part lines
// and polygons in the style they name.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_number_parse.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_utf8.h"
#include "platform/plat_fs.h"
#include "shapes/kml_support.h"
#include "shapes/zq_shape.h"

namespace {

// One style as the file gives it, with the values it has before its own
// sub-elements are read.
struct ZQKmlStyle {
  std::u16string id;
  std::u16string iconHref;
  double iconScale = 1.0;
  uint32_t labelColor = 0xddaa0000u;
  double labelScale = 1.0;
  double width = 5.0;
  uint32_t lineColor = 0x7f0000ffu;
  uint32_t polyColor = 0x7f00ff00u;
  double backWidth = 0.0;
  uint32_t backColor = 0xffffffu;
};

const ZQKmlStyle kDefaultStyle;

bool Contains(const std::u16string& text, const char16_t* part) {
  std::u16string upper = text;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return upper.find(part) != std::u16string::npos;
}

class KmlSketchReader : KmlElementWalker {
 public:
  KmlSketchReader(QyXmlReader& reader, ZQShape& shape) : KmlElementWalker(reader), shape_(shape) {}

  void ReadAll() {
    EachStart([this](const std::u16string& name) {
      if (Is(name, u"Style"))
        ReadStyle();
      else if (Is(name, u"Folder"))
        ReadFolder();
      else if (Is(name, u"Document"))
        ReadDocument();
    });
  }

 private:
  void ReadDocument() {
    if (r_.IsEmptyElement()) return;
    std::u16string name;
    while (NextIn(u"Document", &name) == 1) {
      if (Is(name, u"name"))
        shape_.SetTitle(Text().c_str());
      else if (Is(name, u"Style"))
        ReadStyle();
      else if (Is(name, u"Folder"))
        ReadFolder();
      else if (Is(name, u"Placemark"))
        ReadPlacemark(u"");
    }
  }

  // Folders do not nest: an inner folder's name replaces the current one,
  // and the first end tag of a folder ends it.
  void ReadFolder() {
    if (r_.IsEmptyElement()) return;
    std::u16string folder, name;
    while (NextIn(u"Folder", &name) == 1) {
      if (Is(name, u"name"))
        folder = Text();
      else if (Is(name, u"Placemark"))
        ReadPlacemark(folder);
    }
  }

  // A shared style goes into the table; an id met again keeps the first.
  void ReadStyle() {
    ZQKmlStyle style;
    if (ReadStyleInto(&style)) styles_.emplace(style.id, style);
  }

  // True at the style's end tag, false when the input ended inside it.
  bool ReadStyleInto(ZQKmlStyle* into) {
    ZQKmlStyle& style = *into;
    r_.GetAttribute(u"id", style.id);
    if (r_.IsEmptyElement()) return true;
    std::u16string part, name;
    for (;;) {
      const int kind = r_.NextElement();
      if (kind < 0) return false;  // the input ended inside the style: not kept
      name = r_.GetLocalName();
      if (kind == 2) {
        if (Is(name, u"Style")) break;
        if (Is(name, part.c_str())) part.clear();
        continue;
      }
      if (Is(name, u"LabelStyle") || Is(name, u"IconStyle") || Is(name, u"LineStyle") || Is(name, u"PolyStyle")) {
        if (!r_.IsEmptyElement()) part = name;
        continue;
      }
      if (Is(part, u"LabelStyle")) {
        if (Is(name, u"color")) style.labelColor = Colour(Text());
        else if (Is(name, u"scale")) style.labelScale = Number(Text());
      } else if (Is(part, u"IconStyle")) {
        if (Is(name, u"href")) style.iconHref = Text();
        else if (Is(name, u"scale")) style.iconScale = Number(Text());
      } else if (Is(part, u"LineStyle")) {
        if (Is(name, u"color")) style.lineColor = Colour(Text());
        else if (Is(name, u"width")) style.width = Number(Text());
        else if (Is(name, u"colorB")) style.backColor = Colour(Text());
        else if (Is(name, u"widthB")) style.backWidth = Number(Text());
      } else if (Is(part, u"PolyStyle")) {
        if (Is(name, u"color")) style.polyColor = Colour(Text());
      }
    }
    return true;
  }

  // The points of a coordinates text in degrees; plane coordinates of the
  // zone of "RectKei" are converted, other points outside degrees dropped.
  static std::vector<_FPOINT> Points(const std::u16string& text) {
    std::vector<_FPOINT> points;
    for (const _FPOINT& p : KmlParseCoordinates(text)) {
      if (p.x >= -361 && p.x <= 361 && p.y >= -91 && p.y <= 91) {
        points.push_back(p);
      } else if (const int zone = ZQShape::GetKmlPlaneZone(); zone > 0) {
        _FPOINT out;
        CoordInfo::PlaneZoneToLonLatStatic(zone, p, out, 1);
        out.z = p.z;
        points.push_back(out);
      }
    }
    return points;
  }

  const ZQKmlStyle* FindStyle(const std::u16string& reference) const {
    if (reference.empty()) return nullptr;
    const std::u16string id = reference.substr(1);
    auto found = styles_.find(id);
    if (found == styles_.end()) found = styles_.find(u"ZQ_" + id);
    return found == styles_.end() ? nullptr : &found->second;
  }

  void ReadPlacemark(const std::u16string& folder) {
    if (r_.IsEmptyElement()) return;
    ZQShape::ZQPoint scratch;  // carries the name, description and attributes
    std::u16string styleUrl, name;
    // KML of other programs (ogr2ogr among them) gives a placemark its style
    // inline, or none: such placemarks read with that style or the defaults.
    ZQKmlStyle inlineStyle;
    bool hasInlineStyle = false;
    bool multi = false, ring = false;
    ZQShape::ZQMLine* multiLine = nullptr;
    while (NextIn(u"Placemark", &name) == 1) {
      if (Is(name, u"name")) {
        scratch.Name = Text();
      } else if (Is(name, u"description")) {
        scratch.Description = Text();
      } else if (Is(name, u"styleUrl")) {
        styleUrl = Text();
      } else if (Is(name, u"Style")) {
        hasInlineStyle = ReadStyleInto(&inlineStyle);
      } else if (Is(name, u"MultiGeometry")) {
        multi = true;
      } else if (Is(name, u"LinearRing")) {
        ring = true;
      } else if (Is(name, u"coordinates")) {
        const std::vector<_FPOINT> points = Points(Text());
        const ZQKmlStyle* style = points.empty()     ? nullptr
                                  : hasInlineStyle   ? &inlineStyle
                                  : styleUrl.empty() ? &kDefaultStyle
                                                     : FindStyle(styleUrl);
        if (!style) continue;
        scratch.TableToAttributes();
        if (points.size() == 1) {
          auto point = std::make_unique<ZQShape::ZQPoint>();
          TakeCommon(scratch, point.get());
          point->Position = points.front();
          point->Url = style->iconHref;
          point->Factor = style->iconScale;
          point->TextColor = style->labelColor;
          point->TextFactor = style->labelScale;
          if (point->Url.empty() && point->Name.empty()) {
            point->Label = point->Description;
            point->Description.clear();
          }
          shape_.AddElement(std::move(point));
        } else if (multi && multiLine) {
          multiLine->Parts.push_back(points);
        } else if (multi) {
          auto line = std::make_unique<ZQShape::ZQMLine>();
          TakeCommon(scratch, line.get());
          line->ColorF = style->lineColor;
          line->WidthF = style->width;
          line->ColorB = style->backColor;
          line->WidthB = style->backWidth;
          line->Parts.push_back(points);
          multiLine = line.get();
          shape_.AddElement(std::move(line));
        } else if (ring) {
          auto polygon = std::make_unique<ZQShape::ZQPolygon>();
          TakeCommon(scratch, polygon.get());
          polygon->LineColor = style->lineColor;
          polygon->Width = style->width;
          polygon->FillColor = style->polyColor;
          polygon->Ring = points;
          polygon->FromCircle = Contains(folder, u"CIRCLEMARKER") ? 2 : Contains(folder, u"CIRCLE") ? 1 : 0;
          shape_.AddElement(std::move(polygon));
        } else {
          auto line = std::make_unique<ZQShape::ZQLine>();
          TakeCommon(scratch, line.get());
          line->Color = style->lineColor;
          line->Width = style->width;
          line->Points = points;
          shape_.AddElement(std::move(line));
        }
      }
    }
  }

  static void TakeCommon(const ZQShape::ZQElm& from, ZQShape::ZQElm* to) {
    to->Name = from.Name;
    to->Description = from.Description;
    to->Attributes = from.Attributes;
  }

  ZQShape& shape_;
  std::map<std::u16string, ZQKmlStyle> styles_;
};

}  // namespace

int ZQShape::ReadKmlFile(const std::u16string& path, int* endedEarly) {
  QyXmlReader reader;
  if (!reader.Init() || !reader.Open(path, -1)) return 0;
  KmlSketchReader(reader, *this).ReadAll();
  // The reading stopped at an error of the document rather than at its end.
  const uint32_t last = reader.GetLastResult();
  if (endedEarly != nullptr) *endedEarly = last != QyXmlResultOk && last != QyXmlResultEnd ? 1 : 0;
  SetModified(0);
  return 1;
}
