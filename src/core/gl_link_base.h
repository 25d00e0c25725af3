// GLLinkBase: who made a link and when: the user name, the computer name and
// the time (seconds since 1970, low 32 bits), stamped when the record is made
// and read over from a stored record. The stored form is a 416-byte record
// whose first block entry (24-byte form) locates the data block: the two
// names as counted texts, then the time and a reserved word; the older form
// is a 288-byte record with 16-byte entries and the same data block.
#pragma once
#include <cstdint>
#include <string>

class CFile;

class GLLinkBase {
 public:
  static constexpr int32_t kRecordSize = 416;
  static constexpr int32_t kOldRecordSize = 288;
  static constexpr int32_t kVersion = 1536;

  GLLinkBase();
  virtual ~GLLinkBase() = default;

  // 1 when the record (and, when its entry names one, the data block) read;
  // 0 when fewer than the record's bytes arrive or its size field is wrong.
  // A record without a data block reads as empty names and time 0. The
  // length is not used.
  virtual int Read(CFile* file, uint64_t length);
  // Writes the record and its data block at the file's position; 1.
  virtual int Write(CFile* file) const;
  // The current user, computer and time; 1.
  virtual int StampCurrentUser();
  virtual int ReadOld(CFile* file, uint64_t length);

  int32_t valid = 0;
  std::u16string userName;
  std::u16string computerName;
  int32_t time = 0;
  int32_t reserved = 0;

 private:
  int ReadForm(CFile* file, int32_t recordSize);
  void ReadDataBlock(CFile* file);
};
