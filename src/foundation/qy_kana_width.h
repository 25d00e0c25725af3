// Half-width and full-width forms of Japanese text: ASCII, digits, katakana
// with their voiced and semi-voiced marks, optionally hiragana. Conversions go
// by the one-byte and two-byte forms of the ANSI code page (932): a character
// the code page cannot hold passes unchanged, as do characters below U+0020.
// Texts are zero-terminated; output buffers are the caller's, as long as the
// input (twice as long for QyToHalfWidth) plus the zero.
#pragma once

// By the half-width bit of the system locale's character type
// (plat::CharTypeWidth): half-width are the characters with a one-byte form
// (ASCII, half-width katakana) and, outside the code page, those not wide in
// East Asian text. QyIsFullWidthChar is the negation.
int QyIsHalfWidthChar(char16_t c);
int QyIsFullWidthChar(char16_t c);

// A character with a one-byte form becomes its two-byte form (ASCII to the
// full-width forms, the space to U+3000, half-width katakana to katakana, the
// half-width marks to U+309B and U+309C); any other passes unchanged.
char16_t QyToFullWidthChar(char16_t c);

// U+30FC and the dashes U+2010-U+2015 become '-'; a character with a two-byte
// form and a one-byte counterpart becomes that (voiced kana lose their mark);
// hiragana stay unless convertHiragana is non-zero.
char16_t QyToHalfWidthChar(char16_t c, int convertHiragana);

// QyToHalfWidthChar's result, then U+FF9E after a voiced kana or U+FF9F after
// a semi-voiced one. Returns the units written (1 or 2).
int QyToHalfWidthKana(char16_t c, int convertHiragana, char16_t* out);

// Whole texts; return out. A null or empty text gives an empty output.
char16_t* QyToHalfWidth(const char16_t* text, char16_t* out, int convertHiragana);
// Merges a full-width mark into the kana right before it (ｶﾞ -> ガ); the output
// is never longer than the input.
char16_t* QyToFullWidth(const char16_t* text, char16_t* out);
// Only full-width digits become 0-9.
char16_t* QyToHalfWidthDigits(const char16_t* text, char16_t* out);
// Only 0-9 become full-width digits.
char16_t* QyToFullWidthDigits(const char16_t* text, char16_t* out);
