// The groups of the field list, built from prefixes of the field names of the
// survey layer's point table: "@@@" opens a single-choice group, "@@" a
// multiple-choice group, '#' an input field, '$' a reference group; '@'
// fields are members of the choice group above them, '*' fields are the
// companions of other fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvDb;

enum FieldGroupKind {
  kFieldGroupSingleChoice = 1,
  kFieldGroupMultipleChoice = 2,
  kFieldGroupReference = 3,
  kFieldGroupInput = 4,
};

struct FieldGroup {
  int kind = 0;
  int field = 0;        // the opening field (reference and input groups; 0 for choice groups)
  int required = 0;     // the opening field's required mark (choice groups)
  int closed = 0;       // member rows have height 0
  int collapsible = 0;  // bit 0 of the table's integer parameter keyed by the opening field's name
  std::u16string label;
  std::vector<int> members;
  std::vector<uint8_t> memberFlags;  // required marks of the members (choice groups), else 0
};

// A group holds at most this many members: row codes keep the member number
// below 100.
constexpr int kMaxGroupMembers = 99;

// Row codes of the field lists: 100 x (group + 1) for a group's header row and
// 100 x (group + 1) + member (from 1) for its member rows.
inline int FieldRowCode(int group, int member) { return 100 * (group + 1) + member; }
inline int FieldRowGroup(int code) { return code / 100 - 1; }
inline int FieldRowMember(int code) { return code % 100; }

// Rebuilds the groups from the table's fields in index order; packSharp lets
// '#' fields join a choice group. Answers the group count (0 without table).
int BuildFieldGroups(OrvDb* table, int packSharp, std::vector<FieldGroup>* groups);

// Closes group k where the text's character k is '1' (as far as both go).
void ApplyGroupCloseList(const std::u16string& closeList, std::vector<FieldGroup>* groups);
// One character per group: '1' closed, '0' open.
std::u16string GroupCloseList(const std::vector<FieldGroup>& groups);

// The companion of a member field: the field named '*' followed by the
// member's name from its second character; -1 when there is none.
int FindCompanionField(OrvDb* table, int field);
// Whether the field's option text holds "@VDiv" (companion above its field).
bool HasVDivOption(OrvDb* table, int field);
