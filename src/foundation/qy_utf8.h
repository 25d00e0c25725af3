// The system's own byte codecs: UTF-8 of UTF-16 units, the lenient UTF-8
// decoders, and EUC-JP to Shift_JIS. None validates continuation bytes; none
// reads past the given length (a sequence cut off by the end is dropped).
#pragma once

// UTF-8 of count units (a surrogate pair becomes four bytes, any other unit
// one to three), zero-terminated. out needs 3 x count + 1 bytes. Returns the
// byte count.
int QyUtf8Encode(const char16_t* units, int count, char* out);

// Every unit encoded by itself in one to three bytes (a surrogate unit gives
// its own three-byte sequence). count <= 0: to the zero. Zero-terminated;
// returns the byte count; null text gives 0.
int QyWideToUtf8Units(const char16_t* text, int count, char* out);

// Decodes one- to four-byte sequences (four bytes give a surrogate pair);
// zero-terminated. out needs length + 1 units. Returns the characters decoded
// (a pair counts once).
int QyUtf8Decode(const char* bytes, int length, char16_t* out);

// One- to three-byte sequences only: below 0x80 itself, 110xxxxx takes one
// continuation, any other byte leads a three-byte sequence. Zero-terminated;
// returns the unit count.
int QyUtf8DecodeBmp(const char* bytes, int length, char16_t* out);

// The Shift_JIS code (lead byte high) of a JIS X 0208 byte pair, 0 when either
// byte is outside 0x21-0x7E.
int QyJisToSjis(int first, int second);

// EUC-JP to Shift_JIS; out needs length bytes. Returns the byte count (no zero
// is written). Half-width katakana keep their byte; a JIS X 0212 character
// becomes its code-page form when it has one, else '?'; a pair out of range
// writes nothing.
int QyEucJpToSjis(const char* euc, int length, char* out);

// EUC-JP to UTF-16 through Shift_JIS; out needs length + 1 units. Returns the
// unit count.
int QyEucJpToWide(const char* euc, int length, char16_t* out);
