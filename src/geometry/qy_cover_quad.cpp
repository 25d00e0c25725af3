#include "geometry/qy_cover_quad.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/qy_file.h"
#include "geometry/qy_plane_geom.h"
#include "platform/plat_file.h"

static_assert(std::endian::native == std::endian::little, "the archive form is little-endian");

namespace {

// QyRectOutside (a, b) == 0 and QyOutcodeXY (x, y, r) == 0, written out
// here because every query tests them for each entry it passes.
inline bool Meets(const QyDRect& a, const QyDRect& b) {
  return !((a.x1 < b.x1 && a.x2 < b.x1) || (a.x1 > b.x2 && a.x2 > b.x2) || (a.y1 < b.y1 && a.y2 < b.y1) ||
           (a.y1 > b.y2 && a.y2 > b.y2));
}
inline bool Contains(const QyDRect& r, double x, double y) { return !(x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2); }

int InsertInto(QyCoverQuad::QyCoverQuadNode& node, const QyCoverQuadEntry& entry) {
  if (!Meets(entry.rect, node.rect)) return 0;
  if (!node.IsLeaf()) {
    for (auto& child : node.children) InsertInto(*child, entry);
    return 1;
  }
  node.entries.push_back(entry);
  if (node.depth >= QyCoverQuad::kDepthLimit || node.entries.size() <= QyCoverQuad::kLeafLimit) return 1;
  node.Split();
  for (auto& child : node.children)
    for (auto it = node.entries.rbegin(); it != node.entries.rend(); ++it) InsertInto(*child, *it);
  node.entries.clear();
  node.entries.shrink_to_fit();
  return 1;
}

int QueryInto(const QyCoverQuad::QyCoverQuadNode& node, double x, double y, std::vector<int32_t>& ids) {
  if (!Contains(node.rect, x, y)) return 0;
  if (!node.IsLeaf()) {
    int hits = 0;
    for (const auto& child : node.children) hits += QueryInto(*child, x, y, ids);
    return hits;
  }
  int hits = 0;
  for (auto it = node.entries.rbegin(); it != node.entries.rend(); ++it) {
    if (!Contains(it->rect, x, y)) continue;
    ids.push_back(it->id);
    ++hits;
  }
  return hits;
}

int MarkPointInto(const QyCoverQuad::QyCoverQuadNode& node, double x, double y, uint8_t* mask) {
  if (!Contains(node.rect, x, y)) return 0;
  if (!node.IsLeaf()) {
    int hits = 0;
    for (const auto& child : node.children) hits += MarkPointInto(*child, x, y, mask);
    return hits;
  }
  int hits = 0;
  for (auto it = node.entries.rbegin(); it != node.entries.rend(); ++it) {
    if (!Contains(it->rect, x, y)) continue;
    if (mask) mask[it->id] = 1;
    ++hits;
  }
  return hits;
}

int MarkRectInto(const QyCoverQuad::QyCoverQuadNode& node, const QyDRect& rect, uint8_t* mask) {
  if (!Meets(node.rect, rect)) return 0;
  if (!node.IsLeaf()) {
    int hits = 0;
    for (const auto& child : node.children) hits += MarkRectInto(*child, rect, mask);
    return hits;
  }
  int hits = 0;
  for (auto it = node.entries.rbegin(); it != node.entries.rend(); ++it) {
    if (!Meets(it->rect, rect)) continue;
    if (mask) mask[it->id] = 1;
    ++hits;
  }
  return hits;
}

int QueryRectInto(const QyCoverQuad::QyCoverQuadNode& node, const QyDRect& rect, std::vector<int32_t>& ids) {
  if (!Meets(node.rect, rect)) return 0;
  if (!node.IsLeaf()) {
    int hits = 0;
    for (const auto& child : node.children) hits += QueryRectInto(*child, rect, ids);
    return hits;
  }
  int hits = 0;
  for (auto it = node.entries.rbegin(); it != node.entries.rend(); ++it) {
    if (!Meets(it->rect, rect)) continue;
    ids.push_back(it->id);
    ++hits;
  }
  return hits;
}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}

void PutRect(std::vector<uint8_t>& out, const QyDRect& r) {
  const double values[4] = {r.x1, r.y1, r.x2, r.y2};
  const size_t at = out.size();
  out.resize(at + sizeof(values));
  std::memcpy(out.data() + at, values, sizeof(values));
}

void SaveNode(const QyCoverQuad::QyCoverQuadNode& node, std::vector<uint8_t>& out) {
  PutI32(out, QyCoverQuad::kNodeRecordSize);
  PutI32(out, node.IsLeaf() ? static_cast<int32_t>(node.entries.size()) : 0);
  PutI32(out, node.IsLeaf() ? 0 : 1);
  PutI32(out, 0);
  if (!node.IsLeaf()) {
    for (const auto& child : node.children) SaveNode(*child, out);
    return;
  }
  for (const QyCoverQuadEntry& entry : node.entries) {
    PutI32(out, entry.id);
    PutI32(out, 0);
    PutRect(out, entry.rect);
  }
}

// Reads exactly count bytes; false when the file ends first.
bool ReadExact(CFile& file, void* buffer, uint32_t count, int64_t* consumed) {
  const uint64_t got = QyReadFileFully(file, buffer, count);
  *consumed += static_cast<int64_t>(got);
  return got == count;
}

// A node record and what follows it; false on a short read or a record
// that cannot belong to a tree (size other than 16, negative entry count).
bool LoadNode(CFile& file, QyCoverQuad::QyCoverQuadNode& node, int64_t* consumed) {
  int32_t record[4];
  if (!ReadExact(file, record, sizeof(record), consumed)) return false;
  if (record[0] != QyCoverQuad::kNodeRecordSize || record[1] < 0) return false;
  if (record[2] >= 1) {
    if (node.depth >= 64) return false;
    node.Split();
    for (auto& child : node.children)
      if (!LoadNode(file, *child, consumed)) return false;
    return true;
  }
  // The entries must fit in what is left of the file.
  const uint64_t length = file.GetLength(), position = file.GetPosition();
  const uint64_t left = length > position ? length - position : 0;
  if (static_cast<uint64_t>(record[1]) * QyCoverQuad::kEntrySize > left) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(record[1]) * QyCoverQuad::kEntrySize);
  if (!bytes.empty() && !ReadExact(file, bytes.data(), static_cast<uint32_t>(bytes.size()), consumed))
    return false;
  node.entries.resize(static_cast<size_t>(record[1]));
  for (size_t i = 0; i < node.entries.size(); ++i) {
    const uint8_t* p = bytes.data() + i * QyCoverQuad::kEntrySize;
    QyCoverQuadEntry& entry = node.entries[i];
    std::memcpy(&entry.id, p, 4);
    entry.reserved = 0;
    double values[4];
    std::memcpy(values, p + 8, sizeof(values));
    entry.rect = QyDRect(values[0], values[1], values[2], values[3]);
  }
  return true;
}

}  // namespace

void QyCoverQuad::QyCoverQuadNode::Split() {
  const double w = rect.x2 - rect.x1;
  const double h = rect.y2 - rect.y1;
  const double xm = rect.x1 + w / 2;
  const double ym = rect.y1 + h / 2;
  const QyDRect quadrants[4] = {QyDRect(rect.x1, rect.y1, xm, ym), QyDRect(rect.x1, ym, xm, rect.y2),
                                QyDRect(xm, rect.y1, rect.x2, ym), QyDRect(xm, ym, rect.x2, rect.y2)};
  for (int i = 0; i < 4; ++i) {
    children[i] = std::make_unique<QyCoverQuadNode>();
    children[i]->rect = quadrants[i];
    children[i]->depth = depth + 1;
  }
}

QyCoverQuad::QyCoverQuad() = default;
QyCoverQuad::~QyCoverQuad() = default;

void QyCoverQuad::Init(const QyDRect& rect, int32_t idCount) {
  root_ = std::make_unique<QyCoverQuadNode>();
  root_->rect = rect;
  root_->depth = 0;
  mask_.resize(static_cast<size_t>(std::max(idCount, 0)), 0);
}

int QyCoverQuad::Insert(int32_t id, const QyDRect& rect) {
  if (!root_) return 0;
  QyCoverQuadEntry entry;
  entry.id = id;
  entry.rect = rect;
  return InsertInto(*root_, entry);
}

int QyCoverQuad::QueryPoint(double x, double y, std::vector<int32_t>& ids) const {
  return root_ ? QueryInto(*root_, x, y, ids) : 0;
}

int QyCoverQuad::QueryPoint(const _FPOINT& point, std::vector<int32_t>& ids) const {
  return QueryPoint(point.x, point.y, ids);
}

int QyCoverQuad::QueryRect(const QyDRect& rect, std::vector<int32_t>& ids) const {
  return root_ ? QueryRectInto(*root_, rect, ids) : 0;
}

uint8_t* QyCoverQuad::MaskFor(uint8_t* mask) {
  if (mask != nullptr) return mask;
  if (mask_.empty()) return nullptr;
  std::fill(mask_.begin(), mask_.end(), 0);
  return mask_.data();
}

int QyCoverQuad::MarkPoint(const _FPOINT& point, uint8_t* mask) {
  if (!root_) return 0;
  return MarkPointInto(*root_, point.x, point.y, MaskFor(mask));
}

int QyCoverQuad::MarkRect(const QyDRect& rect, uint8_t* mask) {
  if (!root_) return 0;
  return MarkRectInto(*root_, rect, MaskFor(mask));
}

int64_t QyCoverQuad::Save(CFile* file) const {
  if (file == nullptr) return 0;
  std::vector<uint8_t> out;
  out.reserve(4u << 20);
  PutI32(out, kHeaderSize);
  PutI32(out, 100);
  PutRect(out, root_ ? root_->rect : QyDRect());
  out.resize(kHeaderSize, 0);
  if (root_) SaveNode(*root_, out);
  // Written in pieces of at most 4 MB, as the archive buffer would.
  constexpr size_t kChunk = 4u << 20;
  for (size_t at = 0; at < out.size(); at += kChunk) {
    const size_t n = std::min(kChunk, out.size() - at);
    QyWriteFileFully(*file, out.data() + at, static_cast<uint32_t>(n));
  }
  return static_cast<int64_t>(out.size());
}

int64_t QyCoverQuad::Load(CFile* file) {
  if (file == nullptr) return 0;
  int64_t consumed = 0;
  uint8_t header[kHeaderSize];
  if (!ReadExact(*file, header, kHeaderSize, &consumed)) return 0;
  int32_t size = 0;
  std::memcpy(&size, header, 4);
  if (size != kHeaderSize) return 0;
  double values[4];
  std::memcpy(values, header + 8, sizeof(values));
  auto root = std::make_unique<QyCoverQuadNode>();
  root->rect = QyDRect(values[0], values[1], values[2], values[3]);
  // A tree damaged past the header is not taken; the present one stays.
  if (!LoadNode(*file, *root, &consumed)) return 0;
  root_ = std::move(root);
  return consumed;
}
