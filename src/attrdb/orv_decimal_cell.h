// The 16-byte decimal cell of DECIMAL fields, laid out as the OLE Automation
// DECIMAL: uint16 reserved, byte scale (0 to 28), byte sign (0x80 negative),
// uint32 high 32 bits and uint64 low 64 bits of the 96-bit magnitude.
#pragma once
#include <cstdint>
#include <string>

struct OrvDecimal {
  uint16_t reserved = 0;
  uint8_t scale = 0;
  uint8_t sign = 0;
  uint32_t hi32 = 0;
  uint64_t lo64 = 0;
};
static_assert(sizeof(OrvDecimal) == 16);

// Text of the value with '.' as the decimal mark; false for a scale above 28.
bool OrvDecimalToText(const OrvDecimal& value, std::u16string* text);
// Reads optional blanks, a sign, digits with one optional '.', and trailing
// blanks; false (and a zero value) for anything else or an overflow.
bool OrvDecimalFromText(const char16_t* text, OrvDecimal* value);
bool OrvDecimalFromDouble(double x, OrvDecimal* value);
void OrvDecimalFromInt64(int64_t v, OrvDecimal* value);
bool OrvDecimalIsZero(const OrvDecimal& value);
