// The four further mapping entries of a field's link block, kept in the
// field's 4160-byte block (1040 bytes each).
#pragma once
#include <cstdint>
#include <string>

class OrvDbField;

struct OrvDbLinkMapEntry {
  int32_t use = 0;
  std::u16string localName;
  std::u16string linkedName;
  int32_t localIndex = -1;
  int32_t linkedIndex = -1;
};

constexpr int kOrvLinkMapEntries = 4;
constexpr int kOrvLinkMapEntrySize = 1040;

OrvDbLinkMapEntry OrvGetLinkMapEntry(const OrvDbField& field, int slot);
void OrvSetLinkMapEntry(OrvDbField& field, int slot, const OrvDbLinkMapEntry& entry);
// Stores only the two resolved indexes of a slot.
void OrvSetLinkMapIndexes(OrvDbField& field, int slot, int32_t localIndex, int32_t linkedIndex);
