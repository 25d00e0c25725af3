// Parsers of the texts of structured cell values, the colour conversions
// between RGB and packed CMYK, and the process-wide display-precision mode of
// the value texts of real fields.
#pragma once
#include <cstdint>
#include <string>

// Each parser clears the out record and answers 1 when it filled it, else 0.
int OrvParseFontText(const char16_t* text, uint8_t* font108);
int OrvParseTextSizeText(const char16_t* text, uint8_t* size40);
int OrvParseScaleCtrlText(const char16_t* text, uint8_t* control12);
int OrvParseTextBoxText(const char16_t* text, uint8_t* box104);
int OrvParseNoteAttribText(const char16_t* text, uint8_t* note316);
// Three numbers R G B, or with cmyk four numbers C M Y K (packed CMYK).
int OrvParseColorText(const char16_t* text, uint32_t* colour, int cmyk);

uint32_t OrvCmykToRgb(uint32_t cmyk);
uint32_t OrvRgbToCmyk(uint32_t rgb);

// The display-precision mode (off unless a CSV writer turns it on).
void OrvSetDisplayPrecisionMode(bool on);
bool OrvGetDisplayPrecisionMode();

// printf "%<width>.<decimals>E" with at least three exponent digits, as the
// program's number texts have them.
std::u16string OrvFormatExponent(double value, int width, int decimals);
