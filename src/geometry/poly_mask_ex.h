// Trapezoid scan engine over integer polygons and its consumers: the base
// walks the polygon band by band and hands each trapezoid between two active
// edges to OnSpan; PolyMaskToPnt gathers trapezoid centres to pick a label
// point by keypad position; PolyMaskBuf fills a 1-bit cell mask.
//
// Input conventions are those of PolyMaskOp: integer points, flag bytes of 1
// separating rings, implicit ring closure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/qy_rect.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_geom_base.h"

class PolyMaskExBase {
 public:
  PolyMaskExBase() = default;
  virtual ~PolyMaskExBase() = default;

  // Walks all bands, calling OnSpan for each pair of active edges; stops at
  // the first negative answer. Always 0.
  int Scan(const tagPOINT* points, const uint8_t* flags, int n);

  // One trapezoid: rows yTop..yBottom, the left and right x at the top and at
  // the bottom. Negative stops the walk. The base ignores it.
  virtual int OnSpan(int32_t yTop, int32_t yBottom, double leftTop, double rightTop, double leftBottom,
                     double rightBottom);

 protected:
  std::vector<PolyMaskEdge> edges_;
  std::vector<const tagPOINT*> vertices_;
  std::vector<uint8_t> zeroFlags_;
};

class PolyMaskToPnt : public PolyMaskExBase {
 public:
  // Modes: 0 centre, 1 to 9 keypad positions, 10 quick search.
  static constexpr int32_t kQuickSearch = 10;

  PolyMaskToPnt() = default;

  int OnSpan(int32_t yTop, int32_t yBottom, double leftTop, double rightTop, double leftBottom,
             double rightBottom) override;

  // 1 and a point inside the polygon chosen by mode (z = 1.0), or 0 (z = 0).
  int FindPoint(const tagPOINT* points, const uint8_t* flags, int n, int32_t mode, _FPOINT* out,
                const tagRECT* clip);
  // As FindPoint for a floating-point polygon, mapped onto at least 1e7 units
  // each way (or the given minimum scales).
  int FindPointD(const _FPOINT* points, const uint8_t* flags, int n, int32_t mode, _FPOINT* out,
                 const QyDRect* clip, double minScaleX, double minScaleY);
  // The recorded centre nearest the mode's target in the centres' bounds.
  int ChoosePoint(_FPOINT* out);

  const std::vector<_FPOINT>& Centres() const { return centres_; }
  // Whether the trapezoids are recorded as rings too (on by default); a
  // caller that wants only the point turns it off.
  void SetKeepRings(bool keep) { keepRings_ = keep; }
  // The recorded trapezoids (or their clipped parts) as closed rings.
  size_t RingCount() const { return ringEnds_.size(); }
  std::span<const _FPOINT> Ring(size_t index) const;

 protected:
  // Forgets the recorded centres and rings, keeping their room for the next
  // polygon.
  void ClearRecorded(int n);
  void AddRing(const _FPOINT* points, size_t count);

  int32_t mode_ = 0;
  bool keepRings_ = true;
  const tagRECT* clip_ = nullptr;
  std::vector<_FPOINT> centres_;
  // The rings one after another; ringEnds_[i] is one past ring i's last point.
  std::vector<_FPOINT> ringPoints_;
  std::vector<uint32_t> ringEnds_;
  std::vector<_FPOINT> clipped_;
  std::vector<tagPOINT> grid_;
};

class PolyMaskBuf : public PolyMaskToPnt {
 public:
  PolyMaskBuf() = default;

  int OnSpan(int32_t yTop, int32_t yBottom, double leftTop, double rightTop, double leftBottom,
             double rightBottom) override;

  // ORs the polygon's cells into the mask (row r at byte r * stride, most
  // significant bit first). With a label output, trapezoid centres inside the
  // clip (or the whole mask) are gathered and one is chosen. 1 when a cell was
  // set (and, with a label output, a centre was found).
  int Fill(const tagPOINT* points, const uint8_t* flags, int n, int width, int height, int stride, uint8_t* mask,
           _FPOINT* label, const tagRECT* clip);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  uint8_t* mask_ = nullptr;
  int32_t collect_ = 0;
  int32_t drawn_ = 0;
};
