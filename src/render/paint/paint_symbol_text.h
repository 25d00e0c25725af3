// Symbol texts: a label text of the form "@@<title>@@<code>@<letter>" is not
// drawn as text but names point pattern <code> of the render params titled
// <title>; the letter chooses how the symbol turns with the view.
#pragma once
#include <string>

struct PaintSymbolText {
  std::u16string title;
  int code = 0;
  // 'R' view rotation, 'T' with "RotText", 'S' with "RotSymbol", 'N' the
  // label's own angle; anything else (0 when none is given) the label angle.
  char16_t letter = 0;
};

// 1 when the text begins with "@@" (such a text is never drawn as text).
bool IsSymbolText(const std::u16string& text);
// Parses a symbol text; 0 when it has no second "@@" (searched from the fifth
// character on) or no decimal code after it.
int ParseSymbolText(const std::u16string& text, PaintSymbolText* out);
