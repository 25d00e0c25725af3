// The expression evaluator seen from the attribute table. Calculated and rank
// fields are computed by the expression subsystem, a higher layer, which
// installs its evaluator at start-up; without one, calculated cells read as
// failed evaluations (zero values and empty texts).
#pragma once
#include <cstdint>

class OrvDb;

class OrvCalcEvaluator {
 public:
  virtual ~OrvCalcEvaluator() = default;
  // Evaluates the field's expression for the record: 2 when the result is a
  // text (written into the buffer of `textUnits` units), another non-zero
  // value when it is the number, 0 when the evaluation failed or the nesting
  // limit was reached.
  virtual int EvaluateNested(OrvDb* table, int field, int32_t record, double* number, char16_t* text,
                             int textUnits) = 0;
  // The rank number of the record for a rank field; isNull is set when the
  // reference value is empty.
  virtual int32_t EvaluateRank(OrvDb* table, int field, int32_t record, int* isNull) = 0;
};

void OrvSetCalcEvaluator(OrvCalcEvaluator* evaluator);
OrvCalcEvaluator* OrvGetCalcEvaluator();
