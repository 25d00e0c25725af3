#include "net/xml_file_io.h"

#if __has_include("foundation/qy_file.h")
#include "foundation/qy_file.h"
#define VELUNOR_XML_HAS_FILE 1
#endif

#ifdef VELUNOR_XML_HAS_FILE

bool XmlFileWrite(CFile* file, const void* data, size_t bytes) {
  if (!file || !bytes) return file != nullptr;
  file->Write(data, static_cast<unsigned>(bytes));
  return true;
}

void XmlFileTruncate(CFile* file) {
  if (!file) return;
  file->SetLength(0);
  file->Seek(0, CFile::begin);
}

uint64_t XmlFileLength(CFile* file) { return file ? file->GetLength() : 0; }
uint64_t XmlFilePosition(CFile* file) { return file ? file->GetPosition() : 0; }

bool XmlFileSeek(CFile* file, uint64_t position) {
  return file && file->Seek(static_cast<long long>(position), CFile::begin) ==
                     static_cast<long long>(position);
}

uint64_t XmlFileReadFully(CFile* file, void* buffer, uint32_t bytes) {
  return file ? QyReadFileFully(*file, buffer, bytes) : 0;
}

std::u16string XmlFilePath(CFile* file) { return file ? file->GetFilePath() : std::u16string(); }

size_t XmlFileBytes::Read(void* dst, size_t n) {
  return file_ ? file_->Read(dst, static_cast<unsigned>(n)) : 0;
}

#else  // built before the file classes are available: every file call fails

bool XmlFileWrite(CFile*, const void*, size_t) { return false; }
void XmlFileTruncate(CFile*) {}
uint64_t XmlFileLength(CFile*) { return 0; }
uint64_t XmlFilePosition(CFile*) { return 0; }
bool XmlFileSeek(CFile*, uint64_t) { return false; }
uint64_t XmlFileReadFully(CFile*, void*, uint32_t) { return 0; }
std::u16string XmlFilePath(CFile*) { return std::u16string(); }
size_t XmlFileBytes::Read(void*, size_t) { return 0; }

#endif
