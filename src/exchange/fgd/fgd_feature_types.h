// The feature types of the fundamental geospatial data as data: each type's
// layer title, element name, handler code, geometry kind, own fields by
// object kind, the attribute elements its callback files into them, the
// code lists it builds and its display defaults; and the code lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "exchange/fgd/fgd_import.h"

struct FgdCodeEntry {
  int32_t code;
  const char16_t* text;
};

// A code list's entries; a list that several set-ups fill has a variant
// name per set-up (null for the only one).
struct FgdCodeTable {
  const char16_t* title;
  const char16_t* variant;
  std::initializer_list<FgdCodeEntry> entries;
};
const FgdCodeTable* FgdFindCodeTable(const char16_t* title, const char16_t* variant = nullptr);

// How a code list is built when a set-up runs.
enum FgdListRule : int {
  kFgdListRebuild = 0,    // destroyed and built again each time
  kFgdListWhenAbsent = 1, // built only when no list of the title is held
  kFgdListOnce = 2,       // built only while its map is empty
};

enum FgdGeometryKind : int { kFgdPointGeometry, kFgdCurveGeometry, kFgdSurfaceGeometry, kFgdTinGeometry };

// How an attribute element's value is stored.
enum FgdAttrHow : uint8_t {
  kFgdAttrText,
  kFgdAttrCode,
  kFgdAttrBoundaryCode,
  kFgdAttrElevationText,    // the text, and its number as the height
  kFgdAttrElevationNumber,  // the number, and as the height
  kFgdAttrResiduals,
  kFgdAttrSurveyRecord,
  kFgdAttrDate,
  kFgdAttrGcp,  // the control point's plain element map
};

struct FgdOwnField {
  const char16_t* name;
  int32_t type;  // 0 text, 1 integer, 4 real, 5 BOOL
  int32_t size = 40;
  const char16_t* codeList = nullptr;
  uint8_t label = 0;  // 1 both label keys, 2 the front one only
  uint8_t render = 0;
  const char16_t* head = nullptr;
  int32_t charSize = 8;
  int32_t disp2 = 0;
};

struct FgdKindFields {
  int kind;
  std::initializer_list<FgdOwnField> plain;
  std::initializer_list<FgdOwnField> extended;  // empty: as plain
};

struct FgdAttr {
  const char16_t* extended;  // element name in the extended mode (null: none)
  const char16_t* plain;     // in the plain mode (null: none)
  int32_t field;             // own field k
  FgdAttrHow how = kFgdAttrText;
  const char16_t* codeMap = nullptr;
};

enum FgdDisplayDefault : int {
  kFgdDisplayNone, kFgdDisplayLine, kFgdDisplayAreaFill, kFgdDisplayPoint, kFgdDisplayPointRed, kFgdDisplayPointBlue
};

struct FgdFeatureDef {
  FgdLayerSlot slot;
  const char16_t* title;
  const char16_t* element;  // null: no element name
  int32_t handlerCode;
  FgdGeometryKind geometry;
  int testKind;     // the kind that must exist for the layer to be placed
  int32_t order;    // order value of the feature-type table
  const char16_t* labelField;
  std::initializer_list<FgdKindFields> kinds;
  std::initializer_list<FgdAttr> attrs;
  std::initializer_list<const char16_t*> listsAfterPlacing;
  FgdDisplayDefault display;
  bool polygonLayer = false;  // "AttrInq" 0 on its arcs
};

const FgdFeatureDef& FgdFeature(FgdLayerSlot slot);
const FgdFeatureDef* FgdFeatureByCode(int handlerCode);
const FgdFeatureDef* FgdFeatureByTitle(const std::u16string& title);

// The common fields of the two modes.
extern const FgdOwnField kFgdExtendedCommon[18];
extern const FgdOwnField kFgdPlainCommon[9];
// The 41 survey-record fields.
extern const FgdOwnField kFgdSurveyRecordFields[41];
// The survey-record lists, in building order.
extern const char16_t* const kFgdSurveyRecordLists[8];
