#include "render/symbology/render_params.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "core/orv_active_project.h"
#include "core/orv_block_header.h"
#include "core/orv_change_hook.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_logfont.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_record_copy.h"

// ---- Registry by object id -------------------------------------------------

namespace {

struct RenderParamsRegistry {
  std::mutex lock;
  int32_t counter = 0;
  std::map<int, RenderParams*> objects;
};

RenderParamsRegistry& Registry() {
  static RenderParamsRegistry registry;
  return registry;
}

int RegisterObject(RenderParams* object) {
  RenderParamsRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  const int id = ++r.counter;
  r.objects[id] = object;
  return id;
}

void UnregisterObject(int id) {
  RenderParamsRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.objects.erase(id);
}

void ReregisterObject(RenderParams* object, int oldId, int newId) {
  RenderParamsRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.objects.erase(oldId);
  r.objects.emplace(newId, object);  // an existing mapping of newId stays
}

// ---- Record traits ------------------------------------------------------------

bool KeyLess(const ArcPen& a, const ArcPen& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  if (a.Range1 != b.Range1) return a.Range1 < b.Range1;
  return a.StackOrder < b.StackOrder;
}
bool KeyLess(const PolBrush& a, const PolBrush& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  return a.Range1 < b.Range1;
}
bool KeyLess(const PntPat& a, const PntPat& b) {
  if (a.Range0 != b.Range0) return a.Range0 < b.Range0;
  if (a.Range1 != b.Range1) return a.Range1 < b.Range1;
  return a.StackOrder < b.StackOrder;
}

void CopyRecord(ArcPen* to, const ArcPen* from) { CopyArcPenRecord(to, from); }
void CopyRecord(PolBrush* to, const PolBrush* from) { CopyPolBrushRecord(to, from); }
void CopyRecord(PntPat* to, const PntPat* from) { CopyPntPatRecord(to, from); }

void FreeRecord(ArcPen* pen) {
  SymbolBlockFree(pen->PatternDib);
  SymbolBlockFree(pen->VSymbol);
  pen->PatternDib = nullptr;
  pen->VSymbol = nullptr;
  pen->VSymbolSize = 0;
}
void FreeRecord(PolBrush* brush) {
  SymbolBlockFree(brush->PatternData);
  brush->PatternData = nullptr;
  brush->PatternSize = 0;
}
void FreeRecord(PntPat* pattern) {
  SymbolBlockFree(pattern->PatternData);
  pattern->PatternData = nullptr;
  pattern->PatternSize = 0;
}

template <class R>
bool Holds(const R& record, int code) {
  return record.Range0 <= code && code <= record.Range1;
}

template <class R>
R* FindByCodeOrIndex(SymbolRecordList<R>& list, int codeOrIndex, int byCode, const double* scale) {
  if (!byCode) {
    if (codeOrIndex < 0 || codeOrIndex >= static_cast<int>(list.size())) return nullptr;
    return &list[codeOrIndex].Rec;
  }
  for (size_t i = list.size(); i-- > 0;) {
    R& record = list[i].Rec;
    if (!Holds(record, codeOrIndex)) continue;
    if (scale && !MatchScaleRange(&record.ScaleDispControl, *scale)) continue;
    return &record;
  }
  return nullptr;
}

template <class R>
int CollectByCode(SymbolRecordList<R>& list, int code, R** out, int maximum, const double* scale) {
  if (!out || maximum <= 0) return 0;
  int stored = 0;
  for (size_t i = list.size(); i-- > 0 && stored < maximum;) {
    R& record = list[i].Rec;
    if (!Holds(record, code)) continue;
    if (scale && !MatchScaleRange(&record.ScaleDispControl, *scale)) continue;
    out[stored++] = &record;
  }
  return stored;
}

template <class R>
int IndexOfCode(const SymbolRecordList<R>& list, int code) {
  for (size_t i = list.size(); i-- > 0;) {
    if (Holds(list[i].Rec, code)) return static_cast<int>(i);
  }
  return -1;
}

template <class R>
void CountUse(SymbolRecordList<R>& list, int code, double scale, int count, double length) {
  for (size_t i = list.size(); i-- > 0;) {
    SymbolEntry<R>& entry = list[i];
    if (!Holds(entry.Rec, code) || !MatchScaleRange(&entry.Rec.ScaleDispControl, scale)) continue;
    entry.Usage.UseCount += count;
    entry.Usage.UseLength += length;
    return;
  }
}

template <class R>
void AppendRecords(SymbolRecordList<R>& list, const R* records, int count) {
  list.reserve(list.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SymbolEntry<R> entry{};
    CopyRecord(&entry.Rec, &records[i]);
    list.push_back(entry);
  }
}

template <class R>
int RemoveAt(SymbolRecordList<R>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return 0;
  FreeRecord(&list[index].Rec);
  list.erase(list.begin() + index);
  return 1;
}

template <class R>
void SortList(SymbolRecordList<R>& list, int ascending) {
  std::stable_sort(list.begin(), list.end(),
                   [](const SymbolEntry<R>& a, const SymbolEntry<R>& b) { return KeyLess(a.Rec, b.Rec); });
  if (!ascending) std::reverse(list.begin(), list.end());
}

// Sorts the list and keeps the palette IDs of its kind naming the same records.
template <class R>
void SortWithIds(SymbolRecordList<R>& list, QyArray<PaletteId>& ids, PaletteId kind, int ascending) {
  const int count = static_cast<int>(list.size());
  std::vector<int> order;  // record indices in the order the ID list names them
  std::vector<char> seen(static_cast<size_t>(count), 0);
  bool exact = count > 0;
  for (ptrdiff_t i = 0; i < ids.GetSize() && exact; ++i) {
    const PaletteId id = ids[i];
    if (GetPaletteIdKindBits(id) != kind) continue;
    const int index = GetPaletteIdIndex(id);
    if (index >= count) continue;
    if (seen[static_cast<size_t>(index)]) {
      exact = false;
      break;
    }
    seen[static_cast<size_t>(index)] = 1;
    order.push_back(index);
  }
  if (!exact || static_cast<int>(order.size()) != count) {
    SortList(list, ascending);
    return;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&list](int a, int b) { return KeyLess(list[static_cast<size_t>(a)].Rec, list[static_cast<size_t>(b)].Rec); });
  if (!ascending) std::reverse(order.begin(), order.end());
  SymbolRecordList<R> sorted;
  sorted.reserve(list.size());
  std::vector<int> newPosition(static_cast<size_t>(count), 0);
  for (int position = 0; position < count; ++position) {
    const int old = order[static_cast<size_t>(position)];
    sorted.push_back(list[static_cast<size_t>(old)]);
    newPosition[static_cast<size_t>(old)] = position;
  }
  list.swap(sorted);
  for (ptrdiff_t i = 0; i < ids.GetSize(); ++i) {
    const PaletteId id = ids[i];
    if (GetPaletteIdKindBits(id) != kind) continue;
    const int index = GetPaletteIdIndex(id);
    if (index < count) ids[i] = MakePaletteId(newPosition[static_cast<size_t>(index)], kind);
  }
}

template <class R>
SymbolEntry<R>* EntryAt(SymbolRecordList<R>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

template <class R>
void FreeList(SymbolRecordList<R>& list) {
  for (SymbolEntry<R>& entry : list) FreeRecord(&entry.Rec);
  list.clear();
}

}  // namespace

RenderParams* FindRenderParamsById(int id) {
  RenderParamsRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(id);
  return it == r.objects.end() ? nullptr : it->second;
}

// ---- Life cycle -----------------------------------------------------------------

const OrvRuntimeClass RenderParams::kRuntimeClass = {"RenderParams", &RenderParams::CreateObject};

OrvBase* RenderParams::CreateObject() { return new RenderParams(); }

RenderParams::RenderParams() {
  m_objectId = RegisterObject(this);
  // The title "<word>-<id>".
  const std::string number = std::to_string(static_cast<unsigned>(m_objectId));
  m_title = (QyIsJapaneseUi() ? u"描画パラメーター-" : u"RenderParams-") + std::u16string(number.begin(), number.end());
  m_paletteWindow.Reset();
}

RenderParams::~RenderParams() {
  UnregisterObject(m_objectId);
  FreeAllRecords();
}

const OrvRuntimeClass* RenderParams::GetRuntimeClass() const { return &kRuntimeClass; }

void RenderParams::SetObjectId(int id) {
  if (id == m_objectId) return;
  ReregisterObject(this, m_objectId, id);
  m_objectId = id;
}

void RenderParams::SetModified(int modified) {
  const int was = IsModified();
  OrvBase::SetModified(modified);
  const OrvBase* owner = GetOwnerProject();
  const int ownerId = owner ? owner->GetObjectId() : 0;
  if (modified != was) OrvNotifyChange(kOrvKindRenderParams, GetObjectId(), ownerId, 1, 0, 0);
  if (owner && ((GetAuxValue() & 1) || OrvIsActiveProjectObject(owner))) OrvNotifyRenderParamsChange(GetObjectId(), ownerId, 0, 0);
}

void RenderParams::OnXmlReadEnd(OrvBaseParser*) { SetModified(0); }

// ---- Entries and lookups ------------------------------------------------------

ArcPenEntry* RenderParams::GetArcPenAt(int index) { return EntryAt(m_arcPens, index); }
PolBrushEntry* RenderParams::GetPolBrushAt(int index) { return EntryAt(m_polBrushes, index); }
PntPatEntry* RenderParams::GetPntPatAt(int index) { return EntryAt(m_pntPats, index); }
PntPatEntry* RenderParams::GetArcArrowAt(int index) { return EntryAt(m_arcArrows, index); }
PntPatEntry* RenderParams::GetTextBoxAt(int index) { return EntryAt(m_textBoxes, index); }

ArcPen* RenderParams::FindArcPen(int c, int byCode, const double* scale) {
  return FindByCodeOrIndex(m_arcPens, c, byCode, scale);
}
PolBrush* RenderParams::FindPolBrush(int c, int byCode, const double* scale) {
  return FindByCodeOrIndex(m_polBrushes, c, byCode, scale);
}
PntPat* RenderParams::FindPntPat(int c, int byCode, const double* scale) {
  return FindByCodeOrIndex(m_pntPats, c, byCode, scale);
}
PntPat* RenderParams::FindArcArrow(int c, int byCode, const double* scale) {
  return FindByCodeOrIndex(m_arcArrows, c, byCode, scale);
}
PntPat* RenderParams::FindTextBox(int c, int byCode, const double* scale) {
  return FindByCodeOrIndex(m_textBoxes, c, byCode, scale);
}

int RenderParams::CollectArcPens(int code, ArcPen** out, int maximum, const double* scale) {
  return CollectByCode(m_arcPens, code, out, maximum, scale);
}
int RenderParams::CollectPolBrushes(int code, PolBrush** out, int maximum, const double* scale) {
  return CollectByCode(m_polBrushes, code, out, maximum, scale);
}
int RenderParams::CollectPntPats(int code, PntPat** out, int maximum, const double* scale) {
  return CollectByCode(m_pntPats, code, out, maximum, scale);
}
int RenderParams::CollectArcArrows(int code, PntPat** out, int maximum, const double* scale) {
  return CollectByCode(m_arcArrows, code, out, maximum, scale);
}
int RenderParams::IndexOfPntPat(int code) const { return IndexOfCode(m_pntPats, code); }

// ---- Changes ----------------------------------------------------------------------

void RenderParams::AppendArcPens(const ArcPen* pens, int count, int resort) {
  if (!pens || count <= 0) return;
  AppendRecords(m_arcPens, pens, count);
  if (resort) SortArcPens(1);
  SetModified(1);
}

void RenderParams::AppendPolBrushes(const PolBrush* brushes, int count, int resort) {
  if (!brushes || count <= 0) return;
  AppendRecords(m_polBrushes, brushes, count);
  if (resort) SortPolBrushes(1);
  SetModified(1);
}

void RenderParams::AppendPntPats(const PntPat* patterns, int count, int resort) {
  if (!patterns || count <= 0) return;
  AppendRecords(m_pntPats, patterns, count);
  if (resort) SortList(m_pntPats, 1);
  SetModified(1);
}

void RenderParams::AppendArcArrows(const PntPat* patterns, int count, int resort) {
  if (!patterns || count <= 0) return;
  AppendRecords(m_arcArrows, patterns, count);
  if (resort) SortList(m_arcArrows, 1);
  SetModified(1);
}

void RenderParams::AppendTextBoxes(const PntPat* patterns, int count, int resort) {
  if (!patterns || count <= 0) return;
  AppendRecords(m_textBoxes, patterns, count);
  if (resort) SortList(m_textBoxes, 1);
  SetModified(1);
}

#define RP_REMOVE(Name, list)               \
  int RenderParams::Name(int index) {       \
    if (!RemoveAt(list, index)) return 0;   \
    SetModified(1);                         \
    return 1;                               \
  }
RP_REMOVE(RemoveArcPen, m_arcPens)
RP_REMOVE(RemovePolBrush, m_polBrushes)
RP_REMOVE(RemovePntPat, m_pntPats)
RP_REMOVE(RemoveArcArrow, m_arcArrows)
RP_REMOVE(RemoveTextBox, m_textBoxes)
#undef RP_REMOVE

void RenderParams::SortArcPens(int ascending) { SortWithIds(m_arcPens, m_paletteIds, kPaletteArcPen, ascending); }
void RenderParams::SortPolBrushes(int ascending) {
  SortWithIds(m_polBrushes, m_paletteIds, kPalettePolBrush, ascending);
}
void RenderParams::SortPntPats(int ascending) { SortWithIds(m_pntPats, m_paletteIds, kPalettePntPat, ascending); }
void RenderParams::SortArcArrows(int ascending) { SortList(m_arcArrows, ascending); }
void RenderParams::SortTextBoxes(int ascending) { SortList(m_textBoxes, ascending); }

void RenderParams::FreeAllRecords() {
  FreeList(m_arcPens);
  FreeList(m_polBrushes);
  FreeList(m_pntPats);
  FreeList(m_arcArrows);
  FreeList(m_textBoxes);
}

void RenderParams::CountArcPenUse(int code, double scale, int count, double length) {
  CountUse(m_arcPens, code, scale, count, length);
}
void RenderParams::CountPolBrushUse(int code, double scale, int count, double length) {
  CountUse(m_polBrushes, code, scale, count, length);
}
void RenderParams::CountPntPatUse(int code, double scale, int count, double length) {
  CountUse(m_pntPats, code, scale, count, length);
}

// ---- Palette window data ---------------------------------------------------------

int RenderParams::GetPaletteWindow(PaletteWindow* out) const {
  if (!out) return 0;
  *out = m_paletteWindow;
  return out->Size == PaletteWindow::kSize ? 1 : 0;
}

int RenderParams::GetColumnWidths(QyArray<int>* out) const {
  if (!out) return 0;
  out->Copy(m_columnWidths);
  return m_columnWidths.GetSize() > 0 ? 1 : 0;
}

PaletteId RenderParams::GetPaletteIdAt(int position) const {
  if (position < 0 || position >= m_paletteIds.GetSize()) return 0;
  return m_paletteIds[position];
}

void* RenderParams::GetPaletteEntryRecord(int position) {
  if (position < 0 || position >= m_paletteIds.GetSize()) return nullptr;
  const PaletteId id = m_paletteIds[position];
  const int index = GetPaletteIdIndex(id);
  switch (GetPaletteIdKindBits(id)) {
    case kPaletteArcPen: return FindArcPen(index, 0, nullptr);
    case kPalettePolBrush: return FindPolBrush(index, 0, nullptr);
    case kPalettePntPat: return FindPntPat(index, 0, nullptr);
    case kPaletteArcArrow: return FindArcArrow(index, 0, nullptr);
    case kPaletteTextBox: return FindTextBox(index, 0, nullptr);
    default: return nullptr;
  }
}

int RenderParams::AppendPntPatWithId(const PntPat& pattern) {
  AppendPntPats(&pattern, 1, 0);
  m_paletteIds.Add(MakePaletteId(GetPntPatCount() - 1, kPalettePntPat));
  SetModified(1);
  return static_cast<int>(m_paletteIds.GetSize()) - 1;
}

namespace {

bool IsDefaultRange(int32_t r0, int32_t r1) { return r0 == kRangeAllLow && r1 == kRangeAllHigh; }

int SubColumns(const PaletteWindow& w) { return 1 + (w.ShowCaption ? 1 : 0) + (w.ShowRange ? 1 : 0); }

}  // namespace

int RenderParams::GetPaletteCell(int c, int k, const QyArray<int>& visible, int columns, int rows, int* position,
                                 int* subColumn) const {
  (void)columns;
  if (c < 0 || k < 0) return 0;
  const PaletteWindow& w = m_paletteWindow;
  const int s = SubColumns(w);
  int sub = 0;
  if (w.ShowCaption && w.ShowRange) {
    sub = c % 3;
  } else if (w.ShowCaption) {
    sub = c & 1;
  } else if (w.ShowRange) {
    sub = 2 * (c & 1);
  }
  if (subColumn) *subColumn = sub;
  const int index = w.Arrange == 2 ? (c / s) * rows + k : (k * columns + c) / s;
  if (index < 0 || index >= visible.GetSize()) return 0;
  if (position) *position = visible[index];
  return 1;
}

int RenderParams::LayoutPaletteWindow(QyArray<int>* visible, int* columns, int* entries, int* rows,
                                      QyArray<int>* heights, int flags) {
  PaletteWindow w;
  if (!GetPaletteWindow(&w)) return 0;
  QyArray<int> shown;
  const bool onlyUsed = (flags & 1) && !(flags & 2);
  for (int i = 0; i < GetPaletteIdCount(); ++i) {
    void* record = GetPaletteEntryRecord(i);
    if (!record) continue;
    const PaletteId id = m_paletteIds[i];
    const int index = GetPaletteIdIndex(id);
    bool skip = false;
    switch (GetPaletteIdKindBits(id)) {
      case kPaletteArcPen: {
        const ArcPen* r = static_cast<ArcPen*>(record);
        skip = !w.ShowArcPen || (w.HideDefPen && IsDefaultRange(r->Range0, r->Range1)) ||
               (w.HideNullPen && (r->Style & 0xF) == 5) || (onlyUsed && m_arcPens[index].Usage.UseCount <= 0);
        break;
      }
      case kPalettePolBrush: {
        const PolBrush* r = static_cast<PolBrush*>(record);
        skip = !w.ShowPolBrush || (w.HideDefBrush && IsDefaultRange(r->Range0, r->Range1)) ||
               (w.HideNullBrush && r->Pattern == 8) || (onlyUsed && m_polBrushes[index].Usage.UseCount <= 0);
        break;
      }
      case kPalettePntPat: {
        const PntPat* r = static_cast<PntPat*>(record);
        skip = !w.ShowPntPat || (w.HideDefPat && IsDefaultRange(r->Range0, r->Range1)) ||
               (w.HideNullPat && GetPntPatKind(r) == 0) || (onlyUsed && m_pntPats[index].Usage.UseCount <= 0);
        break;
      }
      default: {  // arc arrows and text boxes
        const PntPat* r = static_cast<PntPat*>(record);
        const int show = GetPaletteIdKindBits(id) == kPaletteArcArrow ? w.ShowArcArrow : w.ShowTextBox;
        skip = !show || (flags & 1) || (w.HideDefPat && IsDefaultRange(r->Range0, r->Range1)) ||
               (w.HideNullPat && GetPntPatKind(r) == 0);
        break;
      }
    }
    if (!skip) shown.Add(i);
  }
  const int n = static_cast<int>(shown.GetSize());
  const int s = SubColumns(w);
  int per = 1;
  int groups = 0;
  if (n > 0) {
    if (w.Arrange == 2 && w.Retsu > 0) {
      groups = std::min(w.Retsu, n);
      per = std::max(1, (n - 1) / groups + 1);
    } else if (w.Arrange == 1 && w.Dan > 0) {
      per = std::max(1, std::min(w.Dan, n));
    }
  }
  const int columnCount = s * per;
  const int rowCount = std::max(1, groups > 0 ? groups : (n > 0 ? (n - 1) / per + 1 : 1));
  w.Dan = per;
  w.Retsu = groups;
  const int h = std::abs(w.Font->lfHeight);
  QyArray<int> widths;
  for (int j = 0; j < columnCount; ++j) {
    int sub = 0;
    GetPaletteCell(j, 0, shown, columnCount, rowCount, nullptr, &sub);
    widths.Add(sub == 0 ? 6 * h : 12 * h);
  }
  if (!(flags & 1) || m_columnWidths.GetSize() != columnCount) m_columnWidths.Copy(widths);
  if (heights) {
    heights->RemoveAll();
    for (int k = 0; k < rowCount; ++k) {
      int height = 0;
      for (int c = 0; c < columnCount; ++c) {
        int position = 0;
        if (!GetPaletteCell(c, k, shown, columnCount, rowCount, &position, nullptr)) continue;
        height = std::max(height, GetPaletteIdKindBits(m_paletteIds[position]) == kPaletteArcPen ? 2 * h : 3 * h);
      }
      heights->Add(height);
    }
  }
  SetPaletteWindow(w);
  if (visible) visible->Copy(shown);
  if (columns) *columns = columnCount;
  if (entries) *entries = n;
  if (rows) *rows = rowCount;
  return 1;
}

int RenderParams::RebuildPaletteIds(int flags) {
  m_paletteIds.RemoveAll();
  const int ascending = (flags & 1) ? 1 : 0;
  if (m_arcPens.size() >= 2) SortArcPens(ascending);
  if (m_polBrushes.size() >= 2) SortPolBrushes(ascending);
  if (m_pntPats.size() >= 2) SortPntPats(ascending);
  if (m_arcArrows.size() >= 2) SortArcArrows(ascending);
  if (m_textBoxes.size() >= 2) SortTextBoxes(ascending);
  const bool reverse = (flags & 0x100) != 0;
  auto list = [this, reverse](int count, PaletteId kind) {
    for (int i = 0; i < count; ++i) m_paletteIds.Add(MakePaletteId(reverse ? count - 1 - i : i, kind));
  };
  list(GetArcPenCount(), kPaletteArcPen);
  list(GetPolBrushCount(), kPalettePolBrush);
  list(GetPntPatCount(), kPalettePntPat);
  list(GetArcArrowCount(), kPaletteArcArrow);
  list(GetTextBoxCount(), kPaletteTextBox);
  return 1;
}

void MergePaletteRecords(RenderParams* target, RenderParams* source) {
  if (!target || !source || target == source) return;
  const int was = target->IsModified();
  std::vector<const ArcPen*> taken;
  for (const ArcPenEntry& entry : source->ArcPens()) {
    const ArcPen& pen = entry.Rec;
    if (target->FindArcPen(pen.Range0, 1, nullptr)) continue;  // appended pens are added below
    bool duplicate = false;
    for (const ArcPen* other : taken) {
      duplicate |= other->Range0 == pen.Range0 && other->Range1 == pen.Range1 && other->StackOrder == pen.StackOrder;
    }
    if (!duplicate) taken.push_back(&pen);
  }
  for (const ArcPen* pen : taken) target->AppendArcPens(pen, 1, 0);
  target->SortArcPens(1);
  for (const PolBrushEntry& entry : source->PolBrushes()) {
    if (!target->FindPolBrush(entry.Rec.Range0, 1, nullptr)) target->AppendPolBrushes(&entry.Rec, 1, 0);
  }
  for (const PntPatEntry& entry : source->PntPats()) {
    if (!target->FindPntPat(entry.Rec.Range0, 1, nullptr)) target->AppendPntPats(&entry.Rec, 1, 0);
  }
  if (!was) target->SetModified(0);
}
