// Code-page conversions between narrow byte texts and UTF-16, shaped like the
// system conversions the program was written against:
//   - length -1 means "up to and including the terminating zero"; 0 is refused;
//   - capacity 0 asks only for the size the output needs;
//   - an output that does not fit fails (result 0, kErrorInsufficientBuffer);
//   - with kMbErrInvalidChars / kWcErrInvalidChars a malformed input fails with
//     kErrorNoUnicodeTranslation instead of being replaced;
//   - a failed call returns 0 and leaves its reason in LastConversionError().
//
// Code pages: 0 (ANSI), 1 (OEM), 3 (thread ANSI) and the console code page are
// all 932 here. 932 is Shift_JIS with the vendor extensions (iconv "CP932")
// and 20932 is EUC-JP (iconv "EUC-JP"), both through tables asked of iconv
// once per process; 65001 UTF-8 and 1200/1201 UTF-16LE/BE are converted by
// this layer itself; 28591 to 28599, 28603 and 28605 are iconv's ISO-8859-n;
// any other number n goes to iconv "CP<n>" when the C library knows it and is
// refused otherwise.
//
// Every function is thread-safe; iconv descriptors are cached per thread.
#pragma once

#include <string_view>

namespace plat {

constexpr unsigned kCpAcp = 0;
constexpr unsigned kCpOemCp = 1;
constexpr unsigned kCpThreadAcp = 3;
constexpr unsigned kCpShiftJis = 932;
constexpr unsigned kCpEucJp = 20932;
constexpr unsigned kCpUtf16Le = 1200;
constexpr unsigned kCpUtf16Be = 1201;
constexpr unsigned kCpUtf8 = 65001;

// Flags.
constexpr unsigned kMbErrInvalidChars = 0x08;  // narrow -> wide: refuse malformed bytes
constexpr unsigned kWcErrInvalidChars = 0x80;  // wide -> narrow: refuse unpaired surrogates

// Reasons left by a failed call.
constexpr int kErrorSuccess = 0;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorInsufficientBuffer = 122;
constexpr int kErrorNoUnicodeTranslation = 1113;

// Narrow bytes -> UTF-16. Returns the units written (or needed when capacity
// is 0), 0 on failure. Undecodable bytes become U+30FB for 932 and 20932,
// U+FFFD for UTF-8 and UTF-16, '?' for other code pages, unless refused.
int MultiByteToWide(unsigned codePage, unsigned flags, const char* bytes, int length,
                    char16_t* out, int capacity);

// UTF-16 -> narrow bytes. Returns the bytes written (or needed when capacity is
// 0), 0 on failure. A character the code page cannot hold becomes defaultChar
// (its first byte, or '?' when null) and sets *usedDefaultChar; for UTF-8 an
// unpaired surrogate becomes U+FFFD. defaultChar and usedDefaultChar are
// ignored for UTF-8 and UTF-16.
int WideToMultiByte(unsigned codePage, unsigned flags, const char16_t* text, int length, char* out,
                    int capacity, const char* defaultChar = nullptr,
                    bool* usedDefaultChar = nullptr);

// The reason of this thread's last failed conversion (kErrorSuccess after a
// successful one).
int LastConversionError();

// True when the code page can be converted here.
bool IsValidCodePage(unsigned codePage);

// The code page of a character-set name ("UTF-8", "CP1252", "1252",
// "LATIN1", "ISO-8859-5", any name the C library's iconv knows), 0 when
// none is known by that name. Every name iconv reads as Shift_JIS or EUC-JP
// is 932 or 20932 (JapaneseCodePageOfCharset); names without a Windows
// number get a number of their own (65536 on) for this process.
unsigned CodePageOfName(std::string_view name);

// Shift_JIS (932) byte classes: a lead byte (0x81-0x9F, 0xE0-0xFC) starts a
// double-byte character; a trail byte (0x40-0x7E, 0x80-0xFC) may follow it.
inline bool IsDbcsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline bool IsDbcsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The Japanese code page a character-set name stands for, as the C
// library's iconv reads it: 932 for every name iconv decodes as Shift_JIS
// (Windows-31J, MS_Kanji, SJIS, CP932 and the like), 20932 for every name it
// decodes as EUC-JP; 0 for any other name, and for one iconv does not know.
// Only names of XML's encoding-name form ([A-Za-z][A-Za-z0-9._-]*) are
// asked.
unsigned JapaneseCodePageOfCharset(const char* name, unsigned long length);

// The system code pages: all Japanese (932).
unsigned GetACP();
unsigned GetOEMCP();
unsigned GetConsoleCP();

}  // namespace plat
