// An SXF drawing of AP202 entities (".p21" without feature comments), read
// into the same features as the feature comments give:
// - curves drawn by ANNOTATION_CURVE_OCCURRENCE: a trimmed LINE or a POLYLINE
//   gives a line or polyline, a CIRCLE a circle or (trimmed) an arc, an
//   ELLIPSE an ellipse or an elliptic arc, a B_SPLINE_CURVE_WITH_KNOTS a
//   spline, a COMPOSITE_CURVE its segments;
// - texts drawn by ANNOTATION_TEXT_OCCURRENCE of TEXT_LITERAL(_WITH_EXTENT);
// - areas drawn by ANNOTATION_FILL_AREA_OCCURRENCE of ANNOTATION_FILL_AREA:
//   each boundary a composite curve (the first the outer one, the others
//   holes), filled by the FILL_AREA_STYLE_COLOUR or the hatch lines of the
//   FILL_AREA_STYLE_HATCHING of its FILL_AREA_STYLE;
// - areas filled by an EXTERNALLY_DEFINED_HATCH_STYLE: externally defined
//   hatches of its name; by FILL_AREA_STYLE_TILES: tiles of the name of its
//   first tile, repeated along its TWO_DIRECTION_REPEAT_FACTOR from the
//   occurrence's target point at its scale, in the colour of a
//   FILL_AREA_STYLE_COLOUR beside it;
// - ANNOTATION_SYMBOL_OCCURRENCE of a DEFINED_SYMBOL at its SYMBOL_TARGET:
//   a point marker of a PRE_DEFINED_POINT_MARKER_SYMBOL "sxf_marker_<code>",
//   an externally defined symbol of an EXTERNALLY_DEFINED_SYMBOL (coloured by
//   its SYMBOL_STYLE unless that is named "source colours");
// - LEADER_DIRECTED_CALLOUT: a label of its LEADER_CURVE, LEADER_TERMINATOR
//   ("sxf_arrow_<code>") and text, a balloon when it holds a circle too;
// - LINEAR_, CURVE_, ANGULAR_, RADIUS_ and DIAMETER_DIMENSION: the
//   dimension of its DIMENSION_CURVE (a trimmed line, for an arc length or
//   an angle a trimmed circle), PROJECTION_CURVEs ("projection line 1" and
//   "2", three points each), DIMENSION_CURVE_TERMINATORs
//   ("sxf_arrow_<code>_<code>", the origin's first) and the value's text;
// - the title block: a DRAWING_REVISION with DRAUGHTING_TITLEs (the role in
//   the second field), its DRAWING_DEFINITION and the CALENDAR_DATE;
// - composite figures: a REPRESENTATION_MAP's representation becomes a
//   figure of its occurrences (named as the representation, of kind 1 or,
//   in a context named "ground", 2 for a PRESENTATION_VIEW, 4 for a
//   DRAUGHTING_SYMBOL_REPRESENTATION, 3 for any other), and each
//   MAPPED_ITEM of it a placement at its target (AXIS2_PLACEMENT_2D, or a
//   CARTESIAN_TRANSFORMATION_OPERATOR_2D with its scale);
// - their styles: CURVE_STYLE (DRAUGHTING_PRE_DEFINED_CURVE_FONT or
//   CURVE_STYLE_FONT, the width, DRAUGHTING_PRE_DEFINED_COLOUR or
//   COLOUR_RGB), the text style's box height, width and colour;
// - layers from PRESENTATION_LAYER_ASSIGNMENT, the sheet from
//   DRAWING_SHEET_REVISION and its size from PRESENTATION_SIZE.
// User colours, line types and fonts take their codes in the order the
// file defines them.
// Lengths are millimetres and parameters of circles and ellipses radians.
// An instance that does not parse, an entity not among those read or
// taken as context, and an occurrence whose geometry cannot be read are
// errors of the error list; the rest of the drawing is read.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "exchange/cad/sxflib/sxf_drawing.h"
#include "exchange/cad/sxflib/sxf_text.h"
#include "exchange/cad/sxflib/sxf_part21_scan.h"
#include "foundation/qy_codepage.h"

namespace sxflib {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = 180.0 / kPi;

// Entities read for what they describe or taken as the drawing's context.
const std::set<std::string>& KnownEntities() {
  static const std::set<std::string> names = {
      "CARTESIAN_POINT", "DIRECTION", "VECTOR", "AXIS2_PLACEMENT_2D", "LINE", "POLYLINE", "CIRCLE", "ELLIPSE",
      "TRIMMED_CURVE", "B_SPLINE_CURVE_WITH_KNOTS", "B_SPLINE_CURVE", "BOUNDED_CURVE", "CURVE",
      "GEOMETRIC_REPRESENTATION_ITEM", "REPRESENTATION_ITEM", "COMPOSITE_CURVE", "COMPOSITE_CURVE_SEGMENT",
      "ANNOTATION_CURVE_OCCURRENCE", "ANNOTATION_TEXT_OCCURRENCE", "STYLED_ITEM", "ANNOTATION_OCCURRENCE",
      "PRESENTATION_STYLE_ASSIGNMENT", "CURVE_STYLE", "CURVE_STYLE_FONT", "CURVE_STYLE_FONT_PATTERN",
      "DRAUGHTING_PRE_DEFINED_CURVE_FONT", "PRE_DEFINED_CURVE_FONT", "COLOUR_RGB", "DRAUGHTING_PRE_DEFINED_COLOUR",
      "PRE_DEFINED_COLOUR", "TEXT_LITERAL", "TEXT_LITERAL_WITH_EXTENT", "PLANAR_EXTENT", "TEXT_STYLE",
      "TEXT_STYLE_WITH_BOX_CHARACTERISTICS", "TEXT_STYLE_FOR_DEFINED_FONT", "DRAUGHTING_PRE_DEFINED_TEXT_FONT",
      "PRE_DEFINED_TEXT_FONT", "EXTERNALLY_DEFINED_TEXT_FONT", "EXTERNAL_SOURCE", "PRESENTATION_LAYER_ASSIGNMENT",
      "PRESENTATION_LAYER_USAGE", "INVISIBILITY", "DRAWING_SHEET_REVISION", "DRAWING_REVISION",
      "DRAWING_DEFINITION", "DRAWING_SHEET_REVISION_USAGE", "DRAWING_SHEET_LAYOUT", "PRESENTATION_VIEW",
      "PRESENTATION_SIZE", "PLANAR_BOX", "ANNOTATION_FILL_AREA", "ANNOTATION_FILL_AREA_OCCURRENCE", "FILL_AREA_STYLE",
      "FILL_AREA_STYLE_COLOUR", "FILL_AREA_STYLE_HATCHING", "ONE_DIRECTION_REPEAT_FACTOR",
      "CARTESIAN_TRANSFORMATION_OPERATOR_2D", "CARTESIAN_TRANSFORMATION_OPERATOR", "SYMBOL_REPRESENTATION",
      "SYMBOL_REPRESENTATION_MAP", "DRAUGHTING_SYMBOL_REPRESENTATION", "AREA_IN_SET", "PRESENTATION_SET", "MAPPED_ITEM",
      "REPRESENTATION_MAP", "GEOMETRIC_REPRESENTATION_CONTEXT", "GLOBAL_UNIT_ASSIGNED_CONTEXT",
      "REPRESENTATION_CONTEXT", "LENGTH_UNIT", "NAMED_UNIT", "SI_UNIT", "PLANE_ANGLE_UNIT",
      "DIMENSIONAL_EXPONENTS", "CONVERSION_BASED_UNIT", "PLANE_ANGLE_MEASURE_WITH_UNIT", "MEASURE_WITH_UNIT",
      "LENGTH_MEASURE_WITH_UNIT", "DRAUGHTING_TITLE", "DRAUGHTING_APPROVAL_ASSIGNMENT", "APPROVAL",
      "APPROVAL_STATUS", "PERSON_AND_ORGANIZATION", "PERSON", "ORGANIZATION", "DATE_AND_TIME", "CALENDAR_DATE",
      "LOCAL_TIME", "COORDINATED_UNIVERSAL_TIME_OFFSET", "PRODUCT_DEFINITION", "PRODUCT",
      "PRODUCT_DEFINITION_FORMATION", "PRODUCT_DEFINITION_CONTEXT", "PRODUCT_CONTEXT", "APPLICATION_CONTEXT",
      "APPLICATION_PROTOCOL_DEFINITION", "MECHANICAL_CONTEXT", "DESIGN_CONTEXT", "DRAUGHTING_MODEL",
      "SHAPE_REPRESENTATION", "REPRESENTATION", "SYMBOL_COLOUR", "PRESENTATION_REPRESENTATION",
      "PRESENTATION_AREA", "SHAPE_DEFINITION_REPRESENTATION", "PRODUCT_DEFINITION_SHAPE",
      "DRAUGHTING_SUBFIGURE_REPRESENTATION", "TEXT_STYLE_WITH_SPACING", "ANNOTATION_SYMBOL_OCCURRENCE",
      "ANNOTATION_SYMBOL", "DEFINED_SYMBOL", "SYMBOL_TARGET", "SYMBOL_STYLE", "PRE_DEFINED_POINT_MARKER_SYMBOL",
      "PRE_DEFINED_TERMINATOR_SYMBOL", "PRE_DEFINED_SYMBOL", "EXTERNALLY_DEFINED_SYMBOL",
      "EXTERNALLY_DEFINED_HATCH_STYLE", "DRAUGHTING_CALLOUT", "LEADER_DIRECTED_CALLOUT", "LEADER_CURVE",
      "LEADER_TERMINATOR", "DIMENSION_CURVE_DIRECTED_CALLOUT", "LINEAR_DIMENSION", "CURVE_DIMENSION",
      "ANGULAR_DIMENSION", "RADIUS_DIMENSION", "DIAMETER_DIMENSION", "DIMENSION_CURVE", "PROJECTION_CURVE",
      "DIMENSION_CURVE_TERMINATOR", "TERMINATOR_SYMBOL", "DRAUGHTING_TITLE", "FILL_AREA_STYLE_TILES",
      "TWO_DIRECTION_REPEAT_FACTOR", "EXTERNALLY_DEFINED_TILE", "PRE_DEFINED_TILE"};
  return names;
}

struct Point {
  double x = 0, y = 0;
};

// An element's layer, colour, line type and width codes.
struct Style {
  int32_t layer = 0, colour = 1, lineType = 1, width = 1;
  // Texts: the font code and the box's height, width, slant.
  int32_t font = 0;
  double height = 0, boxWidth = 0, slant = 0, spacing = 0;
  // Symbols: drawn in their own colours.
  bool ownColours = false;
};

// Draughting callouts whose contents are read with them. The contents of
// other callouts are read on their own: their texts as texts, their
// dimension, projection and leader curves as curves.
bool IsCallout(std::string_view name) {
  return name == "LEADER_DIRECTED_CALLOUT" || name == "LINEAR_DIMENSION" || name == "CURVE_DIMENSION" ||
         name == "ANGULAR_DIMENSION" || name == "RADIUS_DIMENSION" || name == "DIAMETER_DIMENSION";
}
bool IsCurveOccurrence(std::string_view name) {
  return name == "ANNOTATION_CURVE_OCCURRENCE" || name == "DIMENSION_CURVE" || name == "PROJECTION_CURVE" ||
         name == "LEADER_CURVE";
}

class P21Reader {
 public:
  P21Reader(const Part21File& file, Drawing& drawing) : file_(file), drawing_(drawing) {}

  void Read() {
    instances_.reserve(file_.instances.size());
    for (const Part21Piece& piece : file_.instances) {
      Part21Instance instance;
      std::u16string reason;
      if (!ParsePart21Instance(piece.text, instance, &reason)) {
        drawing_.Error(piece.line, 0, "", reason + u"。読み飛ばしました");
        continue;
      }
      if (byId_.count(instance.id)) {
        drawing_.Error(piece.line, static_cast<int32_t>(instance.id), "",
                       u"インスタンス番号が重なっています。読み飛ばしました");
        continue;
      }
      lines_[instance.id] = piece.line;
      byId_[instance.id] = instances_.size();
      instances_.push_back(std::move(instance));
    }
    for (const Part21Instance& instance : instances_)
      nextCurveId_ = std::max<int64_t>(nextCurveId_, std::min<int64_t>(instance.id, 1 << 30));
    for (const Part21Instance& instance : instances_)
      for (const Part21Record& record : instance.records)
        if (!KnownEntities().count(record.name))
          Error(instance, record.name, u"このエンティティは読めません。読み飛ばしました");
    Layers();
    Tables();
    StyledItems();
    Sheet();
  }

 private:
  void Error(const Part21Instance& instance, std::string_view entity, const std::u16string& what) {
    drawing_.Error(lines_[instance.id], static_cast<int32_t>(instance.id), entity, what);
  }

  const Part21Instance* Get(int64_t id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &instances_[found->second];
  }
  // The parameters of record `name` of instance `id`, null when it has none.
  const std::vector<Part21Value>* Params(int64_t id, std::string_view name) const {
    const Part21Instance* instance = Get(id);
    if (instance == nullptr) return nullptr;
    for (const Part21Record& record : instance->records)
      if (record.name == name) return &record.params;
    return nullptr;
  }
  const std::vector<Part21Value>* Params(const Part21Value& value, std::string_view name) const {
    return value.kind == Part21Value::kReference ? Params(value.reference, name) : nullptr;
  }
  static bool Number(const Part21Value& value, double* out) {
    const Part21Value* v = &value;
    if (v->kind == Part21Value::kTyped && v->items.size() == 1) v = &v->items[0];
    if (v->kind != Part21Value::kNumber) return false;
    std::string text = v->text;
    if (!text.empty() && text.front() == '+') text.erase(0, 1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    return result.ec == std::errc() && std::isfinite(*out);
  }
  bool PointOf(const Part21Value& value, Point* out) const {
    const auto* p = Params(value, "CARTESIAN_POINT");
    if (p == nullptr || p->size() < 2 || (*p)[1].kind != Part21Value::kList || (*p)[1].items.size() < 2) return false;
    return Number((*p)[1].items[0], &out->x) && Number((*p)[1].items[1], &out->y);
  }
  bool DirectionOf(const Part21Value& value, Point* out) const {
    const auto* p = Params(value, "DIRECTION");
    if (p == nullptr || p->size() < 2 || (*p)[1].kind != Part21Value::kList || (*p)[1].items.size() < 2) return false;
    return Number((*p)[1].items[0], &out->x) && Number((*p)[1].items[1], &out->y);
  }
  // An AXIS2_PLACEMENT_2D: its location and the angle of its reference
  // direction in radians (0 without one).
  bool PlacementOf(const Part21Value& value, Point* location, double* angle) const {
    const auto* p = Params(value, "AXIS2_PLACEMENT_2D");
    if (p == nullptr || p->size() < 2 || !PointOf((*p)[1], location)) return false;
    *angle = 0;
    Point direction;
    if (p->size() >= 3 && DirectionOf((*p)[2], &direction) && (direction.x != 0 || direction.y != 0))
      *angle = std::atan2(direction.y, direction.x);
    return true;
  }
  static std::string Text(const Part21Value& value) {
    return value.kind == Part21Value::kString ? value.text : std::string();
  }

  // ---- Tables ----

  void Layers() {
    for (const Part21Instance& instance : instances_) {
      for (const Part21Record& record : instance.records) {
        if (record.name != "PRESENTATION_LAYER_ASSIGNMENT" || record.params.size() < 3) continue;
        StoredFeature layer = Table(kTableLayer);
        layer.PutText(layer.layout->fields[0].offset, Text(record.params[0]));
        layer.PutInt(layer.layout->fields[1].offset, 1);
        const int32_t code = static_cast<int32_t>(drawing_.tables[kTableLayer].size()) + 1;
        drawing_.tables[kTableLayer].push_back(TableRecord{code, std::move(layer.bytes)});
        if (record.params[2].kind == Part21Value::kList)
          for (const Part21Value& item : record.params[2].items)
            if (item.kind == Part21Value::kReference) layerOf_.emplace(item.reference, code);
      }
    }
    // Hidden layers.
    for (const Part21Instance& instance : instances_) {
      const auto* p = Params(instance.id, "INVISIBILITY");
      if (p == nullptr || p->empty() || (*p)[0].kind != Part21Value::kList) continue;
      for (const Part21Value& item : (*p)[0].items) {
        if (item.kind != Part21Value::kReference) continue;
        const auto* layer = Params(item.reference, "PRESENTATION_LAYER_ASSIGNMENT");
        if (layer == nullptr) continue;
        for (TableRecord& r : drawing_.tables[kTableLayer]) {
          const std::string name(reinterpret_cast<const char*>(r.bytes.data()));
          if (!layer->empty() && name == Text((*layer)[0])) std::memset(r.bytes.data() + 260, 0, 4);
        }
      }
    }
  }

  StoredFeature Table(int code) const {
    StoredFeature f;
    f.layout = LayoutOfTable(code);
    f.bytes.assign(static_cast<size_t>(f.layout->size), 0);
    return f;
  }

  // User colours, line types and fonts in the order of the file, used or
  // not; callout contents and the titles of drawing revisions noted.
  void Tables() {
    for (const Part21Instance& instance : instances_) {
      Part21Value self;
      self.kind = Part21Value::kReference;
      self.reference = instance.id;
      for (const Part21Record& record : instance.records) {
        if (record.name == "COLOUR_RGB") ColourCode(self);
        else if (record.name == "CURVE_STYLE_FONT") LineTypeCode(self);
        else if (record.name == "DRAUGHTING_PRE_DEFINED_TEXT_FONT" || record.name == "PRE_DEFINED_TEXT_FONT" ||
                 record.name == "EXTERNALLY_DEFINED_TEXT_FONT")
          FontCode(self);
        else if (IsCallout(record.name) && record.params.size() >= 2 && record.params[1].kind == Part21Value::kList)
          for (const Part21Value& item : record.params[1].items)
            if (item.kind == Part21Value::kReference) inCallout_.insert(item.reference);
        if (record.name == "DRAUGHTING_TITLE" && record.params.size() >= 3 && record.params[0].kind == Part21Value::kList)
          for (const Part21Value& item : record.params[0].items)
            if (item.kind == Part21Value::kReference) titles_[item.reference].push_back(&record.params);
        if (record.name == "CALENDAR_DATE" && date_ == nullptr) date_ = &record.params;
      }
    }
  }

  int32_t ColourCode(const Part21Value& value) {
    if (const auto* p = Params(value, "DRAUGHTING_PRE_DEFINED_COLOUR"); p && !p->empty()) {
      std::string name = Text((*p)[0]);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::vector<std::string_view>& names = PredefinedColourNames();
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i + 1);
      return 1;
    }
    if (const auto* p = Params(value, "COLOUR_RGB"); p && p->size() >= 4) {
      double rgb[3] = {};
      for (int i = 0; i < 3; ++i) Number((*p)[static_cast<size_t>(i) + 1], &rgb[i]);
      const int key = static_cast<int>(value.reference);
      if (auto found = userColour_.find(key); found != userColour_.end()) return found->second;
      StoredFeature colour = Table(kTableUserColour);
      for (int i = 0; i < 3; ++i)
        colour.PutInt(4 * i, static_cast<int32_t>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255)));
      const int32_t code = kFirstUserColour + static_cast<int32_t>(drawing_.tables[kTableUserColour].size());
      drawing_.tables[kTableUserColour].push_back(TableRecord{code, std::move(colour.bytes)});
      return userColour_[key] = code;
    }
    return 1;
  }

  int32_t LineTypeCode(const Part21Value& value) {
    for (const char* entity : {"DRAUGHTING_PRE_DEFINED_CURVE_FONT", "PRE_DEFINED_CURVE_FONT"}) {
      if (const auto* p = Params(value, entity); p && !p->empty()) {
        const std::string name = Text((*p)[0]);
        const std::vector<std::string_view>& names = PredefinedLineTypeNames();
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == name) return static_cast<int32_t>(i + 1);
        return 1;
      }
    }
    if (const auto* p = Params(value, "CURVE_STYLE_FONT"); p && p->size() >= 2) {
      const int key = static_cast<int>(value.reference);
      if (auto found = userLineType_.find(key); found != userLineType_.end()) return found->second;
      StoredFeature type = Table(kTableUserLineType);
      type.PutText(0, Text((*p)[0]));
      int32_t segments = 0;
      if ((*p)[1].kind == Part21Value::kList) {
        for (const Part21Value& pattern : (*p)[1].items) {
          const auto* pp = Params(pattern, "CURVE_STYLE_FONT_PATTERN");
          if (pp == nullptr || pp->size() < 2) continue;
          for (int k = 0; k < 2 && segments < 8; ++k) {
            double length = 0;
            Number((*pp)[static_cast<size_t>(k)], &length);
            type.PutDouble(264 + 8 * segments++, length);
          }
        }
      }
      type.PutInt(260, segments);
      const int32_t code = kFirstUserLineType + static_cast<int32_t>(drawing_.tables[kTableUserLineType].size());
      drawing_.tables[kTableUserLineType].push_back(TableRecord{code, std::move(type.bytes)});
      return userLineType_[key] = code;
    }
    return 1;
  }

  int32_t WidthCode(const Part21Value& value) {
    double width = 0;
    const Part21Value* v = &value;
    if (v->kind == Part21Value::kReference) {
      const auto* p = Params(v->reference, "LENGTH_MEASURE_WITH_UNIT");
      if (p == nullptr || p->empty()) return 1;
      v = &(*p)[0];
    }
    if (!Number(*v, &width)) return 1;
    const std::vector<double>& widths = PredefinedWidths();
    for (size_t i = 0; i < widths.size(); ++i)
      if (std::fabs(widths[i] - width) < 1e-9) return static_cast<int32_t>(i + 1);
    for (const TableRecord& r : drawing_.tables[kTableLineWidth]) {
      double known = 0;
      std::memcpy(&known, r.bytes.data(), 8);
      if (std::fabs(known - width) < 1e-9) return r.code;
    }
    StoredFeature table = Table(kTableLineWidth);
    table.PutDouble(0, width);
    int32_t code = kFirstUserWidth;
    for (const TableRecord& r : drawing_.tables[kTableLineWidth]) code = std::max(code, r.code + 1);
    drawing_.tables[kTableLineWidth].push_back(TableRecord{code, std::move(table.bytes)});
    return code;
  }

  int32_t FontCode(const Part21Value& value) {
    std::string name;
    for (const char* entity : {"DRAUGHTING_PRE_DEFINED_TEXT_FONT", "PRE_DEFINED_TEXT_FONT", "EXTERNALLY_DEFINED_TEXT_FONT"})
      if (const auto* p = Params(value, entity); p && !p->empty()) name = Text((*p)[0]);
    if (name.empty()) return 0;
    if (auto found = fontCode_.find(name); found != fontCode_.end()) return found->second;
    StoredFeature font = Table(kTableTextFont);
    font.PutText(0, name);
    const int32_t code = static_cast<int32_t>(drawing_.tables[kTableTextFont].size()) + 1;
    drawing_.tables[kTableTextFont].push_back(TableRecord{code, std::move(font.bytes)});
    return fontCode_[name] = code;
  }

  // The style of an occurrence from its presentation style assignments.
  Style StyleOf(const Part21Instance& occurrence, const std::vector<Part21Value>& params) {
    Style style;
    // The layer names the occurrence, or the curve or text it draws.
    if (auto found = layerOf_.find(occurrence.id); found != layerOf_.end()) style.layer = found->second;
    else if (params.size() >= 3 && params[2].kind == Part21Value::kReference)
      if (auto item = layerOf_.find(params[2].reference); item != layerOf_.end()) style.layer = item->second;
    if (params.size() < 2 || params[1].kind != Part21Value::kList) return style;
    for (const Part21Value& assignment : params[1].items) {
      const auto* psa = Params(assignment, "PRESENTATION_STYLE_ASSIGNMENT");
      if (psa == nullptr || psa->empty() || (*psa)[0].kind != Part21Value::kList) continue;
      for (const Part21Value& s : (*psa)[0].items) {
        if (const auto* curve = Params(s, "CURVE_STYLE"); curve && curve->size() >= 4) {
          style.lineType = LineTypeCode((*curve)[1]);
          style.width = WidthCode((*curve)[2]);
          style.colour = ColourCode((*curve)[3]);
        }
        if (const auto* spacing = Params(s, "TEXT_STYLE_WITH_SPACING"); spacing && spacing->size() >= 3)
          Number((*spacing)[2], &style.spacing);
        if (const auto* symbol = Params(s, "SYMBOL_STYLE"); symbol && symbol->size() >= 2) {
          if (const auto* c = Params((*symbol)[1], "SYMBOL_COLOUR"); c && !c->empty()) style.colour = ColourCode((*c)[0]);
          style.ownColours = Text((*symbol)[0]) == "source colours";
        }
        for (const char* entity : {"TEXT_STYLE_WITH_BOX_CHARACTERISTICS", "TEXT_STYLE_WITH_SPACING", "TEXT_STYLE"}) {
          const auto* text = Params(s, entity);
          if (text == nullptr || text->size() < 2) continue;
          if (const auto* font = Params((*text)[1], "TEXT_STYLE_FOR_DEFINED_FONT"); font && !font->empty())
            style.colour = ColourCode((*font)[0]);
          if (text->size() >= 3 && (*text)[2].kind == Part21Value::kList) {
            for (const Part21Value& box : (*text)[2].items) {
              double v = 0;
              if (box.kind != Part21Value::kTyped || !Number(box, &v)) continue;
              if (box.text == "BOX_HEIGHT") style.height = v;
              else if (box.text == "BOX_WIDTH") style.boxWidth = v;
              else if (box.text == "BOX_SLANT_ANGLE") style.slant = v * kDegree;
            }
          }
        }
      }
    }
    return style;
  }

  // ---- Elements ----

  StoredFeature Element(std::string_view typeName, const Style& style, int64_t id) const {
    StoredFeature f;
    f.id = static_cast<int32_t>(id);
    f.layout = LayoutOfTypeName(typeName);
    f.bytes.assign(static_cast<size_t>(f.layout->size), 0);
    // Layer, colour, line type and width where the first four fields are
    // ints (a text's third is its font).
    bool styled = typeName != "TEXT" && f.layout->fields.size() >= 4;
    for (size_t i = 0; styled && i < 4; ++i) styled = f.layout->fields[i].kind == FieldKind::kInt;
    if (styled) {
      f.PutInt(0, style.layer);
      f.PutInt(4, style.colour);
      f.PutInt(8, style.lineType);
      f.PutInt(12, style.width);
    }
    return f;
  }
  static void Put(StoredFeature& f, size_t field, double value) { f.PutDouble(f.layout->fields[field].offset, value); }
  static void PutI(StoredFeature& f, size_t field, int32_t value) { f.PutInt(f.layout->fields[field].offset, value); }
  static void PutArrays(StoredFeature& f, size_t field, const std::vector<Point>& points) {
    StoredArray xs, ys;
    xs.offset = f.layout->fields[field].offset;
    ys.offset = f.layout->fields[field + 1].offset;
    for (const Point& p : points) {
      xs.doubles.push_back(p.x);
      ys.doubles.push_back(p.y);
    }
    f.arrays.push_back(std::move(xs));
    f.arrays.push_back(std::move(ys));
  }

  void StyledItems() {
    Figures();
    for (const Part21Instance& instance : instances_)
      if (!inFigure_.count(instance.id) && !inCallout_.count(instance.id)) Occurrence(instance, sheetItems_);
  }

  // One occurrence into `into`; false when it is none.
  void Occurrence(const Part21Instance& instance, std::vector<StoredFeature>& into) {
    target_ = &into;
    for (const Part21Record& record : instance.records) {
      if (IsCallout(record.name)) {
        if (!Callout(instance, record)) Error(instance, record.name, u"引出線や寸法が読めません。読み飛ばしました");
        continue;
      }
      if (record.name == "DRAWING_REVISION") {
        TitleBlock(instance, record.params);
        continue;
      }
      if (record.params.size() < 3) continue;
      if (record.name == "ANNOTATION_SYMBOL_OCCURRENCE") {
        if (!Symbol(instance, record.params)) Error(instance, record.name, u"記号が読めません。読み飛ばしました");
      } else if (IsCurveOccurrence(record.name)) {
        const Style style = StyleOf(instance, record.params);
        if (!Curve(instance, record.params[2], style, 0))
          Error(instance, record.name, u"線の形が読めません。読み飛ばしました");
      } else if (record.name == "ANNOTATION_TEXT_OCCURRENCE") {
        const Style style = StyleOf(instance, record.params);
        if (!TextOf(instance, record.params[2], style)) Error(instance, record.name, u"文字が読めません。読み飛ばしました");
      } else if (record.name == "ANNOTATION_FILL_AREA_OCCURRENCE") {
        if (!FillArea(instance, record.params)) Error(instance, record.name, u"面の形が読めません。読み飛ばしました");
      } else if (record.name == "MAPPED_ITEM") {
        if (!Placement(instance, record.params)) Error(instance, record.name, u"複合図形の配置が読めません。読み飛ばしました");
      }
    }
  }

  // ---- Composite figures ----

  // Every representation a REPRESENTATION_MAP maps becomes a figure of its
  // occurrences, before the sheet's elements are read.
  void Figures() {
    for (const Part21Instance& instance : instances_) {
      const auto* map = Params(instance.id, "REPRESENTATION_MAP");
      if (map == nullptr || map->size() < 2) continue;
      const Part21Value& representation = (*map)[1];
      if (representation.kind != Part21Value::kReference) continue;
      const std::vector<Part21Value>* rep = nullptr;
      FigureOf figure;
      for (const char* entity : {"SYMBOL_REPRESENTATION", "DRAUGHTING_SYMBOL_REPRESENTATION",
                                 "DRAUGHTING_SUBFIGURE_REPRESENTATION", "PRESENTATION_VIEW", "REPRESENTATION",
                                 "SHAPE_REPRESENTATION"}) {
        if ((rep = Params(representation, entity)) == nullptr) continue;
        const std::string_view name = entity;
        if (name == "DRAUGHTING_SYMBOL_REPRESENTATION") figure.kind = 4;
        if (name == "PRESENTATION_VIEW") {
          const auto* context = rep->size() >= 3 ? Params((*rep)[2], "REPRESENTATION_CONTEXT") : nullptr;
          figure.kind = context && !context->empty() && Text((*context)[0]) == "ground" ? 2 : 1;
        }
        break;
      }
      if (rep == nullptr || rep->size() < 2 || (*rep)[1].kind != Part21Value::kList) continue;
      figure.name = Text((*rep)[0]);
      if (figure.name.empty()) figure.name = "FIGURE" + std::to_string(instance.id);
      for (const Part21Value& item : (*rep)[1].items)
        if (item.kind == Part21Value::kReference) inFigure_.insert(item.reference);
      figure.items = &(*rep)[1];
      figures_[instance.id] = figure;
      order_.push_back(instance.id);
    }
    for (int64_t id : order_) {
      FigureOf& figure = figures_[id];
      StoredAssembly assembly;
      assembly.head.id = static_cast<int32_t>(id);
      assembly.head.layout = LayoutOfAssembly(kAssemblyFigure);
      assembly.head.bytes.assign(static_cast<size_t>(assembly.head.layout->size), 0);
      assembly.head.PutText(0, figure.name);
      assembly.head.PutInt(260, figure.kind);
      std::vector<StoredFeature> members;
      for (const Part21Value& item : figure.items->items)
        if (const Part21Instance* occurrence = item.kind == Part21Value::kReference ? Get(item.reference) : nullptr)
          Occurrence(*occurrence, members);
      assembly.members = std::move(members);
      drawing_.assemblies[kAssemblyFigure].push_back(std::move(assembly));
    }
  }

  // A MAPPED_ITEM: the placement of its map's figure at its target.
  bool Placement(const Part21Instance& instance, const std::vector<Part21Value>& p) {
    if (p[1].kind != Part21Value::kReference || !figures_.count(p[1].reference)) return false;
    Point at;
    double angle = 0, scale = 1;
    if (!PlacementOf(p[2], &at, &angle)) {
      const auto* op = Params(p[2], "CARTESIAN_TRANSFORMATION_OPERATOR_2D");
      if (op == nullptr) op = Params(p[2], "CARTESIAN_TRANSFORMATION_OPERATOR");
      // name, description, axis1, axis2, local origin, scale.
      if (op == nullptr || op->size() < 6 || !PointOf((*op)[4], &at)) return false;
      Point axis;
      if (DirectionOf((*op)[2], &axis) && (axis.x != 0 || axis.y != 0)) angle = std::atan2(axis.y, axis.x);
      if (!Number((*op)[5], &scale)) scale = 1;
    }
    StoredFeature f;
    f.id = static_cast<int32_t>(instance.id);
    f.layout = LayoutOfTypeName("SFIG_LOCATE");
    f.bytes.assign(static_cast<size_t>(f.layout->size), 0);
    if (auto found = layerOf_.find(instance.id); found != layerOf_.end()) PutI(f, 0, found->second);
    f.PutText(f.layout->fields[1].offset, figures_[p[1].reference].name);
    Put(f, 2, at.x), Put(f, 3, at.y), Put(f, 4, Degrees0To360(angle * kDegree)), Put(f, 5, scale), Put(f, 6, scale);
    return Add(std::move(f));
  }

  // ---- Areas ----

  // The boundaries become composite curves of their own; the fill names
  // them.
  bool FillArea(const Part21Instance& occurrence, const std::vector<Part21Value>& p) {
    const auto* area = Params(p[2], "ANNOTATION_FILL_AREA");
    if (area == nullptr || area->size() < 2 || (*area)[1].kind != Part21Value::kList || (*area)[1].items.empty())
      return false;
    Style style = StyleOf(occurrence, p);
    std::vector<int32_t> rings;
    std::vector<StoredFeature>* into = target_;
    for (const Part21Value& boundary : (*area)[1].items) {
      std::vector<StoredFeature> members;
      target_ = &members;
      const bool read = Curve(occurrence, boundary, style, 0);
      target_ = into;
      if (!read) return false;
      StoredAssembly curve;
      curve.head.id = nextCurveId_ += 1;
      curve.head.layout = LayoutOfAssembly(kAssemblyCurve);
      curve.head.bytes.assign(static_cast<size_t>(curve.head.layout->size), 0);
      curve.head.PutInt(0, style.colour);
      curve.head.PutInt(4, style.lineType);
      curve.head.PutInt(8, style.width);
      // An area's boundary is not drawn of itself: a curve occurrence
      // would draw it.
      curve.head.PutInt(12, 0);
      // A composite curve takes its points from arcs, elliptic arcs,
      // polylines and splines: a line becomes a polyline of its two ends, a
      // circle or an ellipse the arc of its whole turn.
      for (StoredFeature& member : members) {
        const std::string_view kind = member.layout->typeName;
        if (kind == "LINE") {
          StoredFeature polyline = Element("POLYLINE", style, occurrence.id);
          PutI(polyline, 4, 2);
          PutArrays(polyline, 5, {Point{member.Double(16), member.Double(24)}, Point{member.Double(32), member.Double(40)}});
          member = std::move(polyline);
        } else if (kind == "CIRCLE") {
          StoredFeature arc = Element("ARC", style, occurrence.id);
          Put(arc, 4, member.Double(16)), Put(arc, 5, member.Double(24)), Put(arc, 6, member.Double(32));
          PutI(arc, 7, 0), Put(arc, 8, 0), Put(arc, 9, 360);
          member = std::move(arc);
        } else if (kind == "ELLIPSE") {
          StoredFeature arc = Element("ELLIPSE_ARC", style, occurrence.id);
          for (size_t i = 4; i <= 7; ++i) Put(arc, i, member.Double(member.layout->fields[i].offset));
          PutI(arc, 8, 0), Put(arc, 9, member.Double(48)), Put(arc, 10, 0), Put(arc, 11, 360);
          member = std::move(arc);
        }
      }
      curve.members = std::move(members);
      rings.push_back(curve.head.id);
      drawing_.assemblies[kAssemblyCurve].push_back(std::move(curve));
    }
    const std::vector<int32_t> holes(rings.begin() + 1, rings.end());
    // The fill: the hatch lines of a hatching style, else a colour.
    std::vector<const std::vector<Part21Value>*> hatches;
    std::string externalHatch;
    bool external = false;
    const std::vector<Part21Value>* tiles = nullptr;
    int32_t fillColour = style.colour;
    if (p[1].kind == Part21Value::kList) {
      for (const Part21Value& assignment : p[1].items) {
        const auto* psa = Params(assignment, "PRESENTATION_STYLE_ASSIGNMENT");
        if (psa == nullptr || psa->empty() || (*psa)[0].kind != Part21Value::kList) continue;
        for (const Part21Value& st : (*psa)[0].items) {
          const auto* fill = Params(st, "FILL_AREA_STYLE");
          if (fill == nullptr || fill->size() < 2 || (*fill)[1].kind != Part21Value::kList) continue;
          for (const Part21Value& f : (*fill)[1].items) {
            if (const auto* colour = Params(f, "FILL_AREA_STYLE_COLOUR"); colour && colour->size() >= 2)
              fillColour = ColourCode((*colour)[1]);
            if (const auto* hatch = Params(f, "FILL_AREA_STYLE_HATCHING"); hatch && hatch->size() >= 5)
              hatches.push_back(hatch);
            if (const auto* hatch = Params(f, "EXTERNALLY_DEFINED_HATCH_STYLE"); hatch && !hatch->empty())
              external = true, externalHatch = Identifier((*hatch)[0]);
            if (const auto* t = Params(f, "FILL_AREA_STYLE_TILES"); t && t->size() >= 4) tiles = t;
          }
        }
      }
    }
    if (tiles != nullptr) {
      StoredFeature f = Element("FILL_AREA_STYLE_TILES", style, occurrence.id);
      PutI(f, 0, style.layer);
      if ((*tiles)[2].kind == Part21Value::kList && !(*tiles)[2].items.empty())
        if (const Part21Instance* tile = (*tiles)[2].items[0].kind == Part21Value::kReference
                                             ? Get((*tiles)[2].items[0].reference)
                                             : nullptr;
            tile && !tile->records.empty() && !tile->records[0].params.empty())
          f.PutText(f.layout->fields[1].offset, Identifier(tile->records[0].params[0]));
      PutI(f, 2, fillColour);
      Point origin;
      if (p.size() >= 4) PointOf(p[3], &origin);
      Put(f, 3, origin.x), Put(f, 4, origin.y);
      if (const auto* repeat = Params((*tiles)[1], "TWO_DIRECTION_REPEAT_FACTOR"); repeat && repeat->size() >= 3)
        for (size_t k = 0; k < 2; ++k) {
          const auto* vector = Params((*repeat)[1 + k], "VECTOR");
          Point direction;
          double pitch = 0;
          if (vector == nullptr || vector->size() < 3 || !DirectionOf((*vector)[1], &direction)) continue;
          Number((*vector)[2], &pitch);
          Put(f, 5 + 2 * k, pitch);
          Put(f, 6 + 2 * k, Degrees0To360(std::atan2(direction.y, direction.x) * kDegree));
        }
      double scale = 1;
      if (!Number((*tiles)[3], &scale)) scale = 1;
      Put(f, 9, scale), Put(f, 10, scale), Put(f, 11, 0);
      PutI(f, 12, rings.front());
      PutI(f, 13, static_cast<int32_t>(holes.size()));
      PutHoles(f, f.layout->fields[14].offset, holes);
      return Add(std::move(f));
    }
    if (external) {
      StoredFeature f = Element("EXTERNALLY_DEFINED_HATCH", style, occurrence.id);
      PutI(f, 0, style.layer);
      f.PutText(f.layout->fields[1].offset, externalHatch);
      PutI(f, 2, rings.front());
      PutI(f, 3, static_cast<int32_t>(holes.size()));
      PutHoles(f, f.layout->fields[4].offset, holes);
      return Add(std::move(f));
    }
    if (hatches.empty()) {
      StoredFeature f = Element("FILL_AREA_STYLE_COLOUR", style, occurrence.id);
      PutI(f, 0, style.layer);
      PutI(f, 1, fillColour);
      PutI(f, 2, rings.front());
      PutI(f, 3, static_cast<int32_t>(holes.size()));
      PutHoles(f, f.layout->fields[4].offset, holes);
      return Add(std::move(f));
    }
    StoredFeature f = Element("FILL_AREA_STYLE_HATCHING", style, occurrence.id);
    f.PutInt(hatching::kLayer, style.layer);
    const int32_t families = static_cast<int32_t>(std::min<size_t>(hatches.size(), kHatchFamilies));
    f.PutInt(hatching::kFamilies, families);
    for (int32_t k = 0; k < families; ++k) {
      const std::vector<Part21Value>& h = *hatches[static_cast<size_t>(k)];
      int32_t colour = 1, lineType = 1, width = 1;
      if (const auto* curve = Params(h[0], "CURVE_STYLE"); curve && curve->size() >= 4) {
        lineType = LineTypeCode((*curve)[1]);
        width = WidthCode((*curve)[2]);
        colour = ColourCode((*curve)[3]);
      }
      double spacing = 0;
      if (const auto* repeat = Params(h[1], "ONE_DIRECTION_REPEAT_FACTOR"); repeat && repeat->size() >= 2)
        if (const auto* vector = Params((*repeat)[1], "VECTOR"); vector && vector->size() >= 3) Number((*vector)[2], &spacing);
      Point start;
      PointOf(h[3], &start);
      double angle = 0;
      Number(h[4], &angle);
      f.PutInt(hatching::kColour + 4 * k, colour);
      f.PutInt(hatching::kLineType + 4 * k, lineType);
      f.PutInt(hatching::kLineWidth + 4 * k, width);
      f.PutDouble(hatching::kX + 8 * k, start.x);
      f.PutDouble(hatching::kY + 8 * k, start.y);
      f.PutDouble(hatching::kSpacing + 8 * k, spacing);
      f.PutDouble(hatching::kAngle + 8 * k, angle * kDegree);
    }
    f.PutInt(hatching::kOuter, rings.front());
    f.PutInt(hatching::kHoleCount, static_cast<int32_t>(holes.size()));
    PutHoles(f, hatching::kHoles, holes);
    return Add(std::move(f));
  }

  static void PutHoles(StoredFeature& f, int32_t offset, const std::vector<int32_t>& holes) {
    StoredArray array;
    array.offset = offset;
    array.ints = true;
    array.intValues = holes;
    f.arrays.push_back(std::move(array));
  }

  // One curve of an occurrence; composite curves give their segments.
  bool Curve(const Part21Instance& occurrence, const Part21Value& item, const Style& style, int depth) {
    if (item.kind != Part21Value::kReference || depth > 16) return false;
    if (const auto* p = Params(item, "POLYLINE"); p && p->size() >= 2 && (*p)[1].kind == Part21Value::kList) {
      std::vector<Point> points;
      for (const Part21Value& v : (*p)[1].items) {
        Point q;
        if (!PointOf(v, &q)) return false;
        points.push_back(q);
      }
      if (points.size() < 2) return false;
      StoredFeature f = Element("POLYLINE", style, occurrence.id);
      PutI(f, 4, static_cast<int32_t>(points.size()));
      PutArrays(f, 5, points);
      return Add(std::move(f));
    }
    if (const auto* p = Params(item, "CIRCLE"); p && p->size() >= 3) {
      Point centre;
      double angle = 0, radius = 0;
      if (!PlacementOf((*p)[1], &centre, &angle) || !Number((*p)[2], &radius)) return false;
      StoredFeature f = Element("CIRCLE", style, occurrence.id);
      Put(f, 4, centre.x), Put(f, 5, centre.y), Put(f, 6, radius);
      return Add(std::move(f));
    }
    if (const auto* p = Params(item, "ELLIPSE"); p && p->size() >= 4) {
      Point centre;
      double angle = 0, rx = 0, ry = 0;
      if (!PlacementOf((*p)[1], &centre, &angle) || !Number((*p)[2], &rx) || !Number((*p)[3], &ry)) return false;
      StoredFeature f = Element("ELLIPSE", style, occurrence.id);
      Put(f, 4, centre.x), Put(f, 5, centre.y), Put(f, 6, rx), Put(f, 7, ry), Put(f, 8, angle * kDegree);
      return Add(std::move(f));
    }
    if (const auto* p = Params(item, "B_SPLINE_CURVE_WITH_KNOTS"); p && p->size() >= 3 &&
                                                                  (*p)[2].kind == Part21Value::kList) {
      std::vector<Point> points;
      for (const Part21Value& v : (*p)[2].items) {
        Point q;
        if (!PointOf(v, &q)) return false;
        points.push_back(q);
      }
      if (points.size() < 2) return false;
      StoredFeature f = Element("SPLINE", style, occurrence.id);
      PutI(f, 4, 1);
      PutI(f, 5, static_cast<int32_t>(points.size()));
      PutArrays(f, 6, points);
      return Add(std::move(f));
    }
    if (const auto* p = Params(item, "TRIMMED_CURVE"); p && p->size() >= 5) return Trimmed(occurrence, *p, style);
    if (const auto* p = Params(item, "COMPOSITE_CURVE"); p && p->size() >= 2 && (*p)[1].kind == Part21Value::kList) {
      bool any = false;
      for (const Part21Value& segment : (*p)[1].items) {
        const auto* s = Params(segment, "COMPOSITE_CURVE_SEGMENT");
        if (s == nullptr || s->size() < 3) return false;
        if (!Curve(occurrence, (*s)[2], style, depth + 1)) return false;
        any = true;
      }
      return any;
    }
    return false;
  }

  // A trim: a point, or a parameter value.
  struct Trim {
    bool hasPoint = false, hasParameter = false;
    Point point;
    double parameter = 0;
  };
  Trim TrimOf(const Part21Value& select) const {
    Trim trim;
    if (select.kind != Part21Value::kList) return trim;
    for (const Part21Value& v : select.items) {
      if (!trim.hasPoint && PointOf(v, &trim.point)) trim.hasPoint = true;
      if (v.kind == Part21Value::kTyped && v.text == "PARAMETER_VALUE" && Number(v, &trim.parameter))
        trim.hasParameter = true;
    }
    return trim;
  }

  bool Trimmed(const Part21Instance& occurrence, const std::vector<Part21Value>& p, const Style& style) {
    const Trim first = TrimOf(p[2]), second = TrimOf(p[3]);
    const bool sense = p[4].kind != Part21Value::kEnum || p[4].text != "F";
    if (const auto* line = Params(p[1], "LINE"); line && line->size() >= 3) {
      Point origin, direction;
      double magnitude = 1;
      const auto* vector = Params((*line)[2], "VECTOR");
      if (!PointOf((*line)[1], &origin) || vector == nullptr || vector->size() < 3 ||
          !DirectionOf((*vector)[1], &direction))
        return false;
      Number((*vector)[2], &magnitude);
      auto at = [&](const Trim& t, Point* out) {
        if (t.hasPoint) return *out = t.point, true;
        if (!t.hasParameter) return false;
        const double length = std::hypot(direction.x, direction.y);
        if (length == 0) return false;
        *out = Point{origin.x + direction.x / length * magnitude * t.parameter,
                     origin.y + direction.y / length * magnitude * t.parameter};
        return true;
      };
      Point a, b;
      if (!at(first, &a) || !at(second, &b)) return false;
      StoredFeature f = Element("LINE", style, occurrence.id);
      Put(f, 4, a.x), Put(f, 5, a.y), Put(f, 6, b.x), Put(f, 7, b.y);
      return Add(std::move(f));
    }
    Point centre;
    double rotation = 0;
    if (const auto* circle = Params(p[1], "CIRCLE"); circle && circle->size() >= 3) {
      double radius = 0;
      if (!PlacementOf((*circle)[1], &centre, &rotation) || !Number((*circle)[2], &radius)) return false;
      auto angle = [&](const Trim& t, double* out) {
        if (t.hasPoint) return *out = std::atan2(t.point.y - centre.y, t.point.x - centre.x) * kDegree, true;
        if (t.hasParameter) return *out = (t.parameter + rotation) * kDegree, true;
        return false;
      };
      double a = 0, b = 0;
      if (!angle(first, &a) || !angle(second, &b)) return false;
      StoredFeature f = Element("ARC", style, occurrence.id);
      Put(f, 4, centre.x), Put(f, 5, centre.y), Put(f, 6, radius);
      PutI(f, 7, sense ? 0 : 1);
      Put(f, 8, Degrees0To360(a)), Put(f, 9, Degrees0To360(b));
      return Add(std::move(f));
    }
    if (const auto* ellipse = Params(p[1], "ELLIPSE"); ellipse && ellipse->size() >= 4) {
      double rx = 0, ry = 0;
      if (!PlacementOf((*ellipse)[1], &centre, &rotation) || !Number((*ellipse)[2], &rx) ||
          !Number((*ellipse)[3], &ry) || rx == 0 || ry == 0)
        return false;
      auto angle = [&](const Trim& t, double* out) {
        if (t.hasParameter) return *out = t.parameter * kDegree, true;
        if (!t.hasPoint) return false;
        // The point in the ellipse's own axes, then its parameter.
        const double dx = t.point.x - centre.x, dy = t.point.y - centre.y;
        const double u = dx * std::cos(rotation) + dy * std::sin(rotation);
        const double v = -dx * std::sin(rotation) + dy * std::cos(rotation);
        return *out = std::atan2(v / ry, u / rx) * kDegree, true;
      };
      double a = 0, b = 0;
      if (!angle(first, &a) || !angle(second, &b)) return false;
      StoredFeature f = Element("ELLIPSE_ARC", style, occurrence.id);
      Put(f, 4, centre.x), Put(f, 5, centre.y), Put(f, 6, rx), Put(f, 7, ry);
      PutI(f, 8, sense ? 0 : 1);
      Put(f, 9, rotation * kDegree), Put(f, 10, Degrees0To360(a)), Put(f, 11, Degrees0To360(b));
      return Add(std::move(f));
    }
    return false;
  }

  static double Degrees0To360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    return d;
  }

  bool TextOf(const Part21Instance& occurrence, const Part21Value& item, Style style) {
    StoredFeature f = Element("TEXT", style, occurrence.id);
    PutI(f, 0, style.layer);
    PutI(f, 1, style.colour);
    if (!TextFields(f, item, style, 2)) return false;
    return Add(std::move(f));
  }

  // The text fields of `f` from the font field on (font, text, x, y,
  // height, width, spacing, angle, slant, base point, direction), from a
  // TEXT_LITERAL(_WITH_EXTENT) and the style of its occurrence.
  bool TextFields(StoredFeature& f, const Part21Value& item, const Style& style, size_t fontField) {
    const std::vector<Part21Value>* p = Params(item, "TEXT_LITERAL_WITH_EXTENT");
    const bool extent = p != nullptr;
    if (p == nullptr) p = Params(item, "TEXT_LITERAL");
    if (p == nullptr || p->size() < 6) return false;
    Point at;
    double angle = 0;
    if (!PlacementOf((*p)[2], &at, &angle)) return false;
    double width = style.boxWidth, height = style.height;
    if (extent && p->size() >= 7) {
      if (const auto* e = Params((*p)[6], "PLANAR_EXTENT"); e && e->size() >= 3) {
        Number((*e)[1], &width);
        Number((*e)[2], &height);
      }
    }
    std::string alignment = Text((*p)[3]);
    for (char& c : alignment) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int vertical = alignment.find("top") != std::string::npos ? 2
                         : alignment.find("middle") != std::string::npos || alignment.find("center") != std::string::npos
                             ? 1
                             : 0;
    const int horizontal = alignment.find("right") != std::string::npos ? 2
                           : alignment.find("centre") != std::string::npos ? 1
                                                                            : 0;
    const size_t k = fontField;
    PutI(f, k, FontCode((*p)[5]));
    f.PutText(f.layout->fields[k + 1].offset, Text((*p)[1]));
    Put(f, k + 2, at.x), Put(f, k + 3, at.y), Put(f, k + 4, height), Put(f, k + 5, width), Put(f, k + 6, style.spacing);
    Put(f, k + 7, Degrees0To360(angle * kDegree)), Put(f, k + 8, style.slant);
    PutI(f, k + 9, 1 + horizontal + 3 * vertical);
    PutI(f, k + 10, (*p)[4].kind == Part21Value::kEnum && (*p)[4].text == "DOWN" ? 2 : 1);
    return true;
  }

  // A text occurrence's text into the fields of `f`.
  bool TextOccurrenceFields(StoredFeature& f, const Part21Value& occurrence, size_t fontField) {
    const Part21Instance* instance = occurrence.kind == Part21Value::kReference ? Get(occurrence.reference) : nullptr;
    const auto* p = Params(occurrence, "ANNOTATION_TEXT_OCCURRENCE");
    if (instance == nullptr || p == nullptr || p->size() < 3) return false;
    return TextFields(f, (*p)[2], StyleOf(*instance, *p), fontField);
  }

  static std::string Identifier(const Part21Value& value) {
    if (value.kind == Part21Value::kTyped && value.items.size() == 1) return Text(value.items[0]);
    return Text(value);
  }

  // A DEFINED_SYMBOL: its definition's entity and name, where it stands,
  // its angle in degrees and its scale.
  struct SymbolPlace {
    std::string entity, name;
    Point at;
    double angle = 0, scale = 1;
  };
  bool DefinedSymbolOf(const Part21Value& value, SymbolPlace* out) const {
    const auto* p = Params(value, "DEFINED_SYMBOL");
    if (p == nullptr || p->size() < 3) return false;
    const Part21Instance* definition = (*p)[1].kind == Part21Value::kReference ? Get((*p)[1].reference) : nullptr;
    if (definition == nullptr || definition->records.empty() || definition->records[0].params.empty()) return false;
    out->entity = definition->records[0].name;
    out->name = Identifier(definition->records[0].params[0]);
    const auto* target = Params((*p)[2], "SYMBOL_TARGET");
    if (target == nullptr || target->size() < 4 || !PlacementOf((*target)[1], &out->at, &out->angle)) return false;
    out->angle = Degrees0To360(out->angle * kDegree);
    if (!Number((*target)[2], &out->scale)) out->scale = 1;
    return true;
  }

  // The numbers after `prefix` in a name, separated by '_'.
  static std::vector<int32_t> Codes(const std::string& name, std::string_view prefix) {
    std::vector<int32_t> codes;
    if (name.compare(0, prefix.size(), prefix) != 0) return codes;
    size_t at = prefix.size();
    while (at < name.size()) {
      int32_t v = 0;
      const auto result = std::from_chars(name.data() + at, name.data() + name.size(), v);
      if (result.ec != std::errc()) break;
      codes.push_back(v);
      at = static_cast<size_t>(result.ptr - name.data());
      if (at < name.size() && name[at] == '_') ++at;
      else break;
    }
    return codes;
  }

  // A point marker or an externally defined symbol.
  bool Symbol(const Part21Instance& occurrence, const std::vector<Part21Value>& p) {
    SymbolPlace place;
    if (!DefinedSymbolOf(p[2], &place)) return false;
    const Style style = StyleOf(occurrence, p);
    if (place.entity == "EXTERNALLY_DEFINED_SYMBOL") {
      StoredFeature f = Element("EXTERNALLY_DEFINED_SYMBOL", style, occurrence.id);
      PutI(f, 0, style.layer), PutI(f, 1, style.ownColours ? 0 : 1), PutI(f, 2, style.ownColours ? 0 : style.colour);
      f.PutText(f.layout->fields[3].offset, place.name);
      Put(f, 4, place.at.x), Put(f, 5, place.at.y), Put(f, 6, place.angle), Put(f, 7, place.scale);
      return Add(std::move(f));
    }
    const std::vector<int32_t> code = Codes(place.name, "sxf_marker_");
    StoredFeature f = Element("POINT_MARKER", style, occurrence.id);
    PutI(f, 0, style.layer), PutI(f, 1, style.colour);
    Put(f, 2, place.at.x), Put(f, 3, place.at.y);
    PutI(f, 4, code.empty() ? 1 : code[0]);
    Put(f, 5, place.angle), Put(f, 6, place.scale);
    return Add(std::move(f));
  }

  // Labels, balloons and dimensions, from the members of the callout.
  bool Callout(const Part21Instance& instance, const Part21Record& record) {
    if (record.params.size() < 2 || record.params[1].kind != Part21Value::kList) return false;
    const std::vector<Part21Value>& contents = record.params[1].items;
    Style style;
    if (auto found = layerOf_.find(instance.id); found != layerOf_.end()) style.layer = found->second;
    // The members by entity, in their order.
    std::multimap<std::string, std::pair<const Part21Instance*, const std::vector<Part21Value>*>> members;
    for (const Part21Value& item : contents) {
      const Part21Instance* member = item.kind == Part21Value::kReference ? Get(item.reference) : nullptr;
      if (member == nullptr) return false;
      for (const Part21Record& r : member->records) members.emplace(r.name, std::make_pair(member, &r.params));
    }
    auto first = [&](const char* entity) -> std::pair<const Part21Instance*, const std::vector<Part21Value>*> {
      const auto found = members.find(entity);
      return found == members.end() ? std::make_pair(nullptr, nullptr) : found->second;
    };
    auto styled = [&](const std::pair<const Part21Instance*, const std::vector<Part21Value>*>& m) {
      Style s = StyleOf(*m.first, *m.second);
      s.layer = style.layer;
      return s;
    };
    auto textOf = [&](StoredFeature& f, size_t flagField) {
      const auto text = first("ANNOTATION_TEXT_OCCURRENCE");
      if (text.first == nullptr) return true;
      PutI(f, flagField, 1);
      Part21Value ref;
      ref.kind = Part21Value::kReference;
      ref.reference = text.first->id;
      return TextOccurrenceFields(f, ref, flagField + 1);
    };
    const std::string_view name = record.name;
    if (name == "LEADER_DIRECTED_CALLOUT") {
      const auto curve = first("LEADER_CURVE");
      if (curve.first == nullptr || curve.second->size() < 3) return false;
      std::vector<Point> points;
      if (const auto* p = Params((*curve.second)[2], "POLYLINE"); p && p->size() >= 2 && (*p)[1].kind == Part21Value::kList)
        for (const Part21Value& v : (*p)[1].items) {
          Point q;
          if (!PointOf(v, &q)) return false;
          points.push_back(q);
        }
      if (points.empty()) return false;
      const auto circleOccurrence = first("ANNOTATION_CURVE_OCCURRENCE");
      const bool balloon = circleOccurrence.first != nullptr;
      StoredFeature f = Element(balloon ? "BALLOON" : "LABEL", styled(curve), instance.id);
      PutI(f, 4, static_cast<int32_t>(points.size()));
      PutArrays(f, 5, points);
      const size_t arrowField = balloon ? 10 : 7;
      if (balloon) {
        const auto* circle = circleOccurrence.second->size() >= 3 ? Params((*circleOccurrence.second)[2], "CIRCLE") : nullptr;
        Point centre;
        double angle = 0, radius = 0;
        if (circle == nullptr || circle->size() < 3 || !PlacementOf((*circle)[1], &centre, &angle) ||
            !Number((*circle)[2], &radius))
          return false;
        Put(f, 7, centre.x), Put(f, 8, centre.y), Put(f, 9, radius);
      }
      if (const auto arrow = first("LEADER_TERMINATOR"); arrow.first && arrow.second->size() >= 3) {
        SymbolPlace place;
        if (DefinedSymbolOf((*arrow.second)[2], &place)) {
          const std::vector<int32_t> code = Codes(place.name, "sxf_arrow_");
          PutI(f, arrowField, code.empty() ? 0 : code[0]);
          Put(f, arrowField + 1, place.scale);
        }
      }
      if (!textOf(f, arrowField + 2)) return false;
      return Add(std::move(f));
    }
    const auto curve = first("DIMENSION_CURVE");
    const char* type = name == "LINEAR_DIMENSION"    ? "LINEAR_DIMENSION"
                       : name == "CURVE_DIMENSION"    ? "CURVE_DIMENSION"
                       : name == "ANGULAR_DIMENSION"  ? "ANGULAR_DIMENSION"
                       : name == "RADIUS_DIMENSION"   ? "RADIUS_DIMENSION"
                       : name == "DIAMETER_DIMENSION" ? "DIAMETER_DIMENSION"
                                                      : nullptr;
    const DimensionFields* parts = type ? DimensionFieldsOf(type) : nullptr;
    if (parts == nullptr || curve.first == nullptr || curve.second->size() < 3) return false;
    // The dimension line: a line of two points, or for an arc length or an
    // angle an arc, taken counter-clockwise.
    std::vector<StoredFeature> line;
    std::vector<StoredFeature>* into = target_;
    target_ = &line;
    const bool read = Curve(*curve.first, (*curve.second)[2], styled(curve), 0);
    target_ = into;
    if (!read || line.size() != 1 || line[0].layout->typeName != (parts->arc ? "ARC" : "LINE")) return false;
    const StoredFeature& l = line[0];
    auto lineValue = [&](size_t field) { return l.Double(l.layout->fields[field].offset); };
    StoredFeature f = Element(type, styled(curve), instance.id);
    if (parts->arc) {
      const bool clockwise = l.Int(l.layout->fields[7].offset) != 0;
      Put(f, 4, lineValue(4)), Put(f, 5, lineValue(5)), Put(f, 6, lineValue(6));
      Put(f, 7, lineValue(clockwise ? 9 : 8)), Put(f, 8, lineValue(clockwise ? 8 : 9));
    } else {
      for (size_t i = 4; i <= 7; ++i) Put(f, i, lineValue(i));
    }
    for (const auto& [entity, m] : members) {
      if (entity == "PROJECTION_CURVE" && m.second->size() >= 3) {
        const std::string role = Text((*m.second)[0]);
        const size_t k = role == "projection line 2" ? 1 : 0;
        if (k >= parts->projections.size()) return false;
        const size_t at = parts->projections[k];
        const auto* p = Params((*m.second)[2], "POLYLINE");
        if (p == nullptr || p->size() < 2 || (*p)[1].kind != Part21Value::kList || (*p)[1].items.size() != 3)
          return false;
        PutI(f, at, 1);
        for (size_t v = 0; v < 3; ++v) {
          Point q;
          if (!PointOf((*p)[1].items[v], &q)) return false;
          Put(f, at + 1 + 2 * v, q.x), Put(f, at + 2 + 2 * v, q.y);
        }
      } else if (entity == "DIMENSION_CURVE_TERMINATOR" && m.second->size() >= 5) {
        const bool target = (*m.second)[4].kind == Part21Value::kEnum && (*m.second)[4].text == "TARGET";
        const size_t k = target && parts->arrows.size() > 1 ? 1 : 0;
        if (k >= parts->arrows.size()) return false;
        SymbolPlace place;
        if (!DefinedSymbolOf((*m.second)[2], &place)) return false;
        const std::vector<int32_t> code = Codes(place.name, "sxf_arrow_");
        const size_t at = parts->arrows[k];
        PutI(f, at, code.size() > 0 ? code[0] : 0), PutI(f, at + 1, code.size() > 1 ? code[1] : 0);
        Put(f, at + 2, place.at.x), Put(f, at + 3, place.at.y), Put(f, at + 4, place.scale);
      }
    }
    if (!textOf(f, parts->textFlag)) return false;
    return Add(std::move(f));
  }

  // The title block of a drawing revision that has titles.
  void TitleBlock(const Part21Instance& instance, const std::vector<Part21Value>& p) {
    const auto titles = titles_.find(instance.id);
    if (titles == titles_.end()) return;
    StoredFeature f;
    f.id = static_cast<int32_t>(instance.id);
    f.layout = LayoutOfTypeName("ATTRIBUTE");
    f.bytes.assign(static_cast<size_t>(f.layout->size), 0);
    auto put = [&](size_t field, const std::string& text) { f.PutText(f.layout->fields[field].offset, text); };
    if (p.size() >= 2)
      if (const auto* definition = Params(p[1], "DRAWING_DEFINITION"); definition && definition->size() >= 2) {
        put(4, Text((*definition)[0]));
        put(5, Text((*definition)[1]));
      }
    if (p.size() >= 3) put(6, Text(p[2]));
    static const std::pair<size_t, std::string_view> kRoles[] = {{0, "project"},  {1, "construction"},
                                                                 {2, "contract"}, {3, "drawing"},
                                                                 {10, "contractor"}, {11, "orderer"}};
    for (const std::vector<Part21Value>* title : titles->second)
      for (const auto& [field, role] : kRoles)
        if (Text((*title)[1]) == role) put(field, Text((*title)[2]));
    if (date_ != nullptr && date_->size() >= 3) {
      double year = 0, day = 0, month = 0;
      Number((*date_)[0], &year), Number((*date_)[1], &day), Number((*date_)[2], &month);
      auto whole = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
      PutI(f, 7, whole(year)), PutI(f, 8, whole(month)), PutI(f, 9, whole(day));
    }
    Add(std::move(f));
  }

  bool Add(StoredFeature feature) {
    target_->push_back(std::move(feature));
    return true;
  }

  // One sheet of every element, named and sized by the drawing sheet.
  void Sheet() {
    StoredAssembly sheet;
    sheet.head.layout = LayoutOfAssembly(kAssemblySheet);
    sheet.head.bytes.assign(static_cast<size_t>(sheet.head.layout->size), 0);
    int32_t paper = 1, orientation = 1, width = 0, height = 0;
    for (const Part21Instance& instance : instances_) {
      const auto* p = Params(instance.id, "DRAWING_SHEET_REVISION");
      if (p == nullptr || p->empty()) continue;
      const std::string name = Text((*p)[0]);
      sheet.head.id = static_cast<int32_t>(instance.id);
      sheet.head.PutText(0, name);
      // "A3_horizontal" and the like.
      if (name.size() >= 2 && (name[0] == 'A' || name[0] == 'a') && name[1] >= '0' && name[1] <= '4') {
        paper = name[1] - '0';
        orientation = name.find("vertical") != std::string::npos ? 0 : 1;
      }
      // Its size: an A size by its sides, else a free size.
      for (const Part21Instance& size : instances_) {
        const auto* s = Params(size.id, "PRESENTATION_SIZE");
        if (s == nullptr || s->size() < 2 || (*s)[0].kind != Part21Value::kReference || (*s)[0].reference != instance.id)
          continue;
        const auto* box = Params((*s)[1], "PLANAR_BOX");
        double x = 0, y = 0;
        if (box == nullptr || box->size() < 3 || !Number((*box)[1], &x) || !Number((*box)[2], &y)) continue;
        paper = 9, orientation = 1;
        width = static_cast<int32_t>(std::lround(std::clamp(x, -1e9, 1e9)));
        height = static_cast<int32_t>(std::lround(std::clamp(y, -1e9, 1e9)));
        for (size_t code = 0; code < SheetSizes().size(); ++code) {
          const auto [longSide, shortSide] = SheetSizes()[code];
          if ((width == longSide && height == shortSide) || (width == shortSide && height == longSide)) {
            paper = static_cast<int32_t>(code), orientation = width == longSide ? 1 : 0, width = 0, height = 0;
            break;
          }
        }
        break;
      }
      break;
    }
    sheet.head.PutInt(260, paper);
    sheet.head.PutInt(264, orientation);
    sheet.head.PutInt(268, width);
    sheet.head.PutInt(272, height);
    sheet.members = std::move(sheetItems_);
    if (sheet.members.empty() && sheet.head.id == 0) return;
    drawing_.assemblies[kAssemblySheet].push_back(std::move(sheet));
  }

  const Part21File& file_;
  Drawing& drawing_;
  std::vector<Part21Instance> instances_;
  std::unordered_map<int64_t, size_t> byId_;
  std::unordered_map<int64_t, int> lines_;
  std::unordered_map<int64_t, int32_t> layerOf_;
  std::map<int, int32_t> userColour_, userLineType_;
  std::map<std::string, int32_t> fontCode_;
  // The features of the sheet, and where the occurrence being read goes.
  std::vector<StoredFeature> sheetItems_;
  std::vector<StoredFeature>* target_ = &sheetItems_;
  // Figures by their REPRESENTATION_MAP, in the order of the file, and the
  // occurrences that belong to a figure rather than to the sheet.
  struct FigureOf {
    std::string name;
    int32_t kind = 3;  // a drawing group
    const Part21Value* items = nullptr;
  };
  std::map<int64_t, FigureOf> figures_;
  std::vector<int64_t> order_;
  std::set<int64_t> inFigure_;
  // The contents of draughting callouts, read with their callout; the
  // titles of each drawing revision; the first calendar date.
  std::set<int64_t> inCallout_;
  std::map<int64_t, std::vector<const std::vector<Part21Value>*>> titles_;
  const std::vector<Part21Value>* date_ = nullptr;
  // Composite curves made of area boundaries get numbers above every
  // instance number of the file.
  int32_t nextCurveId_ = 0;
};

}  // namespace

void ReadAp202Entities(const Part21File& file, Drawing& drawing) { P21Reader(file, drawing).Read(); }

}  // namespace sxflib
