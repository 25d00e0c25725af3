// Counting and cutting wide texts by characters, ideographic variation
// selectors, and the backslash-u escape form.
//
// A character is one UTF-16 unit, or a surrogate unit together with the unit
// after it. An ideographic variation selector (U+E0100-U+E01EF, the pair
// 0xDB40 + 0xDD00-0xDDEF) belongs to the character before it and is not
// counted.
#pragma once
#include <string>
#include <string_view>

bool QyIsSurrogate(char16_t unit);
bool QyIsHighSurrogate(char16_t unit);
bool QyIsIvsSelector(char16_t high, char16_t low);
bool QyIsIvsLead(char16_t unit);

// Number of characters.
int QyCountChars(std::u16string_view text);

// Up to count characters from character start (negative start counts as 0).
// A variation selector before the first copied character is dropped; those
// after copied characters, and the one right after the last, are copied.
std::u16string QyMidChars(std::u16string_view text, int start, int count);
std::u16string QyLeftChars(std::u16string_view text, int count);
std::u16string QyRightChars(std::u16string_view text, int count);

// Fills out with text minus every variation selector; returns the number of
// characters of the result.
int QyStripIvs(std::u16string_view text, std::u16string& out);

// With flag bit 0: the number of variation selectors; without: 1 when there
// is one, else 0.
int QyHasIvs(std::u16string_view text, int flags);

// Every unit as "\u%02x%02x" (high byte, then low byte, lower-case hex).
std::u16string QyEscapeUnicode(std::u16string_view text);

// Turns "\uXXXX" (u in either case) back into the unit; a backslash and u with
// fewer than four characters after them are dropped with the character that
// follows; any other backslash is dropped and the next character kept.
std::u16string QyUnescapeUnicode(std::u16string_view text);

// 0-9 for the digits, 10-15 for A-F in either case, 0 for anything else.
int QyHexDigitValue(char16_t c);
