#include "net/xml_file_io.h"

#include "foundation/qy_file.h"

bool XmlFileWrite(CFile* file, const void* data, size_t bytes) {
  if (!file) return false;
  if (bytes) file->Write(data, static_cast<unsigned>(bytes));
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
  return file && file->Seek(static_cast<int64_t>(position), CFile::begin) == position;
}

uint64_t XmlFileReadFully(CFile* file, void* buffer, uint32_t bytes) {
  return file ? QyReadFileFully(*file, buffer, bytes) : 0;
}

std::u16string XmlFilePath(CFile* file) { return file ? file->GetFilePath() : std::u16string(); }

size_t XmlFileBytes::Read(void* dst, size_t n) {
  return file_ ? file_->Read(dst, static_cast<unsigned>(n)) : 0;
}
