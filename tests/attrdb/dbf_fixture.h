// A dBASE table built byte by byte: header, field descriptors, the 0x0D
// terminator, what follows it, the records as given and the end mark.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DbfFieldSpec {
  std::string name;
  char type;
  uint8_t length;
  uint8_t decimals = 0;
};

struct DbfFixture {
  uint8_t version = 0x03;
  std::vector<DbfFieldSpec> fields;
  std::vector<std::string> records;  // each with its deletion mark
  int32_t claimedCount = -1;         // -1: the number of records
  int recordLength = -1;             // -1: the field lengths and the mark
  std::string afterTerminator;       // bytes between 0x0D and the records
  int headerLength = -1;             // -1: where the records begin
  bool endMark = true;

  // A record of the values, each padded with spaces (or cut) to its field's
  // length; mark ' ' live, '*' deleted.
  std::string Record(char mark, const std::vector<std::string>& values) const {
    std::string r(1, mark);
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = i < values.size() ? values[i] : "";
      v.resize(fields[i].length, ' ');
      r += v;
    }
    return r;
  }

  std::string Bytes() const {
    std::string d(32, '\0');
    d[0] = static_cast<char>(version);
    const int32_t count = claimedCount >= 0 ? claimedCount : static_cast<int32_t>(records.size());
    std::memcpy(&d[4], &count, 4);
    int sum = 1;
    for (const DbfFieldSpec& f : fields) sum += f.length;
    const uint16_t header = static_cast<uint16_t>(
        headerLength >= 0 ? headerLength : 32 + 32 * static_cast<int>(fields.size()) + 1 + static_cast<int>(afterTerminator.size()));
    const uint16_t length = static_cast<uint16_t>(recordLength >= 0 ? recordLength : sum);
    std::memcpy(&d[8], &header, 2);
    std::memcpy(&d[10], &length, 2);
    for (const DbfFieldSpec& f : fields) {
      std::string fd(32, '\0');
      std::memcpy(&fd[0], f.name.data(), std::min<size_t>(f.name.size(), 11));
      fd[11] = f.type;
      fd[16] = static_cast<char>(f.length);
      fd[17] = static_cast<char>(f.decimals);
      d += fd;
    }
    d.push_back(0x0D);
    d += afterTerminator;
    for (const std::string& r : records) d += r;
    if (endMark) d.push_back(0x1A);
    return d;
  }
};
