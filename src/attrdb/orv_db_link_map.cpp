#include "attrdb/orv_db_link_map.h"

#include <cstring>

#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_bytes.h"

using namespace orv_value;

namespace {

constexpr int kLocalName = 4;
constexpr int kLinkedName = 516;
constexpr int kLocalIndex = 1028;
constexpr int kLinkedIndex = 1032;
constexpr int kNameUnits = 256;

std::u16string ReadName(const uint8_t* p) {
  std::u16string name;
  for (int i = 0; i < kNameUnits - 1; ++i) {
    char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

void WriteName(uint8_t* p, const std::u16string& name) {
  std::memset(p, 0, 2 * kNameUnits);
  const size_t n = name.size() < kNameUnits - 1 ? name.size() : kNameUnits - 1;
  for (size_t i = 0; i < n; ++i) {
    p[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
    p[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
}

}  // namespace

OrvDbLinkMapEntry OrvGetLinkMapEntry(const OrvDbField& field, int slot) {
  OrvDbLinkMapEntry entry;
  if (slot < 0 || slot >= kOrvLinkMapEntries) return entry;
  const uint8_t* p = field.ExBlock.data() + slot * kOrvLinkMapEntrySize;
  entry.use = I32(p, 0);
  entry.localName = ReadName(p + kLocalName);
  entry.linkedName = ReadName(p + kLinkedName);
  entry.localIndex = I32(p, kLocalIndex);
  entry.linkedIndex = I32(p, kLinkedIndex);
  return entry;
}

void OrvSetLinkMapEntry(OrvDbField& field, int slot, const OrvDbLinkMapEntry& entry) {
  if (slot < 0 || slot >= kOrvLinkMapEntries) return;
  uint8_t* p = field.ExBlock.data() + slot * kOrvLinkMapEntrySize;
  SetI32(p, 0, entry.use);
  WriteName(p + kLocalName, entry.localName);
  WriteName(p + kLinkedName, entry.linkedName);
  SetI32(p, kLocalIndex, entry.localIndex);
  SetI32(p, kLinkedIndex, entry.linkedIndex);
}

void OrvSetLinkMapIndexes(OrvDbField& field, int slot, int32_t localIndex, int32_t linkedIndex) {
  if (slot < 0 || slot >= kOrvLinkMapEntries) return;
  uint8_t* p = field.ExBlock.data() + slot * kOrvLinkMapEntrySize;
  SetI32(p, kLocalIndex, localIndex);
  SetI32(p, kLinkedIndex, linkedIndex);
}
