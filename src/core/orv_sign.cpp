#include "core/orv_sign.h"

#include <cstring>
#include <memory>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_crypt.h"
#include "foundation/qy_file.h"
#include "platform/plat_exception.h"

OrvSign& OrvSign::operator=(const OrvSign& other) {
  identity1 = other.identity1;
  identity2 = other.identity2;
  time = other.time;
  for (int i = 0; i < 3; ++i) texts[i] = other.texts[i];
  return *this;
}

int OrvSign::Read(CFile* file, uint64_t) {
  if (file == nullptr) return 0;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[32];
  if (file->Read(head, 32) != 32 || orv_le::GetI32(head) != 32) return 0;
  if (orv_le::GetI32(head + 8) < 3) return 0;
  uint8_t raw[48];
  if (file->Read(raw, 48) != 48) return 0;
  OrvSign read;
  read.identity1 = orv_le::GetI32(head + 16);
  read.identity2 = orv_le::GetI32(head + 20);
  read.time = orv_le::GetI64(head + 24);
  for (int i = 0; i < 3; ++i) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(raw + 16 * i);
    OrvBlockReadString16(file, &entry, &read.texts[i], start, 0);
  }
  *this = read;
  return 1;
}

void OrvSign::Write(CFile* file) const {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[80] = {};
  orv_le::PutI32(head, 32);
  orv_le::PutI32(head + 4, 1);
  orv_le::PutI32(head + 8, 3);
  file->Write(head, 80);
  OrvBlockEntry16 entries[3];
  for (int i = 0; i < 3; ++i) OrvBlockWriteString16(file, &entries[i], &texts[i], start, 0);
  const uint64_t end = file->GetPosition();
  orv_le::PutI32(head + 16, identity1);
  orv_le::PutI32(head + 20, identity2);
  orv_le::PutI64(head + 24, time);
  for (int i = 0; i < 3; ++i) entries[i].StoreTo(head + 32 + 16 * i);
  file->Seek(start, CFile::begin);
  file->Write(head, 80);
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

OrvSignIdentity& OrvCurrentSignIdentity() {
  static OrvSignIdentity identity;
  return identity;
}

void OrvSignList::SetDigest(const uint8_t* digest) {
  if (digest) std::memcpy(digest_, digest, kDigestSize);
  else std::memset(digest_, 0, kDigestSize);
}

int OrvSignList::Add(int64_t time, int force) {
  if (time == 0) time = QyGetCurrentTime();
  const OrvSignIdentity& identity = OrvCurrentSignIdentity();
  if (!entries_.empty() && !force) {
    OrvSign& last = entries_.back();
    if (last.identity1 == identity.number1 && last.identity2 == identity.number2 &&
        last.texts[0] == identity.texts[0] && last.texts[1] == identity.texts[1] &&
        last.texts[2] == identity.texts[2]) {
      last.time = time;
      return 1;
    }
  }
  OrvSign sign;
  sign.identity1 = identity.number1;
  sign.identity2 = identity.number2;
  for (int i = 0; i < 3; ++i) sign.texts[i] = identity.texts[i];
  sign.time = time;
  entries_.push_back(sign);
  return 1;
}

namespace {

// The list's own cipher when the caller gives none.
std::unique_ptr<QyCrypt> DefaultCipher() {
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kEditSignatures);
  auto cipher = std::make_unique<QyCrypt>();
  cipher->DeriveKey(key.data(), static_cast<int>(key.size()));
  return cipher;
}

}  // namespace

void OrvSignList::Write(QyFile* file, QyCrypt* cipher) const {
  std::unique_ptr<QyCrypt> own;
  if (cipher == nullptr) {
    own = DefaultCipher();
    cipher = own.get();
  }
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  const int32_t count = static_cast<int32_t>(entries_.size());
  uint8_t head[kHeadSize] = {};
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 4, 1);
  orv_le::PutI32(head + 8, count);
  std::memcpy(head + 16, digest_, kDigestSize);
  cipher->EncryptInPlace(head, kHeadSize, kHeadSize);
  file->Write(head, kHeadSize);
  if (count <= 0) return;
  const uint64_t tableAt = file->GetPosition();
  std::vector<uint8_t> table(16 * static_cast<size_t>(count), 0);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  for (int32_t i = 0; i < count; ++i) {
    const int64_t offset = static_cast<int64_t>(file->GetPosition()) - start;
    QyFile record(QyFile::kMemory);
    entries_[static_cast<size_t>(i)].Write(&record);
    record.SeekToBegin();
    cipher->EncryptFile(&record, file, 0, nullptr);
    OrvBlockEntry16 entry;
    entry.length = static_cast<int32_t>(static_cast<int64_t>(file->GetPosition()) - start - offset);
    entry.count = 1;
    entry.offset = offset;
    entry.StoreTo(table.data() + 16 * static_cast<size_t>(i));
  }
  const uint64_t end = file->GetPosition();
  file->Seek(static_cast<int64_t>(tableAt), CFile::begin);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

int OrvSignList::Read(QyFile* file, uint64_t, QyCrypt* cipher) {
  if (file == nullptr) return 0;
  std::unique_ptr<QyCrypt> own;
  if (cipher == nullptr) {
    own = DefaultCipher();
    cipher = own.get();
  }
  try {
    const int64_t start = static_cast<int64_t>(file->GetPosition());
    uint8_t head[kHeadSize];
    if (file->Read(head, kHeadSize) != static_cast<unsigned>(kHeadSize)) return 0;
    if (cipher->DecryptInPlace(head, kHeadSize) != kHeadSize) return 0;
    if (orv_le::GetI32(head) != kHeadSize) return 0;
    std::memcpy(digest_, head + 16, kDigestSize);
    const int32_t count = orv_le::GetI32(head + 8);
    if (count <= 0) return 0;
    const uint64_t length = file->GetLength();
    if (static_cast<uint64_t>(count) * 16 > length) return 0;
    std::vector<uint8_t> table(16 * static_cast<size_t>(count));
    if (file->Read(table.data(), static_cast<unsigned>(table.size())) != table.size()) return 0;
    for (int32_t i = 0; i < count; ++i) {
      OrvBlockEntry16 entry;
      entry.LoadFrom(table.data() + 16 * static_cast<size_t>(i));
      if (entry.length <= 0 || entry.offset < 0 ||
          static_cast<uint64_t>(start + entry.offset) + static_cast<uint64_t>(entry.length) > length)
        continue;
      file->Seek(start + entry.offset, CFile::begin);
      QyFile record(QyFile::kMemory);
      cipher->DecryptFile(file, &record, entry.length, nullptr);
      record.SeekToBegin();
      OrvSign sign;
      if (sign.Read(&record, record.GetLength())) entries_.push_back(sign);
    }
    return 1;
  } catch (const CException&) {
    return 0;
  }
}
