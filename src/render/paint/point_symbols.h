// Helpers of the point pass: which attribute fields restyle a point's
// symbol, and the grid that skips points drawn within a few pixels of an
// earlier one.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"

class OrvDb;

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
  void Reset();
  bool IsOn() const { return !cells_.empty(); }
  int Range() const { return range_; }

 private:
  int range_ = 4;
  std::vector<std::vector<POINT>> cells_;
};
