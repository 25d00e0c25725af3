#include "attrdb/orv_calc_evaluator.h"

namespace {
OrvCalcEvaluator* g_evaluator = nullptr;
}

void OrvSetCalcEvaluator(OrvCalcEvaluator* evaluator) { g_evaluator = evaluator; }
OrvCalcEvaluator* OrvGetCalcEvaluator() { return g_evaluator; }
