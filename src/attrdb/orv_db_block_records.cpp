#include "attrdb/orv_db_block_records.h"

#include "core/orv_field_io.h"

namespace orv_db_block {
namespace {

// The words both table records keep.
template <class IO, class R>
void TableWordFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(16, r.words.lockField);
  io.I32(20, r.words.dispMode);
  io.I32(24, r.words.accessFlags);
  io.I32(28, r.words.linkedFlag);
  io.I32(32, r.words.headerValue);
}

template <class IO, class R>
void HeaderFields(IO& io, R& r) {
  TableWordFields(io, r);
  io.U8(36, r.byteOption);
  io.U8(37, r.furtherValue);
  for (int i = 0; i < HeaderRecord::kEntries; ++i) io.Nested(100 + OrvBlockEntry::kSize * i, r.entry[i]);
}
static_assert(100 + OrvBlockEntry::kSize * HeaderRecord::kEntries == HeaderRecord::kSize);

void OlderTableFields(OrvFieldLoad& io, OlderTableRecord& r) {
  TableWordFields(io, r);
  for (int i = 0; i < OlderTableRecord::kEntries; ++i) io.Nested(604 + OrvBlockEntry16::kSize * i, r.entry[i]);
}
static_assert(604 + OrvBlockEntry16::kSize * OlderTableRecord::kEntries <= OlderTableRecord::kSize);

template <class IO, class R>
void FontFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(4, r.flags);
  io.I32(8, r.wordA);
  io.I32(12, r.wordB);
  io.Bytes(16, OrvBytesOf(r.font), sizeof r.font);
}
static_assert(16 + sizeof(plat::LOGFONTW) <= FontRecord::kSize);

template <class IO, class R>
void KeyPairFields(IO& io, R& r) {
  io.I64(0, r.key);
  io.I32(8, r.value);
}

template <class IO, class R>
void ExternalSourceFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(4, r.first);
  io.I64(16, r.valueA);
  io.I64(24, r.valueB);
}

}  // namespace

void HeaderRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); HeaderFields(io, *this); }
void HeaderRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); HeaderFields(io, *this); }

void OlderTableRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); OlderTableFields(io, *this); }

void FontRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); FontFields(io, *this); }
void FontRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); FontFields(io, *this); }

void KeyPairRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); KeyPairFields(io, *this); }
void KeyPairRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); KeyPairFields(io, *this); }

void ExternalSourceRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); ExternalSourceFields(io, *this); }
void ExternalSourceRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); ExternalSourceFields(io, *this); }

}  // namespace orv_db_block
