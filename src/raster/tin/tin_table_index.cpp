// The indexes of the triangle and edge tables during a triangulation, and
// the one sort that puts the tables in key order afterwards.
#include "raster/tin/tin_table_index.h"

#include <algorithm>
#include <new>

#include "raster/tin/orv_tin.h"

namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

uint64_t TripleHash(const int32_t* p) {
  const uint64_t low = (static_cast<uint64_t>(static_cast<uint32_t>(p[0])) << 32) | static_cast<uint32_t>(p[1]);
  return Mix(low ^ Mix(static_cast<uint32_t>(p[2]) + 0x9e3779b97f4a7c15ULL));
}

// Applies a permutation in place: record order[k] goes to position k + 1.
// Each cycle of the permutation is traced in the order list first, so that
// the records it moves can be asked for from memory ahead of their move.
template <class Record>
void Permute(Record* table, std::vector<int32_t>& order) {
  constexpr size_t kAhead = 8;
  const int32_t count = static_cast<int32_t>(order.size());
  std::vector<int32_t> cycle;
  for (int32_t start = 1; start <= count; ++start) {
    if (order[static_cast<size_t>(start - 1)] == 0) continue;
    cycle.clear();
    for (int32_t at = start;;) {
      const int32_t from = order[static_cast<size_t>(at - 1)];
      order[static_cast<size_t>(at - 1)] = 0;
      cycle.push_back(at);
      if (from == start) break;
      at = from;
    }
    const Record held = table[start];
    for (size_t k = 0; k + 1 < cycle.size(); ++k) {
      if (k + kAhead < cycle.size()) __builtin_prefetch(&table[cycle[k + kAhead]]);
      table[cycle[k]] = table[cycle[k + 1]];
    }
    table[cycle.back()] = held;
  }
}

// Sorts keys whose lead (a point number, 0..leads) is known: a count of
// each lead places every key in its lead's run, and each run, a handful of
// keys, is finished by insertion on the whole key. Equal keys keep their
// table order.
// Whether the leads are point numbers few enough to count: the kernel's
// records lead with points 1..n, and a table holds about 2n or 3n of them.
bool ByLead(bool negative, int32_t leads, int32_t count) {
  return !negative && static_cast<int64_t>(leads) <= 4 * static_cast<int64_t>(count) + 64;
}

template <class Key, class LeadOf, class Before>
void SortByLead(std::vector<Key>& keys, int32_t leads, LeadOf leadOf, Before before) {
  std::vector<int32_t> start(static_cast<size_t>(leads) + 2, 0);
  for (const Key& key : keys) ++start[static_cast<size_t>(leadOf(key)) + 1];
  for (size_t u = 1; u < start.size(); ++u) start[u] += start[u - 1];
  std::vector<Key> placed(keys.size());
  for (const Key& key : keys) placed[static_cast<size_t>(start[static_cast<size_t>(leadOf(key))]++)] = key;
  keys.swap(placed);
  placed = {};
  size_t from = 0;
  for (size_t u = 0; u <= static_cast<size_t>(leads); ++u) {
    const size_t to = static_cast<size_t>(start[u]);
    for (size_t k = from + 1; k < to; ++k) {
      const Key key = keys[k];
      size_t at = k;
      for (; at > from && before(key, keys[at - 1]); --at) keys[at] = keys[at - 1];
      keys[at] = key;
    }
    from = to;
  }
}

// Sorts a table's keys (each with its record's position) by counting their
// leads where ByLead allows, else by a stable comparison sort, then moves
// the records into that order.
template <class Record, class Key, class LeadOf, class Before>
void SortAndPermute(Record* table, std::vector<Key>& keys, bool negative, int32_t leads, LeadOf leadOf,
                    Before before) {
  if (ByLead(negative, leads, static_cast<int32_t>(keys.size())))
    SortByLead(keys, leads, leadOf, before);
  else
    std::stable_sort(keys.begin(), keys.end(), before);
  std::vector<int32_t> order(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].position;
  keys = {};
  Permute(table, order);
}

}  // namespace

TinTableIndex::TinTableIndex(int32_t pointCount)
    : m_edgesFrom(static_cast<size_t>(pointCount) + 1, 0), m_chain(1) {}

void TinTableIndex::AddTriangle(const TinTriangle* table, int32_t position) {
  NoteNumber(table[position].Number, position);
}

int32_t TinTableIndex::FindDropped(const TinTriangle* table, const int32_t* corners) {
  for (const int32_t number : m_dropped) {
    const int32_t at = PositionOfNumber(number);
    if (at > 0) m_droppedAt.emplace(TripleHash(table[at].P), at);
  }
  m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                 [&](int32_t number) { return PositionOfNumber(number) > 0; }),
                  m_dropped.end());
  const auto [from, to] = m_droppedAt.equal_range(TripleHash(corners));
  for (auto it = from; it != to; ++it) {
    const int32_t* p = table[it->second].P;
    if (p[0] == corners[0] && p[1] == corners[1] && p[2] == corners[2]) return it->second;
  }
  return 0;
}

void TinTableIndex::NoteNumber(int32_t number, int32_t position) {
  if (number <= 0) return;
  if (m_positionOf.size() <= static_cast<size_t>(number))
    m_positionOf.resize(std::max<size_t>(static_cast<size_t>(number) + 1, m_positionOf.size() * 2), 0);
  m_positionOf[static_cast<size_t>(number)] = position;
}

void TinTableIndex::AddEdge(const TinEdge* table, int32_t position) {
  if (m_chain.size() <= static_cast<size_t>(position))
    m_chain.resize(std::max<size_t>(static_cast<size_t>(position) + 1, m_chain.size() * 2));
  m_chain[static_cast<size_t>(position)].higher = table[position].b;
  const size_t u = static_cast<size_t>(table[position].a);
  if (u >= m_edgesFrom.size()) m_edgesFrom.resize(u + 1, 0);
  m_chain[static_cast<size_t>(position)].next = m_edgesFrom[u];
  m_edgesFrom[u] = position;
}

void TinSortTriangles(TinTriangle* table, int32_t count) try {
  struct Key {
    uint64_t high;
    uint32_t low;
    int32_t position;
  };
  std::vector<Key> keys(static_cast<size_t>(count));
  bool ordered = true;
  int32_t leads = 0;
  bool negative = false;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t* p = table[i].P;
    keys[static_cast<size_t>(i - 1)] = {
        (static_cast<uint64_t>(static_cast<uint32_t>(p[0])) << 32) | static_cast<uint32_t>(p[1]),
        static_cast<uint32_t>(p[2]), i};
    leads = std::max(leads, p[0]);
    negative = negative || p[0] < 0;
    if (i > 1) {
      const Key& u = keys[static_cast<size_t>(i - 2)];
      const Key& v = keys[static_cast<size_t>(i - 1)];
      ordered = ordered && (u.high != v.high ? u.high < v.high : u.low < v.low);
    }
  }
  if (ordered) return;
  SortAndPermute(table, keys, negative, leads, [](const Key& k) { return static_cast<int32_t>(k.high >> 32); },
                 [](const Key& u, const Key& v) { return u.high != v.high ? u.high < v.high : u.low < v.low; });
} catch (const std::bad_alloc&) {
  // No room for the keys: the records sort where they stand.
  std::sort(table + 1, table + 1 + count, [](const TinTriangle& u, const TinTriangle& v) {
    return std::lexicographical_compare(u.P, u.P + 3, v.P, v.P + 3);
  });
}

void TinSortEdges(TinEdge* table, int32_t count) try {
  struct Key {
    uint64_t ends;
    int32_t position;
  };
  std::vector<Key> keys(static_cast<size_t>(count));
  bool ordered = true;
  int32_t leads = 0;
  bool negative = false;
  for (int32_t i = 1; i <= count; ++i) {
    leads = std::max(leads, table[i].a);
    negative = negative || table[i].a < 0;
    keys[static_cast<size_t>(i - 1)] = {
        (static_cast<uint64_t>(static_cast<uint32_t>(table[i].a)) << 32) | static_cast<uint32_t>(table[i].b), i};
    ordered = ordered && (i == 1 || keys[static_cast<size_t>(i - 2)].ends < keys[static_cast<size_t>(i - 1)].ends);
  }
  if (ordered) return;
  SortAndPermute(table, keys, negative, leads, [](const Key& k) { return static_cast<int32_t>(k.ends >> 32); },
                 [](const Key& u, const Key& v) { return u.ends < v.ends; });
} catch (const std::bad_alloc&) {
  std::sort(table + 1, table + 1 + count,
            [](const TinEdge& u, const TinEdge& v) { return u.a != v.a ? u.a < v.a : u.b < v.b; });
}
