// The triangle table (sorted by its three ascending point numbers) and the
// build's edge table (sorted by its two point numbers): adding, finding,
// linking, deleting and renumbering records. While the triangulation kernel
// runs, both tables take new records at their end and find them through
// their indexes, and are sorted once when it ends.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_geometry.h"
#include "raster/tin/tin_grid.h"
#include "raster/tin/tin_table_index.h"

namespace {

// The hybrid search of both tables: halving while more than ten records
// remain, then a walk. Minus the position when found, else the insertion
// position. cmp(i) compares the key with record i (<0 smaller, 0 equal).
template <class Compare>
int HybridSearch(int count, Compare cmp) {
  if (count <= 0) return 1;
  int lo = 1, hi = count;
  while (hi - lo > 10) {
    const int mid = (lo + hi) / 2;
    const int c = cmp(mid);
    if (c == 0) return -mid;
    if (c < 0)
      hi = mid;
    else
      lo = mid;
  }
  for (int i = lo; i <= hi; ++i) {
    const int c = cmp(i);
    if (c == 0) return -i;
    if (c < 0) return i;
  }
  return count + 1;
}

int CompareTriple(const int32_t* key, const int32_t* record) {
  for (int k = 0; k < 3; ++k)
    if (key[k] != record[k]) return key[k] < record[k] ? -1 : 1;
  return 0;
}

// Makes `edge` a fresh record of points a and b, with the box of their
// places and no triangle yet (written in place: the read-back starts
// millions of them in the table itself).
[[gnu::always_inline]] inline void StartEdge(TinEdge& edge, const _FPOINT* points, int32_t a, int32_t b) {
  edge = TinEdge{};
  edge.a = a;
  edge.b = b;
  const _FPOINT& p = points[a];
  const _FPOINT& q = points[b];
  edge.box[0] = std::min(p.x, q.x);
  edge.box[1] = std::min(p.y, q.y);
  edge.box[2] = std::max(p.x, q.x);
  edge.box[3] = std::max(p.y, q.y);
}

}  // namespace

int OrvTin::FindTriangle(const TinTriangle* key) const {
  if (m_index != nullptr) {
    // Through the triangles its first side lists, or when that side lists
    // four, those a side could not list.
    int32_t corners[3] = {key->P[0], key->P[1], key->P[2]};
    std::sort(corners, corners + 3);
    const int e = FindEdge(corners[0], corners[1]);
    if (e > 0) return m_triangleCount + 1;
    const TinEdge& edge = m_edges[-e];
    for (int k = 0; k < edge.count; ++k) {
      const int32_t at = m_index->PositionOfNumber(edge.tri[k]);
      if (at > 0 && std::equal(corners, corners + 3, m_triangles[at].P)) return -at;
    }
    if (edge.count < 4) return m_triangleCount + 1;
    const int32_t at = m_index->FindDropped(m_triangles, corners);
    return at != 0 ? -at : m_triangleCount + 1;
  }
  return HybridSearch(m_triangleCount, [&](int i) { return CompareTriple(key->P, m_triangles[i].P); });
}

int OrvTin::FindEdge(int a, int b) const {
  if (a > b) std::swap(a, b);
  if (m_index != nullptr) {
    // Through the edges of the lower point: a few, made about the same time.
    for (int32_t at = m_edges != nullptr ? m_index->FirstEdgeFrom(a) : 0; at != 0; at = m_index->NextEdgeFrom(at))
      if (m_index->HigherEnd(at) == b) return -at;
    return m_edgeCount + 1;
  }
  SortEdgesIfUnsorted();
  return HybridSearch(m_edgeCount, [&](int i) {
    const TinEdge& e = m_edges[i];
    if (a != e.a) return a < e.a ? -1 : 1;
    if (b != e.b) return b < e.b ? -1 : 1;
    return 0;
  });
}

int OrvTin::LinkEdge(int a, int b, int t) {
  if (a > b) std::swap(a, b);
  const int at = FindEdge(a, b);
  if (at < 0) {
    TinEdge& e = m_edges[-at];
    for (int k = 0; k < e.count; ++k)
      if (e.tri[k] == t) return 1;
    if (e.count < 4)
      e.tri[e.count++] = t;
    else if (m_index != nullptr)
      m_index->NoteDropped(t);
    return 1;
  }
  if (m_edgeCount + 1 >= m_edgeCapacity || m_edges == nullptr) {
    void* grown = TinGrowTable(m_edges, &m_edgeCapacity, 1, sizeof(TinEdge));
    if (grown == nullptr) {
      m_error |= kTinErrMemory;
      return 0;
    }
    m_edges = static_cast<TinEdge*>(grown);
  }
  TinEdge record;
  StartEdge(record, m_points, a, b);
  record.count = 1;
  record.tri[0] = t;
  if (m_grid != nullptr) {
    m_grid->edgeWidth = std::max(m_grid->edgeWidth, record.box[2] - record.box[0]);
    m_grid->edgeHeight = std::max(m_grid->edgeHeight, record.box[3] - record.box[1]);
  }
  std::memmove(&m_edges[at + 1], &m_edges[at], static_cast<size_t>(m_edgeCount + 1 - at) * sizeof(TinEdge));
  m_edges[at] = record;
  ++m_edgeCount;
  if (m_index != nullptr) m_index->AddEdge(m_edges, at);
  return 1;
}

int OrvTin::AddTriangle(int a, int b, int c, int sorted) {
  int v[3] = {a, b, c};
  std::sort(v, v + 3);
  TinTriangle record{};
  record.Number = m_serial + 1;
  std::copy(v, v + 3, record.P);
  record.Neighbor[0] = record.Neighbor[1] = record.Neighbor[2] = -1;
  SetTriangleBounds(&record);
  if (!ReserveTriangles(1)) return -1;
  const int found = sorted == 1 ? FindTriangle(&record) : m_triangleCount + 1;
  auto linkAll = [&]() {
    return LinkEdge(v[0], v[1], record.Number) && LinkEdge(v[0], v[2], record.Number) &&
           LinkEdge(v[1], v[2], record.Number);
  };
  if (found < 0) {
    TinTriangle& there = m_triangles[-found];
    if (there.Number >= 0) return -1;
    there = record;
    if (!linkAll()) return -1;
    if (m_index != nullptr) m_index->NoteNumber(record.Number, -found);
    ++m_serial;
    return record.Number;
  }
  if (!linkAll()) return -1;
  ++m_triangleCount;
  ++m_serial;
  std::memmove(&m_triangles[found + 1], &m_triangles[found],
               static_cast<size_t>(m_triangleCount - found) * sizeof(TinTriangle));
  m_triangles[found] = record;
  if (m_index != nullptr) m_index->AddTriangle(m_triangles, found);
  return record.Number;
}

void OrvTin::BatchTables() {
  SettleTables();
  m_index = new TinTableIndex(m_pointCount);
  for (int i = 1; i <= m_triangleCount; ++i) m_index->AddTriangle(m_triangles, i);
  for (int e = 1; e <= m_edgeCount; ++e) m_index->AddEdge(m_edges, e);
}

void OrvTin::SettleTables(int edges) {
  if (m_index != nullptr) {
    delete m_index;
    m_index = nullptr;
    if (m_triangles != nullptr) TinSortTriangles(m_triangles, m_triangleCount);
    m_edgesUnsorted = m_edges != nullptr;
  }
  if (edges) SortEdgesIfUnsorted();
}

void OrvTin::SortEdgesIfUnsorted() const {
  if (!m_edgesUnsorted || m_index != nullptr) return;
  TinSortEdges(m_edges, m_edgeCount);
  for (int e = 1; e <= m_edgeCount; ++e) m_edges[e].pad = 0;
  m_edgesUnsorted = false;
}

int OrvTin::RenumberTriangles() {
  if (m_triangleCount <= 0) return 0;
  int maxNumber = 0;
  bool any = false;
  for (int i = 1; i <= m_triangleCount; ++i) {
    any = any || m_triangles[i].Number <= 0;
    maxNumber = std::max(maxNumber, m_triangles[i].Number);
  }
  if (!any) return 1;
  std::vector<int32_t> renamed(static_cast<size_t>(maxNumber) + 1, 0);
  int kept = 0;
  for (int i = 1; i <= m_triangleCount; ++i) {
    if (m_triangles[i].Number <= 0) continue;
    renamed[static_cast<size_t>(m_triangles[i].Number)] = ++kept;
    m_triangles[kept] = m_triangles[i];
    m_triangles[kept].Number = kept;
  }
  m_triangleCount = kept;
  for (int i = 1; i <= kept; ++i)
    for (int32_t& link : m_triangles[i].Neighbor)
      if (link > 0) link = link <= maxNumber ? renamed[static_cast<size_t>(link)] : 0;
  return 1;
}

int OrvTin::FindTriangleByNumber(int number) const {
  for (int i = 1; i <= m_triangleCount; ++i)
    if (m_triangles[i].Number == number) return i;
  return 0;
}

int OrvTin::DeleteTriangle(int number) {
  // A deleted record is found again by its corners only in the sorted table.
  SettleTables();
  const int at = FindTriangleByNumber(number);
  if (at == 0) return 0;
  TinTriangle& t = m_triangles[at];
  const int pairs[3][2] = {{t.P[0], t.P[1]}, {t.P[1], t.P[2]}, {t.P[0], t.P[2]}};
  for (const auto& pair : pairs) {
    const int e = FindEdge(pair[0], pair[1]);
    if (e >= 0) continue;
    TinEdge& edge = m_edges[-e];
    for (int k = 0; k < edge.count; ++k)
      if (edge.tri[k] == number) {
        for (int j = k + 1; j < edge.count; ++j) edge.tri[j - 1] = edge.tri[j];
        --edge.count;
        break;
      }
  }
  t.Number = -t.Number;
  return 1;
}

int OrvTin::LoadTriangleSet(const int32_t* triples, int count) {
  // The table in place (as the read-back from a layer reserves it just
  // before) is kept when it has the room a fresh one would have, and
  // cleared where the set does not fill it: the same table without a
  // second one zeroed.
  TinTriangle* const kept = m_triangles;
  const int32_t keptCapacity = m_triangleCapacity;
  m_triangles = nullptr;
  m_triangleCapacity = 0;
  ReleaseData(1);
  std::vector<std::array<int32_t, 3>> sorted;
  sorted.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    std::array<int32_t, 3> t = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]};
    std::sort(t.begin(), t.end());
    sorted.push_back(t);
  }
  // A set read back from a layer of a sorted table comes in order already.
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const std::array<int32_t, 3>& u, const std::array<int32_t, 3>& v) {
                             return u[0] == v[0] && u[1] == v[1] && u[2] == v[2];
                           }),
               sorted.end());
  const int m = static_cast<int>(sorted.size());
  const int32_t fresh = TinGrowCapacity(0, m + 1);
  if (kept != nullptr && keptCapacity >= fresh) {
    std::memset(static_cast<void*>(kept), 0, sizeof(TinTriangle));
    std::memset(static_cast<void*>(kept + m + 1), 0, static_cast<size_t>(keptCapacity - m - 1) * sizeof(TinTriangle));
    m_triangles = kept;
    m_triangleCapacity = keptCapacity;
  } else {
    TinFreeTable(kept, keptCapacity, sizeof(TinTriangle));
    if (!ReserveTriangles(m)) return 0;
  }
  for (int i = 1; i <= m; ++i) {
    TinTriangle& t = m_triangles[i];
    t = TinTriangle{};
    t.Number = i;
    std::copy(sorted[static_cast<size_t>(i - 1)].begin(), sorted[static_cast<size_t>(i - 1)].end(), t.P);
    t.Neighbor[0] = t.Neighbor[1] = t.Neighbor[2] = -1;
    SetTriangleBounds(&t);
  }
  m_triangleCount = m;
  m_serial = m;
  // Edges: every side with its triangle, sorted by its two points, each
  // edge listing its triangles by ascending number (four at most).
  auto newEdgeTable = [&](size_t distinct) {
    m_edgeCapacity = 0;
    void* table = TinGrowTable(nullptr, &m_edgeCapacity, static_cast<int32_t>(distinct) + 1, sizeof(TinEdge));
    if (table == nullptr) {
      m_error |= kTinErrMemory;
      return false;
    }
    m_edges = static_cast<TinEdge*>(table);
    m_edgesUnsorted = false;
    return true;
  };
  auto startEdge = [&](int e, int32_t a, int32_t b) -> TinEdge& {
    TinEdge& edge = m_edges[e];
    StartEdge(edge, m_points, a, b);
    return edge;
  };
  struct Far {
    int32_t b, t;
  };
  auto before = [](const Far& u, const Far& v) { return u.b != v.b ? u.b < v.b : u.t < v.t; };
  bool inRange = true;
  for (const std::array<int32_t, 3>& t : sorted) inRange = inRange && t[0] >= 1 && t[2] <= m_pointCount;
  if (!inRange) {
    // Corners naming no point: every side in one sort.
    struct Side {
      int32_t a;
      Far end;
    };
    std::vector<Side> sides(static_cast<size_t>(m) * 3);
    for (int i = 1; i <= m; ++i) {
      const std::array<int32_t, 3>& p = sorted[static_cast<size_t>(i - 1)];
      sides[3 * static_cast<size_t>(i - 1)] = {p[0], {p[1], i}};
      sides[3 * static_cast<size_t>(i - 1) + 1] = {p[0], {p[2], i}};
      sides[3 * static_cast<size_t>(i - 1) + 2] = {p[1], {p[2], i}};
    }
    std::sort(sides.begin(), sides.end(),
              [&](const Side& u, const Side& v) { return u.a != v.a ? u.a < v.a : before(u.end, v.end); });
    auto opens = [&](size_t k) { return k == 0 || sides[k].a != sides[k - 1].a || sides[k].end.b != sides[k - 1].end.b; };
    size_t distinct = 0;
    for (size_t k = 0; k < sides.size(); ++k) distinct += opens(k) ? 1 : 0;
    if (!newEdgeTable(distinct)) return 0;
    int e = 0;
    for (size_t k = 0; k < sides.size(); ++k) {
      TinEdge& edge = opens(k) ? startEdge(++e, sides[k].a, sides[k].end.b) : m_edges[e];
      if (edge.count < 4) edge.tri[edge.count++] = sides[k].end.t;
    }
    m_edgeCount = e;
    return 1;
  }
  // The sides of lower point a: two of each triangle with a as its first
  // corner (a run of the sorted set) and one of each triangle with a as its
  // middle corner, gathered by a beforehand: each a's run of them (by
  // number) ends where the counts up to a end and is filled from its end
  // back, so that the ends become starts.
  std::vector<int32_t> middleAt(static_cast<size_t>(m_pointCount) + 2, 0);
  for (const std::array<int32_t, 3>& t : sorted) ++middleAt[static_cast<size_t>(t[1])];
  for (size_t a = 1; a < middleAt.size(); ++a) middleAt[a] += middleAt[a - 1];
  std::vector<int32_t> middle(static_cast<size_t>(m));
  for (int i = m; i >= 1; --i) middle[static_cast<size_t>(--middleAt[static_cast<size_t>(sorted[static_cast<size_t>(i - 1)][1])])] = i;
  auto farOfMiddle = [&](int32_t k) { return sorted[static_cast<size_t>(middle[static_cast<size_t>(k)] - 1)][2]; };
  // The edges are counted first, each far end b of a counted once by
  // marking it with a, then written a by a: a's sides in order of their far
  // end, then of their triangle.
  size_t distinct = 0;
  {
    std::vector<int32_t> markedBy(static_cast<size_t>(m_pointCount) + 1, 0);
    auto count = [&](int32_t a, int32_t b) {
      if (markedBy[static_cast<size_t>(b)] == a) return;
      markedBy[static_cast<size_t>(b)] = a;
      ++distinct;
    };
    size_t first = 0;
    for (int32_t a = 1; a <= m_pointCount; ++a) {
      for (; first < sorted.size() && sorted[first][0] == a; ++first) count(a, sorted[first][1]), count(a, sorted[first][2]);
      for (int32_t k = middleAt[static_cast<size_t>(a)]; k < middleAt[static_cast<size_t>(a) + 1]; ++k)
        count(a, farOfMiddle(k));
    }
  }
  if (!newEdgeTable(distinct)) return 0;
  // A side as its far end in the high half and its triangle in the low.
  auto key = [](int32_t b, int32_t t) { return static_cast<uint64_t>(b) << 32 | static_cast<uint32_t>(t); };
  std::vector<uint64_t> run;
  int e = 0;
  size_t first = 0;
  for (int32_t a = 1; a <= m_pointCount; ++a) {
    run.clear();
    for (; first < sorted.size() && sorted[first][0] == a; ++first) {
      const int32_t t = static_cast<int32_t>(first) + 1;
      run.push_back(key(sorted[first][1], t));
      run.push_back(key(sorted[first][2], t));
    }
    for (int32_t k = middleAt[static_cast<size_t>(a)]; k < middleAt[static_cast<size_t>(a) + 1]; ++k)
      run.push_back(key(farOfMiddle(k), middle[static_cast<size_t>(k)]));
    std::sort(run.begin(), run.end());
    for (size_t k = 0; k < run.size(); ++k) {
      const int32_t b = static_cast<int32_t>(run[k] >> 32);
      TinEdge& edge = k == 0 || b != static_cast<int32_t>(run[k - 1] >> 32) ? startEdge(++e, a, b) : m_edges[e];
      if (edge.count < 4) edge.tri[edge.count++] = static_cast<int32_t>(run[k] & 0xffffffffu);
    }
  }
  m_edgeCount = e;
  return 1;
}
