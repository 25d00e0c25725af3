#include "exchange/exchange_file.h"

#include <cstring>

#include "platform/plat_utf8.h"

ExchangeFile::~ExchangeFile() {
  if (file_) std::fclose(file_);
}

int ExchangeFile::Create(const std::u16string& path) {
  if (file_) Close();
  failed_ = false;
  file_ = std::fopen(plat::ToUtf8(path).c_str(), "w+b");
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  return file_ ? 1 : 0;
}

int ExchangeFile::Close() {
  if (!file_) return 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed && !failed_ ? 1 : 0;
}

void ExchangeFile::Write(const void* bytes, size_t count) {
  if (!file_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

void ExchangeFile::WriteBigInt(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(bytes, 4);
}

void ExchangeFile::WriteInt(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  Write(bytes, 4);
}

void ExchangeFile::WriteDouble(double value) {
  uint64_t v;
  std::memcpy(&v, &value, 8);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  Write(bytes, 8);
}

int64_t ExchangeFile::Tell() { return file_ ? static_cast<int64_t>(std::ftell(file_)) : 0; }

void ExchangeFile::Seek(int64_t position) {
  if (file_ && std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) failed_ = true;
}

void ExchangeFile::SeekEnd() {
  if (file_ && std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

void ExchangeRemoveFile(const std::u16string& path) { std::remove(plat::ToUtf8(path).c_str()); }

int ExchangeRenameFile(const std::u16string& from, const std::u16string& to) {
  if (from == to) return 1;
  return std::rename(plat::ToUtf8(from).c_str(), plat::ToUtf8(to).c_str()) == 0 ? 1 : 0;
}
