// Flag words, time stamps, existence tests, number lists and the layer-level
// settings of OrvLayer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "layers/orv_layer.h"

namespace {

bool IsUnionKind(int kind) { return kind >= kOrvKindArcUnion && kind <= kOrvKindPointUnion; }

// The four kinds that kind 0 stands for, in slot order.
constexpr int kMainKinds[4] = {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint};

int32_t StampValue(int64_t time) {
  const int64_t value = time != 0 ? time : QyGetCurrentTime();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

int OrvLayer::RawCount(int kind) const {
  if (IsUnionKind(kind)) return m_unionCount[OrvLayerKindSlot(kind - 20)];
  return GetCount(kind, 1);
}

bool OrvLayer::HeadOf(int kind, int n, uint8_t** valid, uint32_t** flag, int32_t** tm) const {
  if (n < 1 || n > RawCount(kind)) return false;
  switch (kind) {
    case kOrvKindArc: *valid = &m_arcs[n].Valid; *flag = &m_arcs[n].Flag; *tm = &m_arcs[n].TM; return true;
    case kOrvKindNode: *valid = &m_nodes[n].Valid; *flag = &m_nodes[n].Flag; *tm = &m_nodes[n].TM; return true;
    case kOrvKindPolygon:
      *valid = &m_polygons[n].Valid; *flag = &m_polygons[n].Flag; *tm = &m_polygons[n].TM; return true;
    case kOrvKindPoint: *valid = &m_points[n].Valid; *flag = &m_points[n].Flag; *tm = &m_points[n].TM; return true;
    case kOrvKindNormalPoint:
      *valid = &m_normalPoints[n].Valid; *flag = &m_normalPoints[n].Flag; *tm = &m_normalPoints[n].TM;
      return true;
    default:
      if (IsUnionKind(kind)) {
        OrvUnionRecord& onion = m_unions[OrvLayerKindSlot(kind - 20)][n];
        *valid = &onion.Valid; *flag = &onion.Flag; *tm = &onion.TM;
        return true;
      }
      return false;
  }
}

int OrvLayer::ContainsArcs() const { return GetCount(kOrvKindArc, 0) > 0 ? 1 : 0; }
int OrvLayer::ContainsNodes() const { return GetCount(kOrvKindNode, 0) > 0 ? 1 : 0; }
int OrvLayer::ContainsPoints() const { return GetCount(kOrvKindPoint, 0) > 0 ? 1 : 0; }
int OrvLayer::ContainsPolygons() const { return GetCount(kOrvKindPolygon, 0) > 0 ? 1 : 0; }
int OrvLayer::ContainsGridCells() const {
  return m_gridColumns > 0 && m_gridRows > 0 && GetCount(kOrvKindGridCell, 0) > 0 ? 1 : 0;
}

int OrvLayer::HasAuxRecords(int kind) const {
  const int member = kind % 10;
  if (member == 0) {
    for (int k = 1; k <= 4; ++k)
      if (GetCount(20 + k, 0) > 0) return 1;
    return 0;
  }
  return member >= 1 && member <= 4 && GetCount(20 + member, 0) > 0 ? 1 : 0;
}

int OrvLayer::ListObjects(int kind, std::vector<int>& list) const {
  list.clear();
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 8) return 0;
  const int count = RawCount(kind);
  for (int n = 1; n <= count; ++n)
    if (IsValidObject(kind, n, 1)) list.push_back(n);
  return static_cast<int>(list.size());
}

int OrvLayer::PurgeInvalidIds(int kind, std::vector<int>& list) const {
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 8)
    return static_cast<int>(list.size());
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] <= 0 || !IsValidObject(kind, list[i], 1)) list.erase(list.begin() + static_cast<long>(i));
  return static_cast<int>(list.size());
}

int OrvLayer::ListObjects(int kind, QyArray<int>& list) const {
  std::vector<int> numbers;
  ListObjects(kind, numbers);
  list.RemoveAll();
  for (int n : numbers) list.Add(n);
  return static_cast<int>(numbers.size());
}

int OrvLayer::PurgeInvalidIds(int kind, QyArray<int>& list) const {
  std::vector<int> numbers;
  for (ptrdiff_t i = 0; i < list.GetSize(); ++i) numbers.push_back(list[i]);
  PurgeInvalidIds(kind, numbers);
  list.RemoveAll();
  for (int n : numbers) list.Add(n);
  return static_cast<int>(numbers.size());
}

int OrvLayer::SetUnionFlags(int memberKind, uint32_t clearMask, uint32_t setMask) {
  if (memberKind == 0) {
    for (int k = 1; k <= 4; ++k) SetFlagsOfKind(20 + k, clearMask, setMask);
    return 1;
  }
  if (memberKind < 1 || memberKind > 4) return 0;
  return SetFlagsOfKind(20 + memberKind, clearMask, setMask);
}

int OrvLayer::SetFlagsOfKind(int kind, uint32_t clearMask, uint32_t setMask) {
  if (kind == 0) {
    for (int k : kMainKinds) SetFlagsOfKind(k, clearMask, setMask);
    return 1;
  }
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 8 && !IsUnionKind(kind)) return 0;
  const int count = RawCount(kind);
  for (int n = 1; n <= count; ++n) SetRecordFlags(kind, n, clearMask, setMask);
  return 1;
}

int OrvLayer::SetRecordFlags(int kind, int n, uint32_t clearMask, uint32_t setMask) {
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  if (!HeadOf(kind, n, &valid, &flag, &tm)) return 0;
  *flag = (*flag & ~clearMask) | setMask;
  return 1;
}

int OrvLayer::SetRecordFlagsMany(int kind, const std::vector<int>& list, uint32_t clearMask,
                                 uint32_t setMask) {
  int done = 0;
  for (int n : list) done += SetRecordFlags(kind, n, clearMask, setMask);
  return done;
}

int OrvLayer::SetRecordFlagsFromRefs(const std::vector<OrvObjectRef>& list, uint32_t clearMask,
                                     uint32_t setMask) {
  int done = 0;
  for (const OrvObjectRef& ref : list)
    if (ref.LayerId == m_objectId) done += SetRecordFlags(ref.Kind & 0xFF, ref.Number, clearMask, setMask);
  return done;
}

int OrvLayer::ToggleFlagsOfKind(int kind, uint32_t mask) {
  if (kind == 0) {
    for (int k : kMainKinds) ToggleFlagsOfKind(k, mask);
    return 1;
  }
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 8 && !IsUnionKind(kind)) return 0;
  const int count = RawCount(kind);
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  for (int n = 1; n <= count; ++n) {
    if (!HeadOf(kind, n, &valid, &flag, &tm)) continue;
    *flag = (*flag & mask) ? (*flag & ~mask) : (*flag | mask);
  }
  return 1;
}

int OrvLayer::MarkObjects(int kind, uint32_t mask, const int* numbers, int count, int options) {
  if (IsUnionKind(kind)) {
    const int member = kind - 20;
    if (!(options & 1)) {
      SetFlagsOfKind(kind, mask, 0);
      if (options & 2) SetFlagsOfKind(member, mask, 0);
    }
    for (int i = 0; numbers != nullptr && i < count; ++i) {
      if (!SetRecordFlags(kind, numbers[i], 0, mask) || !(options & 2)) continue;
      const OrvUnionRecord* onion = GetAuxRecord(member, numbers[i], 1);
      if (onion == nullptr || onion->Members == nullptr || onion->MemberCount <= 0) continue;
      std::vector<int> members;
      for (int m = 0; m < onion->MemberCount; ++m) members.push_back(std::abs(onion->Members[m]));
      MarkObjects(member, mask, members.data(), static_cast<int>(members.size()), 1);
    }
    return count > 0 ? 1 : 0;
  }
  if (!(options & 1)) SetFlagsOfKind(kind, mask, 0);
  for (int i = 0; numbers != nullptr && i < count; ++i) SetRecordFlags(kind, numbers[i], 0, mask);
  return count > 0 ? 1 : 0;
}

int OrvLayer::MarkObjects(int kind, uint32_t mask, const QyArray<int>& numbers, int options) {
  std::vector<int> list;
  for (ptrdiff_t i = 0; i < numbers.GetSize(); ++i) list.push_back(numbers[i]);
  return MarkObjects(kind, mask, list.data(), static_cast<int>(list.size()), options);
}

int OrvLayer::CollectByFlag(int kind, uint32_t mask, std::vector<int>& list) const {
  const size_t before = list.size();
  const int count = RawCount(kind);
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  for (int n = 1; n <= count; ++n)
    if (HeadOf(kind, n, &valid, &flag, &tm) && *valid == 1 && (*flag & mask)) list.push_back(n);
  return list.size() > before ? 1 : 0;
}

int OrvLayer::CountFlagged(int kind, uint32_t mask) const {
  int flagged = 0;
  const int count = RawCount(kind);
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  for (int n = 1; n <= count; ++n)
    if (HeadOf(kind, n, &valid, &flag, &tm) && *valid == 1 && (*flag & mask)) ++flagged;
  return flagged;
}

int OrvLayer::IsRecordFlagged(int kind, int n, uint32_t mask) const {
  if (kind == kOrvKindNormalPoint) return 0;
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  return HeadOf(kind, n, &valid, &flag, &tm) && *valid == 1 && (*flag & mask) ? 1 : 0;
}

int OrvLayer::AnyArcFlagged(uint32_t mask) const { return CountFlagged(kOrvKindArc, mask) > 0 ? 1 : 0; }
int OrvLayer::AnyNodeFlagged(uint32_t mask) const { return CountFlagged(kOrvKindNode, mask) > 0 ? 1 : 0; }
int OrvLayer::AnyPointFlagged(uint32_t mask) const { return CountFlagged(kOrvKindPoint, mask) > 0 ? 1 : 0; }

int OrvLayer::AnyPolygonFlagged(uint32_t mask) const {
  for (int n = 1; n <= m_polygonCount; ++n) {
    const OrvPolygonRecord& polygon = m_polygons[n];
    if (polygon.Valid != 1) continue;
    if (mask == kOrvFlagHole) {
      if (polygon.Flag & kOrvFlagHole) return 1;
    } else if ((polygon.Flag & mask) && !(polygon.Flag & kOrvFlagHole)) {
      return 1;
    }
  }
  return 0;
}

int OrvLayer::SyncSelection(int kind) {
  if (kind == 0) {
    int any = 0;
    for (int k : kMainKinds) any |= SyncSelection(k);
    return any;
  }
  if (kind < 1 || kind > 4) return 0;
  OrvDb* table = GetKindDb(kind);
  if (table == nullptr) return 0;
  table->RefreshFieldStates(0x20000000);
  std::vector<int32_t> selected;
  const int count = RawCount(kind);
  auto collect = [&](const auto* records) {
    if (records == nullptr) return;
    for (int n = 1; n <= count; ++n)
      if (records[n].Flag & kOrvFlagSelected) selected.push_back(n);
  };
  switch (kind) {
    case kOrvKindNode: collect(m_nodes); break;
    case kOrvKindArc: collect(m_arcs); break;
    case kOrvKindPolygon: collect(m_polygons); break;
    case kOrvKindPoint: collect(m_points); break;
  }
  table->SetSelection(selected);
  return 1;
}

int OrvLayer::StampRecord(int kind, int n, int64_t time) {
  if (kind == kOrvKindColorMap) {
    if (n < 1) return 0;
    if (const OrvArcCurve* map = m_curveDefinitions.Find(n))
      const_cast<OrvArcCurve*>(map)->time = static_cast<uint32_t>(StampValue(time));
    return 1;
  }
  const bool known = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8 || IsUnionKind(kind);
  if (!known || n < 1) return 0;
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  if (HeadOf(kind, n, &valid, &flag, &tm)) *tm = StampValue(time);
  return 1;
}

int OrvLayer::StampRecordsOfKind(int kind, int64_t time) {
  if (kind == kOrvKindColorMap) {
    m_curveDefinitions.SetAllTimes(static_cast<uint32_t>(StampValue(time)));
    return m_curveDefinitions.GetCount();
  }
  const int count = RawCount(kind);
  for (int n = 1; n <= count; ++n) StampRecord(kind, n, time);
  return count;
}

void OrvLayer::StampAllRecords(int64_t time) {
  const int32_t value = StampValue(time);
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint, kOrvKindNormalPoint,
                   kOrvKindColorMap, kOrvKindNodeUnion, kOrvKindArcUnion, kOrvKindPolygonUnion, kOrvKindPointUnion})
    StampRecordsOfKind(kind, value);
}

int32_t OrvLayer::GetRecordTime(int kind, int n) const {
  if (kind == kOrvKindColorMap) {
    const OrvArcCurve* map = n >= 1 ? m_curveDefinitions.Find(n) : nullptr;
    return map ? static_cast<int32_t>(map->time) : 0;
  }
  uint8_t* valid;
  uint32_t* flag;
  int32_t* tm;
  return HeadOf(kind, n, &valid, &flag, &tm) ? *tm : 0;
}

const OrvArcCurve* OrvLayer::GetArcColorMap(int arc, int any) const {
  const OrvArcCurve* map = m_curveDefinitions.Find(arc);
  if (map == nullptr || any) return map;
  const OrvArcRecord* record = GetArc(arc, 0);
  if (record == nullptr || map->time < static_cast<uint32_t>(record->TM)) return nullptr;
  return map;
}

void OrvLayer::RemoveStaleColorMaps() {
  m_curveDefinitions.RemoveStale([this](int arc, uint32_t* time) {
    const OrvArcRecord* record = GetArc(arc, 0);
    if (record == nullptr) return false;
    *time = static_cast<uint32_t>(record->TM);
    return true;
  });
}

void OrvLayer::SetKindTitle(int kind, const char16_t* text) {
  const std::u16string name = text ? text : u"";
  if (kind == 0) {
    for (std::u16string& slotName : m_renderNames) slotName = name;
  } else {
    const int slot = OrvLayerKindSlot(kind);
    if (slot < 0) return;
    m_renderNames[slot] = name;
  }
  SetModified(1);
}

const std::u16string* OrvLayer::GetKindTitle(int kind) const {
  const int slot = OrvLayerKindSlot(kind);
  return slot < 0 ? nullptr : &m_renderNames[slot];
}

void OrvLayer::SetScaleDispControl(const ScaleDispControl& control) {
  uint8_t current[ScaleDispControl::kSize];
  uint8_t given[ScaleDispControl::kSize];
  m_scaleControl.StoreTo(current);
  control.StoreTo(given);
  if (std::memcmp(current, given, sizeof(current)) == 0) return;
  m_scaleControl = control;
  SetModified(1);
}

int OrvLayer::IsShownAtScale(double denominator) const {
  return ScaleDispControl::IsShownAt(m_scaleControl, denominator);
}

void OrvLayer::SetOrderValue(int value) {
  if (value == m_orderValue) return;
  m_orderValue = value;
  SetModified(1);
}

void OrvLayer::SetTextInScreen(int value) {
  if (value == m_textInScreen) return;
  m_textInScreen = value;
  SetModified(1);
}

void OrvLayer::SetNoTextAlign(int value) {
  if (value == m_noTextAlign) return;
  m_noTextAlign = value;
  SetModified(1);
}

void OrvLayer::RefreshStates(uint32_t options) {
  for (OrvDb* table : m_tables)
    if (table) table->RefreshFieldStates(options);
  for (LayerDisp& disp : m_disp) disp.LDShape[0] = std::min<uint8_t>(disp.LDShape[0], 2);
  if (options & 0x20000000) return;
  for (int n = 0; n <= m_polygonCount && m_polygons != nullptr; ++n) {
    const OrvPolygonRecord& polygon = m_polygons[n];
    if (polygon.Valid != 1 || polygon.PCH == nullptr) continue;
    for (int c = 0; c < polygon.ChildCount; ++c) {
      const int child = polygon.PCH[c];
      if (child >= 1 && child <= m_polygonCount) m_polygons[child].PAR = n;
    }
  }
}
