// The fixed records of the layer block file. Each is described once, by a
// field list in orv_layer_file_records.cpp that both StoreTo and LoadFrom
// run; the layer's writer and reader only move values into and out of them.
#pragma once
#include <cstdint>

#include "core/orv_block_io.h"
#include "crs/coord_info.h"

namespace orv_layer_file {

// The head record: the layer's words and the directory of its sections.
struct HeadRecord {
  static constexpr int32_t kSize = 3104;
  static constexpr int kEntries = 128;
  int32_t size = kSize;
  int32_t objectId = 0;
  int32_t auxValue = 0;
  int32_t orderValue = 0;
  int32_t stateInt = 0;
  int32_t stateByte = 0;
  OrvBlockEntry entry[kEntries];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The geometry record: coordinate block, layer options, the one list-data
// stream and the directory of the record arrays.
struct GeometryRecord {
  static constexpr int32_t kSize = 1176;
  static constexpr int kEntries = 16;
  // Bits of quickFlags.
  static constexpr int32_t kNoQuickDisp = 1;
  static constexpr int32_t kNoQuickDispBackground = 2;
  int32_t size = kSize;
  CoordBlock block{};
  int32_t polType = 0;
  int32_t polCPosType = 0;
  int32_t marker = 1;  // always 1 when written, not read
  int32_t optionByte = 0;
  int32_t polFillLevel = 0;
  int32_t noTextAlign = 0;
  int32_t textInScreen = 0;
  int32_t noAttrInq = 0;
  int32_t quickFlags = 0;
  int64_t listOffset = 0;
  int64_t listLength = 0;
  OrvBlockEntry entry[kEntries];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The attribute tables record: each slot's fixed-title byte and the
// directory of the tables' block files.
struct TablesRecord {
  static constexpr int32_t kSize = 468;
  static constexpr int kSlots = 5;
  static constexpr int kEntries = 16;
  int32_t size = kSize;
  uint8_t titleFixed[kSlots] = {};
  OrvBlockEntry entry[kEntries];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The background image record: the entry of the image settings.
struct ImageRecord {
  static constexpr int32_t kSize = 176;
  int32_t size = kSize;
  OrvBlockEntry settings;
  OrvBlockEntry image;  // the embedded image's own block data; zero when none

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The render-set names record: the entries of the five names.
struct NamesRecord {
  static constexpr int32_t kSize = 464;
  static constexpr int kEntries = 16;
  int32_t size = kSize;
  OrvBlockEntry entry[kEntries];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The grid record; its cells follow it.
struct GridRecord {
  static constexpr int32_t kSize = 176;
  int32_t size = kSize;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t cells = 0;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The state record.
struct StateRecord {
  static constexpr int32_t kSize = 352;
  int32_t size = kSize;
  int32_t recordPresent = 0;
  int32_t values32[4] = {};
  uint8_t bytes16[16] = {};
  int64_t values64[2] = {};

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

}  // namespace orv_layer_file
