/*
 * Fills a quadtree with the grown rectangles of one object kind and answers point queries on
 * polygons from it. A build runs Begin, one Insert for each accepted record, then Finish;
 * SelectedOnly has to be set before that, because Begin and the loops read it. A query collects
 * candidates by rectangle and leaves the exact test to the layer behind the stored pointer. The
 * mask and the work lists are members reused from query to query, so two queries must not run on
 * one cover at the same time.
 */
#include "layers/orv_layer_cover_quad.h"

#include <algorithm>
#include <cstring>

#include "layers/orv_layer.h"

OrvLayerCoverQuad::OrvLayerCoverQuad() = default;

OrvLayerCoverQuad::~OrvLayerCoverQuad() {
  std::vector<uint8_t>().swap(Mask);
}

void OrvLayerCoverQuad::Build(OrvLayer* layer, int kind, int selectedOnly) {
  SelectedOnly = selectedOnly;
  switch (kind) {
    case kOrvKindArc: BuildArcs(layer); break;
    case kOrvKindNode: BuildNodes(layer); break;
    case kOrvKindPolygon: BuildPolygons(layer); break;
    case kOrvKindPoint: BuildPoints(layer); break;
    default: break;
  }
}

bool OrvLayerCoverQuad::Begin(OrvLayer* layer, int kind) {
  // Stored even when null, so that a later query sees the null and returns 0.
  Layer = layer;
  if (layer == nullptr) return false;
  QyDRect rect;
  layer->GetBoundingRect(kind, SelectedOnly, 0, rect);
  Margin = layer->GetLayerTolerance();
  // The root grows by the same margin as the entries, so an object on the edge still fits: bounds
  // 0 to 10 with margin 0.5 give a root of -0.5 to 10.5.
  Init(QyDRect(rect.x1 - Margin, rect.y1 - Margin, rect.x2 + Margin, rect.y2 + Margin));
  topOrder_.clear();
  topList_ = nullptr;
  // No list has this count, so the next query rebuilds the top-level order.
  topCount_ = -1;
  return true;
}

void OrvLayerCoverQuad::Finish(int kind, int count) {
  // Object numbers start at 1, so indexes up to count must fit: 10 objects give 265 bytes. The max
  // keeps a negative count from turning into a huge size.
  Mask.assign(static_cast<size_t>(std::max(count, 0)) + 255, 0);
  maskDirty_ = false;
  Kind = kind;
}

void OrvLayerCoverQuad::BuildArcs(OrvLayer* layer) {
  if (!Begin(layer, kOrvKindArc)) return;
  const int count = layer->GetCount(kOrvKindArc, 1);
  const double m = Margin;
  for (int i = 1; i <= count; ++i) {
    const OrvArcRecord* arc = layer->GetArc(i, 0);
    if (arc == nullptr || (SelectedOnly && !(arc->Flag & kOrvFlagSelected))) continue;
    const double* b = arc->Bounds;
    Insert(i, QyDRect(b[0] - m, b[1] - m, b[2] + m, b[3] + m));
  }
  Finish(kOrvKindArc, count);
}

void OrvLayerCoverQuad::BuildNodes(OrvLayer* layer) {
  if (!Begin(layer, kOrvKindNode)) return;
  const int count = layer->GetCount(kOrvKindNode, 1);
  const double m = Margin;
  for (int i = 1; i <= count; ++i) {
    const OrvNodeRecord* node = layer->GetNode(i, 0);
    if (node == nullptr || (SelectedOnly && !(node->Flag & kOrvFlagSelected))) continue;
    // A node has no extent of its own, so its entry is a square of side 2 * m around it.
    Insert(i, QyDRect(node->P[0] - m, node->P[1] - m, node->P[0] + m, node->P[1] + m));
  }
  Finish(kOrvKindNode, count);
}

void OrvLayerCoverQuad::BuildPolygons(OrvLayer* layer) {
  if (layer == nullptr) return;
  if (!Begin(layer, kOrvKindPolygon)) return;
  const int count = layer->GetCount(kOrvKindPolygon, 1);
  const double m = Margin;
  for (int i = 1; i <= count; ++i) {
    const OrvPolygonRecord* polygon = layer->GetPolygon(i, 0);
    if (polygon == nullptr) continue;
    if (SelectedOnly && !(polygon->Flag & kOrvFlagSelected)) {
      // With SelectedOnly, an unselected polygon is still entered when its parent is selected; a
      // PAR of 0 or less counts as no parent.
      const OrvPolygonRecord* parent = polygon->PAR > 0 ? layer->GetPolygon(polygon->PAR, 1) : nullptr;
      if (parent == nullptr || !(parent->Flag & kOrvFlagSelected)) continue;
    }
    const double* b = polygon->Bounds;
    Insert(i, QyDRect(b[0] - m, b[1] - m, b[2] + m, b[3] + m));
  }
  Finish(kOrvKindPolygon, count);
}

void OrvLayerCoverQuad::BuildPoints(OrvLayer* layer) {
  if (!Begin(layer, kOrvKindPoint)) return;
  const int count = layer->GetCount(kOrvKindPoint, 1);
  const double m = Margin;
  for (int i = 1; i <= count; ++i) {
    const OrvPointRecord* point = layer->GetPoint(i, 0);
    if (point == nullptr || (SelectedOnly && !(point->Flag & kOrvFlagSelected))) continue;
    Insert(i, QyDRect(point->P[0] - m, point->P[1] - m, point->P[0] + m, point->P[1] + m));
  }
  Finish(kOrvKindPoint, count);
}

uint8_t* OrvLayerCoverQuad::GetMask(int size) {
  // The comparison is strict: a mask of 265 bytes is given out for size 264 but not for 265.
  if (size < 0 || Mask.size() <= static_cast<size_t>(size)) return nullptr;
  // The caller may write through the pointer, so the next query with the own mask has to clear all
  // of it.
  maskDirty_ = true;
  return Mask.data();
}

void OrvLayerCoverQuad::RefreshTopLevelOrder() {
  const OrvPolygonRecord* universe = Layer->GetPolygon(0, 1);
  const int32_t* list = universe ? universe->PCH : nullptr;
  const int32_t count = universe && list ? universe->ChildCount : 0;
  const int polygons = Layer->GetCount(kOrvKindPolygon, 1);
  // The order is reused while the list's address, its length and the polygon count are unchanged;
  // the entries themselves are not compared.
  if (list == topList_ && count == topCount_ && topOrder_.size() == static_cast<size_t>(polygons) + 1) return;
  // For a child list {5, 2, 5} the backward pass leaves topOrder_[5] at 0 and topOrder_[2] at 1,
  // and the others stay -1.
  topOrder_.assign(static_cast<size_t>(polygons) + 1, -1);
  // The first place of a polygon listed twice is the one the walk meets.
  for (int32_t i = count - 1; i >= 0; --i)
    if (list[i] >= 0 && list[i] <= polygons) topOrder_[list[i]] = i;
  topList_ = list;
  topCount_ = count;
}

// The walk over the universe polygon's child list is taken only at the
// marked entries: the candidates that are top-level polygons are tried in
// the order of that list, which gives the answer of the full walk. The own
// mask is cleared again after the query, so that no query clears it whole.
int OrvLayerCoverQuad::FindPolygonAt(const _FPOINT& point, uint8_t* mask, int flags) {
  if (Layer == nullptr) return 0;
  const int polygons = Layer->GetCount(kOrvKindPolygon, 1);
  if (polygons <= 0) return 0;
  const bool ownMask = mask == nullptr;
  if (ownMask) {
    if (Mask.size() < static_cast<size_t>(polygons) + 1) {
      Mask.assign(static_cast<size_t>(polygons) + 255, 0);
    } else if (maskDirty_) {
      std::fill(Mask.begin(), Mask.end(), 0);
    }
    maskDirty_ = false;
    mask = Mask.data();
  } else {
    std::memset(mask, 0, static_cast<size_t>(polygons) + 1);
  }
  candidates_.clear();
  QueryPoint(point, candidates_);
  RefreshTopLevelOrder();
  const OrvPolygonRecord* universe = Layer->GetPolygon(0, 1);
  ordered_.clear();
  for (int32_t c : candidates_) {
    // The mask also filters repeats: a candidate that the quadtree reports twice is taken once.
    if (c < 0 || c > polygons || mask[c]) continue;
    // Candidates that are not top-level are marked too, since the layer's test below receives the
    // whole mask. All marks must be set before the first such test.
    mask[c] = 1;
    const int32_t place = topOrder_[c];
    // A place of 0 or more exists only when the universe polygon and its list are non-null, so PCH
    // can be read here without another check.
    if (place >= 0 && universe->PCH[place] == c) ordered_.push_back(place);
  }
  std::sort(ordered_.begin(), ordered_.end());
  int result = 0;
  for (int32_t place : ordered_) {
    const int answer = Layer->PolygonContainsPointMasked(point, universe->PCH[place], flags, mask);
    if (answer <= 0) continue;
    // The first positive answer ends the search: if that polygon is not selected the result is 0,
    // and later places are not tried.
    if (SelectedOnly) {
      const OrvPolygonRecord* found = Layer->GetPolygon(answer, 1);
      result = found && (found->Flag & kOrvFlagSelected) ? answer : 0;
    } else {
      result = answer;
    }
    break;
  }
  if (ownMask)
    for (int32_t c : candidates_)
      if (c >= 0 && c <= polygons) mask[c] = 0;
  return result;
}

// Uses neither the mask nor the top-level order. A candidate for which the layer names a different
// polygon, such as an island inside it, is passed over.
int OrvLayerCoverQuad::FindInnermostAt(const _FPOINT& point, int flags) {
  if (Layer == nullptr) return 0;
  candidates_.clear();
  QueryPoint(point, candidates_);
  for (int32_t c : candidates_) {
    if (Layer->PolygonContainsPoint(point, c, flags) != c) continue;
    if (!SelectedOnly) return c;
    const OrvPolygonRecord* found = Layer->GetPolygon(c, 1);
    return found && (found->Flag & kOrvFlagSelected) ? c : 0;
  }
  return 0;
}
