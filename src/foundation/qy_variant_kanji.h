// Whether two kanji are variant forms of one another (沖 and 冲, 島 and 嶌),
// by the program's built-in table of variant groups. Address matching uses it.
#pragma once

// 1 when the characters are equal or belong to the same variant group.
int QyIsVariantKanji(char16_t a, char16_t b);

