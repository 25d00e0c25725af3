// The XML layer's use of the foundation's file objects, in one place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/xml_char_source.h"

class CFile;

// The text in the encoding of an XML writer: 1 the OEM code page
// (Shift_JIS), 2 UTF-8, 3 UTF-16 little-endian; empty for any other code.
std::string XmlEncodeText(int encoding, const std::u16string& text);

bool XmlFileWrite(CFile* file, const void* data, size_t bytes);
void XmlFileTruncate(CFile* file);
uint64_t XmlFileLength(CFile* file);
uint64_t XmlFilePosition(CFile* file);
bool XmlFileSeek(CFile* file, uint64_t position);
// Reads until the count is reached or a read gives nothing; the bytes read.
uint64_t XmlFileReadFully(CFile* file, void* buffer, uint32_t bytes);
std::u16string XmlFilePath(CFile* file);

// Reads an open file from its current position.
class XmlFileBytes : public XmlByteReader {
 public:
  explicit XmlFileBytes(CFile* file) : file_(file) {}
  size_t Read(void* dst, size_t n) override;

 private:
  CFile* file_;
};
