// The encoding name of an XML declaration, as the detectors read it.
#pragma once
#include <cstddef>

// The value after the first "encoding=" of the bytes, between a pair of the
// same ASCII quote character, non-empty and shorter than 999 bytes; null
// when there is none. The value's length goes to length.
const unsigned char* XmlFindDeclaredEncoding(const unsigned char* bytes, size_t count,
                                             size_t* length);
// Compares the name with an ASCII name without regard to case.
bool XmlEncodingNameIs(const unsigned char* name, size_t length, const char* wanted);
// The code page of a single-byte encoding name the decoders read through the
// code-page conversions (ISO-8859-1 to -9, -13, -15, windows-1250 to -1258,
// Latin1), 0 for any other name.
unsigned XmlSingleByteCodePage(const unsigned char* name, size_t length);

// The code page of a declared encoding name: 65001 for UTF-8 (and ASCII, a
// part of it), 1200 for UTF-16 in any byte order, 932 for every name of
// Shift_JIS and 20932 for every name of EUC-JP (the names iconv reads as
// either, and the registered and "x-" aliases iconv leaves out), else the
// single-byte page of XmlSingleByteCodePage; 0 for a name none of these is.
unsigned XmlCodePageOfEncodingName(const unsigned char* name, size_t length);
