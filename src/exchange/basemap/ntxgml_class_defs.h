// What each feature class's set-up gives its layer, as data: the class
// fields after the common ones, the code lists with their code-list tables,
// the map from GML child elements to columns, and the extras that touch the
// display records or record 0.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

class OrvLayer;
class OrvDb;

// One field definition record of a class. Options not named are 0 or
// empty; CharSize is 8 unless named.
struct NtxgmlField {
  const char16_t* name = nullptr;
  int32_t type = 0;
  int32_t size = 32;
  uint8_t keyF = 0, keyB = 0, render = 0;
  const char16_t* dbName = nullptr;    // linked table (link status 1)
  const char16_t* mapField = nullptr;  // "種別" when a linked field names none
  const char16_t* keyField = nullptr;  // "CODE" when a linked field names none
  int32_t linkMode = 0;
  const char16_t* refField = nullptr;
  int32_t align = 0, charSize = 8, disp1 = 0, disp2 = 0;
  const char16_t* head = nullptr;
  const char16_t* calc = nullptr;
  int32_t calcMode = 1;  // of a field with a calculation
};

// Field types of the class records.
constexpr int32_t kNtxText = 0, kNtxInt = 1, kNtxReal = 4, kNtxNumeric = 9, kNtxFont = 11, kNtxColour = 12,
                  kNtxAlign = 15, kNtxRotation = 16, kNtxArrow = 18;

constexpr NtxgmlField NtxText(const char16_t* name, int32_t size, bool label = false) {
  return {.name = name, .type = kNtxText, .size = size, .keyF = label, .keyB = label};
}
constexpr NtxgmlField NtxInt(const char16_t* name, int32_t size) {
  return {.name = name, .type = kNtxInt, .size = size};
}
// A code-valued field: the integer code, shown as the text of its table.
constexpr NtxgmlField NtxCoded(const char16_t* name, const char16_t* table, const char16_t* mapField = u"種別") {
  return {.name = name, .type = kNtxInt, .size = 40, .dbName = table, .mapField = mapField, .keyField = u"CODE"};
}
// The line arrow looked up in "矢印形" by the class code.
constexpr NtxgmlField NtxArrow() {
  return {.name = u"@矢印", .type = kNtxArrow, .size = 40, .keyF = 1, .keyB = 1, .dbName = u"矢印形",
          .mapField = u"矢印", .keyField = u"コード", .linkMode = 1, .refField = u"地物種別コード", .charSize = 4};
}

struct NtxgmlCode {
  const char16_t* text;
  int32_t code;
};

struct NtxgmlCodeList {
  int32_t slot;  // 1 to 11
  const char16_t* title;
  std::initializer_list<NtxgmlCode> codes;
  const char16_t* textField = u"種別";
};

// GML child element → column; list 0 stores the value as read.
struct NtxgmlAttr {
  const char16_t* element;
  int32_t column;
  int32_t list = 0;
  int32_t repeat = 0;
};

// What the extras of a set-up work on.
struct NtxgmlSetupScope {
  OrvLayer* layer;
  OrvDb* table;  // the table of the class's kind
  int kind;
};

struct NtxgmlClassDef {
  int32_t ftCode;
  const char16_t* setup;  // the set-up's name, for the reports
  std::initializer_list<NtxgmlField> fields = {};
  std::initializer_list<NtxgmlCodeList> lists = {};
  std::initializer_list<NtxgmlAttr> attrs = {};
  // Place-name classes: the default of their last field "@Render"; -1 for
  // the ordinary classes.
  int32_t placeNameRender = -1;
  // The 3D variant of the class and the fields only it adds.
  int32_t variantFtCode = 0;
  std::initializer_list<NtxgmlField> variantFields = {};
  void (*extras)(const NtxgmlSetupScope&) = nullptr;
};

// The set-ups by folder.
extern const std::span<const NtxgmlClassDef> kNtxgmlBoundaryClasses;
extern const std::span<const NtxgmlClassDef> kNtxgmlTrafficClasses;
extern const std::span<const NtxgmlClassDef> kNtxgmlBuildingClasses;
extern const std::span<const NtxgmlClassDef> kNtxgmlWaterClasses;
extern const std::span<const NtxgmlClassDef> kNtxgmlOtherClasses;

// The definition whose ftCode (or 3D variant) is the given one, or null for
// the classes whose set-up makes no layer.
const NtxgmlClassDef* NtxgmlFindClassDef(int32_t ftCode);

// Helpers of the extras.
// Drawing switch n (1 to 8) of the kind's front (0) or back (1) record.
void NtxgmlSetDrawSwitch(OrvLayer* layer, int kind, int set, int n, bool on);
void NtxgmlSetLabelColour(OrvLayer* layer, int kind, int set, uint8_t red, uint8_t green, uint8_t blue);
// Back point record: the mark off, the symbol on, the label colour given.
void NtxgmlSymbolPoints(OrvLayer* layer, uint8_t red, uint8_t green, uint8_t blue);
// The arc table's "AttrInq" set to 0, for area classes whose boundary
// arcs answer no attribute inquiry.
void NtxgmlNoArcInquiry(const NtxgmlSetupScope& scope);
