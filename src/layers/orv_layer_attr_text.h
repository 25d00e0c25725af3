// Pieces of the attribute texts of layer objects (labels, tips and the
// descriptions of exports): HTML table rows, the HTML form of one value
// (image links and web links) and the "\n" escapes of stored values. The
// builders themselves are members of OrvLayer (BuildAttributeTableHtml,
// BuildGridCellTip).
#pragma once
#include <string>

// Appends "<tr>", "<td>" label "</td>", "<td>" value "</td>" and "</tr>\r\n".
// Both texts go in as they are: the caller escapes what is not markup.
void OrvAppendHtmlRow(const std::u16string& label, const std::u16string& value, std::u16string* out);

// The HTML form of one value into out. A text naming a picture (".png",
// ".jpg", ".tif", ".bmp", ".gif" or ".pdf", any case) or beginning with
// "http" loses its enclosing double quotes. A picture whose file exists, or
// a picture that is an address, becomes an image link while imageCount is
// below maxImages (imageCount then grows by one); an address that names no
// picture becomes a link whose text is the address. Past maxImages both give
// the text shortened for display to W characters, W the larger of 20 and
// sizeMm x 24 x 96 / 25.4 / 150. Anything else is the text itself.
// What goes into attributes is always entity-escaped; text content is
// escaped too unless rawHtml is set (a field whose values are HTML).
void OrvMakeImageLink(std::u16string* out, const std::u16string& text, int sizeMm, int* imageCount,
                      int maxImages, int rawHtml = 0);

// In place: each backslash followed by 'n' becomes one line feed. A
// backslash at the very end stops the scan; other backslashes stay.
void OrvUnescapeNewlines(char16_t* text);
