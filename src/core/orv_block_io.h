// Block entries and the block helpers of the block-file container: arrays,
// counted texts and settings records written at the file's position and
// located by 24-byte or 16-byte directory entries whose offsets count from
// the start of the object's header image (the base).
//
// Flag bit 0 of every helper asks for the block to be scrambled with the
// block-file key (each block scrambled afresh from the key). Writers let file
// exceptions pass to the kind's writer; readers answer 1 when the block was
// read and 0 otherwise and never set an error code.
#pragma once
#include <cstdint>
#include <string>

class CFile;
class OrvBlockData;

// 24-byte entry: count, reserved, 64-bit byte length, 64-bit offset.
struct OrvBlockEntry {
  static constexpr int kSize = 24;
  int32_t count = 0;
  int32_t reserved = 0;
  int64_t length = 0;
  int64_t offset = 0;

  bool IsEmpty() const { return count == 0 && reserved == 0 && length == 0 && offset == 0; }
  void Clear() { *this = OrvBlockEntry(); }
  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// 16-byte entry: 32-bit byte length, count, 64-bit offset.
struct OrvBlockEntry16 {
  static constexpr int kSize = 16;
  int32_t length = 0;
  int32_t count = 0;
  int64_t offset = 0;

  bool IsEmpty() const { return length == 0 && count == 0 && offset == 0; }
  void Clear() { *this = OrvBlockEntry16(); }
  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// 1 when the entry's bytes lie inside the file: offset and length not
// negative and base + offset + length not beyond the file's length.
int OrvIsEntryInside(const OrvBlockEntry& entry, int64_t base, uint64_t fileLength);

// Largest character count a counted-text reader accepts.
constexpr int32_t kOrvMaxCountedChars = 0x4000000;

// The block-file scrambling key in force (a built-in key setting).
std::string OrvBlockScrambleKey();
// Scrambles or unscrambles bytes in place with the block-file key.
void OrvBlockScramble(void* bytes, size_t count);
// The key of the older block form (read only) and scrambling with any key.
std::string OrvOlderBlockScrambleKey();
void OrvBlockScrambleWith(const std::string& key, void* bytes, size_t count);

// Writes the int32 character count and the UTF-16LE characters (a scrambled
// copy with flag bit 0). Returns the count; a null or empty text writes 0.
int32_t OrvWriteCountedString(CFile* file, const std::u16string* text, unsigned flags);
// Empties the text, reads the count and, for 1 to kOrvMaxCountedChars, the
// characters. Returns the count, or 0 when it is out of range or the file
// ends before every character has arrived (the text then stays empty).
int32_t OrvReadCountedString(CFile* file, std::u16string* text, unsigned flags);

void OrvBlockWriteArray(CFile* file, OrvBlockEntry* entry, const void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags);
int OrvBlockReadArray(CFile* file, const OrvBlockEntry* entry, void* data, int elementSize,
                      int elementCount, int64_t base, unsigned flags);
void OrvBlockWriteString(CFile* file, OrvBlockEntry* entry, const std::u16string* text,
                         int64_t base, unsigned flags);
int OrvBlockReadString(CFile* file, const OrvBlockEntry* entry, std::u16string* text,
                       int64_t base, unsigned flags);
void OrvBlockWriteRecord(CFile* file, OrvBlockEntry* entry, const OrvBlockData* record, int64_t base,
                         unsigned flags);
int OrvBlockReadRecord(CFile* file, const OrvBlockEntry* entry, OrvBlockData* record,
                       int64_t base, unsigned flags);

void OrvBlockWriteArray16(CFile* file, OrvBlockEntry16* entry, const void* data,
                          int elementSize, int elementCount, int64_t base, unsigned flags);
int OrvBlockReadArray16(CFile* file, const OrvBlockEntry16* entry, void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags);
void OrvBlockWriteString16(CFile* file, OrvBlockEntry16* entry, const std::u16string* text,
                           int64_t base, unsigned flags);
int OrvBlockReadString16(CFile* file, const OrvBlockEntry16* entry, std::u16string* text,
                         int64_t base, unsigned flags);
void OrvBlockWriteRecord16(CFile* file, OrvBlockEntry16* entry, const OrvBlockData* record,
                           int64_t base, unsigned flags);
int OrvBlockReadRecord16(CFile* file, const OrvBlockEntry16* entry, OrvBlockData* record,
                         int64_t base, unsigned flags);

// The readers of the older block form: 16-byte entries, scrambled blocks
// under the older key. That form is read, never written.
int32_t OrvReadCountedStringV6(CFile* file, std::u16string* text, unsigned flags);
int OrvBlockReadArrayV6(CFile* file, const OrvBlockEntry16* entry, void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags);
int OrvBlockReadStringV6(CFile* file, const OrvBlockEntry16* entry, std::u16string* text,
                         int64_t base, unsigned flags);
int OrvBlockReadRecordV6(CFile* file, const OrvBlockEntry16* entry, OrvBlockData* record,
                         int64_t base, unsigned flags);
// Length sign-extended to 64 bits, count and offset copied.
void OrvBlockEntryFrom16(const OrvBlockEntry16& from, OrvBlockEntry* to);
