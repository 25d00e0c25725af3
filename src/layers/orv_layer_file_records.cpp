/*
 * Moves the layer block file's records between memory and fixed byte offsets. Each template lists
 * a record's fields; StoreTo runs it with a storing io over a const record, and LoadFrom runs the
 * same list with a loading io over a mutable one, so the two directions cannot disagree about an
 * offset. The offsets are the file format: moving one makes that field wrong in files already
 * written. Static asserts tie the entry directories to the record sizes.
 */
#include "layers/orv_layer_file_records.h"

#include "core/orv_field_io.h"

namespace orv_layer_file {
namespace {

// Entries lie back to back from at. The assert after HeadFields fixes their size at (3104 - 32) /
// 128 = 24 bytes, so entry 2 of the head record starts at 32 + 24 * 2 = 80. count must not exceed
// the array's length; callers pass the record's kEntries.
template <class IO, class Entries>
void EntryFields(IO& io, size_t at, Entries& entries, int count) {
  for (int i = 0; i < count; ++i) io.Nested(at + OrvBlockEntry::kSize * i, entries[i]);
}

template <class IO, class R>
void HeadFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(4, r.objectId);
  // Bytes 8 to 11 belong to no field, and this list passes over them.
  io.I32(12, r.auxValue);
  io.I32(16, r.orderValue);
  io.I32(20, r.stateInt);
  io.U8(24, r.stateByte);
  EntryFields(io, 32, r.entry, HeadRecord::kEntries);
}
static_assert(32 + OrvBlockEntry::kSize * HeadRecord::kEntries == HeadRecord::kSize);

template <class IO, class R>
void GeometryFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.Bytes(4, OrvBytesOf(r.block), kCoordBlockSize);
  // The options are int32_t in memory but one byte each here, so a value above 255 does not
  // survive a store and load.
  io.U8(696, r.polType);
  io.U8(697, r.polCPosType);
  io.U8(698, r.marker);
  io.U8(699, r.optionByte);
  io.I32(700, r.polFillLevel);
  io.U8(704, r.noTextAlign);
  io.U8(705, r.textInScreen);
  io.U8(706, r.noAttrInq);
  io.U8(707, r.quickFlags);
  io.I64(712, r.listOffset);
  io.I64(720, r.listLength);
  EntryFields(io, 728, r.entry, GeometryRecord::kEntries);
}
static_assert(4 + kCoordBlockSize == 696, "the options follow the coordinate block");
// The entries end at 728 + 24 * 16 = 1112 of 1176, so kEntries could grow to 18 before this fails.
static_assert(728 + OrvBlockEntry::kSize * GeometryRecord::kEntries <= GeometryRecord::kSize);

template <class IO, class R>
void TablesFields(IO& io, R& r) {
  io.I32(0, r.size);
  for (int i = 0; i < TablesRecord::kSlots; ++i) io.U8(4 + i, r.titleFixed[i]);
  EntryFields(io, 20, r.entry, TablesRecord::kEntries);
}
static_assert(20 + OrvBlockEntry::kSize * TablesRecord::kEntries <= TablesRecord::kSize);

template <class IO, class R>
void ImageFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.Nested(16, r.settings);
  io.Nested(40, r.image);
}

template <class IO, class R>
void NamesFields(IO& io, R& r) {
  io.I32(0, r.size);
  EntryFields(io, 16, r.entry, NamesRecord::kEntries);
}
static_assert(16 + OrvBlockEntry::kSize * NamesRecord::kEntries <= NamesRecord::kSize);

template <class IO, class R>
void GridFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(4, r.columns);
  io.I32(8, r.rows);
  io.I32(12, r.cells);
}

template <class IO, class R>
void StateFields(IO& io, R& r) {
  io.I32(0, r.size);
  io.I32(4, r.recordPresent);
  io.I32s(16, r.values32, 4);
  io.Bytes(32, r.bytes16, sizeof r.bytes16);
  // The 16 bytes end at 48, so these values sit at 48 and 56.
  for (int i = 0; i < 2; ++i) io.I64(48 + 8 * i, r.values64[i]);
}

}  // namespace

void HeadRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); HeadFields(io, *this); }
void HeadRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); HeadFields(io, *this); }

void GeometryRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); GeometryFields(io, *this); }
void GeometryRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); GeometryFields(io, *this); }

void TablesRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); TablesFields(io, *this); }
void TablesRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); TablesFields(io, *this); }

void ImageRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); ImageFields(io, *this); }
void ImageRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); ImageFields(io, *this); }

void NamesRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); NamesFields(io, *this); }
void NamesRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); NamesFields(io, *this); }

void GridRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); GridFields(io, *this); }
void GridRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); GridFields(io, *this); }

void StateRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); StateFields(io, *this); }
void StateRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); StateFields(io, *this); }

}  // namespace orv_layer_file
