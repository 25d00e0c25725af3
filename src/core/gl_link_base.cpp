#include "core/gl_link_base.h"

#include <ctime>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "platform/plat_system_names.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kEntriesAt = 32;

}  // namespace

GLLinkBase::GLLinkBase() { StampCurrentUser(); }

int GLLinkBase::StampCurrentUser() {
  userName = plat::FromUtf8(plat::UserName());
  computerName = plat::FromUtf8(plat::HostName());
  time = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
  valid = 1;
  return 1;
}

int GLLinkBase::Write(CFile* file) const {
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  std::vector<uint8_t> record(kRecordSize, 0);
  orv_le::PutI32(record.data(), kRecordSize);
  orv_le::PutI32(record.data() + 4, kVersion);
  file->Write(record.data(), kRecordSize);
  const int64_t blockAt = static_cast<int64_t>(file->GetPosition());
  OrvWriteCountedString(file, &userName, 0);
  OrvWriteCountedString(file, &computerName, 0);
  uint8_t words[8];
  orv_le::PutI32(words, time);
  orv_le::PutI32(words + 4, reserved);
  file->Write(words, sizeof words);
  const int64_t end = static_cast<int64_t>(file->GetPosition());
  OrvBlockEntry entry;
  entry.count = 1;
  entry.offset = blockAt - base;
  entry.length = end - blockAt;
  entry.StoreTo(record.data() + kEntriesAt);
  file->Seek(base, CFile::begin);
  file->Write(record.data(), kRecordSize);
  file->Seek(end, CFile::begin);
  return 1;
}

int GLLinkBase::Read(CFile* file, uint64_t) { return ReadForm(file, kRecordSize); }

int GLLinkBase::ReadOld(CFile* file, uint64_t) { return ReadForm(file, kOldRecordSize); }

int GLLinkBase::ReadForm(CFile* file, int32_t recordSize) {
  if (file == nullptr) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  std::vector<uint8_t> record(static_cast<size_t>(recordSize));
  if (file->Read(record.data(), static_cast<unsigned>(recordSize)) != static_cast<unsigned>(recordSize) ||
      orv_le::GetI32(record.data()) != recordSize)
    return 0;
  int32_t count = 0;
  int64_t offset = 0;
  if (recordSize == kRecordSize) {
    OrvBlockEntry entry;
    entry.LoadFrom(record.data() + kEntriesAt);
    count = entry.count;
    offset = entry.offset;
  } else {
    OrvBlockEntry16 entry;
    entry.LoadFrom(record.data() + kEntriesAt);
    count = entry.count;
    offset = entry.offset;
  }
  // What the record says replaces the stamp this object was made with: a
  // record without a data block names nobody and no time.
  userName.clear();
  computerName.clear();
  time = 0;
  reserved = 0;
  if (count == 1 && offset >= 0 && static_cast<uint64_t>(base + offset) < file->GetLength()) {
    file->Seek(base + offset, CFile::begin);
    ReadDataBlock(file);
  }
  valid = 1;
  return 1;
}

void GLLinkBase::ReadDataBlock(CFile* file) {
  OrvReadCountedString(file, &userName, 0);
  OrvReadCountedString(file, &computerName, 0);
  uint8_t words[8] = {};
  if (file->Read(words, sizeof words) != sizeof words) return;
  time = orv_le::GetI32(words);
  reserved = orv_le::GetI32(words + 4);
}
