// Arc pen resolution: which arc-pen records draw one arc, in which order,
// restyled by the arc's attribute fields; system pens for flagged arcs.
#include "render/paint/arc_pen_resolver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_tidy_round.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

constexpr uint32_t kSelectedBits = 0x1u | 0x20000u;
constexpr uint32_t kWhiteOut = 0x10000000u;

// Vector-symbol rectangle (x1, y1, x2, y2 in mm) of a pen's symbol block.
bool SymbolRect(const ArcPen& pen, double* y1, double* y2) {
  if (pen.VSymbol == nullptr || pen.VSymbolSize < 56) return false;
  double r[4];
  std::memcpy(r, pen.VSymbol + 8, sizeof r);
  *y1 = r[1];
  *y2 = r[3];
  return true;
}


}  // namespace

// Works on a copy of the flags and zeroes a field's byte once it has a role, so pass 2 cannot give
// that field a second one. Pass 1 takes fields whose flag and type agree; pass 2 fills roles still
// empty from what is left.
void FindArcPenFieldRoles(OrvDb* table, const std::vector<uint8_t>& flagsIn, ArcPenFieldRoles* roles) {
  *roles = ArcPenFieldRoles();
  if (table == nullptr) return;
  std::vector<uint8_t> flags = flagsIn;
  const int n = std::min(table->GetFieldCount(), static_cast<int>(flags.size()));
  // Pass 1.
  for (int i = 0; i < n; ++i) {
    const int norm = table->GetCellType(i, 1, 1), raw = table->GetCellType(i, 0, 1);
    if ((flags[i] & 1) && (norm == 1 || raw == 9)) {
      roles->classField = i;
      flags[i] = 0;
      continue;
    }
    if ((flags[i] & 2) == 0) continue;
    // The first alpha field wins, whereas a later width, colour or bool field replaces an earlier
    // one: with non-alpha sub-key fields 2 and 5 both of normalised type 4, widthField ends as 5.
    if (raw == kOrvFieldAlpha && roles->alphaField < 0) {
      roles->alphaField = i;
    } else if (norm == 4 || raw == 9) {
      roles->widthField = i;
    } else if (norm == kOrvFieldColor || raw == kOrvFieldColor) {
      roles->colorField = i;
    } else if (norm == 5 || raw == kOrvFieldBool) {
      roles->boolField = i;
    } else {
      // The byte stays set, so pass 2 sees this field again; a rotation field can get its spacing
      // role that way.
      continue;
    }
    flags[i] = 0;
  }
  // Pass 2.
  for (int i = 0; i < n; ++i) {
    if (flags[i] == 0) continue;
    const int norm = table->GetCellType(i, 1, 1), raw = table->GetCellType(i, 0, 1);
    if ((flags[i] & 1) && norm == 4 && roles->classField < 0) {
      roles->classField = i;
      flags[i] = 0;
      continue;
    }
    int* role = nullptr;
    if (raw == kOrvFieldAlpha) {
      if (roles->alphaField < 0) role = &roles->alphaField;
    } else if (norm == 4 || raw == 9) {
      if (roles->widthField < 0) role = &roles->widthField;
    } else if (norm == kOrvFieldColor || raw == kOrvFieldColor) {
      if (roles->colorField < 0) role = &roles->colorField;
    } else if (norm == 5 || raw == kOrvFieldBool) {
      if (roles->boolField < 0) role = &roles->boolField;
    } else if (raw == kOrvFieldRotation) {
      if (roles->spacingField < 0) role = &roles->spacingField;
    }
    if (role != nullptr) {
      *role = i;
      flags[i] = 0;
    }
  }
}

// Must run before SetFieldRoles, which reads the table stored here and whose result this call
// would reset. The palette and table are kept as pointers; the default pen is copied, though its
// VSymbol pointer still refers to the original's block.
void ArcPenResolver::Init(RenderParams* p, OrvDb* t, const ArcPen* pen, int s, int onlyDefault, int mark) {
  arcNumber = 0;
  arc = nullptr;
  classCode = 0;
  palette = p;
  table = t;
  side = s;
  defaultOnly = onlyDefault;
  noMark = mark;
  roles = ArcPenFieldRoles();
  if (pen != nullptr) {
    defaultPen = *pen;
  } else {
    defaultPen = ArcPen{};
  }
}

void ArcPenResolver::SetFieldRoles(const std::vector<uint8_t>& renderFlags) {
  FindArcPenFieldRoles(table, renderFlags, &roles);
}

// Answers 0 only for one and the same record, so two pens of equal StackOrder still have a fixed
// order and the unstable std::sort below cannot shuffle them.
int CompareArcPenStackLevel(const ArcPen* a, const ArcPen* b) {
  if (a->StackOrder != b->StackOrder) return a->StackOrder > b->StackOrder ? 1 : -1;
  if (a == b) return 0;
  return a > b ? -1 : 1;
}

int ComparePntPatStackLevel(const PntPat* a, const PntPat* b) {
  if (a->StackOrder != b->StackOrder) return a->StackOrder > b->StackOrder ? 1 : -1;
  if (a == b) return 0;
  return a > b ? -1 : 1;
}

namespace {

// A drawing copy of a palette pen carries no caption (it starts empty): the
// caption is two thirds of a record, and every arc drawn makes a copy.
void CopyPenWithoutCaption(ArcPen& to, const ArcPen& from) {
  static_assert(std::is_trivially_copyable_v<ArcPen> && std::is_standard_layout_v<ArcPen>);
  constexpr size_t start = offsetof(ArcPen, Range0);
  // Clearing the first caption unit is enough to make it read as empty. The bytewise copy starts
  // at Range0, so a member declared before Range0 would not be carried over.
  to.Caption[0] = 0;
  std::memcpy(reinterpret_cast<char*>(&to) + start, reinterpret_cast<const char*>(&from) + start,
              sizeof(ArcPen) - start);
}

}  // namespace

// Writes one arc's pens to the front of `pens` and returns how many, at least 1 on every path; the
// array must hold kArcPenStackCapacity records. System pens settle flagged arcs first, the default
// pen serves where no class pen can be found, and otherwise the class pens are filtered, ordered
// and restyled.
int OrvPaint::ResolveArcPens(ArcPen* pens, ArcPenResolver& r, int flags) {
  const uint32_t A = r.arc != nullptr ? r.arc->Flag : 0;
  const bool whiteOut = (A & kWhiteOut) != 0;
  const bool selected = (A & kSelectedBits) != 0;
  auto systemPen = [this](int code) -> const ArcPen* {
    return systemPalette != nullptr ? systemPalette->FindArcPen(code, 1, nullptr) : nullptr;
  };
  auto whiteOutColor = [this]() -> uint32_t {
    const PolBrush* b = systemPalette != nullptr ? systemPalette->FindPolBrush(200, 1, nullptr) : nullptr;
    return b != nullptr ? b->Color : 0xFFFFFFu;
  };
  auto setPen = [&](const ArcPen* pen) {
    if (pen != nullptr) {
      pens[0] = *pen;
    } else {
      pens[0] = ArcPen{};
    }
  };
  // Steps 1 and 2: system pens of flagged arcs.
  if (r.side == 0 && (A & 0x4)) {
    setPen(systemPen(102));
    if (whiteOut) pens[0].Color = whiteOutColor();
    return 1;
  }
  // noMark holds back the mark for flag 0x1 only: with noMark 1, an arc flagged 0x1 goes on to the
  // later steps, while 0x20001 still gets a system pen.
  if ((r.noMark == 0 && selected) || (A & 0x20000)) {
    const ArcPen* pen = r.side == 1 ? systemPen(103) : systemPen(101);
    if (pen == nullptr && r.side == 1) pen = systemPen(101);
    setPen(pen);
    if (whiteOut) pens[0].Color = whiteOutColor();
    return 1;
  }
  // Step 3: the default pen, with the white-out and selection treatment.
  auto defaultPen = [&]() {
    pens[0] = r.defaultPen;
    if (flags & 2) return 1;
    if (whiteOut) {
      pens[0].Color = whiteOutColor();
      // A selected arc gets here only when noMark is set, since step 2 has taken the others; it
      // keeps the white-out colour and borrows just the selection pen's width.
      if (selected) {
        const ArcPen* s = systemPen(101);
        if (s != nullptr) pens[0].Width = s->Width;
      }
    } else if (r.side == 0 && selected) {
      setPen(systemPen(101));
    }
    return 1;
  };
  if (r.defaultOnly || r.palette == nullptr || r.roles.classField < 0) return defaultPen();
  // Step 4: the class pens.
  int code = 0;
  if (!GetFeatureClassCode(r.table, r.roles.classField, r.arcNumber, &code)) return defaultPen();
  r.classCode = code;
  ArcPen* collected[kArcPenStackCapacity];
  const int n = r.palette->CollectArcPens(code, collected, kArcPenStackCapacity, nullptr);
  if (n <= 0) return defaultPen();
  // Step 5: the scale filter. The lists stay on the stack: every arc drawn
  // and every arc labelled comes here.
  ArcPen* kept[kArcPenStackCapacity];
  size_t keptCount = 0;
  for (int i = 0; i < n; ++i) {
    if (IsInScaleRange(collected[i]->ScaleDispControl)) kept[keptCount++] = collected[i];
  }
  ArcPen* firstKept = keptCount == 0 ? nullptr : kept[0];
  // Step 6: catch-all pens give way to specific ones.
  if (keptCount > 1) {
    keptCount = static_cast<size_t>(std::remove_if(kept, kept + keptCount, [](const ArcPen* pen) {
                                      return pen->Range0 == kRangeAllLow && pen->Range1 == kRangeAllHigh;
                                    }) - kept);
  }
  // Step 7: stack order, one base pen.
  if (keptCount > 1) {
    std::sort(kept, kept + keptCount,
              [](const ArcPen* a, const ArcPen* b) { return CompareArcPenStackLevel(a, b) < 0; });
    // Sorting has put the base pens, those with StackOrder 0, side by side, and only the first
    // survives. Levels 0, 0, 1, 2 become 0, 1, 2, and the base pen kept is the one at the higher
    // address.
    size_t firstBase = keptCount;
    for (size_t i = 0; i < keptCount; ++i) {
      if (kept[i]->StackOrder == 0) {
        firstBase = i;
        break;
      }
    }
    if (firstBase < keptCount) {
      size_t reduced = 0;
      for (size_t i = 0; i < keptCount; ++i) {
        if (i > firstBase && kept[i]->StackOrder == 0) continue;
        kept[reduced++] = kept[i];
      }
      keptCount = reduced;
    }
  }
  // Step 8.
  if (keptCount == 0) kept[keptCount++] = firstKept != nullptr ? firstKept : collected[0];
  // Step 9: copies with the attribute overrides.
  OrvDb* table = r.table;
  auto cell = [&](int field, OrvDbCellRef* ref) {
    return field >= 0 && table != nullptr && table->LocateCell(field, r.arcNumber, ref, 1) && ref->value != nullptr &&
           !ref->isNull;
  };
  int count = 0;
  for (size_t i = 0; i < keptCount && count < kArcPenStackCapacity; ++i) {
    ArcPen& pen = pens[count++];
    CopyPenWithoutCaption(pen, *kept[i]);
    pen.Range0 = pen.Range1 = 0;
    OrvDbCellRef ref;
    if (cell(r.roles.widthField, &ref)) pen.Width = static_cast<float>(table->GetCellDouble(r.roles.widthField, r.arcNumber, 1));
    // The attribute colour goes to the lowest pen of the stack only; those above keep their
    // palette colours. The ref filled by cell() here is also what the CMYK test reads.
    if (i == 0 && cell(r.roles.colorField, &ref)) {
      uint32_t c = static_cast<uint32_t>(table->GetCellInt(r.roles.colorField, r.arcNumber, 1));
      if (ref.field != nullptr && ref.field->CmykColor) c = OrvCmykToRgb(c);
      pen.Color = c & 0xFFFFFFu;
    }
    if (cell(r.roles.spacingField, &ref))
      pen.LineSpacing = static_cast<float>(table->GetCellDouble(r.roles.spacingField, r.arcNumber, 1));
    if (cell(r.roles.alphaField, &ref)) {
      const double v = table->GetCellDouble(r.roles.alphaField, r.arcNumber, 1);
      // The cell holds a percentage: 40 gives 102, and 120 gives 306, which the clamp cuts to 255
      // so the byte cannot wrap.
      const int a = QyRoundToLong(v * 255 / 100);
      pen.Alpha = pen.Alpha2 = static_cast<uint8_t>(std::clamp(a, 0, 255));
      if (pen.Alpha == 0) pen.Style = 5;
    }
    // Returns from the first round of the loop, so a white-out arc gets just its lowest pen.
    if ((flags & 2) == 0 && whiteOut) {
      // Step 10: one pen in the white-out colour.
      pen.Color = whiteOutColor();
      if (selected) {
        const ArcPen* s = systemPen(101);
        if (s != nullptr) pen.Width = s->Width;
      } else if (IsVectorLinePen(&pen) && !pen.WidthCtrl) {
        double y1 = 0, y2 = 0;
        // The line becomes as wide as the symbol is tall: y from -1 to 1.5 with Factor 2 gives 5,
        // and with Factor 0, which counts as 1, gives 2.5.
        if (SymbolRect(pen, &y1, &y2)) pen.Width = static_cast<float>((y2 - y1) * (pen.Factor > 0 ? pen.Factor : 1));
      }
      return 1;
    }
  }
  return count;
}
