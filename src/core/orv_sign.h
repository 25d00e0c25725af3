// Edit signatures: OrvSign, one entry (an identity and a save time), and
// OrvSignList, the object's history of entries with a 20-byte digest, stored
// enciphered behind the data of a password-protected object file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_data.h"

class QyCrypt;
class QyFile;

class OrvSign : public OrvBlockData {
 public:
  int32_t identity1 = 0;
  int32_t identity2 = 0;
  int64_t time = 0;  // seconds since 1970 UTC
  std::u16string texts[3];

  OrvSign() = default;
  OrvSign(const OrvSign& other) : OrvBlockData() { *this = other; }
  OrvSign& operator=(const OrvSign& other);

  // Stored record: a 32-byte head {32, 1, 3, 0, identity 1, identity 2,
  // time}, three 16-byte text entries relative to the record's start, then
  // the texts as counted texts.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
};

// The identity stamped into new entries: zero and empty unless set.
struct OrvSignIdentity {
  int32_t number1 = 0;
  int32_t number2 = 0;
  std::u16string texts[3];
};
OrvSignIdentity& OrvCurrentSignIdentity();

class OrvSignList {
 public:
  static constexpr int kHeadSize = 112;
  static constexpr int kDigestSize = 20;

  OrvSignList() = default;
  OrvSignList(const OrvSignList& other) = default;
  OrvSignList& operator=(const OrvSignList& other) = default;

  void Assign(const OrvSignList& other) { *this = other; }
  // Records a save: refreshes the last entry's time when it carries the
  // current identity and force is 0, else appends an entry. Time 0: now.
  int Add(int64_t time, int force);

  // The enciphered stored form; with no cipher the list keys its own from
  // the edit-signature key setting. Read appends the entries it can read and
  // answers 0 for a head that does not decipher or counts no entries (the
  // digest is still taken in the latter case).
  void Write(QyFile* file, QyCrypt* cipher) const;
  int Read(QyFile* file, uint64_t length, QyCrypt* cipher);

  int GetCount() const { return static_cast<int>(entries_.size()); }
  const OrvSign& GetAt(int index) const { return entries_[static_cast<size_t>(index)]; }
  void Append(const OrvSign& sign) { entries_.push_back(sign); }
  const uint8_t* GetDigest() const { return digest_; }
  void SetDigest(const uint8_t* digest);

 private:
  std::vector<OrvSign> entries_;
  uint8_t digest_[kDigestSize] = {};
};
