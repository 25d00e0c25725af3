#include "render/paint/point_symbols.h"

#include <algorithm>
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr int kCellCount = 4096;
constexpr int kRealType = 4, kBoolType = 5, kNumericType = 9, kIntegerType = 1;
constexpr int kAlphaType = 10, kColorType = 12, kTextSizeType = 13, kRotationType = 16;

int CellOf(const POINT& p) { return ((p.x >> 4) & 63) | (((p.y >> 4) & 63) << 6); }

}  // namespace

void FindSymbolFieldRoles(OrvDb* table, const std::vector<uint8_t>& flagsIn, SymbolFieldRoles* roles) {
  *roles = SymbolFieldRoles();
  if (table == nullptr) return;
  std::vector<uint8_t> flags = flagsIn;
  const int n = std::min(table->GetFieldCount(), static_cast<int>(flags.size()));
  // The class code is judged on the field's own type; the other roles on
  // the type a linked field finally refers to.
  auto ownType = [&](int i, int normalised) { return table->GetCellType(i, normalised, 1); };
  auto linkedType = [&](int i, int normalised) { return table->GetCellType(i, normalised, 10); };
  // First pass: render keys of integer class, sub-keys by type (the last
  // field of a type wins).
  for (int i = 0; i < n; ++i) {
    if ((flags[i] & 1) && (ownType(i, 1) == kIntegerType || ownType(i, 0) == kNumericType)) {
      roles->classField = i;
      flags[i] = 0;
      continue;
    }
    if ((flags[i] & 2) == 0) continue;
    const int raw = linkedType(i, 0), norm = linkedType(i, 1);
    if (raw == kAlphaType) {
      if (roles->alphaField >= 0) continue;
      roles->alphaField = i;
    } else if (norm == kRealType || raw == kNumericType) {
      roles->sizeField = i;
    } else if (raw == kRotationType) {
      roles->angleField = i;
    } else if (norm == kBoolType) {
      roles->maskField = i;
    } else if (raw == kColorType) {
      roles->colorField = i;
    } else if (raw == kTextSizeType) {
      roles->textSizeField = i;
    } else {
      continue;
    }
    flags[i] = 0;
  }
  // Second pass: a real render key as the class code, then any field left
  // fills a role still open.
  for (int i = 0; i < n; ++i) {
    if (flags[i] == 0) continue;
    if ((flags[i] & 1) && ownType(i, 1) == kRealType && roles->classField < 0) {
      roles->classField = i;
      flags[i] = 0;
      continue;
    }
    const int raw = linkedType(i, 0), norm = linkedType(i, 1);
    int* role = nullptr;
    if (raw == kAlphaType) role = &roles->alphaField;
    else if (norm == kRealType) role = &roles->sizeField;
    else if (raw == kRotationType) role = &roles->angleField;
    else if (norm == kBoolType) role = &roles->maskField;
    else if (raw == kColorType) role = &roles->colorField;
    else if (raw == kTextSizeType) role = &roles->textSizeField;
    if (role != nullptr && *role < 0) {
      *role = i;
      flags[i] = 0;
    }
  }
}

void DupCheckGrid::Init(bool on) {
  cells_.clear();
  range_ = QyGetProfileInt(u"SystemEnvMgr", u"DupCheckRange", 4);
  if (on) cells_.resize(kCellCount);
}

int DupCheckGrid::TestAndAdd(const POINT& p) {
  if (cells_.empty()) return 0;
  std::vector<POINT>& cell = cells_[static_cast<size_t>(CellOf(p))];
  for (const POINT& q : cell)
    if (std::abs(q.x - p.x) + std::abs(q.y - p.y) <= range_) return 1;
  if (cell.size() == cell.capacity()) cell.reserve(cell.capacity() * 2 + 10);
  cell.push_back(p);
  return 0;
}

void DupCheckGrid::Reset() {
  for (std::vector<POINT>& cell : cells_) cell.clear();
}
