// Telling which encoding an unmarked byte text is in.
//
// Encoding codes: 0 unknown (read as the ANSI or OEM code page), 1 UTF-16
// little-endian, -1 UTF-16 big-endian, 2 UTF-8, 3 double-byte text of the ANSI
// code page (Shift_JIS).
#pragma once

// The scoring classifier; looks only at the bytes given (the text reader hands
// over 16 KB). A text that is valid UTF-8 with non-ASCII characters in the
// scanned part is UTF-8 (2) even when its bytes also pair up as Shift_JIS.
int QyIsUtf8Text(const char* bytes, int length);

// 2 (UTF-8) or 0; 1 or -1 when a zero byte lies inside the given length.
// length -1: to the zero. The first decisive byte settles the answer; two-byte
// sequences are stepped over, and when nothing else decides, a text that held
// them and is valid UTF-8 is UTF-8.
int QySniffUtf8(const char* text, int length = -1);

// 1 when the text looks like UTF-8, else 0. length -1: to the zero. Two-byte
// sequences count as they do for QySniffUtf8.
int QyLooksUtf8(const char* text, int length = -1);

// Double-byte characters of the ANSI code page among the bytes (up to the
// first zero), or -1 when the bytes do not walk as that code page.
int QyCountDbcsChars(const char* bytes, int length);
