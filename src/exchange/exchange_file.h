// ExchangeFile: a buffered binary output file with seek and tell, and the
// byte orders the Shapefile formats mix (big-endian lengths, little-endian
// values). Write errors are kept and reported by Close.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class ExchangeFile {
 public:
  ExchangeFile() = default;
  ~ExchangeFile();
  ExchangeFile(const ExchangeFile&) = delete;
  ExchangeFile& operator=(const ExchangeFile&) = delete;

  // Creates or truncates the file; 0 when it cannot be created.
  int Create(const std::u16string& path);
  // 1 when every write reached the file and it closed cleanly.
  int Close();
  bool IsOpen() const { return file_ != nullptr; }

  void Write(const void* bytes, size_t count);
  void WriteByte(uint8_t value) { Write(&value, 1); }
  void WriteBigInt(int32_t value);
  void WriteInt(int32_t value);
  void WriteDouble(double value);
  int64_t Tell();
  void Seek(int64_t position);
  void SeekEnd();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Deletes the file; quiet when it does not exist.
void ExchangeRemoveFile(const std::u16string& path);
// Renames, replacing a file of the new name; 1 on success.
int ExchangeRenameFile(const std::u16string& from, const std::u16string& to);
