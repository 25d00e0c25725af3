// OrvWClp: a point-cloud layer of the project. Its points stay in two files
// side by side: the index file, whose path the project keeps (title,
// coordinate system, bounds and the quadtrees of nodes), and the point file,
// the index file's full name with ".cps" appended, holding the points of
// each leaf in one block of 32-byte records. Loading maps the point file
// privately: insertions change only the copy in memory, never the file.
//
// The layer also serves as the attribute object of a point-cloud folder,
// stored in the block form of every framework object: a block head of the
// point-cloud kind whose second text is the title.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "geometry/qy_transform3d.h"

class CFile;
class OrvBlockHeader;
class OrvWClpPointStore;

class OrvWClp : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static OrvBase* CreateObject() { return new OrvWClp(); }

  // One point record of the point file (32 bytes, little-endian).
  struct Point {
    double x = 0, y = 0, z = 0;
    uint8_t carried[2] = {};
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t carriedTail[3] = {};
  };
  // What a query delivers: single-precision coordinates and colours.
  struct Vertex {
    float x, y, z;
  };
  struct Colour {
    float red, green, blue, alpha;
  };
  // An x/y rectangle of the rectangle query.
  struct Rect {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
  };

  // A quadtree node: four children or none; a leaf keeps its points in one
  // block of the point store.
  class Node {
   public:
    // Deepest level a split may reach, and the leaf size that splits.
    static constexpr int kMaxLevel = 8;
    static constexpr int kSplitCount = 1024;

    Node(OrvWClp* layer, int level) : m_layer(layer), m_level(level) {}
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The pre-order record form: this node's 76-byte record, then, for a
    // node with children, its four subtrees; a leaf's points go to the end
    // of the point file. 1, or 0 when a write fails.
    virtual int Write(CFile* index, CFile* points);
    // Reads this node's record and its subtrees at the index file's
    // position: -1 when the record is short or damaged (marker not 1, level
    // not the one expected here, a leaf block outside the point file).
    virtual int Read(CFile* index);

    // Insertion of points inside the node's x/y box (borders included).
    int InsertPoint(const Point& point);
    int InsertPoints(std::vector<Point>& points);
    // Replaces the leaf's points with the list (splitting or moving the
    // block as needed); 0 for an empty list.
    int StorePoints(std::vector<Point>& points);
    // The leaf's points (none when the count is below 1).
    std::vector<Point> ReadPoints() const;

    int GetLevel() const { return m_level; }
    int64_t GetCount() const { return m_count; }
    int64_t GetCapacity() const { return m_capacity; }
    int64_t GetBlockOffset() const { return m_offset; }
    bool HasChildren() const { return m_children[0] != nullptr; }
    Node* GetChild(int index) const { return m_children[index].get(); }
    // minimum x, minimum y, maximum x, maximum y, minimum z, maximum z
    const double* GetBounds() const { return m_bounds; }
    void SetBounds(const double bounds[6]);
    OrvWClp* GetLayer() const { return m_layer; }
    // The Cohen-Sutherland code of (x, y) against (min x, min y, max x,
    // max y): 1 left, 2 right, 4 below, 8 above; 0 inside, borders included.
    static int OutCode(double x, double y, const double* box) {
      int code = 0;
      if (x < box[0]) code |= 1;
      else if (x > box[2]) code |= 2;
      if (y < box[1]) code |= 4;
      else if (y > box[3]) code |= 8;
      return code;
    }

   protected:
    friend class OrvWClp;
    bool IsInside(double x, double y) const;
    void Split();
    void WidenZ(double z);

    double m_bounds[6] = {};
    std::unique_ptr<Node> m_children[4];
    OrvWClp* m_layer;
    int32_t m_level;
    int64_t m_count = 0;
    int64_t m_capacity = 0;
    int64_t m_offset = 0;
  };

  // A quadtree root: the three root values of the index file, kept unread.
  class RootNode : public Node {
   public:
    explicit RootNode(OrvWClp* layer) : Node(layer, 0) {}
    int64_t rootValue = 0;
    double rootRealValue = 0;
    int32_t rootFlagValue = 1;
  };

  OrvWClp();
  ~OrvWClp() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // Loads the index file at path and its point file (path + ".cps"): 1, 0
  // for a rejected index, -1 when either file cannot be opened. The flags
  // are not used.
  int LoadIndex(const std::u16string& path, int flags);
  // The point file of an index file's path: the full name with ".cps".
  static std::u16string PointPathOf(const std::u16string& indexPath);
  int IsIndexLoaded() const { return m_indexLoaded ? 1 : 0; }

  // Insertion into the main quadtree; 0 without one.
  virtual int AddPoints(std::vector<Point>& points);
  virtual int AddPoint(const Point& point);

  // The points of every leaf of root rootIndex (0 or less the main root,
  // n the n-th sub-cloud) that the view matrix carries into the clip box,
  // every stride-th of a leaf; without lists only their count.
  int64_t Query(const QyTransform3D::Matrix4& matrix, int rootIndex, std::vector<Vertex>* vertices,
                std::vector<Colour>* colours, int stride);
  // The points of node's subtree inside the rectangle, every stride-th of a
  // leaf; without lists the count of the leaves' points the rectangle meets.
  int64_t QueryRect(Node* node, const Rect& rect, std::vector<Vertex>* vertices,
                    std::vector<Colour>* colours, int stride);

  RootNode* GetMainRoot() const { return m_mainRoot.get(); }
  int GetSubCloudCount() const { return static_cast<int>(m_subRoots.size()); }
  RootNode* GetSubCloud(int index) const { return m_subRoots[static_cast<size_t>(index)].get(); }
  // Makes the main root over the given bounds (a layer to be filled by
  // insertion); replaces any main root there was.
  RootNode* MakeMainRoot(const double bounds[6]);
  const double* GetCloudBounds() const { return m_cloudBounds; }
  const QyTransform3D::Matrix4& GetViewMatrix() const { return m_viewMatrix; }
  const double* GetClipBox() const { return m_clipBox; }
  OrvWClpPointStore* GetPointStore() const { return m_store.get(); }
  // A store for a layer filled by insertion (empty, owned by the layer).
  void MakeEmptyPointStore();

  // The cancel flag: non-zero stops the queries.
  void SetCancel(int32_t value) { m_cancel.store(value); }
  int32_t GetCancel() const { return m_cancel.load(); }

  // The tree writer's progress: the receiver is called with (points
  // written, points to write); a non-zero answer sets the cancel flag.
  using ProgressReceiver = std::function<int(int64_t written, int64_t toWrite)>;
  void SetWriteProgress(ProgressReceiver receiver, int64_t pointsToWrite);
  int64_t GetPointsWritten() const { return m_pointsWritten; }

  // The block form: read back as it was stored, so that an unchanged layer
  // writes the same bytes.
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;

 private:
  friend class Node;
  int ReadIndex(CFile* index);
  void ReportWritten(int64_t count);
  bool IsVisible(const double bounds[6]) const;
  int64_t CountPass(const Node* node) const;
  int64_t DeliverPass(const Node* node, std::vector<Vertex>* vertices, std::vector<Colour>* colours,
                      int step) const;
  int64_t CountRect(const Node* node, const Rect& rect) const;
  int64_t DeliverRect(const Node* node, const Rect& rect, std::vector<Vertex>* vertices,
                      std::vector<Colour>* colours, int step) const;

  std::unique_ptr<OrvBlockHeader> m_head;
  bool m_indexLoaded = false;
  double m_cloudBounds[6] = {};
  std::unique_ptr<RootNode> m_mainRoot;
  std::vector<std::unique_ptr<RootNode>> m_subRoots;
  QyTransform3D::Matrix4 m_viewMatrix;
  // minimum x, maximum x, minimum y, maximum y, minimum z, maximum z
  double m_clipBox[6] = {-1.1, 1.1, -1.1, 1.1, 0.01, 10.0};
  double m_clipCorners[8][3] = {};
  std::unique_ptr<OrvWClpPointStore> m_store;
  std::atomic<int32_t> m_cancel{0};
  ProgressReceiver m_progress;
  int64_t m_pointsWritten = 0;
  int64_t m_pointsToWrite = 0;
  int64_t m_lastReported = 0;
  int64_t m_skippedReports = 0;
};
