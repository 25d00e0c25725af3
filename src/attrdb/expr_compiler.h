// The expression compiler: an expression text to a token array in reverse
// Polish order, in one of two syntax modes:
//   mode 0 (arithmetic): fields as [3] by number or <Name> by name;
//   mode 1 (comparison): fields as [Name]; the comparisons < > <= >= <> != ==.
// Unknown names become text constants and unknown fields the number 0; only
// syntax faults fail.
#pragma once
#include <vector>

#include "attrdb/expr_token.h"

class OrvCalcTable;

// Limits of one compile: operator stack entries and output tokens.
constexpr int kOrvCalcMaxStack = 2046;
constexpr int kOrvCalcMaxOutput = 2047;

// Compiles a field's expression into its calculation block. The mode is 1
// for CalcMode 3 or when the setting SystemEnvMgr/DbCalcMode is non-zero
// (read at every compile). 1 when at least one token was stored; otherwise 0,
// and an empty text or a syntax fault leaves the field without tokens.
int OrvCalcCompile(OrvCalcTable& table, int field);

// Scans and converts one text into tokens (the list is replaced); 1 on
// success, 0 on a syntax fault with the list left empty.
int OrvCalcTokenize(OrvCalcTable& table, const char16_t* text, std::vector<__POLISH>& tokens, int mode);

// Resolves a name through the named parameters of the table, then its layer,
// then its project: the first non-empty value, cut to capacity - 1 units;
// 1 when found.
int OrvCalcLookupParam(OrvCalcTable& table, const char16_t* name, char16_t* out, int capacity);
