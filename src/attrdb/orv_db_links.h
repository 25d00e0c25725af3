// The external-table link records of a table (DAO and ADO) and the
// external-source record with its row-status list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OrvDaoLink {
  int32_t Mode = 0;
  std::u16string Title, Path, Connect, SQL, TableName, QueryName;
};

struct OrvAdoLink {
  int32_t Mode = 0;
  std::u16string Connect, User, Password, TableName, SQL, ProcName;
  int32_t Options = 0;  // bit 0 refresh in bulk, bit 1 update in bulk on save
};

// One row-status entry of an external source (first byte 1: the row exists).
struct OrvRowStatus {
  uint8_t bytes[24] = {};
};

struct OrvExternalSourceRecord {
  int32_t first = 0;
  int64_t valueA = 0;
  int64_t valueB = 0;
};
