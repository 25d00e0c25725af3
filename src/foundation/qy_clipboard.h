// The clipboard's text and the text of a drag's data source.
#pragma once
#include <string>

namespace plat {
class OleDataSource;
}

// Puts the text (with its terminator) on the clipboard as Unicode text,
// replacing what was there. 1 when the clipboard took it, 0 for a null text or
// when the clipboard cannot be opened.
int QySetClipboardText(const char16_t* text);
// Reads the clipboard's Unicode text (up to its terminator) into `text`. 1
// when text was there, 0 when none (the text is left unchanged).
int QyGetClipboardText(std::u16string& text);

// Caches the text on a drag's data source as Unicode text and as ANSI text,
// each in its own block with its terminator. 0 for a null source or text.
int QySetDataSourceText(plat::OleDataSource* source, const char16_t* text);
