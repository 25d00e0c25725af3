// ZQShape as GeoJSON: a FeatureCollection whose features carry web-map style
// properties ("_color", "_weight", "_markerType", ...).
//
// Beyond the web map's keys the writer adds what the sketch needs to read
// its own text back unchanged: "_colorB", "_opacityB" and "_weightB" mark a
// multi-part line (read back as one element, not one line per part),
// "_alpha" an icon opacity other than 255, "_hideState" and "_displayFlags"
// their non-zero values. Texts are escaped as JSON escapes them, so tabs,
// backslashes and quotes come back as they were. Style properties missing
// from a feature leave the element the style a new element has.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "shapes/json_value.h"
#include "shapes/zq_shape.h"

namespace {

using Element = ZQShape::ZQElm;

// ---- Writing ------------------------------------------------------------------

std::string Format(const char* format, double a) {
  // Takes a format with exactly one double conversion; longer output is cut to 63 characters.
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

long Rounded(double value) { return std::lround(value); }  // halves away from zero

// Stored colours hold red in the lowest byte and opacity in the highest, so red and blue swap
// places for the web's order: 0xFF0000FF becomes "#ff0000". The opacity byte is left out and
// travels through Opacity instead.
std::string Rgb(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x",
                (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
  return text;
}

// The highest byte becomes a fraction with two decimals: 0x80 is 128 / 255 and is written as 0.50.
std::string Opacity(uint32_t colour) { return Format("%.2f", (colour >> 24) / 255.0); }

// JSON's escapes: quotes, backslashes and control characters.
std::string EscapeText(const std::u16string& text) {
  std::string out;
  // Works on the UTF-8 bytes. Bytes of multi-byte characters match no case below and pass through
  // unchanged.
  for (char c : plat::ToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative,
        // count as below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Collects the inside of a JSON object as text, putting a comma before each entry but the first.
// Keys and values are pasted in as given, so callers must pass free text through EscapeText first;
// Text only adds the surrounding quotes.
class Items {
 public:
  void Raw(const std::string& key, const std::string& value) {
    if (!text_.empty()) text_ += ',';
    text_ += '"' + key + "\": " + value;
  }
  void Text(const std::string& key, const std::string& value) { Raw(key, '"' + value + '"'); }
  const std::string& Get() const { return text_; }

 private:
  std::string text_;
};

// The pattern scales with the line width, and the order of the two numbers carries the type: width
// 3 gives "12, 6" for type 1 and "3, 6" for type 2. ParseDashArray tells them apart by which
// number is larger. Other types write no key, which leaves the default dash on reading.
void DashItem(Items* items, int dashType, long width) {
  if (dashType != 1 && dashType != 2) return;
  char text[64];
  std::snprintf(text, sizeof text, "%ld, %ld", dashType == 1 ? 4 * width : width, 2 * width);
  items->Text("_dashArray", text);
}

void StrokeItems(Items* items, uint32_t colour, double width) {
  items->Text("_color", Rgb(colour));
  items->Raw("_opacity", Opacity(colour));
  items->Raw("_weight", std::to_string(Rounded(width)));
}

void FillItems(Items* items, uint32_t colour) {
  items->Text("_fillColor", Rgb(colour));
  items->Raw("_fillOpacity", Opacity(colour));
}

// GeoJSON positions put x before y; ten decimals are kept.
std::string Position(const _FPOINT& p) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.10f, %.10f]", p.x, p.y);
  return text;
}

std::string PositionList(const std::vector<_FPOINT>& points) {
  std::string text = "[ ";
  for (size_t i = 0; i < points.size(); ++i) text += (i ? ", " : "") + Position(points[i]);
  return text + " ]";
}

// The properties and the geometry of one element; false for kinds that are
// not written.
bool FeatureParts(const Element& element, Items* items, std::string* type, std::string* coordinates) {
  if (!element.Name.empty()) items->Text("name", EscapeText(element.Name));
  if (!element.Description.empty()) items->Text("description", EscapeText(element.Description));
  // Attributes become plain properties beside the style keys. Those with an empty key are left
  // out, as ReadProperties would skip them too.
  for (const auto& [key, value] : element.Attributes) {
    if (!key.empty()) items->Text(EscapeText(key), EscapeText(value));
  }
  switch (element.Kind) {
    case ZQShape::kPoint: {
      const auto& p = static_cast<const ZQShape::ZQPoint&>(element);
      // The label decides the marker type. On reading, MakeFromPosition looks at "_markerType"
      // only to find circles; a labelled point gets its label back from "_html".
      if (p.Label.empty()) {
        items->Text("_markerType", "Icon");
        if (!p.Url.empty()) items->Text("_iconUrl", EscapeText(p.Url));
        if (p.Factor > 0) {
          // Factor 1 stands for an icon of 20 by 20 with its anchor in the middle. Factor 1.5
          // writes size 30 and anchor 15, and the reader gets 30 / 20 = 1.5 back from the size
          // alone.
          const long size = Rounded(20 * p.Factor), anchor = Rounded(10 * p.Factor);
          items->Raw("_iconSize", "[ " + std::to_string(size) + ", " + std::to_string(size) + " ]");
          items->Raw("_iconAnchor", "[ " + std::to_string(anchor) + ", " + std::to_string(anchor) + " ]");
        }
        // A negative TextFactor is not written, so the reader keeps the value of a new point.
        // Otherwise the scale is again 20: 1.2 is written as 24.
        if (p.TextFactor >= 0) items->Raw("_textFactor", std::to_string(Rounded(20 * p.TextFactor)) + " ");
        items->Text("_textColor", Rgb(p.TextColor));
      } else {
        items->Text("_markerType", "DivIcon");
        items->Text("_html", EscapeText(p.Label));
      }
      if (p.Alpha != 255) items->Raw("_alpha", std::to_string(p.Alpha));
      *type = "Point";
      *coordinates = Position(p.Position);
      break;
    }
    case ZQShape::kLine: {
      const auto& l = static_cast<const ZQShape::ZQLine&>(element);
      StrokeItems(items, l.Color, l.Width);
      DashItem(items, l.DashType, Rounded(l.Width));
      *type = "LineString";
      *coordinates = PositionList(l.Points);
      break;
    }
    case ZQShape::kMultiLine: {
      const auto& m = static_cast<const ZQShape::ZQMLine&>(element);
      items->Text("_color", Rgb(m.ColorF));
      // The second colour, opacity and width are written even when they equal the first ones,
      // because their presence is what makes the reader build a multi-part line.
      items->Text("_colorB", Rgb(m.ColorB));
      items->Raw("_opacity", Opacity(m.ColorF));
      items->Raw("_opacityB", Opacity(m.ColorB));
      items->Raw("_weight", std::to_string(Rounded(m.WidthF)));
      items->Raw("_weightB", std::to_string(Rounded(m.WidthB)));
      DashItem(items, m.DashType, Rounded(m.WidthF));
      // A single part is written as a plain LineString, which is simpler for other readers of the
      // text. The "B" keys above still bring it back as a multi-part line, not as a ZQLine.
      if (m.Parts.size() == 1) {
        *type = "LineString";
        *coordinates = PositionList(m.Parts[0]);
      } else {
        *type = "MultiLineString";
        *coordinates = "[ ";
        for (size_t i = 0; i < m.Parts.size(); ++i) *coordinates += (i ? "," : "") + PositionList(m.Parts[i]);
        *coordinates += " ]";
      }
      break;
    }
    case ZQShape::kPolygon: {
      const auto& g = static_cast<const ZQShape::ZQPolygon&>(element);
      StrokeItems(items, g.LineColor, g.Width);
      FillItems(items, g.FillColor);
      DashItem(items, g.DashType, Rounded(g.Width));
      *type = "Polygon";
      *coordinates = "[ " + PositionList(g.Ring) + " ]";
      break;
    }
    case ZQShape::kCircle:
    case ZQShape::kCircleMarker: {
      const auto& c = static_cast<const ZQShape::ZQCircle&>(element);
      // Both circle kinds share the ZQCircle fields. A circle marker differs in two ways: it has
      // no dash pattern, and its radius is written without decimals, where a circle's has one.
      const bool marker = element.Kind == ZQShape::kCircleMarker;
      items->Text("_markerType", marker ? "CircleMarker" : "Circle");
      StrokeItems(items, c.LineColor, c.Width);
      if (!marker) DashItem(items, c.DashType, Rounded(c.Width));
      FillItems(items, c.FillColor);
      items->Raw("_radius", Format(marker ? "%.0f" : "%.1f", c.Radial));
      *type = "Point";
      *coordinates = Position(c.Center);
      break;
    }
    default:
      // Name, description and attributes may already be in items at this point, so the caller has
      // to discard them when the answer is false.
      return false;
  }
  if (element.HideState != 0) items->Raw("_hideState", std::to_string(element.HideState));
  if (element.DisplayFlags != 0) items->Raw("_displayFlags", std::to_string(element.DisplayFlags));
  return true;
}

// ---- Reading ------------------------------------------------------------------

using PropertyList = std::vector<std::pair<std::string, std::string>>;

// Whole numbers in the 32-bit signed or unsigned range are printed without decimals, so 24 becomes
// "24" and 3000000000 stays exact. Everything else gets 14 decimals: 1.5 becomes
// "1.50000000000000".
std::string NumberText(const JsonValue& value) {
  char text[64];
  if (value.kind == JsonValue::Kind::kInt && value.integer >= INT32_MIN && value.integer <= INT32_MAX) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value.integer));
  } else if (value.kind == JsonValue::Kind::kInt && value.integer > INT32_MAX && value.integer <= UINT32_MAX) {
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value.integer));
  } else {
    std::snprintf(text, sizeof text, "%.14f", value.number);
  }
  return text;
}

// The text of a scalar, or of every scalar inside, depth first, joined by spaces.
void ScalarTexts(const JsonValue& value, std::string* out) {
  auto add = [out](const std::string& text) {
    if (!out->empty()) *out += ' ';
    *out += text;
  };
  switch (value.kind) {
    case JsonValue::Kind::kString: add(value.text); break;
    case JsonValue::Kind::kBool: add(value.boolean ? "true" : "false"); break;
    case JsonValue::Kind::kNull: add(""); break;
    case JsonValue::Kind::kArray:
      for (const JsonValue& item : value.items) ScalarTexts(item, out);
      break;
    case JsonValue::Kind::kObject:
      for (const auto& member : value.members) ScalarTexts(member.second, out);
      break;
    default: add(NumberText(value)); break;
  }
}

// Appends to the list without removing duplicates; ReadProperties settles those later. With
// onlyId, just the "id" member is taken, which keeps a geometry's type and coordinates from
// turning into attributes. A null object adds nothing.
void CollectProperties(const JsonValue* object, PropertyList* list, bool onlyId) {
  if (!object || object->kind != JsonValue::Kind::kObject) return;
  for (const auto& [key, value] : object->members) {
    if (onlyId && key != "id") continue;
    if (value.kind == JsonValue::Kind::kArray || value.kind == JsonValue::Kind::kObject) {
      std::string text;
      ScalarTexts(value, &text);
      // An array or object without any text inside is dropped, whereas an empty string or a null
      // directly under a key is kept as an empty value.
      if (!text.empty()) list->emplace_back(key, text);
    } else if (value.kind == JsonValue::Kind::kString) {
      list->emplace_back(key, value.text);
    } else if (value.kind == JsonValue::Kind::kBool) {
      list->emplace_back(key, value.boolean ? "true" : "false");
    } else if (value.kind == JsonValue::Kind::kNull) {
      list->emplace_back(key, "");
    } else {
      list->emplace_back(key, NumberText(value));
    }
  }
}

// Keys in this list never become attributes. Some, such as "_stroke", "_lineCap" and
// "_iconAnchor", are listed only for that reason, as no element is set from them. A new style key
// has to be added here as well as to the writer, or it would come back as an attribute.
constexpr const char* kStyleKeys[] = {
    "name", "description", "_markerType", "_iconUrl", "_iconSize", "_iconAnchor", "_radius", "_color",
    "_opacity", "_weight", "_fillColor", "_fillOpacity", "_stroke", "_dashArray", "_lineCap", "_lineJoin",
    "_html", "_textColor", "_textFactor", "_colorB", "_opacityB", "_weightB", "_alpha", "_hideState",
    "_displayFlags"};

// The style texts of a feature and its other properties as attributes.
struct Style {
  // Holds at most one entry per key, which ReadProperties ensures, so Get may stop at the first
  // match.
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<ZQShape::Attribute> attributes;

  // Null means the key was absent, which differs from a key with an empty value. The pointer is
  // valid only while this Style lives and its texts don't change.
  const std::string* Get(const char* key) const {
    for (const auto& [k, v] : texts) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  // Treats an absent key like an empty value, for callers that don't need the difference.
  std::string Text(const char* key) const {
    const std::string* value = Get(key);
    return value ? *value : std::string();
  }
  // One of the three keys is enough; the values of the others then stay at the new element's
  // defaults.
  bool IsMultiLine() const { return Get("_colorB") || Get("_weightB") || Get("_opacityB"); }
};

Style ReadProperties(const PropertyList& list) {
  Style style;
  for (const auto& [key, value] : list) {
    if (key.empty()) continue;
    bool isStyle = false;
    for (const char* styleKey : kStyleKeys) isStyle = isStyle || key == styleKey;
    if (!isStyle) {
      style.attributes.emplace_back(plat::FromUtf8(key), plat::FromUtf8(value));
      continue;
    }
    // The last value of a repeated style key wins. Since a geometry's own properties are collected
    // after the feature's, they override them. Attributes are not merged: repeated keys stay as
    // separate entries in their order.
    bool replaced = false;
    for (auto& entry : style.texts) {
      if (entry.first == key) entry.second = value, replaced = true;
    }
    if (!replaced) style.texts.emplace_back(key, value);
  }
  return style;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// With a leading '#' the digits are red, green, blue and get swapped into the stored order:
// "#ff0000" becomes 0x0000FF. Without it, the hex digits are taken as already in stored order. A
// null opacity means opaque.
uint32_t ParseColor(const std::string& colour, const std::string* opacity) {
  uint32_t value = 0;
  if (!colour.empty() && colour[0] == '#') {
    const uint32_t rgb = static_cast<uint32_t>(std::strtoul(colour.c_str() + 1, nullptr, 16));
    value = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  } else if (!colour.empty()) {
    value = static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
  }
  const double alpha = opacity ? Number(*opacity) * 255 : 255;
  // The limits are applied before the cast because converting a negative or too large double to an
  // unsigned integer is undefined. An opacity of 1 or more gives 255, of 0 or less gives 0.
  const uint32_t byte = alpha <= 0 ? 0 : alpha >= 255 ? 255 : static_cast<uint32_t>(alpha);
  return (value & 0xFFFFFF) | byte << 24;
}

// The reverse of DashItem: "12, 6" answers 1 because 6 is less than 12, "3, 6" answers 2. Text
// without a comma means a solid line, 0.
int ParseDashArray(const std::string& text) {
  if (text.empty()) return 0;
  const long first = std::strtol(text.c_str(), nullptr, 10);
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return 0;
  return std::strtol(text.c_str() + comma + 1, nullptr, 10) < first ? 1 : 2;
}

// Style values that the feature gives; absent ones leave the defaults.
void SetNumber(const Style& s, const char* key, double* field) {
  // Only an absent key keeps the default; a value that is present but not a number sets 0, which
  // is what strtod answers for it.
  if (const std::string* text = s.Get(key)) *field = Number(*text);
}
void SetColor(const Style& s, const char* colourKey, const char* opacityKey, uint32_t* field) {
  const std::string* colour = s.Get(colourKey);
  const std::string* opacity = s.Get(opacityKey);
  if (!colour && !opacity) return;
  const uint32_t given = ParseColor(colour ? *colour : std::string(), opacity);
  // A colour alone keeps the element's opacity, an opacity alone its colour.
  *field = (colour ? given & 0xFFFFFF : *field & 0xFFFFFF) | (opacity ? given & 0xFF000000u : *field & 0xFF000000u);
}
void SetDash(const Style& s, int* field) {
  if (const std::string* text = s.Get("_dashArray")) *field = ParseDashArray(*text);
}
void SetInt(const Style& s, const char* key, int* field) {
  if (const std::string* text = s.Get(key)) *field = static_cast<int>(std::strtol(text->c_str(), nullptr, 10));
}

bool IsPosition(const JsonValue& value) {
  return value.kind == JsonValue::Kind::kArray && value.items.size() > 1 && value.items[1].IsNumber();
}

// The third coordinate is optional and further ones are ignored. An entry that is missing or not a
// number leaves its field as the declaration of p left it.
_FPOINT ToPosition(const JsonValue& value) {
  _FPOINT p;
  double* fields[3] = {&p.x, &p.y, &p.z};
  for (size_t i = 0; i < 3 && i < value.items.size(); ++i) {
    if (value.items[i].IsNumber()) *fields[i] = value.items[i].number;
  }
  return p;
}

// Skips entries that are not positions instead of giving up on the whole list, so the result may
// be shorter than the input or empty. Callers check for empty before making an element.
std::vector<_FPOINT> PointList(const JsonValue& value) {
  std::vector<_FPOINT> points;
  for (const JsonValue& item : value.items) {
    if (IsPosition(item)) points.push_back(ToPosition(item));
  }
  return points;
}

// Serves polygon rings and the parts of a multi-part line alike. Lists without a usable position
// are dropped, so no ring in the result is empty.
std::vector<std::vector<_FPOINT>> RingList(const JsonValue& value) {
  std::vector<std::vector<_FPOINT>> rings;
  for (const JsonValue& item : value.items) {
    if (item.kind != JsonValue::Kind::kArray) continue;
    std::vector<_FPOINT> ring = PointList(item);
    if (!ring.empty()) rings.push_back(std::move(ring));
  }
  return rings;
}

// Turns one feature at a time into elements of the shape. It keeps a plain pointer, so the shape
// must outlive the reader. Malformed or unknown input adds nothing and raises no error, which lets
// the remaining features still be read.
class FeatureReader {
 public:
  explicit FeatureReader(ZQShape* shape) : shape_(shape) {}

  void ReadFeature(const JsonValue& feature) {
    if (feature.kind != JsonValue::Kind::kObject) return;
    const JsonValue* type = feature.Find("type");
    if (!type || type->kind != JsonValue::Kind::kString || type->text != "Feature") return;
    PropertyList list;
    CollectProperties(feature.Find("properties"), &list, false);
    const JsonValue* geometry = feature.Find("geometry");
    if (geometry && geometry->kind == JsonValue::Kind::kObject) ReadGeometry(*geometry, list);
  }

 private:
  // The list is taken by value, as the geometry's own id and properties are added to it here. The
  // order of the two calls below matters because later entries replace earlier style values.
  void ReadGeometry(const JsonValue& geometry, PropertyList list) {
    const JsonValue* type = geometry.Find("type");
    if (!type || type->kind != JsonValue::Kind::kString) return;
    CollectProperties(&geometry, &list, true);
    CollectProperties(geometry.Find("properties"), &list, false);
    const JsonValue* coordinates = geometry.Find("coordinates");
    if (!coordinates || coordinates->kind != JsonValue::Kind::kArray) return;
    const Style style = ReadProperties(list);
    const std::string& kind = type->text;
    if (kind == "Point") {
      if (IsPosition(*coordinates)) Add(MakeFromPosition(ToPosition(*coordinates), style), style);
    } else if (kind == "MultiPoint") {
      // Each position becomes an element of its own, and all of them share the style and
      // attributes of the feature.
      for (const _FPOINT& p : PointList(*coordinates)) Add(MakeFromPosition(p, style), style);
    } else if (kind == "LineString") {
      std::vector<_FPOINT> points = PointList(*coordinates);
      if (!points.empty()) AddLines({std::move(points)}, style);
    } else if (kind == "MultiLineString") {
      std::vector<std::vector<_FPOINT>> parts = RingList(*coordinates);
      if (!parts.empty()) AddLines(std::move(parts), style);
    } else if (kind == "Polygon") {
      std::vector<std::vector<_FPOINT>> rings = RingList(*coordinates);
      // Only the first ring, the outline in GeoJSON, is kept, since a ZQPolygon has a single ring;
      // further rings, which GeoJSON uses for holes, are ignored.
      if (!rings.empty()) AddPolygon(std::move(rings[0]), style);
    } else if (kind == "MultiPolygon") {
      for (const JsonValue& polygon : coordinates->items) {
        if (polygon.kind != JsonValue::Kind::kArray) continue;
        std::vector<std::vector<_FPOINT>> rings = RingList(polygon);
        if (!rings.empty()) AddPolygon(std::move(rings[0]), style);
      }
    }
  }

  std::unique_ptr<Element> MakeFromPosition(const _FPOINT& position, const Style& s) {
    const std::string marker = s.Text("_markerType");
    // Any other marker type, including none at all, makes a ZQPoint.
    if (marker == "CircleMarker" || marker == "Circle") {
      std::unique_ptr<ZQShape::ZQCircle> circle = marker == "Circle" ? std::make_unique<ZQShape::ZQCircle>()
                                                                     : std::make_unique<ZQShape::ZQCircleMarker>();
      circle->Center = position;
      SetNumber(s, "_radius", &circle->Radial);
      SetNumber(s, "_weight", &circle->Width);
      SetColor(s, "_color", "_opacity", &circle->LineColor);
      SetColor(s, "_fillColor", "_fillOpacity", &circle->FillColor);
      if (marker == "Circle") SetDash(s, &circle->DashType);
      return circle;
    }
    auto point = std::make_unique<ZQShape::ZQPoint>();
    point->Position = position;
    const std::string url = s.Text("_iconUrl");
    if (!url.empty()) point->Url = plat::FromUtf8(url);
    const std::string size = s.Text("_iconSize").substr(0, 255);
    if (!size.empty()) {
      char* end = nullptr;
      const long first = std::strtol(size.c_str() + size.find_first_not_of(" ,\t\r\n"), &end, 10);
      const long second = std::strtol(end + std::strspn(end, " ,\t\r\n"), nullptr, 10);
      // Both numbers must be positive for the size to count, but only the first sets the factor:
      // "30 30" gives 1.5. Otherwise the point keeps its default factor.
      if (first > 0 && second > 0) point->Factor = first / 20.0;
    }
    const std::string textColor = s.Text("_textColor");
    // The null opacity makes the text colour opaque; the writer stores no opacity for it.
    if (!textColor.empty()) point->TextColor = ParseColor(textColor, nullptr);
    const std::string textFactor = s.Text("_textFactor");
    if (!textFactor.empty()) point->TextFactor = Number(textFactor) / 20;
    point->Label = plat::FromUtf8(s.Text("_html"));
    SetInt(s, "_alpha", &point->Alpha);
    return point;
  }

  // A multi-part style keeps all parts in one element. Without it each part becomes a separate
  // ZQLine with the same style, name and attributes.
  void AddLines(std::vector<std::vector<_FPOINT>> parts, const Style& s) {
    if (s.IsMultiLine()) {
      auto line = std::make_unique<ZQShape::ZQMLine>();
      line->Parts = std::move(parts);
      SetNumber(s, "_weight", &line->WidthF);
      SetNumber(s, "_weightB", &line->WidthB);
      SetColor(s, "_color", "_opacity", &line->ColorF);
      SetColor(s, "_colorB", "_opacityB", &line->ColorB);
      SetDash(s, &line->DashType);
      Add(std::move(line), s);
      return;
    }
    for (auto& part : parts) {
      auto line = std::make_unique<ZQShape::ZQLine>();
      line->Points = std::move(part);
      SetNumber(s, "_weight", &line->Width);
      SetColor(s, "_color", "_opacity", &line->Color);
      SetDash(s, &line->DashType);
      Add(std::move(line), s);
    }
  }

  void AddPolygon(std::vector<_FPOINT> ring, const Style& s) {
    auto polygon = std::make_unique<ZQShape::ZQPolygon>();
    polygon->Ring = std::move(ring);
    SetNumber(s, "_weight", &polygon->Width);
    SetColor(s, "_color", "_opacity", &polygon->LineColor);
    SetColor(s, "_fillColor", "_fillOpacity", &polygon->FillColor);
    SetDash(s, &polygon->DashType);
    Add(std::move(polygon), s);
  }

  // The common last step for every element kind: it fills the fields they share and hands
  // ownership to the shape. Name and description are always assigned, so absent ones end up empty.
  // Attributes are copied, not moved, because one style can serve several elements.
  void Add(std::unique_ptr<Element> element, const Style& s) {
    element->Description = plat::FromUtf8(s.Text("description"));
    element->Name = plat::FromUtf8(s.Text("name"));
    element->Attributes = s.attributes;
    SetInt(s, "_hideState", &element->HideState);
    SetInt(s, "_displayFlags", &element->DisplayFlags);
    shape_->AddElement(std::move(element));
  }

  ZQShape* shape_;
};

}  // namespace

// Appends to out without clearing it, which SaveBinary relies on to put its byte order mark first.
// Elements whose Live is not 1 are left out.
int ZQShape::WriteGeoJson(std::string* out) const {
  *out += "{ \"type\": \"FeatureCollection\", \"features\": [ ";
  bool first = true;
  for (const auto& element : m_elements) {
    if (element->Live != 1) continue;
    Items items;
    std::string type, coordinates;
    if (!FeatureParts(*element, &items, &type, &coordinates)) continue;
    // The comma goes in front of a feature, and only once the feature is known to be written.
    // Skipped elements, at the start or the end, therefore can't leave a stray comma behind.
    if (!first) *out += ",\r\n";
    first = false;
    *out += "{ \"type\": \"Feature\", \"properties\": {" + items.Get() + " }, \"geometry\": { \"type\": \"" + type +
            "\", \"coordinates\": " + coordinates + " } }\r\n";
  }
  *out += "]\r\n}\r\n";
  return 1;
}

int ZQShape::SaveBinary(CFile* file, int*, QyProgress*) {
  // The UTF-8 byte order mark opens the file; ReadGeoJson strips it again. SaveToBytes writes the
  // same text without it.
  std::string text = "\xEF\xBB\xBF";
  WriteGeoJson(&text);
  file->Write(text.data(), static_cast<unsigned>(text.size()));
  return 1;
}

int ZQShape::SaveToBytes(std::vector<uint8_t>* bytes) const {
  std::string text;
  WriteGeoJson(&text);
  bytes->assign(text.begin(), text.end());
  return static_cast<int>(bytes->size());
}

int ZQShape::LoadFromBytes(const std::vector<uint8_t>& bytes) {
  // The sketch is emptied before parsing, so text that fails to parse leaves it empty.
  DeleteAll();
  return ReadGeoJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr);
}

// Adds to the elements already present. Answers 0 only when the text is not valid JSON; a valid
// text without features answers 1 and adds nothing.
int ZQShape::ReadGeoJson(std::string_view text, QyProgress* progress) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  JsonValue root;
  if (!ParseJson(text, &root)) return 0;
  if (root.kind != JsonValue::Kind::kObject) return 1;
  FeatureReader reader(this);
  for (const auto& [key, value] : root.members) {
    if (key != "features" || value.kind != JsonValue::Kind::kArray) continue;
    const int64_t count = static_cast<int64_t>(value.items.size());
    for (int64_t i = 0; i < count; ++i) {
      // A non-zero answer from SetProgress ends the reading early. The features read so far stay
      // in the sketch and the result is still 1.
      if (progress && progress->SetProgress(i, count)) return 1;
      reader.ReadFeature(value.items[static_cast<size_t>(i)]);
    }
  }
  return 1;
}

int ZQShape::OpenFile(const std::u16string& path, int*, QyProgress* progress) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return 0;
  const uint64_t length = file->GetLength();
  std::string text(static_cast<size_t>(length), '\0');
  file->Seek(0, 0);
  // A short read answers 0 before anything is parsed, so the sketch stays as it was. An empty file
  // skips the read and goes to the parser as empty text.
  if (length && file->Read(text.data(), static_cast<unsigned>(length)) != length) return 0;
  return ReadGeoJson(text, progress);
}
