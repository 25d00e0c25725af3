// Helpers of the point pass: which attribute fields restyle a point's
// symbol, and the grid that skips points drawn within a few pixels of an
// earlier one.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

class OrvDb;
struct PntPat;
struct SymbolSizeBlock;

// Seven field indices of a point table, -1 when absent.
struct SymbolFieldRoles {
  int classField = -1;
  int sizeField = -1;
  int angleField = -1;
  int maskField = -1;
  int colorField = -1;
  int textSizeField = -1;
  int alphaField = -1;
};

// Render-flag bytes (one per field: bit 0 render key, bit 1 sub-key) to roles.
void FindSymbolFieldRoles(OrvDb* table, const std::vector<uint8_t>& flags, SymbolFieldRoles* roles);

// A bitmap pattern whose caption holds "QRCodeEx=" (else "QRCode=") followed
// by a field name is drawn as a QR Code of the record's value in that field,
// 12.5 mm wide at factor 1: the copy takes the code's bitmap, its factor and
// hot spot ("QRCode=": the code's centre; "QRCodeEx=": the template's hot
// spot scaled to the code), and the point's size value is cleared.
// Answers 1 with *code set (freed with std::free after drawing), 0 when the
// template is drawn unchanged (no such caption, no such field, an empty
// value), -1 when the value cannot be encoded (the pattern is skipped).
int ApplyQrPattern(OrvDb* table, int record, PntPat* copy, double* size, PackedDib** code);

// Device points already drawn, by 16-pixel square (wrapping every 1024
// pixels); a point within the range (|dx| + |dy|) of one in its own square
// is a duplicate.
class DupCheckGrid {
 public:
  // Reads "DupCheckRange" (section "SystemEnvMgr", default 4) and makes the
  // cells when on; off leaves a grid without cells.
  void Init(bool on);
  // 1 for a duplicate (nothing stored), 0 when stored.
  int TestAndAdd(const POINT& p);
  // Whether TestAndAdd would answer 1 for p (nothing is stored).
  bool Covers(const POINT& p) const;
  void Reset();
  bool IsOn() const { return !cells_.empty(); }
  int Range() const { return range_; }

 private:
  int range_ = 4;
  std::vector<std::vector<POINT>> cells_;
};

// The smallest and largest size a point symbol is drawn at: a symbol beyond
// a limit is hidden or brought to the limit. With "SymSizeCtrl" 1 a symbol
// is measured by its diagonal over the square root of 2, else a symbol is
// too small when both sides are below the minimum (too large when both are
// above the maximum) and is brought to the limit by its width.
class SymbolSizeLimits {
 public:
  enum Answer { kHide = -1, kUnchanged = 0, kEnlarged = 1, kShrunk = 2 };
  // No block (or one whose size word is not 96): no limits.
  void Init(const SymbolSizeBlock* block, int dpi, int symSizeCtrl);
  // A vector symbol's device rectangle: on a change the rectangle, the zoom
  // and the pattern's factors are scaled.
  int ApplyToRect(RECT* rect, double* zoom, PntPat* pattern) const;
  // A bitmap's device width and height: on a change they and the zoom are.
  int ApplyToSize(double* width, double* height, double* zoom) const;

 private:
  // Which limit a symbol of w x h pixels breaks (the answer) and its value.
  int Classify(double w, double h, double* limit) const;
  double min_ = 0, max_ = 0;
  int minMode_ = -1, maxMode_ = -1;  // -1 no limit, 0 clamp, 1 hide
  int symSizeCtrl_ = 0;
};
