// Letter coding of binary data: every byte becomes two letters, 'A' plus its
// high nibble, then 'A' plus its low nibble. It is the form of binary setting
// values and the last step of the text coder.
#pragma once
#include <string>

// Writes the letters of `count` bytes into `output` (wide) and terminates it.
// With a positive line width, CR LF follows each time the current line reaches
// that many letters, and a last partial line also ends with CR LF; 0 means no
// line breaks. Returns the number of characters written plus one; with a null
// output returns the size needed for the output and its terminator.
int QyEncodeLetters(const unsigned char* bytes, int count, char16_t* output, int line_width);
// The narrow twin: the same letters as bytes.
int QyEncodeLettersA(const unsigned char* bytes, int count, char* output, int line_width);
// The same into a text object (replacing its contents); returns the size figure.
int QyEncodeLettersStr(const unsigned char* bytes, int count, std::u16string& output,
                       int line_width);

// Reads the letters two at a time and returns the byte count. Only 'A' to 'P'
// count; every other character is skipped, and a final unpaired letter is
// ignored. With a null output it only counts.
int QyDecodeLetters(const char16_t* text, unsigned char* output);
