// Arc end snapping: the dangling ends of an arc network joined, within a
// tolerance, to the nearest suitable node or, in the arc modes, to the
// nearest vertex or segment of another arc.
#include <cmath>
#include <cstdlib>

#include "foundation/qy_progress.h"
#include "geometry/qy_plane_geom.h"
#include "layers/arc_snap_ends.h"
#include "layers/orv_layer.h"

namespace {

constexpr uint32_t kOwnArcNever = 0x4000;
constexpr uint32_t kSelectedOnly = 0x1;
constexpr uint32_t kSelectedTargets = 0x3;
constexpr uint32_t kMarked = 0x1;

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// The far node of the arc of the entry at its node.
int FarEnd(const OrvArcRecord* arc, int entry) { return entry > 0 ? arc->N2 : arc->N1; }

}  // namespace

int ShortArcLinkExists(const OrvLayer* layer, int u, int v) {
  const OrvNodeRecord* U = layer->GetNode(u, 0);
  const OrvNodeRecord* V = layer->GetNode(v, 0);
  if (U == nullptr || V == nullptr || U->Arcs == nullptr || V->Arcs == nullptr) return 0;
  const bool bothBusy = U->ArcCount > 2 && V->ArcCount > 2;
  for (int i = 0; i < V->ArcCount; ++i) {
    const OrvArcRecord* av = layer->GetArc(std::abs(V->Arcs[i]), 0);
    if (av == nullptr || av->PointCount != 2) continue;
    for (int k = 0; k < U->ArcCount; ++k) {
      const OrvArcRecord* au = layer->GetArc(std::abs(U->Arcs[k]), 0);
      if (au == nullptr || au->PointCount != 2) continue;
      if (std::abs(V->Arcs[i]) == std::abs(U->Arcs[k])) return 1;
      if (!bothBusy && FarEnd(av, V->Arcs[i]) == FarEnd(au, U->Arcs[k])) return 1;
    }
  }
  return 0;
}

int OrvLayer::SnapArcEnds(uint32_t options, double tolerance, int /*extend*/, uint32_t selection,
                          QyProgress* progress) {
  const int mode = static_cast<int>(options & 0xF);
  const bool danglingOnly = mode == 0 || ((options >> 4) & 0xF) == 1;
  const bool markedTargets = ((options >> 8) & 0xF) == 1;
  double dx, dy;
  if (tolerance == 0) {
    tolerance = GetTolerance();
    dx = dy = tolerance;
  } else {
    QyDRect extent;
    _FPOINT centre;
    if (GetExtentRect(&extent)) centre = _FPOINT(extent.CenterX(), extent.CenterY());
    if (!MetresToDegreeSpan(tolerance, &dx, &dy, &centre)) dx = dy = tolerance;
  }
  auto distance = [&](const _FPOINT& a, const _FPOINT& b) {
    const _FPOINT pair[2] = {a, b};
    double d = 0;
    if (!PolylineLength(pair, 2, &d, nullptr, 0)) d = std::hypot(a.x - b.x, a.y - b.y);
    return d;
  };
  auto hasMarkedArc = [&](const OrvNodeRecord* node) {
    for (int i = 0; i < node->ArcCount; ++i)
      if (const OrvArcRecord* arc = GetArc(std::abs(node->Arcs[i]), 0); arc != nullptr && (arc->Flag & kMarked))
        return true;
    return false;
  };
  unsigned mask = progress != nullptr ? progress->GetUpdateMask(static_cast<uint64_t>(GetCount(kOrvKindNode, 1)), 0) : 0;
  int connections = 0;
  for (int e = 1; e <= GetCount(kOrvKindNode, 1); ++e) {
    if (progress != nullptr && (mask & static_cast<unsigned>(e)) == 1 &&
        progress->SetProgress(e, GetCount(kOrvKindNode, 1)) != 0)
      return connections;
    const OrvNodeRecord* E = GetNode(e, 0);
    if (E == nullptr || E->Valid != 1 || E->Arcs == nullptr || E->ArcCount < 1) continue;
    if (danglingOnly && E->ArcCount != 1) continue;
    if ((selection & kSelectedOnly) && !(E->Flag & kMarked)) continue;
    const int K = E->Arcs[0];
    const int L = std::abs(K);
    const OrvArcRecord* arcL = GetArc(L, 0);
    if (L < 1 || arcL == nullptr || arcL->Valid != 1) continue;
    const _FPOINT here = At(E->P);
    double best = 10 * tolerance;
    int bestNode = 0;

    const QyDRect box(here.x - 1.5 * dx, here.y - 1.5 * dy, here.x + 1.5 * dx, here.y + 1.5 * dy);
    const int nodes = GetCount(kOrvKindNode, 1);
    for (int q = 1; q <= nodes; ++q) {
      if (q == e) continue;
      const OrvNodeRecord* Q = GetNode(q, 0);
      if (Q == nullptr || Q->Valid != 1) continue;
      if (mode == 0 && Q->ArcCount != 1) continue;
      if ((selection & kSelectedTargets) == kSelectedTargets && !(Q->Flag & kMarked)) continue;
      if (QyOutcodePoint(At(Q->P), box) != 0) continue;
      const double d = distance(here, At(Q->P));
      if (d > tolerance) continue;
      if (markedTargets && !hasMarkedArc(Q)) continue;
      if (d > best) continue;
      if (ShortArcLinkExists(this, e, q)) continue;
      bestNode = q;
      best = d;
    }
    if (bestNode != 0) {
      MergeNodes(e, bestNode, 1, 0);
      ++connections;
      continue;
    }
    if (mode != 2 && mode != 3) continue;

    const int P = K > 0 ? 0 : arcL->PointCount - 1;
    const OrvSnapExclusion snap{(options & kOwnArcNever) ? -1 : 1, L, P, e};
    const OrvVertexExclusion vertex = MakeVertexExclusion(L, P);
    int A = 0, J = 0;
    _FPOINT T;
    double D = 0;
    const uint32_t search = mode == 2 ? (kNearArcNearerWins | kNearArcVertices | kNearArcSegments) : kNearArcVertices;
    const int hit = FindNearestArcPoint(here, search, _FPOINT(dx, dy, 0), &A, &J, 1, &T, &D, &snap, &vertex,
                                        markedTargets ? 1 : 0);
    if ((hit != 1 && hit != 2) || (A == L && J == P)) continue;
    if (D > best) continue;
    const OrvArcRecord* arcA = GetArc(A, 0);
    if (arcA == nullptr) continue;
    const int last = arcA->PointCount - 1;
    int U = 0;
    if (hit == 1) U = J == 0 ? arcA->N1 : (J == last ? arcA->N2 : 0);
    else if (D <= 0) {
      // A meeting point on the arc itself takes the arc's end node only
      // when it is that end's vertex; anywhere else along the segment the
      // arc is split there, so that no part of it is lost.
      auto isVertex = [&](int k) { return arcA->AP[3 * k] == T.x && arcA->AP[3 * k + 1] == T.y; };
      U = J == 0 && isVertex(0) ? arcA->N1 : (J == last - 1 && isVertex(last) ? arcA->N2 : 0);
    }
    if (U == e) continue;
    const int V = U != 0 ? U : (J == 0 ? arcA->N1 : (J == last - 1 ? arcA->N2 : 0));
    if (const OrvNodeRecord* nodeV = V != 0 ? GetNode(V, 0) : nullptr; nodeV != nullptr && nodeV->Arcs != nullptr) {
      bool shortLink = false;
      for (int i = 0; i < nodeV->ArcCount && !shortLink; ++i) {
        const OrvArcRecord* arc = GetArc(std::abs(nodeV->Arcs[i]), 0);
        shortLink = arc != nullptr && arc->PointCount <= 2 && (arc->N1 == e || arc->N2 == e);
      }
      if (shortLink) continue;
    }
    MoveNode(e, T, 6);
    if (U == 0) U = hit == 1 ? SplitArcAt(A, J, nullptr, nullptr, 1) : SplitArcAt(A, J, &T, nullptr, 1);
    if (U == 0 || U == e) continue;
    MergeNodes(e, U, 1, 0);
    ++connections;
  }
  return connections;
}

int OrvLayer::SnapArcEndsDefault(uint32_t options, double tolerance, int extend, uint32_t selection,
                                 QyProgress* progress) {
  return SnapArcEnds(options, tolerance, extend, selection, progress);
}
