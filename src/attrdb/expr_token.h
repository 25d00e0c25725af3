// The compiled form of an attribute expression: a token array in reverse
// Polish order (operands first, then the operator or function consuming them).
// A field keeps it in its calculation block (OrvCalcBlock, orv_db_field.h);
// OrvCalcTokens reads it from there.
#pragma once
#include <cstdint>

// One token.
struct __POLISH {
  int32_t kind = 0;       // token kind below; for an operator its operator code
  int32_t field = 0;      // 0-based field index of a field token
  int32_t code = 0;       // function or variable identity
  uint8_t param1 = 0;     // first number of a {Name,p1,p2} reference; 0 when not given
  uint8_t param2 = 0;     // second number
  double number = 0;      // value of a number token
  char16_t text[256] = {};  // value of a text token, at most 255 units
};

// Token kinds.
constexpr int32_t kOrvTokenField = 256;        // [3], [Name], <Name>
constexpr int32_t kOrvTokenFieldParams = 2048; // {Name,p1,p2}
constexpr int32_t kOrvTokenNumber = 768;       // also a field that does not resolve
constexpr int32_t kOrvTokenText = 1024;        // also an unknown name or a resolved unknown $ name
constexpr int32_t kOrvTokenFunction = 1280;
constexpr int32_t kOrvTokenNumberVariable = 1536;
constexpr int32_t kOrvTokenTextVariable = 1792;

// Operator codes: the character's code; two-character operators carry the
// first character's code with bit 7 set.
constexpr int32_t kOrvOpAnd = '&' | 0x80;       // && (166)
constexpr int32_t kOrvOpOr = '|' | 0x80;        // || (252)
constexpr int32_t kOrvOpGreaterEqual = '>' | 0x80;  // >= (190)
constexpr int32_t kOrvOpLessEqual = '<' | 0x80;     // <= (188)
constexpr int32_t kOrvOpNotEqual = '!' | 0x80;      // <> >< != (161)

struct OrvCalcBlock;

// The token array of a calculation block; null when it is not compiled.
const __POLISH* OrvCalcTokens(const OrvCalcBlock& block);
