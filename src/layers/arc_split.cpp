// Splitting an arc at a vertex or inside a segment, and welding the two arcs
// of a node of degree two back into one.
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrdb/orv_db.h"
#include "layers/arc_side_polygons.h"
#include "layers/orv_layer.h"

namespace {

constexpr uint32_t kSplitRefreshPolygons = 1;
constexpr uint32_t kSplitKeepZ = 2;
constexpr uint32_t kSplitIntoBoundaries = 4;
constexpr uint32_t kSplitAtVertex = 8;
constexpr int kCellText = 1024;
const char16_t kIdHistoryField[] = u"@@ID履歴";

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

void Put(double* to, const _FPOINT& p) {
  to[0] = p.x;
  to[1] = p.y;
  to[2] = p.z;
}

}  // namespace

void OrvUndoSaveSidePolygons(OrvLayer& layer, int a) {
  const OrvArcRecord* arc = layer.GetArc(a, 0);
  if (arc == nullptr) return;
  const int right = arc->RA, left = arc->LA;
  if (right >= 1 && layer.GetPolygon(right, 0) != nullptr) layer.UndoSavePolygon(right);
  if (left >= 1 && left != right && layer.GetPolygon(left, 0) != nullptr) layer.UndoSavePolygon(left);
}

int OrvLayer::SplitArcAt(int a, int index, const _FPOINT* point, int* newArc, uint32_t flags) {
  OrvArcRecord* arc = GetArc(a, 0);
  if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return 0;
  const int n = arc->PointCount;
  int i = index;
  if (point == nullptr ? (i < 1 || i >= n - 1) : (i < 0 || i >= n - 1)) return 0;
  _FPOINT S;
  if (point != nullptr) {
    if (IsSamePoint(*point, At(arc->AP + 3 * i))) {
      if (!(flags & kSplitAtVertex) || i < 1) return 0;
      point = nullptr;
    } else if (IsSamePoint(*point, At(arc->AP + 3 * i + 3))) {
      if (!(flags & kSplitAtVertex) || i >= n - 2) return 0;
      point = nullptr;
      ++i;
    }
  }
  if (point == nullptr) {
    S = At(arc->AP + 3 * i);
  } else {
    S = *point;
    if (!(flags & kSplitKeepZ)) S.z = arc->AP[3 * i + 2];
  }
  const bool inside = point != nullptr;
  const double anchor[3] = {arc->CP[0], arc->CP[1], arc->CP[2]};
  const int oldEnd = arc->N2;
  const int partCount = n - i;

  const int node = AddNode(1, 2, &S, 0);
  if (node == 0) return 0;
  const int b = AddArcBuffer(1, partCount, node, oldEnd, a);
  if (b == 0) {
    // The node without its arc is taken back whole.
    OrvNodeRecord* made = GetNode(node, 1);
    FreeVertexBuffer(made->Arcs);
    std::memset(static_cast<void*>(made), 0, sizeof *made);
    SetCount(kOrvKindNode, node - 1);
    if (OrvDb* table = GetKindDb(kOrvKindNode)) table->SetRecordCount(node - 1);
    return 0;
  }
  UndoSaveArc(a);
  if (flags & kSplitRefreshPolygons) OrvUndoSaveSidePolygons(*this, a);
  UndoMarkNodeAdded(node);
  UndoMarkArcAdded(b);
  const int32_t now = StampArc(nullptr, 0);
  arc = GetArc(a, 0);  // the arrays may have moved
  OrvArcRecord* second = GetArc(b, 1);
  Put(second->AP, S);
  for (int k = i + 1; k < n; ++k) std::memcpy(second->AP + 3 * (k - i), arc->AP + 3 * k, 3 * sizeof(double));
  second->Flag = arc->Flag;
  second->RA = arc->RA;
  second->LA = arc->LA;
  arc->N2 = node;
  arc->PointCount = inside ? i + 2 : i + 1;
  Put(arc->AP + 3 * (arc->PointCount - 1), S);

  if (anchor[2] > 0) {
    UpdateArcBounds(arc);
    const _FPOINT kept(anchor[0], anchor[1], anchor[2]);
    if (!SnapArcLabelAnchor(a, kept)) {
      UpdateArcBounds(second);
      SnapArcLabelAnchor(b, kept);
    }
  }
  OrvNodeRecord* made = GetNode(node, 1);
  made->Arcs[0] = -a;
  made->Arcs[1] = b;
  if (OrvNodeRecord* end = GetNode(oldEnd, 0)) {
    UndoSaveNode(oldEnd);
    for (int k = 0; k < end->ArcCount; ++k)
      if (end->Arcs[k] == -a) {
        end->Arcs[k] = -b;
        break;
      }
    end->TM = now;
  }
  made->TM = now;
  arc->TM = now;
  second->TM = now;
  OnArcChanged(a, (flags & kSplitRefreshPolygons) ? 1 : 0);
  OnArcChanged(b, (flags & kSplitRefreshPolygons) ? 1 : 0);

  if (flags & kSplitIntoBoundaries) {
    const int polygons = GetCount(kOrvKindPolygon, 1);
    for (int p = 1; p <= polygons; ++p) {
      OrvPolygonRecord* polygon = GetPolygon(p, 0);
      if (polygon == nullptr || polygon->PBA == nullptr) continue;
      int at = -1;
      for (int k = 0; k < polygon->BoundaryCount && at < 0; ++k)
        if (std::abs(polygon->PBA[k]) == a) at = k;
      if (at < 0) continue;
      // Recorded, so that undo gives the polygon its boundary back.
      UndoSavePolygon(p);
      const size_t bytes = sizeof(int32_t) * static_cast<size_t>(polygon->BoundaryCount);
      auto* list = static_cast<int32_t*>(ReallocVertexBuffer(polygon->PBA, bytes, bytes + sizeof(int32_t)));
      if (list == nullptr) continue;
      polygon->PBA = list;
      const bool forward = list[at] > 0;
      std::memmove(list + at + 1, list + at, sizeof(int32_t) * static_cast<size_t>(polygon->BoundaryCount - at));
      if (forward) list[at + 1] = b;
      else list[at] = -b;
      ++polygon->BoundaryCount;
      polygon->TM = now;
    }
  }
  SetModified(1);
  if (newArc != nullptr) *newArc = b;
  return node;
}

int OrvLayer::MergeIdHistory(int keepArc, int goneArc) {
  OrvDb* table = GetKindDb(kOrvKindArc);
  if (table == nullptr) return 0;
  const int field = table->FindField(kIdHistoryField);
  if (field < 0) return 0;
  std::u16string gone(kCellText, u'\0'), kept(kCellText, u'\0');
  table->GetCellText(field, goneArc, gone.data(), kCellText, 0);
  table->GetCellText(field, keepArc, kept.data(), kCellText, 0);
  gone.resize(std::char_traits<char16_t>::length(gone.c_str()));
  kept.resize(std::char_traits<char16_t>::length(kept.c_str()));
  if (gone.empty()) return 0;
  const std::u16string text = kept.empty() ? gone : kept + u" " + gone;
  table->SetCellParsed(field, keepArc, text.c_str(), 0);
  return 1;
}

int OrvLayer::JoinArcsAtNode(int v, int mode, int dropFromPolygons) {
  OrvNodeRecord* node = GetNode(v, 0);
  if (node == nullptr || node->Valid != 1 || node->ArcCount != 2 || node->Arcs == nullptr) return 0;
  const int e1 = node->Arcs[0], e2 = node->Arcs[1];
  if (e1 == -e2) return 0;  // the node of a closed arc
  const int a1 = std::abs(e1), a2 = std::abs(e2);
  if (mode <= 0) {
    if (OrvDb* nodes = GetKindDb(kOrvKindNode)) {
      char16_t text[kCellText];
      for (int f = 0; f < nodes->GetFieldCount(); ++f) {
        text[0] = 0;
        nodes->GetCellText(f, v, text, kCellText, 0);
        if (text[0] != 0) return 0;
      }
    }
  }
  if (mode <= 1) {
    if (OrvDb* arcs = GetKindDb(kOrvKindArc); arcs != nullptr && arcs->CompareRecords(a1, a2) != 0) return 0;
  }
  OrvArcRecord* first = GetArc(a1, 0);
  OrvArcRecord* other = GetArc(a2, 0);
  if (first == nullptr || other == nullptr || first->AP == nullptr || other->AP == nullptr) return 0;
  const int n1 = first->PointCount, n2 = other->PointCount;
  auto* joined = static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(n1 + n2 - 1)));
  if (joined == nullptr) return 0;
  UndoSaveNode(v);
  UndoSaveArc(a1);
  UndoSaveArc(a2);
  m_curveDefinitions.Remove(a1);
  m_curveDefinitions.Remove(a2);
  MergeIdHistory(a1, a2);
  const int far = e2 < 0 ? other->N1 : other->N2;
  UndoSaveNode(far);
  const int32_t now = StampArc(nullptr, 0);

  // a2's vertices in the order that runs away from v (from v onwards).
  auto otherFromV = [&](int k) { return e2 > 0 ? other->AP + 3 * k : other->AP + 3 * (n2 - 1 - k); };
  if (e1 < 0) {
    std::memcpy(joined, first->AP, sizeof(double) * 3 * static_cast<size_t>(n1));
    for (int k = 0; k < n2; ++k) std::memcpy(joined + 3 * (n1 - 1 + k), otherFromV(k), 3 * sizeof(double));
  } else {
    for (int k = 0; k < n2; ++k) std::memcpy(joined + 3 * (n2 - 1 - k), otherFromV(k), 3 * sizeof(double));
    std::memcpy(joined + 3 * (n2 - 1), first->AP, sizeof(double) * 3 * static_cast<size_t>(n1));
  }
  if (OrvNodeRecord* f = GetNode(far, 0)) {
    for (int k = 0; k < f->ArcCount; ++k)
      if (std::abs(f->Arcs[k]) == a2) {
        f->Arcs[k] = e1 < 0 ? -a1 : a1;
        break;
      }
    f->TM = now;
  }
  (e1 < 0 ? first->N2 : first->N1) = far;
  FreeVertexBuffer(first->AP);
  FreeVertexBuffer(other->AP);
  FreeVertexBuffer(node->Arcs);
  other->AP = nullptr;
  other->PointCount = 0;
  other->Valid = 0;
  other->TM = now;
  node->Arcs = nullptr;
  node->ArcCount = 0;
  node->Valid = 0;
  node->TM = now;
  first->AP = joined;
  first->PointCount = n1 + n2 - 1;

  if (dropFromPolygons) {
    int dropped = 0;
    for (int p = GetCount(kOrvKindPolygon, 1); p >= 1 && dropped < 2; --p) {
      OrvPolygonRecord* polygon = GetPolygon(p, 0);
      if (polygon == nullptr || polygon->PBA == nullptr) continue;
      for (int k = 0; k < polygon->BoundaryCount; ++k) {
        if (std::abs(polygon->PBA[k]) != a2) continue;
        // Recorded, so that undo gives the polygon its boundary back.
        UndoSavePolygon(p);
        std::memmove(polygon->PBA + k, polygon->PBA + k + 1,
                     sizeof(int32_t) * static_cast<size_t>(polygon->BoundaryCount - k - 1));
        --polygon->BoundaryCount;
        polygon->TM = now;
        ++dropped;
        break;
      }
    }
  }
  first->TM = now;
  RefreshArcLabelAnchor(a1);
  OnArcChanged(a1, 0);
  SetModified(1);
  return a1;
}

int OrvLayer::JoinArcsAtAllNodes(int mode, int dropFromPolygons) {
  int joins = 0;
  for (int v = 1; v <= GetCount(kOrvKindNode, 1); ++v) {
    const OrvNodeRecord* node = GetNode(v, 0);
    if (node == nullptr || node->ArcCount != 2 || node->Arcs == nullptr || node->Arcs[0] == -node->Arcs[1]) continue;
    if (JoinArcsAtNode(v, mode, dropFromPolygons) != 0) ++joins;
  }
  return joins;
}

int OrvLayer::MergeNodes(int keep, int remove, int join, int mode) {
  const int result = MergeNodes(keep, remove);
  if (result < 0) return result;
  return join ? JoinArcsAtNode(keep, mode, 0) : 0;
}
