// Character-type classification of the Japanese system locale, the part the
// program asks for: the half-width and full-width bits of the third
// character-type set.
#pragma once

namespace plat {

constexpr unsigned kC3HalfWidth = 0x0040;
constexpr unsigned kC3FullWidth = 0x0080;

// kC3HalfWidth for a character with a one-byte form in code page 932 (ASCII,
// controls, half-width katakana) or, outside that code page, a character that
// is not wide in East Asian text; kC3FullWidth for a character with a
// two-byte form (kana, kanji, full-width forms, and the Greek, Cyrillic and
// symbols that Japanese fonts draw full-width) or a wide character outside
// the code page (other CJK ideographs, Hangul, surrogate units).
unsigned CharTypeWidth(char16_t c);

}  // namespace plat
