#include "exchange/cad/sxflib/sxf_layouts.h"
#include "exchange/cad/sxflib/sxf_text.h"

#include <algorithm>
#include <cctype>

namespace sxflib {
namespace {

constexpr FieldKind I = FieldKind::kInt;
constexpr FieldKind D = FieldKind::kDouble;
constexpr FieldKind S = FieldKind::kText;
constexpr FieldKind A = FieldKind::kDoubleArray;
constexpr FieldKind N = FieldKind::kIntArray;
constexpr FieldKind P = FieldKind::kPitch8;
constexpr FieldKind I4 = FieldKind::kInt4;
constexpr FieldKind D4 = FieldKind::kDouble4;

int32_t SizeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kInt: return 4;
    case FieldKind::kDouble: return 8;
    case FieldKind::kText: return kTextBytes;
    case FieldKind::kDoubleArray:
    case FieldKind::kIntArray: return kArrayFieldBytes;
    case FieldKind::kPitch8: return 64;
    case FieldKind::kInt4: return 16;
    case FieldKind::kDouble4: return 32;
  }
  return 0;
}

int32_t AlignOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kDouble:
    case FieldKind::kPitch8:
    case FieldKind::kDouble4: return 8;
    case FieldKind::kText: return 1;
    default: return 4;
  }
}

FeatureLayout Make(std::string_view keyword, std::string_view typeName, FeatureRole role, int code,
                   std::initializer_list<FieldKind> kinds) {
  FeatureLayout layout{keyword, typeName, role, code, {}, 0};
  int32_t at = 0;
  int32_t widest = 4;
  for (FieldKind kind : kinds) {
    const int32_t align = AlignOf(kind);
    at = (at + align - 1) / align * align;
    layout.fields.push_back(FieldSpec{kind, at});
    at += SizeOf(kind);
    widest = std::max(widest, align);
  }
  layout.size = (at + widest - 1) / widest * widest;
  return layout;
}

constexpr FeatureRole E = FeatureRole::kElement;
constexpr FeatureRole T = FeatureRole::kTable;
constexpr FeatureRole G = FeatureRole::kAssembly;

std::vector<FeatureLayout> BuildLayouts() {
  std::vector<FeatureLayout> all;
  // Tables.
  all.push_back(Make("layer_feature", "", T, kTableLayer, {S, I}));
  all.push_back(Make("pre_defined_colour_feature", "", T, kTablePredefinedColour, {S}));
  all.push_back(Make("user_defined_colour_feature", "", T, kTableUserColour, {I, I, I}));
  all.push_back(Make("pre_defined_font_feature", "", T, kTablePredefinedLineType, {S}));
  all.push_back(Make("user_defined_font_feature", "", T, kTableUserLineType, {S, I, P}));
  all.push_back(Make("width_feature", "", T, kTableLineWidth, {D}));
  all.push_back(Make("text_font_feature", "", T, kTableTextFont, {S}));
  // Assemblies: the record after its members.
  all.push_back(Make("drawing_sheet_feature", "", G, kAssemblySheet, {S, I, I, I, I}));
  all.push_back(Make("sfig_org_feature", "", G, kAssemblyFigure, {S, I}));
  all.push_back(Make("composite_curve_org_feature", "", G, kAssemblyCurve, {I, I, I, I}));
  // Elements.
  all.push_back(Make("point_marker_feature", "POINT_MARKER", E, 0, {I, I, D, D, I, D, D}));
  all.push_back(Make("line_feature", "LINE", E, 0, {I, I, I, I, D, D, D, D}));
  all.push_back(Make("polyline_feature", "POLYLINE", E, 0, {I, I, I, I, I, A, A}));
  all.push_back(Make("circle_feature", "CIRCLE", E, 0, {I, I, I, I, D, D, D}));
  all.push_back(Make("arc_feature", "ARC", E, 0, {I, I, I, I, D, D, D, I, D, D}));
  all.push_back(Make("ellipse_feature", "ELLIPSE", E, 0, {I, I, I, I, D, D, D, D, D}));
  all.push_back(Make("ellipse_arc_feature", "ELLIPSE_ARC", E, 0, {I, I, I, I, D, D, D, D, I, D, D, D}));
  all.push_back(Make("text_string_feature", "TEXT", E, 0, {I, I, I, S, D, D, D, D, D, D, D, I, I}));
  all.push_back(Make("spline_feature", "SPLINE", E, 0, {I, I, I, I, I, I, A, A}));
  all.push_back(Make("clothoid_feature", "CLOTHOID", E, 0, {I, I, I, I, D, D, D, I, D, D, D}));
  all.push_back(Make("sfig_locate_feature", "SFIG_LOCATE", E, 0, {I, S, D, D, D, D, D}));
  all.push_back(Make("externally_defined_symbol_feature", "EXTERNALLY_DEFINED_SYMBOL", E, 0,
                     {I, I, I, S, D, D, D, D}));
  all.push_back(Make("linear_dim_feature", "LINEAR_DIMENSION", E, 0,
                     {I, I, I, I, D, D, D, D,              // dimension line
                      I, D, D, D, D, D, D,                 // projection line 1
                      I, D, D, D, D, D, D,                 // projection line 2
                      I, I, D, D, D, I, I, D, D, D,        // arrows 1 and 2
                      I, I, S, D, D, D, D, D, D, D, I, I}));  // the value's text
  // Arc length and angular dimensions: the dimension line an arc (centre,
  // radius, start and end angles, counter-clockwise), then as the linear one.
  for (const auto& [keyword, type] : {std::pair<std::string_view, std::string_view>{"curve_dim_feature", "CURVE_DIMENSION"},
                                      {"angular_dim_feature", "ANGULAR_DIMENSION"}})
    all.push_back(Make(keyword, type, E, 0,
                       {I, I, I, I, D, D, D, D, D,              // dimension line
                        I, D, D, D, D, D, D,                    // projection line 1
                        I, D, D, D, D, D, D,                    // projection line 2
                        I, I, D, D, D, I, I, D, D, D,           // arrows 1 and 2
                        I, I, S, D, D, D, D, D, D, D, I, I}));  // the value's text
  all.push_back(Make("radius_dim_feature", "RADIUS_DIMENSION", E, 0,
                     {I, I, I, I, D, D, D, D,                 // dimension line
                      I, I, D, D, D,                          // the arrow
                      I, I, S, D, D, D, D, D, D, D, I, I}));  // the value's text
  all.push_back(Make("diameter_dim_feature", "DIAMETER_DIMENSION", E, 0,
                     {I, I, I, I, D, D, D, D,                 // dimension line
                      I, I, D, D, D, I, I, D, D, D,           // arrows 1 and 2
                      I, I, S, D, D, D, D, D, D, D, I, I}));  // the value's text
  all.push_back(Make("label_feature", "LABEL", E, 0,
                     {I, I, I, I, I, A, A, I, D, I, I, S, D, D, D, D, D, D, D, I, I}));
  all.push_back(Make("balloon_feature", "BALLOON", E, 0,
                     {I, I, I, I, I, A, A, D, D, D, I, D, I, I, S, D, D, D, D, D, D, D, I, I}));
  all.push_back(Make("externally_defined_hatch_feature", "EXTERNALLY_DEFINED_HATCH", E, 0, {I, S, I, I, N}));
  all.push_back(Make("fill_area_style_colour_feature", "FILL_AREA_STYLE_COLOUR", E, 0, {I, I, I, I, N}));
  all.push_back(Make("fill_area_style_hatching_feature", "FILL_AREA_STYLE_HATCHING", E, 0,
                     {I, I, I4, I4, I4, D4, D4, D4, D4, I, I, N}));
  all.push_back(Make("fill_area_style_tiles_feature", "FILL_AREA_STYLE_TILES", E, 0,
                     {I, S, I, D, D, D, D, D, D, D, D, D, I, I, N}));
  all.push_back(Make("drawing_attribute_feature", "ATTRIBUTE", E, 0, {S, S, S, S, S, S, S, I, I, I, S, S}));
  return all;
}

}  // namespace

const std::vector<FeatureLayout>& FeatureLayouts() {
  static const std::vector<FeatureLayout> layouts = BuildLayouts();
  return layouts;
}

const FeatureLayout* LayoutOfKeyword(std::string_view keyword) {
  // Other spellings seen for two features.
  if (SameIgnoringCase(keyword, "symbol_externally_defined_feature")) keyword = "externally_defined_symbol_feature";
  if (SameIgnoringCase(keyword, "attribute_feature")) keyword = "drawing_attribute_feature";
  for (const FeatureLayout& layout : FeatureLayouts())
    if (SameIgnoringCase(layout.keyword, keyword)) return &layout;
  return nullptr;
}

const FeatureLayout* LayoutOfTypeName(std::string_view typeName) {
  if (typeName.empty()) return nullptr;
  for (const FeatureLayout& layout : FeatureLayouts())
    if (layout.typeName == typeName) return &layout;
  return nullptr;
}

const DimensionFields* DimensionFieldsOf(std::string_view typeName) {
  static const DimensionFields kLinear{false, {8, 15}, {22, 27}, 32};
  static const DimensionFields kArc{true, {9, 16}, {23, 28}, 33};
  static const DimensionFields kRadius{false, {}, {8}, 13};
  static const DimensionFields kDiameter{false, {}, {8, 13}, 18};
  if (typeName == "LINEAR_DIMENSION") return &kLinear;
  if (typeName == "CURVE_DIMENSION" || typeName == "ANGULAR_DIMENSION") return &kArc;
  if (typeName == "RADIUS_DIMENSION") return &kRadius;
  if (typeName == "DIAMETER_DIMENSION") return &kDiameter;
  return nullptr;
}

const FeatureLayout* LayoutOfTable(int code) {
  for (const FeatureLayout& layout : FeatureLayouts())
    if (layout.role == FeatureRole::kTable && layout.code == code) return &layout;
  return nullptr;
}

const FeatureLayout* LayoutOfAssembly(int type) {
  for (const FeatureLayout& layout : FeatureLayouts())
    if (layout.role == FeatureRole::kAssembly && layout.code == type) return &layout;
  return nullptr;
}

const std::vector<std::string_view>& PredefinedColourNames() {
  static const std::vector<std::string_view> names = {
      "black",    "red",   "green",  "blue",       "yellow",    "magenta",  "cyan",      "white",
      "deeppink", "brown", "orange", "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"};
  return names;
}

const std::vector<std::string_view>& PredefinedLineTypeNames() {
  static const std::vector<std::string_view> names = {"continuous",
                                                      "dashed",
                                                      "dashed spaced",
                                                      "long dashed dotted",
                                                      "long dashed double-dotted",
                                                      "long dashed triplicate-dotted",
                                                      "dotted",
                                                      "chain",
                                                      "chain double dash",
                                                      "dashed dotted",
                                                      "double-dashed dotted",
                                                      "dashed double-dotted",
                                                      "double-dashed double-dotted",
                                                      "dashed triplicate-dotted",
                                                      "double-dashed triplicate-dotted"};
  return names;
}

const std::vector<double>& PredefinedWidths() {
  static const std::vector<double> widths = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
  return widths;
}

const std::vector<std::pair<int32_t, int32_t>>& SheetSizes() {
  static const std::vector<std::pair<int32_t, int32_t>> sizes = {
      {1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
  return sizes;
}

}  // namespace sxflib
