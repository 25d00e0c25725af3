/*
 * Settles how a point symbol is drawn before it reaches the device. Field types decide which
 * attribute column feeds which part of the symbol, a pattern copy can be switched to a generated
 * QR bitmap, device positions are checked against those already taken, and sizes are held between
 * limits. The grid and the limits keep state between calls, so their Init has to run before their
 * answers mean anything; the two free functions work only on what they are handed. Sizes here are
 * device pixels, converted from millimetres through the dpi.
 */
#include "render/paint/point_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_le.h"
#include "foundation/qy_profile_values.h"
#include "render/decor/qr_encoder.h"
#include "render/paint/orv_paint_state.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kCellCount = 4096;
constexpr int kRealType = 4, kBoolType = 5, kNumericType = 9, kIntegerType = 1;
constexpr int kAlphaType = 10, kColorType = 12, kTextSizeType = 13, kRotationType = 16;

// Six bits of column and six of row give 0 to 4095, matching kCellCount. Point (100, 40) is column
// 6, row 2, so cell 6 + 2 * 64 = 134. The masks keep negative coordinates in range too.
int CellOf(const POINT& p) { return ((p.x >> 4) & 63) | (((p.y >> 4) & 63) << 6); }

}  // namespace

void FindSymbolFieldRoles(OrvDb* table, const std::vector<uint8_t>& flagsIn, SymbolFieldRoles* roles) {
  *roles = SymbolFieldRoles();
  if (table == nullptr) return;
  // A working copy, because a flag is set to 0 once its field is taken; that is how the second
  // pass knows what is left.
  std::vector<uint8_t> flags = flagsIn;
  const int n = std::min(table->GetFieldCount(), static_cast<int>(flags.size()));
  // The class code is judged on the field's own type; the other roles on
  // the type a linked field finally refers to.
  auto ownType = [&](int i, int normalised) { return table->GetCellType(i, normalised, 1); };
  auto linkedType = [&](int i, int normalised) { return table->GetCellType(i, normalised, 10); };
  // First pass: render keys of integer class, sub-keys by type (the last
  // field of a type wins).
  for (int i = 0; i < n; ++i) {
    // Tested before the sub-key bit, so a field with both bits and an integer type becomes the
    // class code and is not considered for another role.
    if ((flags[i] & 1) && (ownType(i, 1) == kIntegerType || ownType(i, 0) == kNumericType)) {
      roles->classField = i;
      flags[i] = 0;
      continue;
    }
    if ((flags[i] & 2) == 0) continue;
    const int raw = linkedType(i, 0), norm = linkedType(i, 1);
    if (raw == kAlphaType) {
      // Alpha differs from the other roles: the first field keeps it, and a later one leaves its
      // flag set.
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
    // Runs only while no class field is known, so an integer key from the first pass is never
    // displaced by a real one.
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
    // Open roles only: here the first field in order wins, and choices of the first pass stand.
    if (role != nullptr && *role < 0) {
      *role = i;
      flags[i] = 0;
    }
  }
}

// Clearing before the resize drops points of an earlier run. The range is read even when the grid
// stays off.
void DupCheckGrid::Init(bool on) {
  cells_.clear();
  range_ = QyGetProfileInt(u"SystemEnvMgr", u"DupCheckRange", 4);
  if (on) cells_.resize(kCellCount);
}

int DupCheckGrid::TestAndAdd(const POINT& p) {
  if (cells_.empty()) return 0;
  // A duplicate is not stored, so a chain of close points is measured from the last one kept and
  // does not creep along.
  if (Covers(p)) return 1;
  std::vector<POINT>& cell = cells_[static_cast<size_t>(CellOf(p))];
  // Grows in steps of 10, 30, 70 and so on, which spares a busy cell many small reallocations.
  if (cell.size() == cell.capacity()) cell.reserve(cell.capacity() * 2 + 10);
  cell.push_back(p);
  return 0;
}

bool DupCheckGrid::Covers(const POINT& p) const {
  if (cells_.empty()) return false;
  // With range 4, (18, 20) and (20, 22) share a cell and are 2 + 2 = 4 apart, so the second is
  // covered.
  for (const POINT& q : cells_[static_cast<size_t>(CellOf(p))])
    if (std::abs(q.x - p.x) + std::abs(q.y - p.y) <= range_) return true;
  return false;
}

void DupCheckGrid::Reset() {
  // Empties the cells but keeps their number, so the grid stays on.
  for (std::vector<POINT>& cell : cells_) cell.clear();
}

void SymbolSizeLimits::Init(const SymbolSizeBlock* block, int dpi, int symSizeCtrl) {
  min_ = max_ = 0;
  // Mode -1 is what switches a limit off in Classify; it stays for a missing block and for a limit
  // of 0 or less.
  minMode_ = maxMode_ = -1;
  symSizeCtrl_ = symSizeCtrl;
  if (block == nullptr || block->size != 96) return;
  if (block->minimum > 0) {
    // Millimetres to pixels: 10 mm at 96 dpi gives 37.8 + 0.5 = 38.3, kept as a fraction.
    min_ = block->minimum / 25.4 * dpi + 0.5;
    minMode_ = block->hideBelowMinimum ? 1 : 0;
  }
  if (block->maximum > 0) {
    max_ = block->maximum / 25.4 * dpi + 0.5;
    maxMode_ = block->hideAboveMaximum ? 1 : 0;
  }
}

int SymbolSizeLimits::Classify(double w, double h, double* limit) const {
  const bool diagonal = symSizeCtrl_ == 1;
  // Dividing by the root of 2 makes a square measure its own side; 30 x 40 measures 50 / 1.414 =
  // 35.4.
  const double D = diagonal ? std::sqrt(w * w + h * h) / std::sqrt(2.0) : 0;
  // The minimum is tested first and wins if both limits are broken. *limit is written only when
  // one is.
  if (minMode_ != -1 && (diagonal ? min_ > D : (min_ > w && min_ > h))) {
    *limit = min_;
    return minMode_ == 1 ? kHide : kEnlarged;
  }
  if (maxMode_ != -1 && (diagonal ? D > max_ : (w > max_ && h > max_))) {
    *limit = max_;
    return maxMode_ == 1 ? kHide : kShrunk;
  }
  return kUnchanged;
}

namespace {

long RoundHalfAway(double v) { return static_cast<long>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

int SymbolSizeLimits::ApplyToRect(RECT* rect, double* zoom, PntPat* pattern) const {
  const double w = rect->right - rect->left, h = rect->bottom - rect->top;
  double limit = 0;
  const int answer = Classify(w, h, &limit);
  // Nothing has been changed at this point, so the caller must look at the answer to tell a hidden
  // symbol from an unchanged one.
  if (answer == kHide || answer == kUnchanged) return answer;
  const double q = symSizeCtrl_ == 1 ? limit / (std::sqrt(w * w + h * h) / std::sqrt(2.0)) : limit / w;
  *zoom *= q;
  // The factors take the same q as the rectangle, so pattern and outline stay in step.
  pattern->Factor = static_cast<float>(pattern->Factor * q);
  pattern->HeightFactor = static_cast<float>(pattern->HeightFactor * q);
  if (symSizeCtrl_ == 1) {
    // Scaled about its centre.
    const int cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
    rect->left = RoundHalfAway(cx - w * q / 2);
    rect->right = RoundHalfAway(cx + w * q / 2);
    rect->top = RoundHalfAway(cy - h * q / 2);
    rect->bottom = RoundHalfAway(cy + h * q / 2);
  } else {
    // Brought to the limit by its width, the height in proportion.
    const int side = static_cast<int>(limit);
    // The centre needs the old right edge, so left is set first and right follows from it. For 0
    // to 80 wide, 60 high and a limit of 40, this gives 20 to 60 across and, with height 30, 15 to
    // 45 down.
    rect->left = (rect->left + rect->right) / 2 - side / 2;
    rect->right = rect->left + side;
    const int height = static_cast<int>(h / w * limit + 0.5);
    rect->top = (rect->top + rect->bottom) / 2 - height / 2;
    rect->bottom = rect->top + height;
  }
  return answer;
}

int SymbolSizeLimits::ApplyToSize(double* width, double* height, double* zoom) const {
  const double w = *width, h = *height;
  double limit = 0;
  const int answer = Classify(w, h, &limit);
  if (answer == kHide || answer == kUnchanged) return answer;
  if (symSizeCtrl_ == 1) {
    const double q = limit / (std::sqrt(w * w + h * h) / std::sqrt(2.0));
    *width = w * q;
    *height = h * q;
    *zoom *= q;
    return kEnlarged;  // enlarged, or shrunk through the diagonal
  }
  *zoom *= limit / w;
  *height = h / w * limit;
  *width = limit;
  return answer;
}

int ApplyQrPattern(OrvDb* table, int record, PntPat* copy, double* size, PackedDib** code) {
  *code = nullptr;
  if (table == nullptr || copy->PatternData == nullptr) return 0;
  const std::u16string_view caption(copy->Caption);
  bool extended = true;
  // The longer key is looked for first, so it decides when a caption holds both.
  size_t at = caption.find(u"QRCodeEx=");
  size_t keyLength = 9;
  if (at == std::u16string_view::npos) {
    extended = false;
    at = caption.find(u"QRCode=");
    keyLength = 7;
  }
  if (at == std::u16string_view::npos) return 0;
  // Everything after the key is the field name, up to the end of the caption.
  const std::u16string name(caption.substr(at + keyLength));
  const int field = table->FindField(name.c_str());
  if (field < 0) return 0;
  char16_t text[1025] = {};
  table->GetCellText(field, record, text, 1025, 1);
  if (text[0] == 0) return 0;
  PackedDib* dib = EncodeQrSymbolToDib(text, 2, 2);
  if (dib == nullptr) return -1;
  // Reads the width from the template's bitmap header, so it must come before PatternData is
  // pointed at the code.
  const int templateWidth = orv_le::GetI32(copy->PatternData + 4);
  const double ratio = static_cast<double>(templateWidth) / dib->biWidth;
  *size = 0;
  // 12.5 mm is 47.2 pixels at 96 dpi; a code 50 pixels wide therefore scales the factor by 0.945.
  copy->Factor = static_cast<float>(copy->Factor * (12.5 / 25.4 * 96) / dib->biWidth);
  // The copy now borrows the bitmap that *code hands to the caller, so it must not be drawn from
  // after that is freed.
  copy->PatternData = reinterpret_cast<uint8_t*>(dib);
  copy->PatternSize = static_cast<uint32_t>(sizeof(BITMAPINFOHEADER) + dib->biSizeImage);
  if (extended) {
    // A template 100 wide and a code 50 wide give ratio 2, moving a hot spot at 40 to 20.
    copy->Spot.x /= ratio;
    copy->Spot.y /= ratio;
  } else {
    copy->Spot.x = dib->biWidth / 2;
    copy->Spot.y = dib->biHeight / 2;
  }
  *code = dib;
  return 1;
}
