// OrvBlobPack: the holder of a blob package, one heap block that starts
// with a magic number, a package type and a length: a set of files, a photo,
// a sound recording or an embedded table. It builds file packages, lists and
// extracts their files, extracts a photo or a recording under a name made
// from its capture time and opens an embedded table. Offsets and counts are
// checked against the package's size, and stored names are reduced to a
// file name before anything is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_bitmap_info.h"

class OrvDb;

// The 16-bit capture time of photos and recordings (Windows SYSTEMTIME).
struct OrvCaptureTime {
  uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
           wMilliseconds = 0;
};
static_assert(sizeof(OrvCaptureTime) == 16, "a stored capture time is 16 bytes");

// Where a file's deflated bytes lie in the package.
struct OrvBlobDataEntry {
  uint32_t deflated = 0;
  uint32_t size = 0;  // uncompressed
  uint64_t offset = 0;
};
static_assert(sizeof(OrvBlobDataEntry) == 16, "a stored data entry is 16 bytes");

enum OrvBlobType : int32_t {
  kBlobFiles = 1,
  kBlobVpat = 3,
  kBlobTable = 4,
  kBlobSound = 6,
  kBlobPhoto = 7,
};

constexpr uint32_t kOrvBlobMagic = 0x017E2FA7;
// Extract flag: names or information only, no file written.
constexpr int kBlobNamesOnly = 1;

class OrvBlobPack {
 public:
  OrvBlobPack() = default;
  ~OrvBlobPack();
  OrvBlobPack(const OrvBlobPack&) = delete;
  OrvBlobPack& operator=(const OrvBlobPack&) = delete;

  // Holds the block; an owned block is freed with free(). size: the bytes
  // the caller has (0: trusted to be the package's own total size).
  void Attach(uint8_t* data, int owned, uint64_t size = 0);
  void Reset();

  bool IsValid() const;
  int32_t GetType() const;
  uint8_t* Data() const { return data_; }
  uint64_t TotalSize() const;
  const uint8_t* GetPayload(uint32_t* length) const;

  // A new package of type 1 (null for no paths or no path).
  static OrvBlobPack* FromFiles(const std::vector<std::u16string>& paths);
  static OrvBlobPack* FromFile(const std::u16string& path);

  int ListFiles(std::vector<std::u16string>* names, std::vector<OrvBlobDataEntry>* entries) const;
  // The extracted files' names are appended; answers the count the list
  // then holds. wanted: the file indices to take, null for all.
  int Extract(const std::u16string& folder, std::vector<std::u16string>* names, int flags,
              const std::vector<int>* wanted) const;
  bool ExtractPhoto(std::u16string* name, OrvCaptureTime* time, BITMAPINFOHEADER* header, int flags,
                    const std::u16string& folder) const;
  bool ExtractSound(std::u16string* name, OrvCaptureTime* time, int32_t* milliseconds, int flags,
                    const std::u16string& folder) const;
  // A new table from a type-4 package, or null.
  OrvDb* LoadTable() const;

 private:
  // The package's bytes when the head is whole and the magic matches.
  bool Bytes(const uint8_t** bytes, uint64_t* size) const;
  int32_t EntryCount() const;
  bool Inflate(const OrvBlobDataEntry& entry, std::string* out) const;
  // Inflates the media file into the target (nothing left on failure).
  bool WriteMedia(const OrvBlobDataEntry& data, const std::u16string& target, std::u16string* name) const;

  uint8_t* data_ = nullptr;
  int owned_ = 1;
  uint64_t size_ = 0;
};

// The last component of a stored name (either separator), or empty when it
// is empty, "." or "..".
std::u16string OrvBlobSafeFileName(const std::u16string& stored);
