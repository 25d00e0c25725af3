// OrvBlockHeader: the checksummed header image that starts every binary
// object image of the framework.
//
// Stored form (little-endian, offsets from the image start, the base):
//   0    int32  head size, 96
//   4    int32  kind code
//   8    int32  format version, 1792
//   12   int32  directory entries, 32
//   16   uint32 image length (head, directory and the header's blocks)
//   20   76 reserved bytes, zero
//   96   32 directory entries of 24 bytes
//   864  the header's blocks in slot order: slot 0 the 16 integers, slot 1
//        the 8-byte kind value, slots 10-17 texts 0-7 (14 and 17 scrambled),
//        slot 18 the four times (scrambled)
//   then an int64 checksum: the sum of (byte & 0xE7) over the image.
// The kind's body follows the checksum.
#pragma once
#include <cstdint>
#include <string>

class CFile;

// Text 0 of every header written: the application tag.
inline constexpr char16_t kOrvApplicationTag[] = u"Velunor";
// Text 0 of a reset older-form header (that form is never written).
inline constexpr char16_t kOrvOlderApplicationTag[] = u"Velunor6";

// Kind codes of the object images.
enum OrvBlockKind : int32_t {
  kOrvKindProject = 1,
  kOrvKindLayer = 2,
  kOrvKindTable = 3,
  kOrvKindImage = 4,
  kOrvKindMeshManager = 5,
  kOrvKindTin = 8,
  kOrvKindRenderParams = 10,
  kOrvKindDispMode = 13,
  kOrvKindPointCloudIndex = 22,
  kOrvKindTiledRaster = 101,
};

class OrvBlockHeader {
 public:
  static constexpr int32_t kHeadSize = 96;
  static constexpr int32_t kVersion = 1792;
  static constexpr int32_t kVersionV6 = 1538;  // default of the older form
  static constexpr int32_t kEntryCount = 32;
  static constexpr int32_t kDirectoryOffset = 96;
  static constexpr int32_t kBlocksOffset = 96 + 32 * 24;  // 864
  static constexpr int kIntCount = 16;
  static constexpr int kTextCount = 8;
  static constexpr int kTimeCount = 4;

  explicit OrvBlockHeader(int32_t kind = 0);
  ~OrvBlockHeader() = default;

  void Reset();
  // Sets text 4 (the object's password); null empties it.
  void SetText4(const char16_t* text);

  // Writes the header image and its checksum at the file's position, which
  // then lies where the kind's body starts. Stamps the save time. 1 on
  // success, 0 when a write fails.
  int WriteTo(CFile* file);
  // Reads and verifies a header image at the file's position: 1 on success,
  // else 0 with code 102 (short file), 1003 (malformed) or 1006 (checksum
  // mismatch, with the checksum-failed flag set). code may be null.
  int ReadFrom(CFile* file, int* code);

  // Lays the image out in a memory file (base = its position); 0 for no file.
  int Build(CFile* memory);
  // Takes apart an image held by a memory file at its position; 0 when the
  // head or directory does not parse (the fields are then left as read so far).
  int Parse(CFile* memory, int* code);

  // The older block form (16-byte directory entries, the older key): read
  // only. InitV6 resets for the older reader and sets the kind.
  void InitV6(int32_t kind);
  void ResetV6();
  int ReadFromV6(CFile* file, int* code);
  int ParseV6(CFile* memory, int* code);
  void ClearV6();

  // The checksum rule over an image.
  static uint64_t Checksum(const uint8_t* bytes, size_t count);

  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }
  int32_t GetVersion() const { return m_version; }
  void SetVersion(int32_t version) { m_version = version; }
  int32_t GetInt(int index) const { return m_ints[index]; }
  void SetInt(int index, int32_t value) { m_ints[index] = value; }
  const uint8_t* GetKindValue() const { return m_kindValue; }
  uint8_t* KindValue() { return m_kindValue; }
  const std::u16string& GetText(int index) const { return m_texts[index]; }
  void SetText(int index, const std::u16string& text) { m_texts[index] = text; }
  int64_t GetTime(int index) const { return m_times[index]; }
  void SetTime(int index, int64_t value) { m_times[index] = value; }
  // The save time of the last write or read (time 1).
  int64_t GetSaveTime() const { return m_times[1]; }
  bool IsChecksumFailed() const { return m_checksumFailed != 0; }

 private:
  int ReadImage(CFile* file, int* code, bool older);
  int ParseImage(CFile* memory, bool older);

  int32_t m_kind = 0;
  int32_t m_version = kVersion;
  int32_t m_ints[kIntCount] = {};
  uint8_t m_kindValue[8] = {};
  std::u16string m_texts[kTextCount];
  int64_t m_times[kTimeCount] = {};
  int32_t m_checksumFailed = 0;
};
