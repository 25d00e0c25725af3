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
