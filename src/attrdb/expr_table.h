// What the expression compiler and evaluator need of an attribute table: its
// fields by index and name, the calculation members of a field, cell values of
// records, named parameters and the table's scratch-buffer pool. The
// attribute table implements it; tests use a table of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OrvCalcBlock;
class OrvDb;
class OrvCalcBufferPool;

// One rank of a rank field: the 24-byte rank record.
struct OrvCalcRank {
  int32_t value = 0;  // the result
  int32_t flags = 0;  // bit 0 handed back with the value; bit 1 the rank for empty source values
  double lower = 0;
  double upper = 0;
};

// The calculation members of a field.
struct OrvCalcFieldInfo {
  int32_t CalcMode = 0;              // 0 none, 1 expression mode 0, 2 rank field, 3 expression mode 1
  int32_t stored = 0;                // 1 when a recalculation pass keeps the values in the cells
  OrvCalcBlock* calc = nullptr;      // the field's calculation block, null when it has none
  // The rank definition, null ranks when the field has none.
  const char16_t* rank_ref = nullptr;  // the source field's name
  int32_t* rank_source = nullptr;      // the source field index kept in the definition
  int32_t rank_count = 0;
  const OrvCalcRank* ranks = nullptr;
};

// A located cell's value: its display text, its number by the field's type
// (a text read as a number), and whether the field holds texts.
struct OrvCalcCellValue {
  std::u16string text;
  double number = 0;
  bool is_text = false;
};

// Levels of named parameters.
enum OrvCalcParameterLevel : int { kOrvParamTable = 0, kOrvParamLayer = 1, kOrvParamProject = 2 };

class OrvCalcTable {
 public:
  virtual ~OrvCalcTable() = default;

  virtual int GetFieldCount() const = 0;
  // The index of the field of that name, or -1.
  virtual int FindField(const char16_t* name) const = 0;
  // False when there is no field of that index.
  virtual bool GetCalcFieldInfo(int field, OrvCalcFieldInfo& info) = 0;
  // The cell's value as a double by type; 0 when it cannot be located.
  virtual double GetCellDouble(int field, int record, int mode) = 0;
  // The cell's display text with the values of a multi-valued link joined,
  // cut to size - 1 units and terminated; 0 when the cell cannot be located.
  virtual int GetCellLinkedText(int field, int record, char16_t* out, int size, int mode, int extra) = 0;
  // The field's normalised type code (0 text) as located in the access mode;
  // -1 when the cell cannot be located.
  virtual int GetCellType(int field, int normalise, int mode) = 0;
  // The record override: -16 or more while a list row is drawn, else -9999.
  virtual int GetRecordOverride() const = 0;
  virtual OrvCalcBufferPool& GetCalcBufferPool() = 0;
  // The located cell of a field in a record; false when it cannot be located.
  virtual bool GetCalcCellValue(int field, int record, int mode, OrvCalcCellValue& value) = 0;
  // The linked values of a field for a record, in order; none when the
  // record's own cell stands for want of a linked record.
  virtual void GetCalcLinkedValues(int field, int record, int mode, std::vector<OrvCalcCellValue>& values) = 0;
  // A named parameter of the table, its owner layer or its owner project;
  // empty when absent.
  virtual std::u16string GetCalcParameter(int level, const char16_t* name) = 0;
  // The file of the table (kOrvParamTable), its owner layer or its owner
  // project; empty when there is none.
  virtual std::u16string GetCalcFilePath(int level) = 0;
  // The attribute table itself, for what only it knows (its selection, its
  // title, its owners); null for a table that is none.
  virtual OrvDb* GetCalcDb() { return nullptr; }
};
