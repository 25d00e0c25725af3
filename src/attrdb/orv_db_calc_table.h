// The attribute table seen by the expression compiler and evaluator: an
// OrvCalcTable over an OrvDb, with the table's scratch-buffer pool. Every
// table owns one (OrvDb::GetCalcTable). OrvInstallDbCalcEvaluator installs
// the evaluator through which the table computes calculated and rank fields
// with the expression subsystem.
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

 private:
  OrvCalcCellValue ValueOf(int field, const OrvDbCellRef& ref);

  OrvDb& table_;
  OrvCalcBufferPool pool_;
  // The rank entries of each field, copied from the rank definition.
  std::vector<std::vector<OrvCalcRank>> ranks_;
};

// Installs the evaluator that computes a table's calculated and rank fields
// through OrvCalcEvaluateNested and OrvCalcEvaluateRank over the table's
// OrvDbCalcTable.
void OrvInstallDbCalcEvaluator();
