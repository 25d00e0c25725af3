// The attribute table seen by the expression compiler and evaluator: an
// OrvCalcTable over an OrvDb, with the table's scratch-buffer pool. Every
// table owns one (OrvDb::GetCalcTable). The table computes its calculated
// and rank fields through OrvDbEvaluateNested and OrvDbEvaluateRank.
#pragma once
#include <vector>

#include "attrdb/expr_evaluator.h"
#include "attrdb/expr_table.h"

class OrvDb;
struct OrvDbCellRef;

class OrvDbCalcTable : public OrvCalcTable {
 public:
  explicit OrvDbCalcTable(OrvDb& table) : table_(table) {}

  int GetFieldCount() const override;
  int FindField(const char16_t* name) const override;
  bool GetCalcFieldInfo(int field, OrvCalcFieldInfo& info) override;
  double GetCellDouble(int field, int record, int mode) override;
  int GetCellLinkedText(int field, int record, char16_t* out, int size, int mode, int extra) override;
  int GetCellType(int field, int normalise, int mode) override;
  int GetRecordOverride() const override;
  OrvCalcBufferPool& GetCalcBufferPool() override { return pool_; }
  bool GetCalcCellValue(int field, int record, int mode, OrvCalcCellValue& value) override;
  void GetCalcLinkedValues(int field, int record, int mode, std::vector<OrvCalcCellValue>& values) override;
  std::u16string GetCalcParameter(int level, const char16_t* name) override;
  std::u16string GetCalcFilePath(int level) override;
  OrvDb* GetCalcDb() override { return &table_; }

 private:
  OrvCalcCellValue ValueOf(int field, const OrvDbCellRef& ref);

  OrvDb& table_;
  OrvCalcBufferPool pool_;
  // The rank entries of each field, copied from the rank definition.
  std::vector<std::vector<OrvCalcRank>> ranks_;
};

// Evaluates the calculated field's expression for the record over the
// table's OrvDbCalcTable (OrvCalcEvaluateNested): 2 when the result is a
// text (written into the buffer of `textUnits` units, cut to fit), another
// non-zero value when it is the number, 0 when the evaluation failed or the
// nesting limit was reached.
int OrvDbEvaluateNested(OrvDb* table, int field, int32_t record, double* number, char16_t* text, int textUnits);
// The rank number of the record for a rank field (OrvCalcEvaluateRank);
// isNull is set when the reference value is empty.
int32_t OrvDbEvaluateRank(OrvDb* table, int field, int32_t record, int* isNull);
