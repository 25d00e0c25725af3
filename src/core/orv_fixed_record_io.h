// A fixed record of a stored layout (its kSize bytes, StoreTo and LoadFrom)
// written or read whole at the file's position.
#pragma once
#include <cstdint>

#include "platform/plat_file.h"

template <class Record>
void OrvWriteFixedRecord(CFile* file, const Record& record) {
  uint8_t bytes[Record::kSize] = {};
  record.StoreTo(bytes);
  file->Write(bytes, Record::kSize);
}

// False when fewer than the record's bytes arrive; the record is then left
// as it was.
template <class Record>
bool OrvReadFixedRecord(CFile* file, Record* record) {
  uint8_t bytes[Record::kSize];
  if (file->Read(bytes, Record::kSize) != static_cast<unsigned>(Record::kSize)) return false;
  record->LoadFrom(bytes);
  return true;
}
