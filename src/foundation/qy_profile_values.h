// Typed accessors of the settings store. Every value is stored as text under
// (section, key) in the store the profile name selects (see
// qy_profile_store.h); the text forms are the settings file format:
//   text          the text itself (read back cut to 8,191 characters)
//   integer       "%d"; read as decimal (white space, sign, digits up to the
//                 first other character; clamped to the type's range; a
//                 present but non-numeric value reads as 0)
//   double        "%s(%s)": the compact number text, then its 8 IEEE bytes
//                 (little-endian) in letter code
//   colour        "RGB(%d,%d,%d)", or "-1" for no colour
//   bytes, font   letter code: two letters 'A'..'P' per byte, high nibble first
//   multi-line    backslash escapes: "\\" "\r" "\n", and "\t" for a space
//   scrambled     the escaped text's UTF-16LE bytes scrambled, in letter code
// Reads fall back to the caller's default; writes return non-zero on success.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_logfont_fwd.h"

std::u16string QyGetProfileString(const char16_t* section, const char16_t* key,
                                  const char16_t* default_value, const char16_t* profile = nullptr);
// A null text deletes the key.
int QyWriteProfileString(const char16_t* section, const char16_t* key, const char16_t* text,
                         const char16_t* profile = nullptr);

int QyGetProfileInt(const char16_t* section, const char16_t* key, int default_value,
                    const char16_t* profile = nullptr);
int QyWriteProfileInt(const char16_t* section, const char16_t* key, int value,
                      const char16_t* profile = nullptr);
int64_t QyGetProfileInt64(const char16_t* section, const char16_t* key, int64_t default_value,
                          const char16_t* profile = nullptr);
int QyGetProfileHex(const char16_t* section, const char16_t* key, int default_value,
                    const char16_t* profile = nullptr);

double QyGetProfileDouble(const char16_t* section, const char16_t* key, double default_value,
                          const char16_t* profile = nullptr);
int QyWriteProfileDouble(const char16_t* section, const char16_t* key, double value,
                         const char16_t* profile = nullptr);

// Colours: red in the low byte, then green and blue, an optional alpha in the
// top byte; -1 is no colour.
uint32_t QyGetProfileColor(const char16_t* section, const char16_t* key, uint32_t default_color,
                           const char16_t* profile = nullptr);
int QyWriteProfileColor(const char16_t* section, const char16_t* key, uint32_t color,
                        const char16_t* profile = nullptr);
// Reads the colour grammar of a stored colour text (RGB, ARGB, CMYK, CMY,
// "#rrggbb", a plain number); the default for an empty text.
uint32_t QyParseProfileColor(const std::u16string& text, uint32_t default_color);

// The number of bytes decoded into the buffer; 0, with the buffer untouched,
// when the value is missing, empty or longer than the buffer.
int QyGetProfileBinary(const char16_t* section, const char16_t* key, void* buffer, int size,
                       const char16_t* profile = nullptr);
int QyWriteProfileBinary(const char16_t* section, const char16_t* key, const void* bytes,
                         int count, const char16_t* profile = nullptr);

// The stored font when exactly its 92 bytes decode, else a copy of the default.
void QyGetProfileFont(LOGFONTW* font, const char16_t* section, const char16_t* key,
                      const LOGFONTW* default_font, const char16_t* profile = nullptr);

// Multi-line texts, optionally scrambled. The read leaves the result in out
// and returns it.
std::u16string& QyGetProfileText(std::u16string& out, const char16_t* section, const char16_t* key,
                                 int scrambled, const char16_t* default_value,
                                 const char16_t* profile = nullptr);
// A null text deletes the key.
int QyWriteProfileText(const char16_t* section, const char16_t* key, const char16_t* text,
                       int scrambled, const char16_t* profile = nullptr);

// The escaped form of a multi-line text (at most 8,191 characters, an escape
// pair never split) and its decoding.
std::u16string QyEscapeProfileText(std::u16string_view text);
std::u16string QyUnescapeProfileText(std::u16string_view text);
