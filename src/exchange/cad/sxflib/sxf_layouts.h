// The structures the SXF library component hands out and takes in, one
// table for both directions: each feature of the SXF feature comments, its
// keyword, the type name the library's callers know it by, and its fields
// in the order of the feature's arguments. The byte offsets follow from the
// order: ints on 4 bytes, doubles on 8, texts of 257 bytes, array members of
// 20 bytes on 4 (element pointer, count, capacity, growth step), the whole
// rounded up to its widest member. Reading an argument list fills a
// structure; writing a structure gives the argument list back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sxflib {

enum class FieldKind : uint8_t {
  kInt,          // an int
  kDouble,       // a double
  kText,         // a text of 257 bytes
  kDoubleArray,  // an array member of doubles, from a list argument
  kIntArray,     // an array member of ints, from a list argument
  kPitch8,       // eight doubles in place, from a list argument of up to eight
  kInt4,         // four ints in place (the hatch families' ints), no argument
  kDouble4,      // four doubles in place (the hatch families' doubles), no argument
};

// What a feature is in the drawing's structure.
enum class FeatureRole : uint8_t {
  kElement,    // a feature of a sheet, a figure or a composite curve
  kTable,      // a table record
  kAssembly,   // the record that closes an assembly (sheet, figure, curve)
};

struct FieldSpec {
  FieldKind kind;
  int32_t offset;
};

struct FeatureLayout {
  std::string_view keyword;   // the feature comment's keyword
  std::string_view typeName;  // the library's type name of an element
  FeatureRole role;
  int code;                   // the table code or the assembly type, 0 for elements
  std::vector<FieldSpec> fields;
  int32_t size = 0;           // bytes of the structure
};

// Table codes of the tables the component keeps.
constexpr int kTableLayer = 1;
constexpr int kTablePredefinedColour = 2;
constexpr int kTableUserColour = 3;
constexpr int kTablePredefinedLineType = 4;
constexpr int kTableUserLineType = 5;
constexpr int kTableLineWidth = 6;
constexpr int kTableTextFont = 7;
constexpr int kTableCount = 8;

// Assembly types.
constexpr int kAssemblySheet = 1;
constexpr int kAssemblyFigure = 2;
constexpr int kAssemblyCurve = 3;

constexpr int kTextBytes = 257;
constexpr int kArrayFieldBytes = 20;
// The most hatch line families a hatching feature holds.
constexpr int kHatchFamilies = 4;

// Every feature the component knows; the hatching feature's families are
// read by hand (FILL_AREA_STYLE_HATCHING in sxf_sfc_read.cpp), its layout
// here gives the offsets.
const std::vector<FeatureLayout>& FeatureLayouts();
// The layout of a keyword (compared without regard to case) or of a type
// name, null when there is none.
const FeatureLayout* LayoutOfKeyword(std::string_view keyword);
const FeatureLayout* LayoutOfTypeName(std::string_view typeName);
// The layout of a table code or an assembly type.
const FeatureLayout* LayoutOfTable(int code);
const FeatureLayout* LayoutOfAssembly(int type);

// Where a dimension's parts sit among its fields (indexes into the
// layout's fields): the dimension line from field 4 (start and end; for an
// arc centre, radius, start and end angles in degrees), the projection
// lines (a flag, then three points each), the arrows (two codes, x, y and
// scale each), the flag of the value's text (the text fields follow it,
// from the font on).
struct DimensionFields {
  bool arc = false;
  std::vector<size_t> projections;
  std::vector<size_t> arrows;
  size_t textFlag = 0;
};
// Null for a type that is no dimension.
const DimensionFields* DimensionFieldsOf(std::string_view typeName);

// Byte offsets of the hatching feature's members.
namespace hatching {
constexpr int32_t kLayer = 0;
constexpr int32_t kFamilies = 4;
constexpr int32_t kColour = 8;
constexpr int32_t kLineType = 24;
constexpr int32_t kLineWidth = 40;
constexpr int32_t kX = 56;
constexpr int32_t kY = 88;
constexpr int32_t kSpacing = 120;
constexpr int32_t kAngle = 152;
constexpr int32_t kOuter = 184;
constexpr int32_t kHoleCount = 188;
constexpr int32_t kHoles = 192;
constexpr int32_t kSize = 212;
}  // namespace hatching

// The predefined names of colours (codes 1 to 16) and line types (codes 1
// to 15) and the predefined widths (codes 1 to 9); user-defined colours and
// line types take the codes from 17 on, user-defined widths from 11 on, in
// the order the drawing defines them.
const std::vector<std::string_view>& PredefinedColourNames();
const std::vector<std::string_view>& PredefinedLineTypeNames();
const std::vector<double>& PredefinedWidths();
// The sheet sizes A0 to A4 by size code: long side, short side in
// millimetres.
const std::vector<std::pair<int32_t, int32_t>>& SheetSizes();
constexpr int kFirstUserColour = 17;
constexpr int kFirstUserLineType = 17;
constexpr int kFirstUserWidth = 11;

}  // namespace sxflib
