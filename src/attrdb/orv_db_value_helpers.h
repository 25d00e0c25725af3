// Small helpers on cell texts used by the record pane and the importers.
#pragma once
#include <cstdint>

// "RGB(r,g,b)" and the like: 1 and r + g x 256 + b x 65536 (each kept to its
// low byte); 0 and colour 0 with fewer than three numbers.
int OrvParseRgbText(const char16_t* text, uint32_t* colour);
// Replaces every '-' and ':' by '_'; 1 when anything changed.
int OrvSanitizeName(char16_t* text);
// "1" for a non-zero value, "0" otherwise.
const char16_t* OrvBoolText(int value);
