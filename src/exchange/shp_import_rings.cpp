// Shapefile reader: polygon rings told apart as outer polygons and holes.
// The FixPol mode chooses how: by orientation (clockwise outer), by the
// largest ring, or by containment in the shape's largest ring. A hole goes
// to the smallest outer polygon of its shape that holds the whole of it, so
// that the hole round an island is the lake's and not the island's.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "exchange/shp_import.h"
#include "foundation/qy_progress.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

// Positive for a ring that runs clockwise with y up.
double SignedArea(std::span<const _FPOINT> v) {
  if (v.size() < 3) return 0;
  double sum = 0;
  for (size_t i = 0; i + 1 < v.size(); ++i) sum += v[i + 1].x * v[i].y - v[i].x * v[i + 1].y;
  return (sum + (v[0].x * v.back().y - v.back().x * v[0].y)) / 2;
}

// The point against the ring: 1 inside, 0 on its edge, -1 outside.
int Against(const _FPOINT& p, std::span<const _FPOINT> ring) {
  return QyPointInPolygonPts(p, ring.data(), static_cast<int>(ring.size()));
}

bool Inside(const _FPOINT& p, std::span<const _FPOINT> ring) { return Against(p, ring) > 0; }

// A point inside the ring: the middle of the first span of a horizontal
// line through the ring's vertical middle.
_FPOINT InteriorPoint(std::span<const _FPOINT> v) {
  if (v.empty()) return {};
  double lo = v[0].y, hi = v[0].y;
  for (const _FPOINT& p : v) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  const double y = (lo + hi) / 2;
  std::vector<double> xs;
  for (size_t i = 0; i + 1 < v.size() + 1; ++i) {
    const _FPOINT& a = v[i];
    const _FPOINT& b = v[(i + 1) % v.size()];
    if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  std::sort(xs.begin(), xs.end());
  if (xs.size() < 2) return v[0];
  return {(xs[0] + xs[1]) / 2, y};
}

struct Ring {
  const ShpImport2::PartRec* rec = nullptr;
  double area = 0;
  double box[4] = {0, 0, 0, 0};  // minimum x, minimum y, maximum x, maximum y
  int outer = 0;     // 1 outer polygon
  int parent = -1;   // for a hole: the index of its outer ring in the shape
  int number = 0;    // its polygon in the layer
  // A copy of the vertices closed with the first one, for a ring stored
  // open (a multipatch part); empty when the ring's own vertices close it.
  std::vector<_FPOINT> closed;

  // The vertices round the whole ring, the last edge back to the first
  // vertex included: what a point is tested against.
  std::span<const _FPOINT> Edges() const {
    return closed.empty() ? std::span<const _FPOINT>(rec->vertices) : std::span<const _FPOINT>(closed);
  }
};

// The ring with its area; with its box (and its closed copy when it is
// stored open) too when the shape has other rings to hold or be held by it.
Ring MakeRing(const ShpImport2::PartRec& rec, bool box) {
  Ring r;
  r.rec = &rec;
  r.area = SignedArea(rec.vertices);
  if (!box || rec.vertices.empty()) return r;
  const _FPOINT& first = rec.vertices.front();
  const _FPOINT& last = rec.vertices.back();
  if (rec.vertices.size() > 2 && (first.x != last.x || first.y != last.y)) {
    r.closed.assign(rec.vertices.begin(), rec.vertices.end());
    r.closed.push_back(first);
  }
  r.box[0] = r.box[2] = rec.vertices[0].x;
  r.box[1] = r.box[3] = rec.vertices[0].y;
  for (const _FPOINT& p : rec.vertices) {
    r.box[0] = std::min(r.box[0], p.x), r.box[2] = std::max(r.box[2], p.x);
    r.box[1] = std::min(r.box[1], p.y), r.box[3] = std::max(r.box[3], p.y);
  }
  return r;
}

// Whether the outer ring holds the whole hole: no vertex of the hole lies
// outside it, and the hole is not merely its outline (a vertex strictly
// inside, or else the hole's interior point).
bool HoldsWhole(const Ring& outer, const Ring& hole) {
  if (&outer == &hole || hole.rec->vertices.empty()) return false;
  if (hole.box[0] < outer.box[0] || hole.box[1] < outer.box[1] || hole.box[2] > outer.box[2] ||
      hole.box[3] > outer.box[3])
    return false;
  bool strictly = false;
  for (const _FPOINT& p : hole.rec->vertices) {
    const int at = Against(p, outer.Edges());
    if (at < 0) return false;
    strictly = strictly || at > 0;
  }
  return strictly || Inside(InteriorPoint(hole.rec->vertices), outer.Edges());
}

// The outer rings from the smallest, in list order among equal areas.
std::vector<int> BySize(const std::vector<Ring>& shape, std::vector<int> outers) {
  std::stable_sort(outers.begin(), outers.end(),
                   [&](int a, int b) { return std::abs(shape[a].area) < std::abs(shape[b].area); });
  return outers;
}

// The smallest of the outer rings (given by size) that holds the whole
// hole; -1 when none does. A ring smaller than the hole is not tried.
int SmallestHolder(const std::vector<Ring>& shape, const std::vector<int>& bySize, int hole) {
  const double size = std::abs(shape[hole].area);
  for (int i : bySize)
    if (std::abs(shape[i].area) >= size && HoldsWhole(shape[i], shape[hole])) return i;
  return -1;
}

}  // namespace

void ShpImport2::AddPolygons(OrvLayer* layer, QyProgress* progress) {
  const int n = static_cast<int>(rings_.size());
  if (n < 1) return;
  int mode = fixPol_;
  if (shapeType_ == 25 && mode == 3) mode = 4;
  layer->ReserveArcs(n);
  layer->ReserveNodes(n);

  // The lists of one shape, kept from shape to shape.
  std::vector<Ring> shape;
  std::vector<int> outers, holes, followers;
  std::vector<int32_t> union_;
  int counted = 0;  // ring records taken so far
  for (int first = 0; first < n;) {
    if (progress && progress->IsCancelled()) break;
    // The blocks of the shapes the layer holds now are not needed any more.
    ringVertices_.ReleaseBefore(rings_[first].vertices.data());
    int last = first;
    while (last < n && rings_[last].ordinal == rings_[first].ordinal) ++last;
    shape.clear();
    // A progress answer that asks to stop ends the shape at that ring.
    for (int i = first; i < last; ++i) {
      if (progress && (++counted & 4095) == 1 && progress->SetProgress(counted, n)) break;
      shape.push_back(MakeRing(rings_[i], last - first > 1));
    }
    first = last;

    // Mode 0 holes follow an outer polygon and start as its holes.
    outers.clear();
    holes.clear();
    followers.clear();
    int current = -1;
    double largest = 0;
    bool byLargest = false;
    for (int i = 0; i < static_cast<int>(shape.size()); ++i) {
      Ring& r = shape[i];
      const double a = r.area;
      if (a < 0 && mode == 3) mode = 0;
      const int code = r.rec->ring;
      if (code >= 10) {
        if (code == 13) holes.push_back(i);
        else outers.push_back(i);
        continue;
      }
      switch (mode) {
        case 1:
          byLargest = true;
          if (a > 0 && (outers.empty() || a > largest)) {
            if (!outers.empty()) holes.push_back(outers[0]), outers.clear();
            outers.push_back(i);
            largest = a;
          } else {
            holes.push_back(i);
          }
          break;
        case 2:
        case 4:
          (a > 0 ? outers : holes).push_back(i);
          break;
        case 3:
          outers.push_back(i);
          if (a > 0) current = i;
          break;
        default:
          if (a > 0) current = -1;
          if (current < 0) {
            current = i;
            outers.push_back(i);
          } else {
            r.parent = current;
            followers.push_back(i);
          }
          break;
      }
    }
    const auto largestAbs = [&](const std::vector<int>& list, bool positive) {
      int best = -1;
      for (int i : list)
        if ((positive ? shape[i].area > 0 : shape[i].area <= 0) &&
            (best < 0 || std::abs(shape[i].area) > std::abs(shape[best].area)))
          best = i;
      return best;
    };
    if (outers.empty() && byLargest && holes.size() > 1) {
      int best = holes[0];
      for (int i : holes) if (std::abs(shape[i].area) > std::abs(shape[best].area)) best = i;
      holes.erase(std::find(holes.begin(), holes.end(), best));
      outers.push_back(best);
    } else if (mode == 2 && !holes.empty()) {
      const int pos = largestAbs(outers, true), neg = largestAbs(holes, false);
      const double p = pos >= 0 ? std::abs(shape[pos].area) : 0, q = neg >= 0 ? std::abs(shape[neg].area) : 0;
      const int keep = p >= q && pos >= 0 ? pos : neg;
      std::vector<int> all = outers;
      all.insert(all.end(), holes.begin(), holes.end());
      outers = {keep};
      holes.clear();
      for (int i : all) if (i != keep) holes.push_back(i);
    } else if (mode == 3 && outers.size() > 1) {
      int big = outers[0];
      for (int i : outers) if (std::abs(shape[i].area) > std::abs(shape[big].area)) big = i;
      for (int k = static_cast<int>(outers.size()) - 1; k >= 0; --k) {
        const int i = outers[k];
        if (i == big) continue;
        if (Inside(InteriorPoint(shape[i].rec->vertices), shape[big].Edges())) {
          holes.push_back(i);
          outers.erase(outers.begin() + k);
        }
      }
    }
    // Every hole to the smallest outer polygon that holds the whole of it.
    // Without one, a listed hole goes to the last outer polygon whose inside
    // has the hole's interior point (else the first), and a mode 0 hole
    // stays with the outer polygon it followed.
    const std::vector<int> bySize = outers.size() > 1 ? BySize(shape, outers) : std::vector<int>();
    if (!outers.empty())
      for (int h : holes) {
        int parent = outers[0];
        if (outers.size() > 1) {
          parent = SmallestHolder(shape, bySize, h);
          const _FPOINT at = InteriorPoint(shape[h].rec->vertices);
          for (int k = static_cast<int>(outers.size()) - 1; parent < 0 && k >= 0; --k)
            if (Inside(at, shape[outers[k]].Edges())) parent = outers[k];
          if (parent < 0) parent = outers[0];
        }
        shape[h].parent = parent;
      }
    if (outers.size() > 1)
      for (int h : followers)
        if (const int holder = SmallestHolder(shape, bySize, h); holder >= 0) shape[h].parent = holder;
    for (int i : outers) shape[i].outer = 1;

    // Outer polygons first, so that every hole finds its parent made.
    union_.clear();
    for (int pass = 0; pass < 2; ++pass)
      for (Ring& r : shape) {
        if ((pass == 0) != (r.outer == 1)) continue;
        const int parent = pass == 1 && r.parent >= 0 ? shape[r.parent].number : 0;
        if (pass == 1 && r.parent >= 0 && parent == 0) continue;
        PrepareParsed(layer, r.rec->vertices);
        const int arc = layer->AddArc(r.rec->vertices.data(), static_cast<int>(r.rec->vertices.size()), 0, 0);
        if (arc <= 0) continue;
        const int32_t boundary[] = {arc};
        r.number = layer->AddPolygon(boundary, 1, 0, parent, 0);
        if (r.number <= 0) continue;
        SetAttributes(layer, kOrvKindPolygon, r.number, r.rec->ordinal);
        if (pass == 1 && r.parent >= 0) layer->SetRecordFlags(kOrvKindPolygon, r.number, 0, kOrvFlagHole);
        if (pass == 0) union_.push_back(r.number);
      }
    if (union_.size() > 1 || (multiPart_ && !union_.empty()))
      layer->AddUnion(kOrvKindPolygon, 1, static_cast<int>(union_.size()), union_.data());
  }
  std::vector<PartRec>().swap(rings_);
  ringVertices_.Clear();
  layer->UpdateBounds();
  if (jnode_) layer->RebuildNodes(1, nullptr);

  // Top-level polygons by ascending area, holes last.
  OrvPolygonRecord* root = layer->GetPolygon(0, 1);
  if (!root || !root->PCH || root->ChildCount < 2) return;
  std::vector<std::pair<double, int32_t>> order;
  for (int c = 0; c < root->ChildCount; ++c) {
    const OrvPolygonRecord* p = layer->GetPolygon(root->PCH[c], 1);
    const bool hole = p && (p->Flag & kOrvFlagHole);
    order.push_back({hole ? HUGE_VAL : std::abs(layer->GetPolygonArea(root->PCH[c], 0, 0)), root->PCH[c]});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first - 1e-10; });
  for (int c = 0; c < root->ChildCount; ++c) root->PCH[c] = order[c].second;
}
