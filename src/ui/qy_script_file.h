// Script text files: read in any of the encodings a script editor writes,
// optionally scrambled behind a marker, and written through a temporary file
// beside the target so that a failed write never leaves half a script.
#pragma once
#include <string>

class CFile;

// Write flags: bit 0 scrambles, bit 1 writes UTF-8 with its mark, bit 2
// UTF-16LE with its mark; neither bit 1 nor 2 writes the OEM code page.
constexpr int kQyScriptScramble = 1;
constexpr int kQyScriptUtf8 = 2;
constexpr int kQyScriptUtf16 = 4;

// The marker in front of a scrambled script's bytes.
constexpr char kQyScriptMarker[] = "Orvista/Vbsript";

// Reads the file from its position and decodes it: a scrambled text is
// unscrambled (scrambled set to 1, else 0), then a UTF-8 or UTF-16LE mark
// decides, else valid UTF-8, else the OEM code page. False for an empty file.
bool QyReadScriptText(CFile* file, std::u16string* text, int* scrambled);

// Opens a local path or an address the memory-file opener accepts and
// decodes it as QyReadScriptText does; false when it cannot be opened.
bool QyReadScriptFile(const std::u16string& path, std::u16string* text, int* scrambled);

// Writes "<folder><name>-<.ext>" beside the target, then moves it over the
// target; true when the move succeeded.
bool QyWriteScriptFile(const std::u16string& path, const std::u16string& text, int flags);
