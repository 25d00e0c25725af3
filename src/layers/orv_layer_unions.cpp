// Union records of OrvLayer: features made of several objects of one kind,
// one of them the pilot. Addressed by member kind 1 to 4.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "layers/orv_layer.h"

namespace {

// Keeps union records in one array per member kind, numbered from 1 to that kind's count. Lists
// and key groups both become records through AddUnion, which appends at the end. Adding a union or
// changing its pilot stamps the time, marks the layer modified and informs the undo hooks.
int32_t NowStamp() { return static_cast<int32_t>(static_cast<uint32_t>(QyGetCurrentTime())); }

bool IsMemberKind(int kind) { return kind >= 1 && kind <= 4; }

}  // namespace

int OrvLayer::AddUnion(int memberKind, uint8_t state, int count, const int32_t* members) {
  if (!IsMemberKind(memberKind) || count <= 0) return 0;
  // Room is reserved before the member list is allocated, so a refusal here leaves nothing to
  // free.
  if (!ReserveUnions(memberKind, 1)) return 0;
  // Zero-filled, so a null members argument gives count entries of 0; the record keeps this list
  // as its own.
  auto* list = static_cast<int32_t*>(std::calloc(static_cast<size_t>(count), sizeof(int32_t)));
  if (list == nullptr) return 0;
  if (members != nullptr) std::memcpy(list, members, sizeof(int32_t) * static_cast<size_t>(count));
  const int slot = OrvLayerKindSlot(memberKind);
  const int n = m_unionCount[slot] + 1;
  m_unionCount[slot] = n;
  OrvUnionRecord& onion = m_unions[slot][n];
  // Zeroing also leaves Pilot at 0, meaning that no member is chosen yet.
  std::memset(static_cast<void*>(&onion), 0, sizeof onion);
  onion.Valid = state;
  onion.MemberCount = count;
  onion.Members = list;
  onion.TM = NowStamp();
  SetModified(1);
  // Called last, when record n is filled and counted.
  UndoMarkUnionAdded(memberKind, n);
  return n;
}

int OrvLayer::AddUnionFromList(int memberKind, const QyArray<int>& members) {
  return AddUnion(memberKind, 1, static_cast<int>(members.GetSize()), members.GetData());
}

int OrvLayer::FindLinkRecord(int memberKind, int number, int* isPilot) const {
  if (!IsMemberKind(memberKind)) return 0;
  const int slot = OrvLayerKindSlot(memberKind);
  for (int u = 1; u <= m_unionCount[slot]; ++u) {
    const OrvUnionRecord& onion = m_unions[slot][u];
    if (onion.Valid != 1 || onion.Members == nullptr) continue;
    for (int i = 0; i < onion.MemberCount; ++i) {
      if (onion.Members[i] != number) continue;
      // Pilot is a position from 1: with members 7, 9, 12 and Pilot 2, number 9 gives 1 and 12
      // gives 0. A sole member counts as pilot whatever Pilot holds. Without a match isPilot is
      // not written.
      if (isPilot != nullptr) *isPilot = onion.MemberCount == 1 || onion.Pilot == i + 1 ? 1 : 0;
      return u;
    }
  }
  return 0;
}

int OrvLayer::GetAuxMembers(int memberKind, int u, QyArray<int>& members) const {
  const OrvUnionRecord* onion = GetAuxRecord(memberKind, u, 0);
  if (onion == nullptr || u < 1) return 0;
  for (int i = 0; onion->Members != nullptr && i < onion->MemberCount; ++i) {
    const int member = onion->Members[i];
    if (!IsValidObject(memberKind, member, 0)) continue;
    // Compares the stored position, so skipped invalid members do not shift it. The pilot goes to
    // the front: 7, 9, 12 with Pilot 2 comes out as 9, 7, 12.
    if (onion->Pilot == i + 1)
      members.InsertAt(0, member);
    else
      members.Add(member);
  }
  // The size includes whatever the array held on entry.
  return static_cast<int>(members.GetSize());
}

int OrvLayer::SetUnionPilot(int memberKind, int u, int value, int byPosition) {
  OrvUnionRecord* onion = GetAuxRecord(memberKind, u, 0);
  if (onion == nullptr || u < 1) return 0;
  int pilot = 0;
  if (byPosition) {
    pilot = value;
  } else if (value != 0) {
    for (int i = 0; onion->Members != nullptr && i < onion->MemberCount && pilot == 0; ++i)
      if (onion->Members[i] == value) pilot = i + 1;
  }
  // Also catches a member number that was not found, which leaves pilot at 0.
  if (pilot < 1 || pilot > onion->MemberCount) return 0;
  // Must precede the assignment, or the history would receive the new pilot as the prior state.
  UndoSaveUnion(memberKind, u);
  onion->Pilot = pilot;
  onion->TM = NowStamp();
  SetModified(1);
  return 1;
}

int OrvLayer::BuildUnionsByKey(int memberKind, const std::vector<int>& keyFields, int skipSingles) {
  if (!IsMemberKind(memberKind) || keyFields.empty()) return 0;
  OrvDb* table = GetKindDb(memberKind);
  if (table == nullptr || table->GetFieldCount() == 0) return 0;

  // Records grouped by their key text; a multimap keeps row order among
  // equal keys, and std::u16string compares code units ordinally.
  std::multimap<std::u16string, int32_t> groups;
  std::vector<char16_t> buffer(4000);
  const int32_t rows = table->GetCount(2);
  for (int32_t row = 0; row < rows; ++row) {
    int32_t record = 0;
    if (!table->GetRowRecord(row, &record) || record < 1) continue;
    std::u16string key;
    for (int field : keyFields) {
      // Empties the shared buffer so that text from the previous cell cannot enter this key.
      buffer[0] = 0;
      table->GetCellText(field, record, buffer.data(), static_cast<int>(buffer.size()), 1);
      buffer.back() = 0;
      key += buffer.data();
      // Ends each field's text, so that "ab" with "c" and "a" with "bc" stay different keys.
      key += u'\x1f';
    }
    groups.emplace(std::move(key), record);
  }

  // Reached only after the keys are collected; the early returns above leave the existing unions
  // alone.
  ClearUnions(memberKind);
  SetModified(1);
  for (auto it = groups.begin(); it != groups.end();) {
    const auto end = groups.upper_bound(it->first);
    std::vector<int32_t> members;
    // Moves it on to the next key even if the group is then skipped. Records 1, 2, 3 with keys A,
    // B, A give the groups 1, 3 and 2; skipSingles drops the second.
    for (; it != end; ++it) members.push_back(it->second);
    if (skipSingles && members.size() < 2) continue;
    AddUnion(memberKind, 1, static_cast<int>(members.size()), members.data());
  }
  return 1;
}
