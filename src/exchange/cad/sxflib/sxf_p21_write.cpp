// The AP202 entities of a drawing written at level 2: the inverse of the
// AP202 reader (sxf_p21_read.cpp), which names the entity of each feature.
// Every curve, text and area is an annotation occurrence styled by a
// presentation style assignment (curve style of line type, width and
// colour; text style with its box and spacing; fill area style of a colour,
// hatch lines, an externally defined hatch or tiles); point markers and externally
// defined symbols annotation symbol occurrences of a defined symbol; labels
// and balloons leader directed callouts; dimensions callouts of their
// entity (LINEAR_, CURVE_, ANGULAR_, RADIUS_ and DIAMETER_DIMENSION);
// composite curves COMPOSITE_CURVE entities that the
// areas' ANNOTATION_FILL_AREA name; each composite figure a representation
// of its kind under a REPRESENTATION_MAP, its placements MAPPED_ITEMs;
// layers PRESENTATION_LAYER_ASSIGNMENTs of their occurrences (those
// switched off named by an INVISIBILITY); the sheet a
// DRAWING_SHEET_REVISION of the sheet's occurrences with its
// PRESENTATION_SIZE; the title block a DRAWING_REVISION with its titles.
// A clothoid, which no entity draws, is written as the polyline of its
// points and listed; a feature that cannot be written is left out and
// listed.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "exchange/cad/sxflib/sxf_clothoid.h"
#include "exchange/cad/sxflib/sxf_part21_scan.h"
#include "exchange/cad/sxflib/sxf_sfc_write.h"
#include "exchange/cad/sxflib/sxf_text.h"
#include "foundation/qy_codepage.h"

namespace sxflib {
namespace {

constexpr double kTurnHalf = 3.14159265358979323846;
constexpr double kRadian = kTurnHalf / 180.0;

// The angle of a vector in degrees.
double SxfDegrees(double dx, double dy) { return std::atan2(dy, dx) / kRadian; }

// The shortest text that reads back as the same double, with its point.
std::string Real(double v) {
  if (!std::isfinite(v)) v = 0;
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string out(buffer, result.ptr);
  // A part 21 real has its point.
  if (out.find_first_of(".eE") == std::string::npos) out += ".";
  else if (out.find('.') == std::string::npos) out.insert(out.find_first_of("eE"), ".");
  return out;
}

// The instances being written, numbered as they come.
class Entities {
 public:
  int64_t Add(const std::string& body) {
    text += "#" + std::to_string(++id_) + "=" + body + ";\r\n";
    return id_;
  }
  static std::string Ref(int64_t id) { return "#" + std::to_string(id); }
  int64_t Point(double x, double y) { return Add("CARTESIAN_POINT('',(" + Real(x) + "," + Real(y) + "))"); }
  int64_t Direction(double angleRadians) {
    return Add("DIRECTION('',(" + Real(std::cos(angleRadians)) + "," + Real(std::sin(angleRadians)) + "))");
  }
  int64_t Placement(double x, double y, double angleRadians) {
    const int64_t at = Point(x, y);
    return Add("AXIS2_PLACEMENT_2D(''," + Ref(at) + "," + Ref(Direction(angleRadians)) + ")");
  }
  std::string text;

 private:
  int64_t id_ = 0;
};

std::string RefList(const std::vector<int64_t>& ids) {
  std::string out = "(";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + Entities::Ref(ids[i]);
  return out + ")";
}

}  // namespace

std::string DrawingWriter::Ap202(const std::string& fileName) {
  Entities e;
  auto error = [&](const Written& w, const std::u16string& what) {
    std::u16string message = u"#" + QyMultiByteToWideStr(std::to_string(w.id), kShiftJis) + u" " +
                             QyMultiByteToWideStr(std::string(w.layout->keyword), kShiftJis) + u": " + what;
    errors.push_back(std::move(message));
  };

  // Tables by code.
  std::map<int32_t, std::string> layerNames;
  std::set<int32_t> hiddenLayers;
  std::map<int32_t, int64_t> colourOf, lineTypeOf, fontOf;
  std::map<int32_t, double> widthOf;
  for (size_t i = 0; i < PredefinedWidths().size(); ++i) widthOf[static_cast<int32_t>(i + 1)] = PredefinedWidths()[i];
  auto predefinedColour = [&](int32_t code) {
    if (code >= 1 && code <= static_cast<int32_t>(PredefinedColourNames().size()) && !colourOf.count(code))
      colourOf[code] = e.Add("DRAUGHTING_PRE_DEFINED_COLOUR('" +
                             std::string(PredefinedColourNames()[static_cast<size_t>(code - 1)]) + "')");
  };
  auto predefinedLineType = [&](int32_t code) {
    if (code >= 1 && code <= static_cast<int32_t>(PredefinedLineTypeNames().size()) && !lineTypeOf.count(code))
      lineTypeOf[code] = e.Add("DRAUGHTING_PRE_DEFINED_CURVE_FONT('" +
                               std::string(PredefinedLineTypeNames()[static_cast<size_t>(code - 1)]) + "')");
  };
  for (const Written& t : tables_) {
    const StoredFeature& d = t.data;
    switch (t.layout->code) {
      case kTableLayer:
        layerNames[t.code] = d.Text(0);
        if (d.Int(260) == 0) hiddenLayers.insert(t.code);
        break;
      case kTablePredefinedColour: predefinedColour(t.code); break;
      case kTableUserColour:
        colourOf[t.code] = e.Add("COLOUR_RGB(''," + Real(d.Int(0) / 255.0) + "," + Real(d.Int(4) / 255.0) + "," +
                                 Real(d.Int(8) / 255.0) + ")");
        break;
      case kTablePredefinedLineType: predefinedLineType(t.code); break;
      case kTableUserLineType: {
        std::vector<int64_t> patterns;
        const int32_t segments = std::min(std::max(d.Int(260), 0), 8);
        for (int32_t k = 0; k + 1 < segments; k += 2)
          patterns.push_back(e.Add("CURVE_STYLE_FONT_PATTERN(" + Real(d.Double(264 + 8 * k)) + "," +
                                   Real(d.Double(264 + 8 * (k + 1))) + ")"));
        lineTypeOf[t.code] = e.Add("CURVE_STYLE_FONT(" + Part21String(d.Text(0)) + "," + RefList(patterns) + ")");
        break;
      }
      case kTableLineWidth: widthOf[t.code] = d.Double(0); break;
      case kTableTextFont: fontOf[t.code] = e.Add("DRAUGHTING_PRE_DEFINED_TEXT_FONT(" + Part21String(d.Text(0)) + ")"); break;
      default: break;
    }
  }
  auto colour = [&](int32_t code) {
    predefinedColour(code);
    if (!colourOf.count(code)) predefinedColour(1), code = 1;
    return colourOf[code];
  };
  auto lineType = [&](int32_t code) {
    predefinedLineType(code);
    if (!lineTypeOf.count(code)) predefinedLineType(1), code = 1;
    return lineTypeOf[code];
  };
  auto width = [&](int32_t code) { return widthOf.count(code) ? widthOf[code] : PredefinedWidths()[0]; };
  auto curveStyle = [&](int32_t colourCode, int32_t lineTypeCode, int32_t widthCode) {
    return e.Add("CURVE_STYLE(''," + Entities::Ref(lineType(lineTypeCode)) + ",POSITIVE_LENGTH_MEASURE(" +
                 Real(width(widthCode)) + ")," + Entities::Ref(colour(colourCode)) + ")");
  };
  auto assignment = [&](int64_t style) { return e.Add("PRESENTATION_STYLE_ASSIGNMENT((" + Entities::Ref(style) + "))"); };

  // The geometry of a curve feature; 0 when it has none here.
  auto curve = [&](const StoredFeature& d) -> int64_t {
    const std::string_view type = d.layout->typeName;
    if (type == "LINE") {
      const double x1 = d.Double(16), y1 = d.Double(24), x2 = d.Double(32), y2 = d.Double(40);
      const double length = std::hypot(x2 - x1, y2 - y1);
      const int64_t a = e.Point(x1, y1), b = e.Point(x2, y2);
      const int64_t dir = e.Direction(length > 0 ? std::atan2(y2 - y1, x2 - x1) : 0);
      const int64_t vector = e.Add("VECTOR(''," + Entities::Ref(dir) + ",1.)");
      const int64_t line = e.Add("LINE(''," + Entities::Ref(a) + "," + Entities::Ref(vector) + ")");
      return e.Add("TRIMMED_CURVE(''," + Entities::Ref(line) + ",(" + Entities::Ref(a) + "),(" + Entities::Ref(b) +
                   "),.T.,.CARTESIAN.)");
    }
    if (type == "POLYLINE" || type == "SPLINE") {
      const std::vector<double>& xs = d.arrays[0].doubles;
      const std::vector<double>& ys = d.arrays[1].doubles;
      const size_t n = std::min(xs.size(), ys.size());
      std::vector<int64_t> points;
      for (size_t i = 0; i < n; ++i) points.push_back(e.Point(xs[i], ys[i]));
      if (points.size() < 2) return 0;
      if (type == "POLYLINE") return e.Add("POLYLINE(''," + RefList(points) + ")");
      // Cubic Bézier segments over control points 0 to 3, 3 to 6, ...
      const size_t segments = std::max<size_t>((n - 1) / 3, 1);
      std::string mults = "(4", knots = "(0.";
      for (size_t k = 1; k < segments; ++k) mults += ",3", knots += "," + Real(static_cast<double>(k));
      mults += ",4)", knots += "," + Real(static_cast<double>(segments)) + ")";
      return e.Add("B_SPLINE_CURVE_WITH_KNOTS('',3," + RefList(points) + ",.UNSPECIFIED.,.F.,.F.," + mults + "," +
                   knots + ",.UNSPECIFIED.)");
    }
    if (type == "CIRCLE" || type == "ARC") {
      const int64_t at = e.Placement(d.Double(16), d.Double(24), 0);
      const int64_t circle = e.Add("CIRCLE(''," + Entities::Ref(at) + "," + Real(d.Double(32)) + ")");
      if (type == "CIRCLE") return circle;
      const bool clockwise = d.Int(40) != 0;
      return e.Add("TRIMMED_CURVE(''," + Entities::Ref(circle) + ",(PARAMETER_VALUE(" + Real(d.Double(48) * kRadian) +
                   ")),(PARAMETER_VALUE(" + Real(d.Double(56) * kRadian) + "))," + (clockwise ? ".F." : ".T.") +
                   ",.PARAMETER.)");
    }
    if (type == "ELLIPSE" || type == "ELLIPSE_ARC") {
      const double rotation = (type == "ELLIPSE" ? d.Double(48) : d.Double(56)) * kRadian;
      const int64_t at = e.Placement(d.Double(16), d.Double(24), rotation);
      const int64_t ellipse =
          e.Add("ELLIPSE(''," + Entities::Ref(at) + "," + Real(d.Double(32)) + "," + Real(d.Double(40)) + ")");
      if (type == "ELLIPSE") return ellipse;
      const bool clockwise = d.Int(48) != 0;
      return e.Add("TRIMMED_CURVE(''," + Entities::Ref(ellipse) + ",(PARAMETER_VALUE(" + Real(d.Double(64) * kRadian) +
                   ")),(PARAMETER_VALUE(" + Real(d.Double(72) * kRadian) + "))," + (clockwise ? ".F." : ".T.") +
                   ",.PARAMETER.)");
    }
    if (type == "CLOTHOID") {
      // No AP202 entity draws a clothoid: its points as the import draws
      // it, a polyline.
      std::vector<int64_t> points;
      for (const ClothoidPoint& p : ClothoidPoints(d.Double(16), d.Double(24), d.Double(32), d.Int(40), d.Double(48),
                                                   d.Double(56), d.Double(64)))
        points.push_back(e.Point(p.x, p.y));
      if (points.size() < 2) return 0;
      return e.Add("POLYLINE(''," + RefList(points) + ")");
    }
    return 0;
  };
  const std::u16string kClothoidAsPolyline = u"AP202 の形にクロソイドはありません。折れ線で書きました";

  // Composite curves by id.
  std::map<int32_t, int64_t> compositeOf;
  for (const Assembled& a : assemblies_[kAssemblyCurve]) {
    std::vector<int64_t> segments;
    for (const Written& m : a.members) {
      const int64_t c = curve(m.data);
      if (c == 0) {
        error(m, u"複合曲線の要素として書けません。省きました");
        continue;
      }
      if (m.data.layout->typeName == "CLOTHOID") error(m, kClothoidAsPolyline);
      segments.push_back(e.Add("COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.," + Entities::Ref(c) + ")"));
    }
    if (!segments.empty()) compositeOf[a.head.id] = e.Add("COMPOSITE_CURVE(''," + RefList(segments) + ",.F.)");
  }

  std::map<int32_t, std::vector<int64_t>> layerItems;
  std::map<std::string, int64_t> mapOf;
  auto ref = [](int64_t id) { return Entities::Ref(id); };
  // Field values by the field's place in the layout.
  auto I = [](const StoredFeature& d, size_t field) { return d.Int(d.layout->fields[field].offset); };
  auto D = [](const StoredFeature& d, size_t field) { return d.Double(d.layout->fields[field].offset); };
  auto S = [](const StoredFeature& d, size_t field) { return d.Text(d.layout->fields[field].offset); };
  int64_t source = 0;
  auto externalSource = [&] { return source ? source : (source = e.Add("EXTERNAL_SOURCE(IDENTIFIER('SXF'))")); };
  auto font = [&](int32_t code) {
    return fontOf.count(code) ? fontOf[code] : (fontOf[code] = e.Add("DRAUGHTING_PRE_DEFINED_TEXT_FONT('')"));
  };
  // A text occurrence of the text fields of `d`: its colour, then from the
  // font on the font, the text, x, y, height, width, spacing, angle, slant,
  // base point and direction.
  auto textOccurrence = [&](const StoredFeature& d, size_t colourField, size_t fontField) {
    const size_t f = fontField;
    const int32_t base = std::min(std::max(I(d, f + 9), 1), 9);
    static const char* const kVertical[] = {"bottom", "middle", "top"};
    static const char* const kHorizontal[] = {"left", "centre", "right"};
    const std::string alignment = std::string(kVertical[(base - 1) / 3]) + " " + kHorizontal[(base - 1) % 3];
    const bool vertical = I(d, f + 10) == 2;
    const double height = D(d, f + 4), width = D(d, f + 5);
    const int64_t at = e.Placement(D(d, f + 2), D(d, f + 3), D(d, f + 7) * kRadian);
    const int64_t extent = e.Add("PLANAR_EXTENT(''," + Real(width) + "," + Real(height) + ")");
    const int64_t literal = e.Add("TEXT_LITERAL_WITH_EXTENT(''," + Part21String(S(d, f + 1)) + "," + ref(at) + ",'" +
                                  alignment + "'," + (vertical ? ".DOWN." : ".RIGHT.") + "," + ref(font(I(d, f))) + "," +
                                  ref(extent) + ")");
    const int64_t defined = e.Add("TEXT_STYLE_FOR_DEFINED_FONT(" + ref(colour(I(d, colourField))) + ")");
    const int64_t box = e.Add("TEXT_STYLE_WITH_BOX_CHARACTERISTICS(''," + ref(defined) + ",(BOX_HEIGHT(" +
                              Real(height) + "),BOX_WIDTH(" + Real(width) + "),BOX_SLANT_ANGLE(" +
                              Real(D(d, f + 8) * kRadian) + ")))");
    const int64_t spacing = e.Add("TEXT_STYLE_WITH_SPACING(''," + ref(defined) + ",POSITIVE_LENGTH_MEASURE(" +
                                  Real(D(d, f + 6)) + "))");
    const int64_t style = e.Add("PRESENTATION_STYLE_ASSIGNMENT((" + ref(box) + "," + ref(spacing) + "))");
    return e.Add("ANNOTATION_TEXT_OCCURRENCE('',(" + ref(style) + ")," + ref(literal) + ")");
  };
  // A symbol of `definition` placed at (x, y), turned by `angle` degrees
  // and scaled.
  auto definedSymbol = [&](const std::string& definition, double x, double y, double angle, double scale) {
    const int64_t symbol = e.Add(definition);
    const int64_t target = e.Add("SYMBOL_TARGET(''," + ref(e.Placement(x, y, angle * kRadian)) + "," + Real(scale) +
                                 "," + Real(scale) + ")");
    return e.Add("DEFINED_SYMBOL(''," + ref(symbol) + "," + ref(target) + ")");
  };
  // A symbol style of a colour; "source colours" names the style of a
  // symbol drawn in its own colours.
  auto symbolStyle = [&](int32_t colourCode, bool ownColours) {
    const int64_t c = e.Add("SYMBOL_COLOUR(" + ref(colour(colourCode)) + ")");
    return assignment(e.Add(std::string("SYMBOL_STYLE('") + (ownColours ? "source colours" : "") + "'," + ref(c) + ")"));
  };
  auto polyline = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<int64_t> points;
    for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) points.push_back(e.Point(xs[i], ys[i]));
    return e.Add("POLYLINE(''," + RefList(points) + ")");
  };
  auto line = [&](double x1, double y1, double x2, double y2) {
    const int64_t a = e.Point(x1, y1), b = e.Point(x2, y2);
    const int64_t dir = e.Direction(std::atan2(y2 - y1, x2 - x1));
    const int64_t vector = e.Add("VECTOR(''," + ref(dir) + ",1.)");
    const int64_t l = e.Add("LINE(''," + ref(a) + "," + ref(vector) + ")");
    return e.Add("TRIMMED_CURVE(''," + ref(l) + ",(" + ref(a) + "),(" + ref(b) + "),.T.,.CARTESIAN.)");
  };
  // An area of its outer composite curve and holes, or 0 when the outer
  // one is not there.
  auto fillArea = [&](int32_t outer, const std::vector<int32_t>& holes) -> int64_t {
    if (!compositeOf.count(outer)) return 0;
    std::vector<int64_t> boundaries{compositeOf[outer]};
    for (int32_t hole : holes)
      if (compositeOf.count(hole)) boundaries.push_back(compositeOf[hole]);
    return e.Add("ANNOTATION_FILL_AREA(''," + RefList(boundaries) + ")");
  };
  // The leader of a label or a balloon: its polyline from the arrow's end
  // and the arrow there.
  auto leader = [&](const StoredFeature& d, int64_t style, int32_t arrowCode, double arrowScale) {
    const std::vector<double>& xs = d.arrays[0].doubles;
    const std::vector<double>& ys = d.arrays[1].doubles;
    const int64_t curve = e.Add("LEADER_CURVE('',(" + ref(style) + ")," + ref(polyline(xs, ys)) + ")");
    const double x = xs.empty() ? 0 : xs[0], y = ys.empty() ? 0 : ys[0];
    const double angle = xs.size() >= 2 && ys.size() >= 2 ? SxfDegrees(xs[1] - x, ys[1] - y) : 0;
    const int64_t symbol = definedSymbol(
        "PRE_DEFINED_TERMINATOR_SYMBOL('sxf_arrow_" + std::to_string(arrowCode) + "')", x, y, angle, arrowScale);
    const int64_t arrow =
        e.Add("LEADER_TERMINATOR('',(" + ref(style) + ")," + ref(symbol) + "," + ref(curve) + ")");
    return std::vector<int64_t>{curve, arrow};
  };

  // The occurrences of a sheet's or a figure's features.
  auto occurrences = [&](const std::vector<Written>& members) {
    std::vector<int64_t> items;
    for (const Written& m : members) {
      const StoredFeature& d = m.data;
      const std::string_view type = d.layout->typeName;
      int64_t item = 0;
      int32_t layer = d.Int(0);
      if (const int64_t c = curve(d)) {
        const int64_t style = assignment(curveStyle(d.Int(4), d.Int(8), d.Int(12)));
        item = e.Add("ANNOTATION_CURVE_OCCURRENCE('',(" + ref(style) + ")," + ref(c) + ")");
        if (type == "CLOTHOID") error(m, kClothoidAsPolyline);
      } else if (type == "TEXT") {
        item = textOccurrence(d, 1, 2);
      } else if (type == "FILL_AREA_STYLE_COLOUR" || type == "FILL_AREA_STYLE_HATCHING" ||
                 type == "EXTERNALLY_DEFINED_HATCH" || type == "FILL_AREA_STYLE_TILES") {
        const bool hatching = type == "FILL_AREA_STYLE_HATCHING";
        const bool tiles = type == "FILL_AREA_STYLE_TILES";
        const int32_t outer = hatching                             ? d.Int(hatching::kOuter)
                              : type == "EXTERNALLY_DEFINED_HATCH" ? I(d, 2)
                              : tiles                              ? I(d, 12)
                                                                   : d.Int(8);
        const int64_t area = fillArea(outer, d.arrays.back().intValues);
        if (area == 0) {
          error(m, u"外形の複合曲線がありません。省きました");
          continue;
        }
        std::vector<int64_t> fills;
        double targetX = 0, targetY = 0;
        if (tiles) {
          // layer, name, colour, the pattern's origin, two pitches and
          // angles, x and y scales, angle: the tiles of an externally
          // defined tile repeated along the two vectors from the fill's
          // target point, in their colour.
          const int64_t first = e.Add("VECTOR(''," + ref(e.Direction(D(d, 6) * kRadian)) + "," + Real(D(d, 5)) + ")");
          const int64_t second = e.Add("VECTOR(''," + ref(e.Direction(D(d, 8) * kRadian)) + "," + Real(D(d, 7)) + ")");
          const int64_t repeat = e.Add("TWO_DIRECTION_REPEAT_FACTOR(''," + ref(first) + "," + ref(second) + ")");
          const int64_t tile = e.Add("EXTERNALLY_DEFINED_TILE(IDENTIFIER(" + Part21String(S(d, 1)) + ")," +
                                     ref(externalSource()) + ")");
          fills.push_back(e.Add("FILL_AREA_STYLE_TILES(''," + ref(repeat) + ",(" + ref(tile) + ")," + Real(D(d, 9)) + ")"));
          fills.push_back(e.Add("FILL_AREA_STYLE_COLOUR('',"  + ref(colour(I(d, 2))) + ")"));
          targetX = D(d, 3), targetY = D(d, 4);
          if (D(d, 10) != D(d, 9) || D(d, 11) != 0) error(m, u"縦横の倍率と角度は AP202 の形では書けません。x の倍率で書きました");
        } else if (type == "EXTERNALLY_DEFINED_HATCH") {
          fills.push_back(e.Add("EXTERNALLY_DEFINED_HATCH_STYLE(IDENTIFIER(" + Part21String(S(d, 1)) + ")," +
                                ref(externalSource()) + ",'')"));
        } else if (!hatching) {
          fills.push_back(e.Add("FILL_AREA_STYLE_COLOUR(''," + ref(colour(d.Int(4))) + ")"));
        } else {
          const int32_t families = std::min(std::max(d.Int(hatching::kFamilies), 0), kHatchFamilies);
          for (int32_t k = 0; k < families; ++k) {
            const int64_t hatchLine = curveStyle(d.Int(hatching::kColour + 4 * k), d.Int(hatching::kLineType + 4 * k),
                                                 d.Int(hatching::kLineWidth + 4 * k));
            const double angle = d.Double(hatching::kAngle + 8 * k) * kRadian;
            const int64_t vector = e.Add("VECTOR(''," + ref(e.Direction(angle + kTurnHalf / 2)) + "," +
                                         Real(d.Double(hatching::kSpacing + 8 * k)) + ")");
            const int64_t repeat = e.Add("ONE_DIRECTION_REPEAT_FACTOR(''," + ref(vector) + ")");
            const int64_t start = e.Point(d.Double(hatching::kX + 8 * k), d.Double(hatching::kY + 8 * k));
            fills.push_back(e.Add("FILL_AREA_STYLE_HATCHING(" + ref(hatchLine) + "," + ref(repeat) + "," + ref(start) +
                                  "," + ref(start) + "," + Real(angle) + ")"));
          }
        }
        const int64_t style = e.Add("FILL_AREA_STYLE(''," + RefList(fills) + ")");
        const int64_t target = e.Point(targetX, targetY);
        item = e.Add("ANNOTATION_FILL_AREA_OCCURRENCE('',(" + ref(assignment(style)) + ")," + ref(area) + "," +
                     ref(target) + ")");
      } else if (type == "POINT_MARKER") {
        // layer, colour, x, y, marker code, angle, scale
        const int64_t symbol =
            definedSymbol("PRE_DEFINED_POINT_MARKER_SYMBOL('sxf_marker_" + std::to_string(I(d, 4)) + "')", D(d, 2),
                          D(d, 3), D(d, 5), D(d, 6));
        item = e.Add("ANNOTATION_SYMBOL_OCCURRENCE('',(" + ref(symbolStyle(I(d, 1), false)) + ")," + ref(symbol) + ")");
      } else if (type == "EXTERNALLY_DEFINED_SYMBOL") {
        // layer, colour flag, colour, name, x, y, angle, scale
        const int64_t symbol = definedSymbol("EXTERNALLY_DEFINED_SYMBOL(IDENTIFIER(" + Part21String(S(d, 3)) + ")," +
                                                 ref(externalSource()) + ")",
                                             D(d, 4), D(d, 5), D(d, 6), D(d, 7));
        item = e.Add("ANNOTATION_SYMBOL_OCCURRENCE('',(" + ref(symbolStyle(I(d, 2), I(d, 1) == 0)) + ")," +
                     ref(symbol) + ")");
      } else if (type == "LABEL" || type == "BALLOON") {
        // layer, colour, line type, width, point count, xs, ys, (balloon:
        // centre x, y, radius,) arrow code, arrow scale, text flag, font...
        const bool balloon = type == "BALLOON";
        const size_t arrowField = balloon ? 10 : 7;
        const int64_t style = assignment(curveStyle(d.Int(4), d.Int(8), d.Int(12)));
        std::vector<int64_t> contents = leader(d, style, I(d, arrowField), D(d, arrowField + 1));
        if (balloon) {
          const int64_t circle =
              e.Add("CIRCLE(''," + ref(e.Placement(D(d, 7), D(d, 8), 0)) + "," + Real(D(d, 9)) + ")");
          contents.push_back(e.Add("ANNOTATION_CURVE_OCCURRENCE('',(" + ref(style) + ")," + ref(circle) + ")"));
        }
        if (I(d, arrowField + 2) != 0) contents.push_back(textOccurrence(d, 1, arrowField + 3));
        item = e.Add("LEADER_DIRECTED_CALLOUT(''," + RefList(contents) + ")");
      } else if (const DimensionFields* parts = DimensionFieldsOf(type)) {
        // The dimension line (a line, or for an arc length or an angle a
        // counter-clockwise arc), the projection lines (three points each),
        // the arrows ("sxf_arrow_<code>_<code>", the origin's first) and
        // the value's text, in a callout of the dimension's entity.
        const int64_t style = assignment(curveStyle(d.Int(4), d.Int(8), d.Int(12)));
        int64_t dimensionLine = 0;
        if (parts->arc) {
          const int64_t circle = e.Add("CIRCLE(''," + ref(e.Placement(D(d, 4), D(d, 5), 0)) + "," + Real(D(d, 6)) + ")");
          dimensionLine = e.Add("TRIMMED_CURVE(''," + ref(circle) + ",(PARAMETER_VALUE(" + Real(D(d, 7) * kRadian) +
                                ")),(PARAMETER_VALUE(" + Real(D(d, 8) * kRadian) + ")),.T.,.PARAMETER.)");
        } else {
          dimensionLine = line(D(d, 4), D(d, 5), D(d, 6), D(d, 7));
        }
        const int64_t dimension = e.Add("DIMENSION_CURVE('',(" + ref(style) + ")," + ref(dimensionLine) + ")");
        std::vector<int64_t> contents{dimension};
        for (size_t k = 0; k < parts->projections.size(); ++k) {
          const size_t f = parts->projections[k];
          if (I(d, f) == 0) continue;
          const int64_t p = polyline({D(d, f + 1), D(d, f + 3), D(d, f + 5)}, {D(d, f + 2), D(d, f + 4), D(d, f + 6)});
          contents.push_back(e.Add("PROJECTION_CURVE('projection line " + std::to_string(k + 1) + "',(" + ref(style) +
                                   ")," + ref(p) + ")"));
        }
        for (size_t k = 0; k < parts->arrows.size(); ++k) {
          const size_t f = parts->arrows[k];
          const int64_t symbol = definedSymbol("PRE_DEFINED_TERMINATOR_SYMBOL('sxf_arrow_" + std::to_string(I(d, f)) +
                                                   "_" + std::to_string(I(d, f + 1)) + "')",
                                               D(d, f + 2), D(d, f + 3), 0, D(d, f + 4));
          contents.push_back(e.Add("DIMENSION_CURVE_TERMINATOR('',(" + ref(style) + ")," + ref(symbol) + "," +
                                   ref(dimension) + (k == 0 ? ",.ORIGIN.)" : ",.TARGET.)")));
        }
        if (I(d, parts->textFlag) != 0) contents.push_back(textOccurrence(d, 1, parts->textFlag + 1));
        item = e.Add(std::string(type) + "(''," + RefList(contents) + ")");
      } else if (type == "ATTRIBUTE") {
        // The title block: project, construction, contract, drawing name,
        // number, type, scale, year, month, day, contractor, orderer. The
        // drawing revision carries the number, the type and the scale; each
        // name is a title of it, named in its second field.
        const int64_t definition =
            e.Add("DRAWING_DEFINITION(" + Part21String(S(d, 4)) + "," + Part21String(S(d, 5)) + ")");
        const int64_t revision =
            e.Add("DRAWING_REVISION(''," + ref(definition) + "," + Part21String(S(d, 6)) + ")");
        static const std::pair<size_t, const char*> kTitles[] = {{0, "project"},  {1, "construction"},
                                                                 {2, "contract"}, {3, "drawing"},
                                                                 {10, "contractor"}, {11, "orderer"}};
        for (const auto& [field, role] : kTitles)
          e.Add("DRAUGHTING_TITLE((" + ref(revision) + "),'" + role + "'," + Part21String(S(d, field)) + ")");
        e.Add("CALENDAR_DATE(" + std::to_string(I(d, 7)) + "," + std::to_string(I(d, 9)) + "," +
              std::to_string(I(d, 8)) + ")");
        continue;
      } else if (type == "SFIG_LOCATE") {
        const std::string name = d.Text(4);
        if (!mapOf.count(name)) {
          error(m, u"配置する複合図形がありません。省きました");
          continue;
        }
        if (d.Double(288) != d.Double(296)) error(m, u"縦横の倍率が違います。x の倍率で書きました");
        const int64_t origin = e.Point(d.Double(264), d.Double(272));
        const int64_t axis = e.Direction(d.Double(280) * kRadian);
        const int64_t op = e.Add("CARTESIAN_TRANSFORMATION_OPERATOR_2D('',''," + ref(axis) + ",$," + ref(origin) +
                                 "," + Real(d.Double(288)) + ")");
        item = e.Add("MAPPED_ITEM(''," + ref(mapOf[name]) + "," + ref(op) + ")");
      } else {
        error(m, u"AP202 の形では書けません。省きました");
        continue;
      }
      items.push_back(item);
      layerItems[layer].push_back(item);
    }
    return items;
  };

  // Figures in their order (a figure places only figures before it), each
  // a representation of its kind: a sub-drawing (kinds 1 and 2, the second
  // in ground coordinates) a PRESENTATION_VIEW, a drawing group (3) a
  // DRAUGHTING_SUBFIGURE_REPRESENTATION, a drawing part (4) a
  // DRAUGHTING_SYMBOL_REPRESENTATION.
  const int64_t context = e.Add("REPRESENTATION_CONTEXT('','2D')");
  int64_t groundContext = 0;
  for (const Assembled& a : assemblies_[kAssemblyFigure]) {
    const std::vector<int64_t> items = occurrences(a.members);
    const int32_t kind = a.head.data.Int(260);
    const char* entity = kind == 1 || kind == 2 ? "PRESENTATION_VIEW"
                         : kind == 4            ? "DRAUGHTING_SYMBOL_REPRESENTATION"
                                                : "DRAUGHTING_SUBFIGURE_REPRESENTATION";
    if (kind == 2 && groundContext == 0) groundContext = e.Add("REPRESENTATION_CONTEXT('ground','2D')");
    const int64_t representation = e.Add(std::string(entity) + "(" + Part21String(a.head.data.Text(0)) + "," +
                                         RefList(items) + "," + ref(kind == 2 ? groundContext : context) + ")");
    const int64_t origin = e.Placement(0, 0, 0);
    mapOf.emplace(a.head.data.Text(0), e.Add("REPRESENTATION_MAP(" + ref(origin) + "," + ref(representation) + ")"));
  }
  // The sheet with its size: an A size by its sides (the long one across
  // when the orientation is 1), a free size as given.
  for (const Assembled& a : assemblies_[kAssemblySheet]) {
    const std::vector<int64_t> items = occurrences(a.members);
    const int64_t sheet = e.Add("DRAWING_SHEET_REVISION(" + Part21String(a.head.data.Text(0)) + "," + RefList(items) +
                                "," + ref(context) + ",'')");
    const int32_t code = a.head.data.Int(260);
    double width = a.head.data.Int(268), height = a.head.data.Int(272);
    if (code >= 0 && code < static_cast<int32_t>(SheetSizes().size())) {
      const auto [longSide, shortSide] = SheetSizes()[static_cast<size_t>(code)];
      const bool across = a.head.data.Int(264) != 0;
      width = across ? longSide : shortSide;
      height = across ? shortSide : longSide;
    }
    const int64_t box = e.Add("PLANAR_BOX(''," + Real(width) + "," + Real(height) + "," + ref(e.Placement(0, 0, 0)) + ")");
    e.Add("PRESENTATION_SIZE(" + ref(sheet) + "," + ref(box) + ")");
  }
  // The layers, those switched off made invisible: every layer of the
  // table in the order of its codes, which the reader gives again by that
  // order, then any layer code the features name without a record. The
  // schema wants an item in each assignment: a layer with none holds a
  // point that nothing draws.
  std::vector<int64_t> invisible;
  std::vector<int32_t> codes;
  for (const auto& [code, name] : layerNames) codes.push_back(code);
  for (const auto& [code, items] : layerItems)
    if (code != 0 && !layerNames.count(code)) codes.push_back(code);
  for (int32_t code : codes) {
    std::vector<int64_t> items = layerItems[code];
    if (items.empty()) items.push_back(e.Add("CARTESIAN_POINT('empty layer',(0.,0.))"));
    const auto name = layerNames.find(code);
    const int64_t layer =
        e.Add("PRESENTATION_LAYER_ASSIGNMENT(" +
              Part21String(name == layerNames.end() ? std::to_string(code) : name->second) + ",''," + RefList(items) + ")");
    if (hiddenLayers.count(code)) invisible.push_back(layer);
  }
  if (!invisible.empty()) e.Add("INVISIBILITY(" + RefList(invisible) + ")");
  return Part21Header(fileName, "AP202_mode") + e.text;
}

}  // namespace sxflib
