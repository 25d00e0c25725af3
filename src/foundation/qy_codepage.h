// Conversions between narrow texts and UTF-16 through code pages.
//
// Code pages are Windows numbers: 0 the ANSI code page, 1 the OEM code page,
// 932 Shift_JIS, 20932 EUC-JP, 65001 UTF-8 (all Japanese ones are 932 here).
// The console family (QyAnsiToWide, QyWideToAnsi and what is built on them)
// uses QyConsoleCodePage().
//
// Buffers are the caller's. Wide capacities count UTF-16 units and include the
// terminating zero; every conversion into a buffer terminates it and stays
// inside the capacity. An output that does not fit, or a conversion the code
// page refuses, gives 0 and an empty (terminated) output. Characters a code
// page cannot hold become '?'. Going to any code page other than UTF-8, the
// ideographic variation selectors (U+E0100-U+E01EF) are removed first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plat_logfont_fwd.h"

// The console code page, asked once of the system and kept once non-zero
// (0, the ANSI code page, while the system answers 0).
unsigned QyConsoleCodePage();

// Console code page. length < 0: to the zero. capacity 0: length + 1.
// A null buffer returns the units needed (without the zero).
int QyAnsiToWide(const char* text, int length, char16_t* buffer, int capacity);
// length < 0: to the zero. capacity 0: 2 x length + 2. A null buffer returns
// the bytes needed (without the zero).
int QyWideToAnsi(const char16_t* text, int length, char* buffer, int capacity);
// Whole zero-terminated texts; capacities in bytes (the wide one is halved
// into units). A null or empty text gives an empty buffer. Return the buffer.
char16_t* QyAnsiToWideBuf(char16_t* buffer, const char* text, int capacityBytes);
char* QyWideToAnsiBuf(const char16_t* text, char* buffer, int capacityBytes);
// length 0: to the end. Returns the unit count.
int QyAnsiToCStringN(const char* text, int length, std::u16string& out);
void QyAnsiToCString(std::u16string& out, const char* text);

// Copies the numeric fields and converts the face name (at most 31 bytes).
void QyLogFontAToW(const LOGFONTA* source, LOGFONTW* destination);
void QyCopyLogFont(const LOGFONTW* source, LOGFONTW* destination);

// Copies source into destination cut to length - 1 units and terminated
// (length <= 0: the whole source). Returns 0 when the destination already
// held that text, else 1; a null or empty source empties the destination.
int QyStrCopyAuto(const char16_t* source, char16_t* destination, int length);

// Any code page. length <= 0: to the zero. At most capacity - 1 units or bytes
// are written, then the zero. Returns what was written; null input gives 0.
int QyMultiByteToWide(const char* bytes, int length, char16_t* buffer, int capacity,
                      unsigned codePage);
int QyWideToMultiByte(const char16_t* text, int length, char* buffer, int capacity,
                      unsigned codePage);
int QyOemToWide(const char* bytes, int length, char16_t* buffer, int capacity);
int QyWideToOem(const char16_t* text, int length, char* buffer, int capacity);

// New strings. Code page -1 detects: UTF-8 when QySniffUtf8 says so, else the
// OEM code page. Null, empty or unconvertible text gives an empty string.
std::u16string QyMultiByteToWideStr(const char* text, int codePage);
std::u16string QyMultiByteToWideStr(std::string_view text, int codePage);
std::string QyWideToMultiByteStr(const char16_t* text, unsigned codePage);
std::string QyWideToMultiByteStr(std::u16string_view text, unsigned codePage);

// Converts inputs of any size in pieces of at most 0x10000000 bytes, each
// ending on a UTF-8 sequence boundary. length 0: to the zero. A null buffer or
// capacity 0 only counts. Returns the units produced; terminates the buffer.
int64_t QyMultiByteToWideStrict(const char* bytes, int64_t length, char16_t* buffer,
                                int64_t capacity, unsigned codePage);
