#include "attrdb/expr_builtins.h"

#include <vector>

#include "attrdb/expr_builtin_args.h"
#include "platform/plat_compare_string.h"

namespace {

// The library's functions, the groups one after the other; a function's code
// is its place in the list plus one.
const std::vector<OrvCalcFunctionEntry>& Functions() {
  static const std::vector<OrvCalcFunctionEntry> functions = [] {
    std::vector<OrvCalcFunctionEntry> all;
    for (auto group : {expr_fn::NumberFunctions(), expr_fn::LogicFunctions(), expr_fn::TextFunctions(),
                       expr_fn::PathFunctions(), expr_fn::DateFunctions(), expr_fn::NumeralFunctions(),
                       expr_fn::RecordFunctions(), expr_fn::CodeFunctions(), expr_fn::GeometryFunctions()})
      all.insert(all.end(), group.begin(), group.end());
    for (size_t i = 0; i < all.size(); ++i) all[i].code = static_cast<int>(i) + 1;
    return all;
  }();
  return functions;
}

// The $ variables, coded the same way.
const std::vector<OrvCalcVariableEntry>& Variables() {
  static const std::vector<OrvCalcVariableEntry> variables = [] {
    std::vector<OrvCalcVariableEntry> all;
    for (auto group : {expr_fn::RecordVariables(), expr_fn::GeometryVariables()}) all.insert(all.end(), group.begin(), group.end());
    for (size_t i = 0; i < all.size(); ++i) all[i].code = static_cast<int>(i) + 1;
    return all;
  }();
  return variables;
}

bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (plat::FoldCase(*a) != plat::FoldCase(*b)) return false;
  return *a == *b;
}

template <typename Entry>
const Entry* FindByName(std::span<const Entry> entries, const char16_t* name) {
  for (const Entry& entry : entries)
    if (SameName(entry.name, name)) return &entry;
  return nullptr;
}

}  // namespace

std::span<const OrvCalcFunctionEntry> OrvCalcFunctions() { return Functions(); }
std::span<const OrvCalcVariableEntry> OrvCalcVariables() { return Variables(); }

const OrvCalcFunctionEntry* OrvCalcFindFunction(const char16_t* name) { return FindByName(OrvCalcFunctions(), name); }
const OrvCalcVariableEntry* OrvCalcFindVariable(const char16_t* name) { return FindByName(OrvCalcVariables(), name); }

const OrvCalcFunctionEntry* OrvCalcFunctionByCode(int code) {
  const std::vector<OrvCalcFunctionEntry>& functions = Functions();
  return code >= 1 && code <= static_cast<int>(functions.size()) ? &functions[code - 1] : nullptr;
}

const OrvCalcVariableEntry* OrvCalcVariableByCode(int code) {
  const std::vector<OrvCalcVariableEntry>& variables = Variables();
  return code >= 1 && code <= static_cast<int>(variables.size()) ? &variables[code - 1] : nullptr;
}
