// Text helpers of the DXF reader: name comparison, number reading, the
// clean-up of group values and the removal of MTEXT formatting codes.
#pragma once
#include <string>
#include <string_view>

// Letters compared without regard to case (ASCII and full Unicode simple case).
bool DxfEqualNoCase(std::u16string_view a, std::u16string_view b);
// Decimal numbers as the C conversions read them (leading blanks skipped; 0
// when nothing can be read).
double DxfToDouble(const std::u16string& text);
int DxfToInt(const std::u16string& text);
// Removes every character below 32.
void DxfStripControlChars(std::u16string& text);
// "\U+XXXX" becomes the character U+XXXX; fewer than four characters after
// the plus sign, or a small u, leave the text unchanged.
void DxfDecodeUnicodeEscapes(std::u16string& text);
// A TEXT's or ATTRIB's text as it is drawn: caret notation decoded, line
// breaks removed, "%%c", "%%d", "%%p" the diameter, degree and plus-minus
// signs, "%%%" a percent sign, "%%nnn" the character numbered nnn, and the
// underline, overline and strike-through switches ("%%u", "%%o", "%%k")
// removed.
std::u16string DxfPlainText(const std::u16string& text);
// The MTEXT text without its formatting codes: "\P" (and "\N", a new
// column) becomes backslash and "n", "\~" a no-break space, a stacked
// fraction ("\S1/2;") its upper part, sign and lower part, "%%c", "%%d" and
// "%%p" their signs; a colour code sets colour, a font code sets styleName;
// the other codes (heights, widths, tracking, obliquing, alignment,
// paragraphs, strokes) are removed, and a backslash before any other
// character stands as written.
std::u16string DxfStripMTextCodes(const std::u16string& text, int& colour, std::u16string& styleName);
// The characters before the first ';' (or all): their count.
int DxfCopyToSemicolon(std::u16string_view text, std::u16string& out);
int DxfParseIntToSemicolon(std::u16string_view text, int& value);
