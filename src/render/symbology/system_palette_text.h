// The built-in system palette as the program ships it: a text description
// (resources/palette/system_palette.txt) from which the build writes the
// binary "SystemPalette" resource that RenderParams::LoadDefaultSystemPalette
// reads. One record a line, words separated by blanks, "#" starts a comment:
//
//   pen CODE CAPTION WIDTH RRGGBB [solid|dash|dot|dashdot]
//                          an arc pen of width WIDTH mm (0: one pixel)
//   brush CODE CAPTION RRGGBB
//                          a solid polygon brush
//   symbol CODE CAPTION    a vector point pattern whose parts follow:
//     line RRGGBB WIDTH X,Y X,Y ...   a line of width WIDTH mm
//     area RRGGBB X,Y X,Y ...         a filled area, closed by its first point
//                          coordinates in millimetres about the anchor, y up
//
// Colours are written red, green, blue as on the screen.
#pragma once
#include <string>

class RenderParams;

// A new palette (owned by the caller) holding the described records, or null
// with the first fault's line number and reason in *error.
RenderParams* ReadSystemPaletteText(const std::string& text, std::string* error);
// Reads the description file and writes the palette in its binary form to
// the output path (UTF-8 paths); 1 on success, else 0 with *error.
int WriteSystemPaletteResource(const std::string& textPath, const std::string& outputPath, std::string* error);
