// The head writer and reader of the print records' block form.
#include "print/print_block.h"

#include "core/orv_block_data.h"
#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_file.h"
#include "print/print_xml_read.h"

PrintHeadWriter::PrintHeadWriter(CFile* file, size_t size)
    : file_(file), base_(static_cast<int64_t>(file->GetPosition())), head_(size, 0) {
  orv_le::PutI32(head_.data(), static_cast<int32_t>(size));
  file_->Write(head_.data(), static_cast<unsigned>(head_.size()));
}

int64_t PrintHeadWriter::Position() const { return static_cast<int64_t>(file_->GetPosition()); }

void PrintHeadWriter::SetEntry(size_t at, const OrvBlockEntry16& entry) { entry.StoreTo(head_.data() + at); }

void PrintHeadWriter::Text(size_t at, const std::u16string& text) {
  OrvBlockEntry16 entry;
  OrvBlockWriteString16(file_, &entry, &text, base_, 0);
  SetEntry(at, entry);
}

void PrintHeadWriter::Record(size_t at, const OrvBlockData& record) {
  OrvBlockEntry16 entry;
  OrvBlockWriteRecord16(file_, &entry, &record, base_, 0);
  SetEntry(at, entry);
}

void PrintHeadWriter::Array(size_t at, const void* data, int elementSize, int count) {
  OrvBlockEntry16 entry;
  OrvBlockWriteArray16(file_, &entry, data, elementSize, count, base_, 0);
  SetEntry(at, entry);
}

void PrintHeadWriter::Finish() {
  const int64_t end = Position();
  file_->Seek(base_, CFile::begin);
  file_->Write(head_.data(), static_cast<unsigned>(head_.size()));
  file_->Seek(end, CFile::begin);
}

PrintHeadReader::PrintHeadReader(CFile* file, size_t size, uint64_t length) : file_(file), head_(size, 0) {
  if (file_ == nullptr) return;
  base_ = static_cast<int64_t>(file_->GetPosition());
  const uint64_t fileLength = file_->GetLength();
  const uint64_t rest = fileLength > static_cast<uint64_t>(base_) ? fileLength - static_cast<uint64_t>(base_) : 0;
  limit_ = (length > 0 && length < rest) ? length : rest;
  ok_ = file_->Read(head_.data(), static_cast<unsigned>(size)) == size &&
        orv_le::GetI32(head_.data()) == static_cast<int32_t>(size);
}

OrvBlockEntry16 PrintHeadReader::Entry(size_t at) const {
  OrvBlockEntry16 entry;
  entry.LoadFrom(head_.data() + at);
  return entry;
}

bool PrintHeadReader::Present(const OrvBlockEntry16& entry) const {
  if (entry.length <= 0 || entry.count <= 0 || entry.offset < 0) return false;
  const uint64_t offset = static_cast<uint64_t>(entry.offset);
  return offset <= limit_ && static_cast<uint64_t>(entry.length) <= limit_ - offset;
}

void PrintHeadReader::Text(size_t at, std::u16string* text) const {
  const OrvBlockEntry16 entry = Entry(at);
  if (!Present(entry)) {
    text->clear();
    return;
  }
  OrvBlockReadString16(file_, &entry, text, base_, 0);
}

int PrintHeadReader::Record(size_t at, OrvBlockData* record) const {
  const OrvBlockEntry16 entry = Entry(at);
  if (!Present(entry)) return 0;
  return OrvBlockReadRecord16(file_, &entry, record, base_, 0);
}

bool PrintHeadReader::SeekTo(int64_t offset) const {
  if (offset < 0 || static_cast<uint64_t>(offset) > limit_) return false;
  const uint64_t target = static_cast<uint64_t>(base_ + offset);
  return file_->Seek(static_cast<int64_t>(target), CFile::begin) == target;
}

std::u16string PrintNarrowText(const uint8_t* bytes, size_t count) {
  size_t n = 0;
  while (n < count && bytes[n] != 0) ++n;
  std::u16string text;
  QyAnsiToCStringN(reinterpret_cast<const char*>(bytes), static_cast<int>(n), text);
  return text;
}
