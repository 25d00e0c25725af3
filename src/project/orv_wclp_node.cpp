// The quadtree nodes of a point-cloud layer: their 76-byte records, the
// insertion of points with the splitting of full leaves, and the blocks of
// the point store.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/orv_le.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "project/orv_wclp.h"
#include "project/orv_wclp_point_store.h"

namespace {

// Points pass to and from the store and the files as raw memory, so the struct's layout is the
// record format itself.
static_assert(sizeof(OrvWClp::Point) == 32, "a point record is 32 bytes");
static_assert(offsetof(OrvWClp::Point, red) == 26, "red lies at byte 26");

// The node record, both ways.
constexpr unsigned kNodeRecordSize = 76;
constexpr int kNodeMarkerAt = 0;
constexpr int kNodeLevelAt = 4;
// Six doubles fill bytes 8 to 55, and the 8-byte offset fills 68 to 75, ending the record at 76;
// Write leaves bytes 61 to 67 zero.
constexpr int kNodeBoundsAt = 8;
constexpr int kNodeCountAt = 56;
constexpr int kNodeChildrenAt = 60;
constexpr int kNodeOffsetAt = 68;
constexpr int32_t kNodeMarker = 1;


void WriteCloudPoints(OrvWClpPointStore* store, uint64_t offset, const OrvWClp::Point* points, size_t count) {
  store->Write(offset, points, count * kOrvWClpPointSize);
}

// Compacts in place: kept never runs ahead of i, so no point still to be examined is overwritten.
// Flags 0, 1, 0 leave points 0 and 2.
void KeepUntaken(std::vector<OrvWClp::Point>& points, const std::vector<char>& taken) {
  size_t kept = 0;
  for (size_t i = 0; i < points.size(); ++i)
    if (!taken[i]) points[kept++] = points[i];
  points.resize(kept);
}

}  // namespace

OrvWClp::Node::~Node() = default;

// The order is min x, min y, max x, max y, min z, max z, unlike the clip box of the view query,
// which pairs min and max per axis.
void OrvWClp::Node::SetBounds(const double bounds[6]) { std::memcpy(m_bounds, bounds, sizeof m_bounds); }

bool OrvWClp::Node::IsInside(double x, double y) const { return OutCode(x, y, m_bounds) == 0; }

// Only ever widens the range; StorePoints is what sets it afresh from a leaf's points.
void OrvWClp::Node::WidenZ(double z) {
  if (z < m_bounds[4]) m_bounds[4] = z;
  if (z > m_bounds[5]) m_bounds[5] = z;
}

// Writes a parent's record before those of its four children, the order in which Read consumes
// them. A return of 0 can leave both files partly written.
int OrvWClp::Node::Write(CFile* index, CFile* points) {
  uint8_t record[kNodeRecordSize] = {};
  orv_le::PutI32(record + kNodeMarkerAt, kNodeMarker);
  orv_le::PutI32(record + kNodeLevelAt, m_level);
  for (int i = 0; i < 6; ++i) orv_le::PutF64(record + kNodeBoundsAt + 8 * i, m_bounds[i]);
  orv_le::PutI32(record + kNodeCountAt, static_cast<int32_t>(m_count));
  record[kNodeChildrenAt] = HasChildren() ? 1 : 0;
  try {
    if (HasChildren()) {
      index->Write(record, kNodeRecordSize);
      for (auto& child : m_children)
        if (!child->Write(index, points)) return 0;
      return 1;
    }
    // The record needs the block's position before the block exists, so the end of the point file
    // is taken first. Blocks are written without free slots, and the node's own m_offset keeps
    // referring to the store.
    const uint64_t at = points->SeekToEnd();
    orv_le::PutI64(record + kNodeOffsetAt, static_cast<int64_t>(at));
    index->Write(record, kNodeRecordSize);
    if (m_count > 0) {
      const std::vector<Point> list = ReadPoints();
      // ReadPoints answers a failed read with an empty list, which shows up here as a count
      // mismatch.
      if (static_cast<int64_t>(list.size()) != m_count) return 0;
      for (size_t done = 0; done < list.size();) {
        // The byte count passed to the file is unsigned, so one write is held to 2^30 bytes, or
        // 33554432 points.
        const size_t piece = std::min<size_t>(list.size() - done, (1u << 30) / kOrvWClpPointSize);
        points->Write(list.data() + done, static_cast<unsigned>(piece * kOrvWClpPointSize));
        done += piece;
      }
    }
  } catch (const CException&) {
    return 0;
  }
  m_layer->ReportWritten(m_count);
  return 1;
}

// All checks work on local values, so a rejected record leaves this node as it was. The point
// store has to be in place first, since leaf blocks are checked against its size.
int OrvWClp::Node::Read(CFile* index) {
  uint8_t record[kNodeRecordSize];
  try {
    if (index->Read(record, kNodeRecordSize) != kNodeRecordSize) return -1;
  } catch (const CException&) {
    return -1;
  }
  if (orv_le::GetI32(record + kNodeMarkerAt) != kNodeMarker) return -1;
  // The level this place of the tree has (set when the node was made).
  const int32_t level = orv_le::GetI32(record + kNodeLevelAt);
  if (level != m_level || level > kMaxLevel) return -1;
  const int32_t count = orv_le::GetI32(record + kNodeCountAt);
  const int64_t offset = orv_le::GetI64(record + kNodeOffsetAt);
  const bool children = record[kNodeChildrenAt] != 0;
  if (!children) {
    // A leaf's block lies inside the point file.
    const uint64_t size = m_layer->m_store ? m_layer->m_store->Size() : 0;
    // Negative values must go before the casts to unsigned below, which would turn them into huge
    // ones.
    if (count < 0 || offset < 0) return -1;
    const uint64_t bytes = static_cast<uint64_t>(count) * kOrvWClpPointSize;
    // Subtracting from size avoids a sum that could wrap. With size 100 and offset 64, one point
    // (32 bytes) fits in the remaining 36 and two do not.
    if (static_cast<uint64_t>(offset) > size || bytes > size - static_cast<uint64_t>(offset)) return -1;
  }
  for (int i = 0; i < 6; ++i) m_bounds[i] = orv_le::GetF64(record + kNodeBoundsAt + 8 * i);
  m_count = count;
  m_offset = offset;
  // The record does not tell of free slots, so the first insertion into a loaded leaf that has
  // points moves its block to the end of the store.
  m_capacity = 0;
  if (children) {
    for (auto& child : m_children) child = std::make_unique<Node>(m_layer, m_level + 1);
    for (auto& child : m_children) child->Read(index);
  }
  return 1;
}

std::vector<OrvWClp::Point> OrvWClp::Node::ReadPoints() const {
  std::vector<Point> list;
  if (m_count < 1 || !m_layer->m_store) return list;
  list.resize(static_cast<size_t>(m_count));
  if (!m_layer->m_store->Read(static_cast<uint64_t>(m_offset), list.data(),
                              static_cast<uint64_t>(m_count) * kOrvWClpPointSize))
    list.clear();
  return list;
}

// Returns 0 for a point outside the x/y box, which is how a parent finds the child to take it. The
// first child that accepts ends the search, so a point on a shared edge is stored once.
int OrvWClp::Node::InsertPoint(const Point& point) {
  if (!IsInside(point.x, point.y)) return 0;
  if (HasChildren()) {
    for (auto& child : m_children)
      if (child->InsertPoint(point)) {
        // Queries cull a whole subtree by its box, so each ancestor's z range must cover the new
        // point too.
        WidenZ(point.z);
        break;
      }
    return 1;
  }
  // Offset 0 stands for no block, so a block at the very start of the store is not extended in
  // place.
  if (m_offset != 0 && m_count < m_capacity) {
    WriteCloudPoints(m_layer->m_store.get(), static_cast<uint64_t>(m_offset + m_count * 32), &point, 1);
    ++m_count;
    WidenZ(point.z);
    return 1;
  }
  std::vector<Point> list = ReadPoints();
  list.push_back(point);
  StorePoints(list);
  return 1;
}

int OrvWClp::Node::InsertPoints(std::vector<Point>& points) {
  if (points.empty()) return 0;
  // Points are walked from the last to the first; those taken leave the
  // list, the others keep their order.
  std::vector<char> taken(points.size(), 0);
  std::vector<Point> moved;
  if (HasChildren()) {
    int start = 0;
    for (size_t i = points.size(); i-- > 0;) {
      // The search begins at the child that took the previous point, as neighbours in the list
      // often lie close together; with start 2 the order is 2, 3, 0, 1.
      for (int k = 0; k < 4; ++k) {
        const int child = (start + k) % 4;
        if (m_children[child]->InsertPoint(points[i])) {
          WidenZ(points[i].z);
          start = child;
          taken[i] = 1;
          break;
        }
      }
    }
    KeepUntaken(points, taken);
    return 1;
  }
  for (size_t i = points.size(); i-- > 0;) {
    if (!IsInside(points[i].x, points[i].y)) continue;
    moved.push_back(points[i]);
    taken[i] = 1;
  }
  if (moved.empty()) return 0;
  KeepUntaken(points, taken);
  const int64_t added = static_cast<int64_t>(moved.size());
  // A batch that would exactly fill the block also goes through StorePoints: 8 points plus 2 in 10
  // slots are not appended here.
  if (m_offset != 0 && m_count + added < m_capacity) {
    WriteCloudPoints(m_layer->m_store.get(), static_cast<uint64_t>(m_offset + m_count * 32), moved.data(),
                moved.size());
    m_count += added;
    for (const Point& point : moved) WidenZ(point.z);
    return 1;
  }
  std::vector<Point> list = ReadPoints();
  list.insert(list.end(), moved.begin(), moved.end());
  StorePoints(list);
  return 1;
}

// The children share the computed middle lines and copy the outer edges, so they leave no gap.
// Bounds 0, 0, 10, 20 give the middle 5, 10, and child 1 covers 0, 10 to 5, 20.
void OrvWClp::Node::Split() {
  const double w = m_bounds[2] - m_bounds[0];
  const double h = m_bounds[3] - m_bounds[1];
  const double midX = m_bounds[0] + w / 2;
  const double midY = m_bounds[1] + h / 2;
  const double boxes[4][4] = {{m_bounds[0], m_bounds[1], midX, midY},
                              {m_bounds[0], midY, midX, m_bounds[3]},
                              {midX, m_bounds[1], m_bounds[2], midY},
                              {midX, midY, m_bounds[2], m_bounds[3]}};
  for (int i = 0; i < 4; ++i) {
    auto child = std::make_unique<Node>(m_layer, m_level + 1);
    const double bounds[6] = {boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], m_bounds[4], m_bounds[5]};
    child->SetBounds(bounds);
    m_children[i] = std::move(child);
  }
}

// Takes the leaf's whole content, old points and new, all inside its x/y box. It splits the leaf,
// rewrites its block in place or appends a new block.
int OrvWClp::Node::StorePoints(std::vector<Point>& points) {
  if (points.empty()) return 0;
  OrvWClpPointStore* store = m_layer->m_store.get();
  if (!store) return 0;
  const int64_t oldCount = m_count;
  m_count = static_cast<int64_t>(points.size());
  double low = points[0].z, high = points[0].z;
  for (const Point& point : points) {
    low = std::min(low, point.z);
    high = std::max(high, point.z);
  }
  m_bounds[4] = low;
  m_bounds[5] = high;
  // The level limit ends the recursion when many points coincide, as no split would separate them.
  // The z range is set before this because Split hands it to the children.
  if (m_level < kMaxLevel && m_count > kSplitCount) {
    Split();
    int start = 0;
    for (const Point& point : points)
      for (int k = 0; k < 4; ++k) {
        const int child = (start + k) % 4;
        if (m_children[child]->InsertPoint(point)) {
          start = child;
          break;
        }
      }
    // The points now belong to the children. The old block's bytes stay in the store with no node
    // referring to them.
    m_count = 0;
    m_capacity = 0;
    m_offset = 0;
    return 1;
  }
  if (m_offset != 0 && m_count < m_capacity) {
    WriteCloudPoints(store, static_cast<uint64_t>(m_offset), points.data(), points.size());
    return 1;
  }
  const uint64_t at = store->Size();
  int64_t capacity;
  // A first block is exact. Later ones get spare slots: up to kSplitCount while the leaf can still
  // split, else double the count and at least 4096, so 1000 points get 4096 slots and 3000 get
  // 6000.
  if (oldCount == 0) capacity = m_count;
  else if (m_level < kMaxLevel) capacity = std::max<int64_t>(m_count, kSplitCount);
  else capacity = std::max<int64_t>(2 * m_count, 4096);
  WriteCloudPoints(store, at, points.data(), points.size());
  if (capacity > m_count) {
    // The free slots are reserved by a word past their end.
    const uint32_t free = static_cast<uint32_t>(capacity - m_count);
    uint8_t word[4];
    orv_le::PutU32(word, free);
    // Writing past the slots makes the store grow over them, so the next block starts behind this
    // one. For 3000 points in 6000 slots the word holds 3000 and lies 192000 bytes after the
    // block's start.
    store->Write(at + static_cast<uint64_t>(capacity) * kOrvWClpPointSize, word, 4);
  }
  m_offset = static_cast<int64_t>(at);
  m_capacity = capacity;
  return 1;
}
