// Values kept as key lines in a text of CR LF separated lines. The key is
// used unchanged, so callers include its separator (such as "=") in it.
#pragma once
#include <string>

// Capacity the output of QyFindLineValue must have (4,095 characters and the
// terminator).
constexpr int kQyLineValueCapacity = 4096;

// Finds the first line that begins with the key and copies the rest of the
// line into `output` (at most 4,095 characters). 1 when the value is not
// empty, else 0 (the output is then empty).
int QyFindLineValue(const char16_t* key, const char16_t* text, char16_t* output);
// The value found, else the default (empty when the default is null).
std::u16string QyGetLineValue(const char16_t* key, const char16_t* text, const char16_t* def);
// The value found read as a decimal integer, else the default.
int QyGetLineValueInt(const char16_t* key, const char16_t* text, int def);

// Finds the key anywhere in the text and deletes it, the rest of its line and
// every CR and LF that directly follows. An occurrence that ends exactly at
// the end of the text is not found. 1 when something was removed.
int QyRemoveLine(const char16_t* key, std::u16string& text);
// Removes every line of the key, then appends key, value and CR LF unless the
// value is null.
void QySetLineValue(const char16_t* key, const char16_t* value, std::u16string& text);
void QySetLineValueInt(const char16_t* key, int value, std::u16string& text);
// The value as QyFormatDouble writes it with 20 decimals.
void QySetLineValueDouble(const char16_t* key, double value, std::u16string& text);
