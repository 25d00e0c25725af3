// The spatial covers a layer keeps: one quadtree cover per slot of the
// arcs, nodes, polygons and points, built on request and deleted whenever
// its kind is cleared.
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

// Slot 0 to 3 of kinds 1 to 4, else -1.
int CoverSlot(int kind) { return kind >= 1 && kind <= 4 ? OrvLayerKindSlot(kind) : -1; }

}  // namespace

OrvLayerCoverQuad* OrvLayer::GetCover(int kind) const {
  const int slot = CoverSlot(kind);
  if (slot < 0 || m_covers[slot] == nullptr || !m_covers[slot]->IsKind(kind)) return nullptr;
  return m_covers[slot];
}

OrvLayerCoverQuad* OrvLayer::BuildCover(int kind, int option) {
  const int slot = CoverSlot(kind);
  if (slot < 0) return nullptr;
  DeleteCover(kind);
  auto* cover = new OrvLayerCoverQuad();
  cover->Build(this, kind, option);
  m_covers[slot] = cover;
  return cover;
}

void OrvLayer::DeleteCover(int kind) {
  if (kind == 0) {
    for (OrvLayerCoverQuad*& cover : m_covers) {
      delete cover;
      cover = nullptr;
    }
    return;
  }
  const int slot = CoverSlot(kind);
  if (slot < 0) return;
  delete m_covers[slot];
  m_covers[slot] = nullptr;
}
