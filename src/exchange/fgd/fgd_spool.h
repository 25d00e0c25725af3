// FgdSpool: the features of one large type (contours, buildings, building
// outlines, road edges) kept out of memory until they are cut into
// mesh-cell layer files: a temporary file of point lists and attribute
// texts, and in memory only each entry's bounding box and counts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class OrvDb;

struct FgdSpoolEntry {
  QyDRect box{};
  int64_t offset = 0;
  int32_t pointCount = 0;
  int32_t textCount = 0;
  int32_t holeCount = 0;
};

class FgdSpool {
 public:
  FgdSpool() = default;
  ~FgdSpool();
  FgdSpool(const FgdSpool&) = delete;
  FgdSpool& operator=(const FgdSpool&) = delete;

  // Appends a ring or line with the texts of every field of the record (a
  // negative record: none); the entry count, or 0 when no file could be made
  // or written.
  int Append(OrvDb* db, int record, const _FPOINT* points, int count, int holes);
  // The entry's points and, when texts is given, up to textSlots of its
  // texts; the point count, or 0 for a bad index or an unreadable entry.
  int ReadEntry(int index, std::vector<_FPOINT>& points, std::u16string* texts, int textSlots, int* holes);
  int GetEntryInfo(int index, QyDRect* box, int* pointCount, int* textCount) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }
  const FgdSpoolEntry& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }

 private:
  FILE* file_ = nullptr;
  int64_t end_ = 0;
  bool atEnd_ = false;
  std::vector<FgdSpoolEntry> entries_;
};
