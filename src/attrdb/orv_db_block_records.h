// The fixed records of a table's block form. Each is described once, by a
// field list in orv_db_block_records.cpp that both StoreTo and LoadFrom run;
// the table's writer and reader only move values into and out of them.
#pragma once
#include <cstdint>

#include "core/orv_block_io.h"
#include "platform/plat_logfont.h"

namespace orv_db_block {

// The words both table records keep after their size.
struct TableWords {
  int32_t lockField = 0;
  int32_t dispMode = 0;
  int32_t accessFlags = 0;
  int32_t linkedFlag = 0;
  int32_t headerValue = 0;
};

// The table header: the table's words and the directory of its sections.
struct HeaderRecord {
  static constexpr int32_t kSize = 1636;
  static constexpr int kEntries = 64;
  int32_t size = kSize;
  TableWords words;
  int32_t byteOption = 0;
  int32_t furtherValue = 0;
  OrvBlockEntry entry[kEntries];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The table record of the older block form (read, never written): the same
// words as the header's, and a directory of 16-byte entries.
struct OlderTableRecord {
  static constexpr int32_t kSize = 1628;
  static constexpr int kEntries = 18;
  int32_t size = kSize;
  TableWords words;
  OrvBlockEntry16 entry[kEntries];

  void LoadFrom(const uint8_t* bytes);
};

// The display font of the table window.
struct FontRecord {
  static constexpr int32_t kSize = 236;
  int32_t size = kSize;
  int32_t flags = 0;
  int32_t wordA = 0;
  int32_t wordB = 0;
  plat::LOGFONTW font{};

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// One key pair of the key-pair section.
struct KeyPairRecord {
  static constexpr int32_t kSize = 16;
  uint64_t key = 0;
  int32_t value = 0;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// The external source of the table's rows.
struct ExternalSourceRecord {
  static constexpr int32_t kSize = 288;
  int32_t size = kSize;
  int32_t first = 0;
  int64_t valueA = 0;
  int64_t valueB = 0;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

}  // namespace orv_db_block
