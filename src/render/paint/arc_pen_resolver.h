// Arc pen resolution: the per-call context of the arc stages (which arc, the
// palette, the arc table, the default pen, the side, the attribute fields
// that restyle a pen), the pen array and the stack-level order of stacked
// pens and point patterns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/symbology/symbol_records.h"

class OrvDb;
class RenderParams;
struct OrvArcRecord;

// Six field indices, -1 when absent.
struct ArcPenFieldRoles {
  int classField = -1;
  int widthField = -1;
  int colorField = -1;
  int boolField = -1;
  int spacingField = -1;
  int alphaField = -1;
};

// Render-flag bytes (one per field: bit 0 render key, bit 1 sub-key) to roles.
void FindArcPenFieldRoles(OrvDb* table, const std::vector<uint8_t>& flags, ArcPenFieldRoles* roles);

class ArcPenResolver {
 public:
  // Zeroes the arc and class fields, sets every role to -1, copies the default pen.
  void Init(RenderParams* palette, OrvDb* table, const ArcPen* defaultPen, int side, int defaultOnly, int noMark);
  void SetFieldRoles(const std::vector<uint8_t>& renderFlags);

  int arcNumber = 0;
  const OrvArcRecord* arc = nullptr;
  RenderParams* palette = nullptr;
  OrvDb* table = nullptr;
  int defaultOnly = 0;
  int side = 0;
  ArcPenFieldRoles roles;
  int noMark = 0;
  ArcPen defaultPen{};
  int classCode = 0;
};

// The pen array of the arc stages: n zeroed records.
// The most pens one arc resolves to.
constexpr int kArcPenStackCapacity = 100;

class _ArcPenStack {
 public:
  explicit _ArcPenStack(int n = 0) { Resize(n); }
  virtual ~_ArcPenStack() = default;
  void Resize(int n) { records_.assign(n > 0 ? static_cast<size_t>(n) : 0u, ArcPen{}); }
  ArcPen* At(int i) { return &records_[static_cast<size_t>(i)]; }
  ArcPen* Data() { return records_.data(); }

 private:
  std::vector<ArcPen> records_;
};

// Sort order of stacked records: stack level ascending; on equal levels the
// record at the higher address (stored later) first.
int CompareArcPenStackLevel(const ArcPen* a, const ArcPen* b);
int ComparePntPatStackLevel(const PntPat* a, const PntPat* b);
