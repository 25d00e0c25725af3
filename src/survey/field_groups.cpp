/*
 * Turns the flat field order of a table into groups in one forward pass over the name prefixes.
 * BuildFieldGroups recognises an opening field and hands over to a member scan, which answers
 * where the group ended; the pass resumes there, so that field may open the next group. Closed
 * flags do not come from the table: a rebuild starts with every group open, and
 * ApplyGroupCloseList closes them again by position.
 */
#include "survey/field_groups.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

std::u16string_view NameOf(OrvDb* table, int field) {
  const char16_t* name = table->GetFieldName(field);
  return name ? std::u16string_view(name) : std::u16string_view();
}

bool StartsWith(std::u16string_view name, std::u16string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

int RequiredMark(OrvDb* table, int field) {
  const OrvDbField* f = table->GetField(field);
  return f && f->MarkWhite ? 1 : 0;
}

// Collects the members of the choice group opened at field `open`; answers
// the index of the field that ended the group.
int ScanChoiceMembers(OrvDb* table, int open, int packSharp, FieldGroup* group) {
  const int count = table->GetFieldCount();
  int i = open + 1;
  for (; i < count; ++i) {
    const std::u16string_view name = NameOf(table, i);
    // Companions neither join nor end a group: @@x, @a, *a, @b gives the members @a and @b.
    if (StartsWith(name, u"*")) continue;
    const bool member = (StartsWith(name, u"@") && !StartsWith(name, u"@@")) || (packSharp && StartsWith(name, u"#"));
    // A hundredth '@' member ends the scan, and BuildFieldGroups then passes over it, as a single
    // '@' opens nothing.
    if (!member || static_cast<int>(group->members.size()) >= kMaxGroupMembers) break;
    group->members.push_back(i);
    group->memberFlags.push_back(static_cast<uint8_t>(RequiredMark(table, i)));
  }
  return i;
}

int ScanReferenceMembers(OrvDb* table, int open, FieldGroup* group) {
  const int count = table->GetFieldCount();
  int i = open + 1;
  for (; i < count; ++i) {
    const std::u16string_view name = NameOf(table, i);
    if (StartsWith(name, u"*")) continue;
    // Past 99 members the next '$' field ends this group and opens a new reference group.
    if (!StartsWith(name, u"$") || static_cast<int>(group->members.size()) >= kMaxGroupMembers) break;
    group->members.push_back(i);
    group->memberFlags.push_back(0);
  }
  return i;
}

}  // namespace

int BuildFieldGroups(OrvDb* table, int packSharp, std::vector<FieldGroup>* groups) {
  groups->clear();
  if (!table) return 0;
  const int count = table->GetFieldCount();
  for (int i = 0; i < count;) {
    const std::u16string_view name = NameOf(table, i);
    FieldGroup group;
    if (StartsWith(name, u"#")) {
      group.kind = kFieldGroupInput;
      group.field = i;
      group.label = name.substr(1);
      groups->push_back(std::move(group));
      ++i;
    } else if (StartsWith(name, u"@@") && name.size() > 2) {
      const bool single = StartsWith(name, u"@@@");
      group.kind = single ? kFieldGroupSingleChoice : kFieldGroupMultipleChoice;
      group.label = name.substr(single ? 3 : 2);
      group.required = RequiredMark(table, i);
      group.collapsible = table->GetParamInt(std::u16string(name).c_str(), 0) & 1;
      const int next = ScanChoiceMembers(table, i, packSharp, &group);
      groups->push_back(std::move(group));
      // The scan starts after the opening field, so next is always beyond i and the pass moves on
      // even when no member follows.
      i = next;
    } else if (StartsWith(name, u"$")) {
      group.kind = kFieldGroupReference;
      group.field = i;
      group.label = name.substr(1);
      const int next = ScanReferenceMembers(table, i, &group);
      groups->push_back(std::move(group));
      i = next;
    } else {
      ++i;
    }
  }
  return static_cast<int>(groups->size());
}

void ApplyGroupCloseList(const std::u16string& closeList, std::vector<FieldGroup>* groups) {
  for (size_t k = 0; k < closeList.size() && k < groups->size(); ++k) {
    // A '0' does not open a closed group, and groups past the end of the text stay as they are.
    if (closeList[k] == u'1') (*groups)[k].closed = 1;
  }
}

std::u16string GroupCloseList(const std::vector<FieldGroup>& groups) {
  std::u16string text;
  for (const FieldGroup& group : groups) text.push_back(group.closed ? u'1' : u'0');
  return text;
}

int FindCompanionField(OrvDb* table, int field) {
  if (!table) return -1;
  const std::u16string_view name = NameOf(table, field);
  // substr(1) throws on an empty name, hence the test; @width gives *width.
  if (name.empty()) return -1;
  const std::u16string companion = u"*" + std::u16string(name.substr(1));
  return table->FindField(companion.c_str());
}

bool HasVDivOption(OrvDb* table, int field) {
  const OrvDbField* f = table ? table->GetField(field) : nullptr;
  return f && f->Options.find(u"@VDiv") != std::u16string::npos;
}
