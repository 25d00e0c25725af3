// QyDataBufFile<T>: a temporary file of fixed-size records addressed by index
// (record i at byte i x sizeof(T)), deleted when the object goes; a memory
// file takes its place when no temporary file can be made.
#pragma once
#include <cstdint>

#include "foundation/qy_file.h"

template <class T>
class QyDataBufFile : public QyFile {
 public:
  QyDataBufFile() : QyFile(kPlain) { OpenTemp(1); }
  ~QyDataBufFile() override = default;

  // Reads n records from the index; the number of whole records read.
  int ReadPoints(int index, T* buffer, int n) {
    if (!buffer || n <= 0 || index < 0) return 0;
    if (Seek(static_cast<int64_t>(index) * kRecord, begin) == static_cast<uint64_t>(-1)) return 0;
    return static_cast<int>(Read(buffer, static_cast<unsigned>(n) * kRecord) / kRecord);
  }
  // Writes n records at the index; 1, or 0 for bad arguments.
  int WritePoints(int index, const T* buffer, int n) {
    if (!buffer || n < 1 || index < 0) return 0;
    Seek(static_cast<int64_t>(index) * kRecord, begin);
    Write(buffer, static_cast<unsigned>(n) * kRecord);
    return 1;
  }
  // Appends n records; the index of the first appended one (the count before).
  int AppendPoints(const T* buffer, int n) {
    const int first = static_cast<int>(Seek(0, end) / kRecord);
    if (buffer && n > 0) Write(buffer, static_cast<unsigned>(n) * kRecord);
    return first;
  }
  // Seeks to index x sizeof(T) from the origin; the new record index (-1 when
  // the seek fails).
  int SeekPoint(int index, unsigned origin) {
    const uint64_t position = Seek(static_cast<int64_t>(index) * kRecord, origin);
    if (position == static_cast<uint64_t>(-1)) return -1;
    return static_cast<int>(position / kRecord);
  }

 private:
  static constexpr unsigned kRecord = sizeof(T);
};
