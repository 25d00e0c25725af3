// The spool's temporary file: per entry its points (x, y, z as
// little-endian doubles) and its texts (a 32-bit length n, then n + 1 UTF-16
// units with the closing 0).
#include "exchange/fgd/fgd_spool.h"

#include <algorithm>
#include <cstring>

#include "attrdb/orv_db.h"

namespace {

// Texts longer than a cell can hold are not stored in the spool.
constexpr int32_t kFgdSpoolLongestText = 256;

}  // namespace

// Closing is all the cleanup needed: a file made by std::tmpfile is removed when it is closed.
FgdSpool::~FgdSpool() {
  if (file_) std::fclose(file_);
}

// The points are written before the texts, and the entry joins entries_ only after every write has
// succeeded, so an indexed entry has its whole record in the file. The returned count is the new
// entry's index plus one.
int FgdSpool::Append(OrvDb* db, int record, const _FPOINT* points, int count, int holes) {
  if (!file_) {
    file_ = std::tmpfile();
    if (!file_) return 0;
  }
  if (count < 0 || (count > 0 && !points)) return 0;
  FgdSpoolEntry entry;
  entry.offset = end_;
  entry.pointCount = count;
  entry.holeCount = holes;
  for (int i = 0; i < count; ++i) {
    const _FPOINT& p = points[i];
    // The first point seeds the box, so the default box never enters the minima and maxima; with
    // no points the entry keeps that default.
    if (i == 0) entry.box = QyDRect{p.x, p.y, p.x, p.y};
    entry.box.x1 = std::min(entry.box.x1, p.x), entry.box.y1 = std::min(entry.box.y1, p.y);
    entry.box.x2 = std::max(entry.box.x2, p.x), entry.box.y2 = std::max(entry.box.y2, p.y);
  }
  // After a read the file stands elsewhere; appends follow each other.
  if (!atEnd_ && std::fseek(file_, static_cast<long>(end_), SEEK_SET) != 0) return 0;
  // atEnd_ starts out false, so the first append seeks too, to offset 0. C also requires such a
  // seek between reading and writing one stream.
  atEnd_ = true;
  std::vector<double> xyz(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    xyz[3 * static_cast<size_t>(i)] = points[i].x;
    xyz[3 * static_cast<size_t>(i) + 1] = points[i].y;
    xyz[3 * static_cast<size_t>(i) + 2] = points[i].z;
  }
  size_t bytes = xyz.size() * sizeof(double);
  if (bytes && std::fwrite(xyz.data(), 1, bytes, file_) != bytes) return 0;
  if (db && record >= 0) {
    entry.textCount = db->GetFieldCount();
    for (int f = 0; f < entry.textCount; ++f) {
      char16_t text[kFgdSpoolLongestText + 1] = {};
      db->GetCellText(f, record, text, kFgdSpoolLongestText, 0);
      const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
      if (std::fwrite(&n, sizeof n, 1, file_) != 1) return 0;
      if (std::fwrite(text, sizeof(char16_t), static_cast<size_t>(n) + 1, file_) != static_cast<size_t>(n) + 1) return 0;
      bytes += sizeof n + (static_cast<size_t>(n) + 1) * sizeof(char16_t);
    }
  }
  // Two points and one text of two units take 48 + 4 + 6 = 58 bytes, so the next entry begins 58
  // bytes further on.
  end_ += static_cast<int64_t>(bytes);
  entries_.push_back(entry);
  return GetCount();
}

int FgdSpool::GetEntryInfo(int index, QyDRect* box, int* pointCount, int* textCount) const {
  if (!file_ || index < 0 || index >= GetCount()) return 0;
  const FgdSpoolEntry& e = entries_[static_cast<size_t>(index)];
  if (box) *box = e.box;
  if (pointCount) *pointCount = e.pointCount;
  if (textCount) *textCount = e.textCount;
  return 1;
}

int FgdSpool::ReadEntry(int index, std::vector<_FPOINT>& points, std::u16string* texts, int textSlots, int* holes) {
  points.clear();
  if (!file_ || index < 0 || index >= GetCount()) return 0;
  const FgdSpoolEntry& e = entries_[static_cast<size_t>(index)];
  // Cleared before the seek, because even a failed seek or read can leave the file elsewhere; the
  // next Append then goes back to end_.
  atEnd_ = false;
  if (std::fseek(file_, static_cast<long>(e.offset), SEEK_SET) != 0) return 0;
  std::vector<double> xyz(static_cast<size_t>(e.pointCount) * 3);
  if (!xyz.empty() && std::fread(xyz.data(), sizeof(double), xyz.size(), file_) != xyz.size()) return 0;
  points.reserve(static_cast<size_t>(e.pointCount));
  for (int i = 0; i < e.pointCount; ++i)
    points.emplace_back(xyz[3 * static_cast<size_t>(i)], xyz[3 * static_cast<size_t>(i) + 1], xyz[3 * static_cast<size_t>(i) + 2]);
  if (texts) {
    for (int t = 0; t < e.textCount; ++t) {
      int32_t n = 0;
      // A text that cannot be read ends the loop but not the call: the points are complete by now,
      // and the remaining slots keep what the caller had in them.
      if (std::fread(&n, sizeof n, 1, file_) != 1) break;
      if (n < 0 || n > kFgdSpoolLongestText) break;
      std::u16string text(static_cast<size_t>(n) + 1, u'\0');
      if (std::fread(text.data(), sizeof(char16_t), text.size(), file_) != text.size()) break;
      text.resize(static_cast<size_t>(n));
      // Only as many texts as the caller has slots for.
      if (t < textSlots) texts[t] = std::move(text);
    }
  }
  if (holes) *holes = e.holeCount;
  return e.pointCount;
}
