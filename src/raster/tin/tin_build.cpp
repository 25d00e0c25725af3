// Construction of a TIN from a vector layer: collecting and merging the
// source points, the triangulation stages with their progress, and the two
// contour refinements run between them.
#include <algorithm>
#include <cmath>

#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "raster/tin/orv_tin.h"

// Fills the point table from a layer's arcs or points, sorts and merges it, then runs the
// triangulation and the optional refinements as progress stages. Points are numbered from 1, and
// the exact search by coordinates relies on the order the merge leaves. Stage totals arrive
// already multiplied by the number of stages: 1000 points in 4 stages give 1000 * 2.5 * 4 = 10000,
// of which 2500 belong to one stage. A progress report of 0 means cancelled and has to be passed
// up.
void OrvTin::StageStart(int64_t total) {
  m_stageTotal = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  m_updateMask = m_progress ? m_progress->GetUpdateMask(static_cast<uint64_t>(m_stageTotal / 10), 0) : 0;
}

// Answers 0 only when the progress object asks to stop. The counter starts anew with each stage
// and the share of the earlier stages is added: with a total of 10000, stage 1 of 4 and counter
// 50, the position is 2550.
int OrvTin::ReportProgress(int counter) {
  if (m_progress == nullptr) return 1;
  // The product is taken in 64 bits, as a large total times the stage number can exceed 32.
  const int64_t position = counter + static_cast<int64_t>(m_stageTotal) * m_stage / std::max(m_stageCount, 1);
  if ((static_cast<uint64_t>(position) & m_updateMask) == 1 && position > 0 && position < m_stageTotal) {
    if (m_progress->SetProgress(position, m_stageTotal)) {
      m_error = kTinErrCancelled;
      return 0;
    }
  }
  return 1;
}

// Renumbers the points, so a grid or triangles made with the old numbers must be built again
// afterwards.
int OrvTin::SortAndMergePoints() {
  if (m_pointCount <= 0) return 1;
  _FPOINT* first = m_points + 1;
  auto before = [](const _FPOINT& a, const _FPOINT& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  };
  // Points each strictly before the next have one sorted order, the one
  // they stand in: only then is the sort left out (points that compare
  // equal, such as 0 and -0, may change places in it).
  auto outOfOrder = [&](const _FPOINT& a, const _FPOINT& b) { return !before(a, b); };
  if (std::adjacent_find(first, first + m_pointCount, outOfOrder) != first + m_pointCount)
    std::sort(first, first + m_pointCount, before);
  int kept = 1;
  // Compares with the last point kept; kept stays below k, so no unread point is overwritten.
  // Where x and y are equal the lowest z comes first and survives: (1, 1, 3) and (1, 1, 5) leave
  // height 3.
  for (int k = 2; k <= m_pointCount; ++k) {
    const _FPOINT& last = m_points[kept];
    if (CompareCoord(m_points[k].x, last.x, 0) == 0 && CompareCoord(m_points[k].y, last.y, 0) == 0) continue;
    m_points[++kept] = m_points[k];
  }
  m_pointCount = kept;
  return 1;
}

int OrvTin::CollectSourcePoints() {
  OrvLayer* layer = m_sourceLayer;
  auto collectArcs = [&]() {
    const int arcs = layer->GetCount(kOrvKindArc, 1);
    // One more than the number of points, so c < 3 means fewer than two. The sum is a double so
    // that it cannot overflow before the limit is tested: 16777215 is the largest c accepted,
    // since 16777216 * 128 is 2147483648.
    double c = 1;
    for (int a = 1; a <= arcs; ++a) {
      const OrvArcRecord* arc = layer->GetArc(a, 1);
      if (arc != nullptr && arc->Valid == 1 && arc->PointCount > 1) c += arc->PointCount;
    }
    if (c < 3) {
      m_error |= kTinErrTooFewPoints;
      return false;
    }
    if (c * 128 >= 2147483647.0) {
      m_error |= kTinErrTooManyPoints;
      return false;
    }
    if (!ReservePoints(static_cast<int>(c))) return false;
    for (int a = 1; a <= arcs; ++a) {
      const OrvArcRecord* arc = layer->GetArc(a, 1);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) continue;
      for (int v = 0; v < arc->PointCount; ++v)
        if (!AppendPoint(arc->AP[3 * v], arc->AP[3 * v + 1], arc->AP[3 * v + 2])) return false;
    }
    return true;
  };
  auto collectPoints = [&]() {
    const int points = layer->GetCount(kOrvKindPoint, 1);
    double c = 1;
    for (int k = 1; k <= points; ++k) {
      const OrvPointRecord* point = layer->GetPoint(k, 1);
      if (point != nullptr && point->Valid == 1) c += 1;
    }
    if (c * 128 >= 2147483647.0) {
      m_error |= kTinErrTooManyPoints;
      return false;
    }
    if (c < 3) {
      m_error |= kTinErrTooFewPoints;
      return false;
    }
    if (!ReservePoints(static_cast<int>(c))) return false;
    for (int k = 1; k <= points; ++k) {
      const OrvPointRecord* point = layer->GetPoint(k, 1);
      if (point != nullptr && point->Valid == 1 && !AppendPoint(point->P[0], point->P[1], point->P[2])) return false;
    }
    return true;
  };
  bool ok;
  switch (m_sourceMode) {
    case TinSourceArcs: ok = collectArcs(); break;
    case TinSourcePoints: ok = collectPoints(); break;
    case TinSourceBoth: {
      // Both collections run before the results are joined, so that a success with the arcs does
      // not skip the points. One source is enough, and the count errors of the other are then
      // cleared.
      const bool arcs = collectArcs();
      const bool points = collectPoints();
      ok = arcs || points;
      if (ok) m_error &= ~(kTinErrTooFewPoints | kTinErrTooManyPoints);
      break;
    }
    default:
      m_error |= kTinErrSourceMode;
      ok = false;
  }
  if (!ok) return 0;
  if (m_pointCount > 0) SortAndMergePoints();
  return 1;
}

// The comparison must stay the same as in SortAndMergePoints. The match is exact in all three
// coordinates, so a vertex merged into a point of another height is not found and gives 0.
int OrvTin::FindPointXYZ(const _FPOINT& p) const {
  const _FPOINT* first = m_points + 1;
  const _FPOINT* last = first + m_pointCount;
  const _FPOINT* at = std::lower_bound(first, last, p, [](const _FPOINT& a, const _FPOINT& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
  if (at != last && at->x == p.x && at->y == p.y && at->z == p.z) return static_cast<int>(at - m_points);
  return 0;
}

// Returns 0 for a null layer, but 1 for the later failures too: m_lastBuildError tells the caller
// whether the build succeeded.
int OrvTin::BuildFromLayer(OrvLayer* layer, int sourceMode, unsigned options, double flatLimit,
                           QyProgress* progress) {
  m_sourceMode = sourceMode;
  m_progress = progress;
  m_flatLimit = flatLimit;
  m_lastBuildError = 0;
  ReleaseData(15);
  if (layer == nullptr) {
    m_error = kTinErrNoLayer;
    m_lastBuildError = m_error;
    return 0;
  }
  m_sourceLayer = layer;
  SetBlock(layer->GetBlock());
  Recompute();
  const bool arcs = sourceMode != TinSourcePoints;
  const bool flat = arcs && (options & TinFlatCorrection);
  const bool breakLines = arcs && (options & TinBreakLines);
  m_stageCount = 1 + (flat ? 2 : 0) + (breakLines ? 1 : 0);
  m_stage = 0;
  // A failure keeps its reason for the caller and leaves the TIN empty.
  auto fail = [&]() {
    // Taken before ReleaseData, so that the reason does not depend on what the release does to
    // m_error.
    m_lastBuildError = m_error != 0 ? m_error : kTinErrDegenerate;
    ReleaseData(15);
    m_progress = nullptr;
    return 1;
  };
  auto triangulate = [&]() { return Triangulate() && LinkTriangleNeighbours() && RenumberTriangles(); };
  // A triangulation of n points in the plane has fewer than 2n triangles, so room for 3n is ample.
  if (!CollectSourcePoints() || !BuildPointGrid() || !ReserveTriangles(3 * m_pointCount)) return fail();
  // Kept because the flat correction adds points, while the break line stage walks the source arcs
  // alone.
  const int firstPointCount = m_pointCount;
  StageStart(static_cast<int64_t>(m_pointCount * 2.5 * m_stageCount));
  if (!triangulate()) return fail();
  if (flat) {
    ++m_stage;
    StageStart(static_cast<int64_t>(m_triangleCount) * m_stageCount);
    if (!CorrectFlatTriangles()) return fail();
    ReleaseData(1);
    // The added centres were sorted in among the points and changed their numbers, so the grid and
    // the triangles are made again.
    if (!BuildPointGrid() || !ReserveTriangles(3 * m_pointCount)) return fail();
    if (m_progress) m_progress->OnProgress(m_stageTotal);
    ++m_stage;
    StageStart(static_cast<int64_t>(m_pointCount * 2.5 * m_stageCount));
    if (!triangulate()) return fail();
    if (m_progress) m_progress->OnProgress(m_stageTotal);
  }
  if (breakLines) {
    ++m_stage;
    StageStart(static_cast<int64_t>(firstPointCount) * m_stageCount);
    bool flipped = false;
    // One flip can open the way for another, so passes repeat until one flips nothing. A cancelled
    // pass also answers 0, which is why m_error is asked after the loop.
    int pass;
    while ((pass = EnforceBreakLines()) == 1) flipped = true;
    if (m_error == kTinErrCancelled) return fail();
    if (flipped && !(LinkTriangleNeighbours() && RenumberTriangles())) return fail();
    if (m_progress) m_progress->OnProgress(m_stageTotal);
  }
  if (!OrientTriangles()) return fail();
  m_sourceTitle = layer->GetTitle();
  m_title = m_sourceTitle;
  ReleaseData(0);
  m_progress = nullptr;
  SetTimeStamp(0);
  return 1;
}
