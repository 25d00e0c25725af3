// Readers of numbers, fractions, hexadecimal values and colours in texts.
// They return 0 for null, empty or unreadable input and report no error.
#pragma once
#include <cstdint>

// Reads a double, ignoring ',' separators; "a/b" gives a / b when b > 0,
// else a.
double QyParseNumber(const char16_t* text);
// "a/b" as two 32-bit integers: a in the low half, b in the high half; when b
// is negative both signs are flipped. 0 unless both are present.
int64_t QyParseFraction64(const char16_t* text);

// Decimal integer of at most `count` characters (or up to a terminator).
// Leading text and zeros are passed over; a '-' before the first non-zero
// digit makes the number negative; once the value is non-zero any other
// character ends it.
int QyParseIntN(const char16_t* characters, int count);
int QyParseIntNA(const char* bytes, int count);

// Hexadecimal digits accumulate; other characters are skipped until the
// value is non-zero and end it afterwards; a skipped '-' makes the result
// negative.
int QyParseHexInt(const char16_t* text);
int QyParseHexNA(const char* bytes, int count);
int64_t QyParseHexInt64(const char16_t* text);

// "#rrggbb" gives red in the low byte (the lowest and third-lowest bytes of
// the hexadecimal value exchanged); without '#', the value unchanged.
uint32_t QyParseHexColor(const char16_t* text);
// As QyParseHexColor; a text of six characters or fewer (after a '#') gets an
// opaque alpha byte 0xFF, a longer one (aarrggbb) keeps its own.
uint32_t QyParseHexArgb(const char16_t* text);

// Reads at most 99 of `count` bytes as a double.
double QyParseDoubleN(const char* bytes, int count);
