// The search over all layers: finds a text in the attribute values of the
// arcs, polygons and points of every vector layer of a project, the current
// layer first, and hands each matching cell to its caller. The search stops
// between kinds and layers once more results than the limit were found, or
// when the caller's pump asks it to stop (after a kind, a layer, and every
// 256 non-empty cells).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"
#include "layers/layer_item_id.h"

class OrvLayer;
class OrvMgr;

// Hits are object references (_ITEMID of the layer module): kind (1 arc, 3
// polygon, 4 point), the background flag and slot of a background
// vector-line slot's layer, the layer's object id (for a slot layer its
// index within the slot), and the object number.

// Match modes of the search.
constexpr int kSearchAllContains = 0;
constexpr int kSearchAllStartsWith = 1;
constexpr int kSearchAllExact = 2;
constexpr int kSearchAllDefaultLimit = 300;

// Mode 0 contains and mode 1 starts with, both ignoring case; mode 2 equal,
// case included.
bool SearchAllMatches(const std::u16string& text, const std::u16string& key, int mode);
// True for the normalised field types searched: text, the integers, real,
// degrees, rotation angle and date and time.
bool SearchAllSearchesFieldType(int normalisedType);

struct SearchAllHit {
  _ITEMID item;
  std::u16string value;
  std::u16string layerTitle;
  std::u16string fieldName;
};

class SearchAllLayers {
 public:
  std::u16string key;
  int mode = kSearchAllContains;
  // Arcs, polygons, points.
  int kinds[3] = {1, 1, 1};
  int limit = kSearchAllDefaultLimit;
  // Called for each hit after it was stored.
  std::function<void(const SearchAllHit&)> onHit;
  // Handles pending events; answers true when a stop was asked.
  std::function<bool()> pump;

  // Empties the results and searches the project (an empty key does nothing).
  void SearchAll(OrvMgr* project);
  void SearchLayer(OrvLayer* layer, const _ITEMID& item);
  void SearchKind(OrvLayer* layer, _ITEMID item, int kind);

  const std::vector<SearchAllHit>& Results() const { return results_; }
  bool OverLimit() const { return static_cast<int>(results_.size()) > limit; }
  bool Stopped() const { return stopped_; }

 private:
  bool Pump();

  std::vector<SearchAllHit> results_;
  bool stopped_ = false;
};

// Where the view goes to show found objects: the visible area B unchanged
// when the union of their extents lies inside it; else B's size centred on
// the union when that holds the union (a pan at the present scale); else the
// union itself. `moves` is false for the first case.
QyDRect SearchAllTargetArea(const QyDRect& found, const QyDRect& visible, bool* moves);
