// The system project's text description (resources/system_project.txt): its
// title, the template survey layer with its point fields, the attribute
// tables and the symbology sets with their point symbols drawn as simple
// shapes. The build writes velunor.orv from it, and the program keeps a copy
// for a system project that lacks the template objects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvMgr;
struct BITMAPINFOHEADER;

struct DescribedField {
  std::u16string name;
  int type = 0;
  bool renderKey = false;
  bool hasInitial = false;
  std::u16string initial;  // the value of the initial record (record 0)
  // A field whose value is a code of another table: shown as that table's
  // value field in the record whose key field holds the code.
  std::u16string linkTable, linkKey, linkValue;
};

struct DescribedLayer {
  std::u16string title;
  int coordType = 0;  // CoordInfo's type: 1 plane, 2 degrees, 3 paper
  int zone = 0;
  int datum = 0;
  std::u16string pointSymbols;  // the point kind's symbology title
  std::vector<DescribedField> fields;
};

struct DescribedTable {
  std::u16string title;
  std::vector<DescribedField> fields;
  std::vector<std::vector<std::u16string>> records;
};

enum DescribedShape : int { kShapeCircle, kShapeSquare, kShapeTriangle, kShapeCross };

struct DescribedSymbol {
  int code = 0;
  std::u16string caption;
  int shape = kShapeCircle;
  int size = 0;          // pixels across
  uint32_t color = 0;    // red in the low byte
  std::u16string file;   // empty: not written as a file
};

struct DescribedSymbols {
  std::u16string title;
  int flattenMode = 0;  // SymbolFlattenMode: the transparent colour around the symbols
  std::vector<DescribedSymbol> symbols;
};

struct SystemProjectDescription {
  std::u16string title;
  std::vector<DescribedLayer> layers;
  std::vector<DescribedTable> tables;
  std::vector<DescribedSymbols> symbolSets;
};

// Reads the description (UTF-8 text); each line it cannot take is reported
// in errors as "line N: ..." and passed over.
SystemProjectDescription ReadSystemProjectDescription(const std::string& text, std::u16string* errors);

// Adds every described layer, table and symbology set whose title the
// project lacks (the project's own title is left alone); answers how many.
int AddDescribedObjects(const SystemProjectDescription& description, OrvMgr& project);

// The symbol as a 32-bit DIB (malloc'd, the caller owns it): the shape in
// its colour with a darker rim, transparent around it.
BITMAPINFOHEADER* DrawDescribedSymbol(const DescribedSymbol& symbol);

// The description the program was built with.
const std::string& BuiltInSystemProjectText();
