// The built-in functions and $ variables of the expression language, as the
// compiler finds them by name and the evaluator runs them. Each entry runs on
// the evaluator's value stack (OrvCalcContext).
#pragma once
#include <span>
#include <string>

class OrvCalcContext;

struct OrvCalcFunctionEntry {
  const char16_t* name;  // matched without regard to case
  int code;
  // Replaces its arguments on the stack by its result; 0 fails the evaluation.
  int (*run)(OrvCalcContext& context);
};

struct OrvCalcVariableEntry {
  const char16_t* name;  // with its '$', matched without regard to case
  int code;
  bool is_text;
  // Writes the value; a text variable also writes the text.
  void (*read)(OrvCalcContext& context, double& number, std::u16string& text);
};

// The library's functions and variables.
std::span<const OrvCalcFunctionEntry> OrvCalcFunctions();
std::span<const OrvCalcVariableEntry> OrvCalcVariables();

// By name: the entry, or null.
const OrvCalcFunctionEntry* OrvCalcFindFunction(const char16_t* name);
const OrvCalcVariableEntry* OrvCalcFindVariable(const char16_t* name);
// By code: the entry, or null.
const OrvCalcFunctionEntry* OrvCalcFunctionByCode(int code);
const OrvCalcVariableEntry* OrvCalcVariableByCode(int code);
