#include "attrdb/expr_builtins.h"

#include "platform/plat_compare_string.h"

namespace {

// The library tables; the functions and variables join them as they are
// written.
constexpr std::span<const OrvCalcFunctionEntry> kFunctions{};
constexpr std::span<const OrvCalcVariableEntry> kVariables{};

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

template <typename Entry>
const Entry* FindByCode(std::span<const Entry> entries, int code) {
  for (const Entry& entry : entries)
    if (entry.code == code) return &entry;
  return nullptr;
}

}  // namespace

std::span<const OrvCalcFunctionEntry> OrvCalcFunctions() { return kFunctions; }
std::span<const OrvCalcVariableEntry> OrvCalcVariables() { return kVariables; }

const OrvCalcFunctionEntry* OrvCalcFindFunction(const char16_t* name) { return FindByName(kFunctions, name); }
const OrvCalcVariableEntry* OrvCalcFindVariable(const char16_t* name) { return FindByName(kVariables, name); }
const OrvCalcFunctionEntry* OrvCalcFunctionByCode(int code) { return FindByCode(kFunctions, code); }
const OrvCalcVariableEntry* OrvCalcVariableByCode(int code) { return FindByCode(kVariables, code); }
