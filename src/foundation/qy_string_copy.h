// Small copy, trim and length helpers over wide and byte texts.
#pragma once

// Copies the text into a buffer of `capacity` characters, cut to capacity - 1
// and terminated. Returns 1 when the buffer changed, 0 when it already held
// the same text (or capacity is below 1). A null or empty text (or capacity
// 1) empties the buffer.
int QyStrCopyN(char16_t* buffer, const char16_t* text, int capacity);

// Copies `count` characters and cuts trailing spaces and ideographic spaces
// (U+3000); the output (count + 1 characters) is terminated.
void QyTrimRightCopyW(const char16_t* characters, int count, char16_t* output);
// Copies `count` bytes and cuts trailing spaces and trailing double-byte
// ideographic spaces (0x81 0x40) of Shift_JIS text; the output is terminated.
void QyTrimRightCopyA(const char* bytes, int count, char* output);

// The byte length of the text in the ANSI code page; 0 for null or empty.
int QyAnsiLength(const char16_t* text);
