// Byte and text search, matching modes and locale-aware comparison.
#pragma once
#include <string_view>

// Whether two byte texts are equal with the ASCII letters compared without
// case (other bytes as they are), as names in files are compared.
bool QyEqualsAsciiNoCase(std::string_view a, std::string_view b);

// Boyer-Moore search (bad-character and good-suffix rules): offset of the
// first match of the pattern in the data, or -1. An empty pattern matches at 0.
int QyBoyerMooreFind(const unsigned char* data, int data_length, const unsigned char* pattern,
                     int pattern_length);
// As above; a pattern length of 0 or less means the pattern's zero-terminated
// byte length.
int QyFindBytes(const unsigned char* data, int data_length, const unsigned char* pattern,
                int pattern_length);

// First position where the pattern matches ignoring case, or null; a null or
// empty pattern gives null. Steps over surrogate pairs as one character.
const char16_t* QyStrStrI(const char16_t* text, const char16_t* pattern);

// Finds the pattern in the text. Case mode 2: QyMatchText mode 6 decides and
// a match returns the text itself. Otherwise with `whole`: the text when it
// equals the pattern (case mode 0 ignores case); without: the first
// occurrence. An empty pattern finds only an empty text.
const char16_t* QyFindText(const char16_t* text, const char16_t* pattern, int whole, int case_mode);

// An ECMAScript regular expression over wide characters, case respected.
struct QyRegExp;
// Null when the pattern does not compile.
QyRegExp* QyNewRegExp(const char16_t* pattern);
void QyDeleteRegExp(QyRegExp* regexp);
// The first match at or after `from` (UTF-16 units): 1 with its start and
// length in UTF-16 units, 0 when there is none.
int QyFindRegExp(const QyRegExp* regexp, const char16_t* text, int from, int* start, int* length);

// 1 when the text matches, else 0. With a regular expression: mode 0 finds it
// anywhere, mode 1 at the start, any other mode must match the whole text.
// Without one, by the pattern: 0 contains (ignoring case), 1 begins with
// (ignoring case), 2 equal, 3 equal under the locale's loose comparison, 4 the
// full-width text contains the pattern, 5 ends with, 6 a window of the
// full-width text equals the full-width pattern loosely.
int QyMatchText(const QyRegExp* regexp, const char16_t* pattern, const char16_t* text, int mode);

// Flags of QyCompareText.
constexpr int kQyCompareIgnoreCase = 0x1;
constexpr int kQyCompareIgnoreNonSpace = 0x2;
constexpr int kQyCompareIgnoreSymbols = 0x4;
constexpr int kQyCompareIgnoreKanaType = 0x8;
constexpr int kQyCompareIgnoreWidth = 0x10;
constexpr int kQyCompareStringSort = 0x20;
constexpr int kQyComparePlain = 0x8000;

// With 0x8000 a plain comparison (0x1 ignores case): negative, 0, positive.
// Otherwise one leading dash-like character is skipped when both texts have
// one, and the locale decides: 1 less, 2 equal, 3 greater, 0 on failure.
// A null a gives -1 (0 when b is null too); a null b gives 1.
int QyCompareText(const char16_t* a, const char16_t* b, int flags);
// Skips one leading dash-like character on both when both have one, then
// compares ignoring case (negative, 0, positive).
int QyCompareSkipDash(const char16_t* a, const char16_t* b);
// 1 for U+002D, U+2010 to U+2015, U+2212, U+30FC and U+FF70.
int QyIsDashChar(char16_t c);
