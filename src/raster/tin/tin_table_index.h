// The indexes of a TIN's triangle and edge tables while the triangulation
// kernel fills them: each edge chained to the others of its lower point,
// each triangle number's position, and the triangles a full side could not
// list. A record then goes to the end of its table and is found again
// through them, where moving every later
// record up by one would move terabytes for a million points; when the
// kernel ends both tables are sorted by their keys in one pass each (the
// edge table when it is first read, and not at all when the builder's
// read-back frees it unread), so that every reader after it sees them in
// key order as ever. Triangle numbers,
// the edges' triangle lists and the records themselves are the same either
// way.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

struct TinTriangle;
struct TinEdge;

class TinTableIndex {
 public:
  explicit TinTableIndex(int32_t pointCount);

  // Triangles are found through the triangles their sides list, edges
  // through the edges of their lower point. A side lists at most four
  // triangles: the numbers of those a side could not list are kept, and
  // FindDropped looks among them for the triangle with these ascending
  // corners (its position, or 0).
  void NoteDropped(int32_t number) { m_dropped.push_back(number); }
  int32_t FindDropped(const TinTriangle* table, const int32_t* corners);
  // Records the record newly stored at this position.
  void AddTriangle(const TinTriangle* table, int32_t position);
  void AddEdge(const TinEdge* table, int32_t position);
  // The first edge whose lower point is u and the one after an edge of the
  // same lower point (0: none), in no particular order.
  int32_t FirstEdgeFrom(int32_t u) const {
    return u >= 0 && static_cast<size_t>(u) < m_edgesFrom.size() ? m_edgesFrom[static_cast<size_t>(u)] : 0;
  }
  int32_t NextEdgeFrom(int32_t position) const { return m_chain[static_cast<size_t>(position)].next; }
  // The higher point of the edge at this position, kept beside the chain
  // so that a walk along it reads no edge record.
  int32_t HigherEnd(int32_t position) const { return m_chain[static_cast<size_t>(position)].higher; }
  // Where the triangle of this number stands (0: unknown).
  void NoteNumber(int32_t number, int32_t position);
  int32_t PositionOfNumber(int32_t number) const {
    return number > 0 && static_cast<size_t>(number) < m_positionOf.size() ? m_positionOf[static_cast<size_t>(number)]
                                                                          : 0;
  }

 private:
  // The dropped numbers not yet placed by their corners, and those placed.
  std::vector<int32_t> m_dropped;
  std::unordered_multimap<uint64_t, int32_t> m_droppedAt;
  std::vector<int32_t> m_edgesFrom;
  // Each edge position's link in its lower point's chain and its higher
  // point, side by side: a step along a chain reads one of them.
  struct ChainLink {
    int32_t next = 0;
    int32_t higher = 0;
  };
  std::vector<ChainLink> m_chain;
  std::vector<int32_t> m_positionOf;
};

// Sorts records 1..count of each table by their keys (corners, ends).
void TinSortTriangles(TinTriangle* table, int32_t count);
void TinSortEdges(TinEdge* table, int32_t count);
