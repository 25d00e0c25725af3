// The text rules of address parsing: normalising a typed address, matching a
// dictionary name at the start of a text while tolerating optional kana and
// variant kanji, kanji numerals to digits, the canonical form of town names,
// the score of a town name against a text, and reading the chome, banchi and
// go numbers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct OrvGcAddress;

// Equal, or variant forms of one kanji.
bool OrvGcSameChar(char16_t a, char16_t b);
bool OrvGcIsNumeral(char16_t c);  // ０..９ and 〇一二三四五六七八九十

// Half-width to full-width, dashes to "―", "，" and "、" and white space and
// "△" dropped, at most capacity - 2 characters.
std::u16string OrvGcNormalizeText(std::u16string_view source, int capacity);
// The position in text after the name matched at its start, or -1.
int OrvGcMatchPrefix(std::u16string_view text, std::u16string_view name);
// Kanji numerals to full-width digits, at most capacity - 4 characters.
std::u16string OrvGcKanjiToDigits(std::u16string_view source, int capacity);

// A canonical form: the converted text (numerals as digits), the canonical
// characters and, for each, its index in the converted text.
struct OrvGcCanonical {
  std::u16string converted;
  std::u16string text;
  std::vector<int> positions;
};
// Mode 0 converts every numeral; mode 1 keeps the first character as typed.
OrvGcCanonical OrvGcCanonicalize(std::u16string_view source, int capacity, int mode);
int OrvGcTownScore(std::u16string_view text, std::u16string_view town);
// Reads chome, banchi and go (slots 4 to 6) and the rest (slot 7).
int OrvGcParseBlocks(std::u16string_view text, OrvGcAddress& address);
