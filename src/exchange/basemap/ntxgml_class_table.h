// The 62 feature classes of the GSI basic map: ftCode range, geometry kind,
// class name, label field, GML element, height flag and layer order value,
// with the folder that the class's set-up files the layer under.
#pragma once
#include <cstdint>

// Geometry kinds of the class rows.
enum NtxgmlKind : int32_t {
  kNtxgmlLine = 1,
  kNtxgmlArea = 3,
  kNtxgmlPoint = 4,
};

struct NtxgmlClassRow {
  int32_t ftCodeLow;
  int32_t ftCodeHigh;
  int32_t orderValue;
  int32_t kind;
  const char16_t* className;
  const char16_t* labelField;  // null for none
  const char16_t* element;
  int32_t is3d;
  const char16_t* folder;      // null: the set-up stores no folder or makes no layer
};

constexpr int kNtxgmlClassCount = 62;
extern const NtxgmlClassRow kNtxgmlClassRows[kNtxgmlClassCount];

// The row of the exact low ftCode, or null.
const NtxgmlClassRow* NtxgmlFindClassRow(int32_t ftCodeLow);
