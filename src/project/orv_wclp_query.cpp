// The two queries of a point-cloud layer: a view volume (nodes culled by
// their boxes carried through the view matrix against the clip box) and an
// x/y rectangle. Each runs a counting pass, so that the output lists are
// reserved once, and then the delivering pass; the cancel flag is tested
// between nodes and between points.
#include <algorithm>

#include "project/orv_wclp.h"
#include "project/orv_wclp_point_store.h"

namespace {


// The box is min x, max x, min y, max y, min z, max z. Each side has its own bit, so two points
// with a common bit lie beyond the same side; a point on the border counts as inside.
int ClipOutCode(const double p[3], const double box[6]) {
  int code = 0;
  if (p[0] < box[0]) code |= 1;
  else if (p[0] > box[1]) code |= 2;
  if (p[1] < box[2]) code |= 4;
  else if (p[1] > box[3]) code |= 8;
  if (p[2] < box[4]) code |= 16;
  else if (p[2] > box[5]) code |= 32;
  return code;
}


// The leaf's points in place when the store holds them in one piece, else
// copied into the holder.
const OrvWClp::Point* LeafPoints(const OrvWClp::Node* node, std::vector<OrvWClp::Point>& holder) {
  const OrvWClpPointStore* store = node->GetLayer()->GetPointStore();
  if (!store || node->GetCount() < 1) return nullptr;
  const uint64_t bytes = static_cast<uint64_t>(node->GetCount()) * kOrvWClpPointSize;
  // A block with free slots ends in a 4-byte word, so the block after it can start at an address
  // unfit for the doubles of a point; such a block is copied. A pointer into the store holds only
  // until the store grows.
  if (const uint8_t* data = store->Data(static_cast<uint64_t>(node->GetBlockOffset()), bytes))
    if (reinterpret_cast<uintptr_t>(data) % alignof(OrvWClp::Point) == 0)
      return reinterpret_cast<const OrvWClp::Point*>(data);
  // The returned pointer refers to the caller's holder, which must outlive its use.
  holder = node->ReadPoints();
  return holder.empty() ? nullptr : holder.data();
}

void DeliverCloudPoint(const OrvWClp::Point& point, std::vector<OrvWClp::Vertex>* vertices,
             std::vector<OrvWClp::Colour>* colours) {
  if (vertices)
    vertices->push_back({static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)});
  // Colour bytes are scaled to 0 to 1, so 51 becomes 0.2.
  if (colours)
    colours->push_back({point.red / 255.0f, point.green / 255.0f, point.blue / 255.0f, 1.0f});
}

}  // namespace

// Depends on m_viewMatrix, which Query assigns before its passes. The tests lean towards visible:
// a box wrongly kept costs time, while one wrongly dropped would lose points.
bool OrvWClp::IsVisible(const double b[6]) const {
  // (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0), then the same at z1.
  const double corners[8][3] = {{b[0], b[1], b[4]}, {b[0], b[3], b[4]}, {b[2], b[3], b[4]}, {b[2], b[1], b[4]},
                                {b[0], b[1], b[5]}, {b[0], b[3], b[5]}, {b[2], b[3], b[5]}, {b[2], b[1], b[5]}};
  double moved[8][3];
  int codes[8];
  for (int i = 0; i < 8; ++i) {
    m_viewMatrix.TransformPoint(corners[i][0], corners[i][1], corners[i][2], moved[i]);
    codes[i] = ClipOutCode(moved[i], m_clipBox);
    if (codes[i] == 0) return true;
  }
  // Two corners with no common bit are not beyond one same side, so the line between them may
  // cross the clip box. Codes 1 and 2, left and right of it, are enough to keep the node.
  for (int i = 0; i < 8; ++i)
    for (int k = i + 1; k < 8; ++k)
      if ((codes[i] & codes[k]) == 0) return true;
  // All pairs can share a bit without one bit common to all: codes 5, 20 and 17 share 4, 16 and 1
  // in turn. The clip corners are therefore tested against the box around the moved corners.
  double box[6] = {moved[0][0], moved[0][0], moved[0][1], moved[0][1], moved[0][2], moved[0][2]};
  for (int i = 1; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) {
      box[2 * axis] = std::min(box[2 * axis], moved[i][axis]);
      box[2 * axis + 1] = std::max(box[2 * axis + 1], moved[i][axis]);
    }
  for (const auto& corner : m_clipCorners)
    if (ClipOutCode(corner, box) == 0) return true;
  return false;
}

// Counts every point of each visible leaf and knows nothing of the stride, so it gives an upper
// limit for DeliverPass.
int64_t OrvWClp::CountPass(const Node* node) const {
  if (GetCancel() || !IsVisible(node->GetBounds())) return 0;
  if (!node->HasChildren()) return node->GetCount();
  int64_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    if (GetCancel()) return 0;
    sum += CountPass(node->GetChild(i));
  }
  return sum;
}

int64_t OrvWClp::DeliverPass(const Node* node, std::vector<Vertex>* vertices, std::vector<Colour>* colours,
                             int step) const {
  if (GetCancel() || !IsVisible(node->GetBounds())) return 0;
  if (node->HasChildren()) {
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i) {
      if (GetCancel()) return 0;
      sum += DeliverPass(node->GetChild(i), vertices, colours, step);
    }
    return sum;
  }
  std::vector<Point> holder;
  const Point* points = LeafPoints(node, holder);
  if (!points) return 0;
  int64_t delivered = 0;
  // The stride starts anew in each leaf, so every visible leaf with readable points gives at least
  // its first. Ten points with step 4 deliver indices 0, 4 and 8.
  for (int64_t i = 0; i < node->GetCount(); i += step) {
    // The leaf then answers 0, though points it has already delivered stay in the lists.
    if (GetCancel()) return 0;
    DeliverCloudPoint(points[i], vertices, colours);
    ++delivered;
  }
  return delivered;
}

int64_t OrvWClp::Query(const QyTransform3D::Matrix4& matrix, int rootIndex, std::vector<Vertex>* vertices,
                       std::vector<Colour>* colours, int stride) {
  m_viewMatrix.Assign(matrix);
  const Node* root = nullptr;
  // Index 0 or below means the main root, and 1 means m_subRoots[0]. An index past the end returns
  // 0 with the lists untouched.
  if (rootIndex <= 0) root = m_mainRoot.get();
  else if (rootIndex - 1 < static_cast<int>(m_subRoots.size())) root = m_subRoots[static_cast<size_t>(rootIndex - 1)].get();
  if (!root) return 0;
  // Clears what an earlier cancel left behind, as both passes would otherwise return at once.
  SetCancel(0);
  const int64_t total = CountPass(root);
  if (!vertices && !colours) return total;
  if (vertices) {
    vertices->clear();
    vertices->reserve(static_cast<size_t>(total));
  }
  if (colours) {
    colours->clear();
    colours->reserve(static_cast<size_t>(total));
  }
  // A step of 0 would keep the leaf loop at the same index for ever, so 0 and negative strides
  // become 1.
  return DeliverPass(root, vertices, colours, stride > 0 ? stride : 1);
}

int64_t OrvWClp::CountRect(const Node* node, const Rect& rect) const {
  if (GetCancel()) return 0;
  const double* box = node->GetBounds();
  // Opposite corners with a common bit put the whole rectangle beyond one side of the node. For a
  // node from x 0 to 10, a rectangle from 12 to 15 is dropped, while one from -5 to 15 is kept.
  // This needs min not above max; z plays no part.
  if ((OrvWClp::Node::OutCode(rect.minX, rect.minY, box) & OrvWClp::Node::OutCode(rect.maxX, rect.maxY, box)) != 0) return 0;
  // A leaf that passes the box test counts in full, even if few of its points lie in the
  // rectangle.
  if (!node->HasChildren()) return node->GetCount();
  int64_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    if (GetCancel()) return 0;
    sum += CountRect(node->GetChild(i), rect);
  }
  return sum;
}

int64_t OrvWClp::DeliverRect(const Node* node, const Rect& rect, std::vector<Vertex>* vertices,
                             std::vector<Colour>* colours, int step) const {
  if (GetCancel()) return 0;
  const double* box = node->GetBounds();
  if ((OrvWClp::Node::OutCode(rect.minX, rect.minY, box) & OrvWClp::Node::OutCode(rect.maxX, rect.maxY, box)) != 0) return 0;
  if (node->HasChildren()) {
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i) {
      if (GetCancel()) return 0;
      sum += DeliverRect(node->GetChild(i), rect, vertices, colours, step);
    }
    return sum;
  }
  std::vector<Point> holder;
  const Point* points = LeafPoints(node, holder);
  if (!points) return 0;
  const double area[4] = {rect.minX, rect.minY, rect.maxX, rect.maxY};
  int64_t delivered = 0;
  for (int64_t i = 0; i < node->GetCount(); i += step) {
    if (GetCancel()) return 0;
    // The stride picks the index before this test, so with step 4 a leaf of ten points has only 0,
    // 4 and 8 examined, and those outside are not replaced by neighbours.
    if (OrvWClp::Node::OutCode(points[i].x, points[i].y, area) != 0) continue;
    DeliverCloudPoint(points[i], vertices, colours);
    ++delivered;
  }
  return delivered;
}

int64_t OrvWClp::QueryRect(Node* node, const Rect& rect, std::vector<Vertex>* vertices,
                           std::vector<Colour>* colours, int stride) {
  if (!node) return 0;
  SetCancel(0);
  const int64_t total = CountRect(node, rect);
  // Without lists the answer is the count of whole leaves, which can exceed what a delivering call
  // returns for the same rectangle.
  if (!vertices && !colours) return total;
  if (vertices) {
    vertices->clear();
    vertices->reserve(static_cast<size_t>(total));
  }
  if (colours) {
    colours->clear();
    colours->reserve(static_cast<size_t>(total));
  }
  return DeliverRect(node, rect, vertices, colours, stride > 0 ? stride : 1);
}
