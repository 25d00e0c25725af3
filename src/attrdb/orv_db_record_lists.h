// The named record lists of a table (OrvDbRecordLists): each a name and a
// list of record numbers, carried through the table's block load and save
// and renumbered when records are deleted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CFile;

class OrvDbRecordList {
 public:
  // 1 when a whole list (192-byte head of length 192, a non-empty name and
  // its numbers) was read.
  int Read(CFile* file);
  void Write(CFile* file) const;
  // keep: one byte per old record number 1 to count, 1 for a record that stays.
  void Renumber(const uint8_t* keep, int32_t count);

  std::u16string name;
  std::vector<int32_t> records;
};

class OrvDbRecordLists {
 public:
  int GetCount() const { return static_cast<int>(lists.size()); }
  // Reads the collection's block. At the first list that cannot be read the
  // collection keeps the lists before it and the read answers 0 with code
  // 102, as it does when the collection's head cannot be read.
  int ReadBlock(CFile* file, int* code = nullptr);
  // Writes the collection as one block at the file's position.
  void WriteBlock(CFile* file) const;
  void Compact(const uint8_t* keep, int32_t count);

  std::vector<OrvDbRecordList> lists;
};
