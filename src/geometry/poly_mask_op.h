// Scan-line rasteriser of integer polygons: trapezoid rings for poly-polygon
// fills, 1-bit cell masks, and label points chosen from the horizontal spans.
//
// Input polygon: n integer points and optional flag bytes; an entry whose flag
// is 1 separates two rings instead of being a vertex. Every ring is closed
// implicitly. y is the row and grows with the row number. Rows are filled by
// the even-odd rule with crossings taken at y = row exactly.
//
// The operations keep work arrays in the object between calls; one object
// serves one caller at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"

// One active edge of the scan.
struct PolyMaskEdge {
  int32_t vertex;    // the vertex at which the edge entered the table
  int32_t neighbor;  // its other end
  double x;          // x at the current row (or at the top of the current band)
  double step;       // dx / dy, 0 for a horizontal edge
};

// One horizontal span of a row.
struct PolyMaskSpan {
  double left;
  double right;
  int32_t row;
};

// Trapezoid rings of ToTrapezoids (5 points each, the first repeated), grown
// by the rasteriser. The caller resets the counts before a new use.
struct PolyRingList {
  int32_t pointCount = 0;
  int32_t pointCapacity = 0;
  int32_t ringCount = 0;
  int32_t ringCapacity = 0;
  tagPOINT* points = nullptr;
  int32_t* ringSizes = nullptr;

  PolyRingList() = default;
  PolyRingList(const PolyRingList&) = delete;
  PolyRingList& operator=(const PolyRingList&) = delete;
  ~PolyRingList();
};

class PolyMaskOp {
 public:
  // Grid resolution of the floating-point forms when none is given, unless
  // the setting "PolyMask"/"DD" says otherwise.
  static constexpr int32_t kDefaultGridResolution = 8192;

  // Reads the grid resolution setting once.
  PolyMaskOp();
  virtual ~PolyMaskOp();

  // Keypad position (0 none, 1 to 9) and density level of PlacedPoint.
  void SetPlacement(int32_t position, int32_t level);

  // Appends the trapezoids of the polygon to the list, cut to the clip's rows
  // (its xs are not cut) and with the xs limited to the clamp's x1..x2 (only
  // together with a clip). Returns the list's ring count; 0 for no points or
  // n <= 2.
  int ToTrapezoids(const tagPOINT* points, const uint8_t* flags, int n, const tagRECT* clip,
                   const tagRECT* clamp, PolyRingList* out);

  // ORs the polygon's cells into the width x height mask (rows padded to
  // 16-bit words, most significant bit first). A label output receives the
  // middle of a wide span near the middle of the spans (z = 1.0). Returns 1
  // when at least one bit was set.
  int FillBits(const tagPOINT* points, const uint8_t* flags, int n, int width, int height, uint8_t* mask,
               _FPOINT* label, const tagRECT* clip);

  // A point well inside the polygon (x, y written). 0 when none was found,
  // with the middle of the first two entries as a fallback.
  int LabelPoint(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const tagRECT* clip);
  // A point placed by the stored keypad position and level; 0 and (0, 0) when
  // none was found.
  int PlacedPoint(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const tagRECT* clip);
  // As PlacedPoint, scanning flat shapes across (x and y exchanged).
  int PlacedPointInt(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const tagRECT* clip);

  // Floating-point polygons, mapped onto a grid of `resolution` cells (the
  // grid resolution when 256 or less) and retried at four times the resolution
  // up to 65536.
  int LabelPointD(const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const QyDRect* clip,
                  int32_t resolution);
  int PlacedPointD(const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const QyDRect* clip,
                   int32_t resolution);

  int32_t GridResolution() const { return gridResolution_; }

 private:
  enum class Sort { kShellSmall, kQuick };
  // Shared scan preparation: vertex list sorted by y. False when the input is
  // unusable or the work arrays cannot grow.
  bool Prepare(const tagPOINT* points, const uint8_t* flags, int n);
  // Applies the vertex events of sorted vertex k to the active edge table.
  void VertexEvent(int k);
  int32_t Prev(int v) const;
  int32_t Next(int v) const;
  PolyMaskEdge MakeEdge(int32_t v, int32_t neighbor) const;
  // The crossings of the current row in ascending order; advances every edge.
  void RowCrossings();
  bool AppendSpan(const PolyMaskSpan& span);
  int ChooseLabelPointD(bool placed, const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out,
                        const QyDRect* clip, int32_t resolution);

  // Work buffers kept between calls.
  std::vector<int32_t> vertices_;
  std::vector<PolyMaskEdge> edges_;
  std::vector<double> crossings_;
  int32_t capacity_ = 0;
  std::vector<PolyMaskSpan> spans_;
  int32_t spanCapacity_ = 0;
  int32_t position_ = 0;
  int32_t level_ = 0;
  int32_t gridResolution_ = kDefaultGridResolution;

  // The polygon of the current call.
  const tagPOINT* points_ = nullptr;
  const uint8_t* flags_ = nullptr;
  int n_ = 0;
  std::vector<uint8_t> zeroFlags_;
};

// The convex fast path shared with the trapezoid scan engine: with no flags,
// no clip, n <= 31 and a convex polygon, the mean of its points (a closing
// duplicate left out). 1 when it applied.
int PolyMaskConvexCentre(const tagPOINT* points, const uint8_t* flags, int n, const void* clip, _FPOINT* out);
int PolyMaskConvexCentreD(const _FPOINT* points, const uint8_t* flags, int n, const void* clip, _FPOINT* out);

// The ring neighbours of entry v (flags never null here): the entry before v,
// or the last vertex of v's ring when v starts the ring; the entry after v, or
// the first vertex of v's ring when v ends it.
int32_t PolyMaskPrevVertex(const uint8_t* flags, int n, int v);
int32_t PolyMaskNextVertex(const uint8_t* flags, int n, int v);
