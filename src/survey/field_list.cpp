// The field list operations of DbListWnd: building the groups from the
// survey layer's point table, filling the field list and the pinned-field
// list, and keeping the groups' open or closed state in the layer.
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/records_state.h"

namespace {

constexpr size_t kMaxPinnedNames = 10;

// The names of @FieldHD, cut at blanks and commas; at most ten.
std::vector<std::u16string> PinnedNames(const std::u16string& text) {
  std::vector<std::u16string> names;
  std::u16string name;
  // The added blank ends the last name, so no flush is needed after the loop: "A, B" gives A at
  // the comma, nothing at the blank after it, and B at the added one.
  for (char16_t c : text + u" ") {
    if (c != u' ' && c != u',') {
      name.push_back(c);
    } else if (!name.empty()) {
      if (names.size() < kMaxPinnedNames) names.push_back(name);
      name.clear();
    }
  }
  return names;
}

}  // namespace

// The groups are cleared before the layer is looked at, so a null layer leaves an empty list and
// 0, not the groups of the layer before. The close list goes on last because it works on groups
// already built.
int DbListWnd::BuildFieldList(OrvLayer* layer, std::vector<FieldGroup>& groups) {
  groups.clear();
  if (!layer) return 0;
  const int packSharp = shell_.GetProfileInt(u"DbListWnd", u"PackSharp", 0);
  BuildFieldGroups(layer->GetKindDb(kOrvKindPoint), packSharp, &groups);
  ApplyGroupCloseList(layer->GetParam(u"@FDCloseList", u""), &groups);
  return static_cast<int>(groups.size());
}

void DbListWnd::FillFieldLists(OrvLayer* layer) {
  std::vector<FieldGroup>& groups = records_->groups;
  BuildFieldList(layer, groups);
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;

  DBListBox& fields = records_->fieldList;
  fields.SetRedraw(false);
  fields.ResetContent();
  host_.ClearAttachmentStrip();
  for (size_t g = 0; g < groups.size(); ++g) {
    // A row code pairs a group with a member number: 0 is the group's heading and members count
    // from 1, so group 2 with three members adds (2, 0) to (2, 3).
    fields.AddRow(FieldRowCode(static_cast<int>(g), 0));
    for (size_t m = 1; m <= groups[g].members.size(); ++m) {
      fields.AddRow(FieldRowCode(static_cast<int>(g), static_cast<int>(m)));
    }
  }
  fields.SetCurSel(0);
  fields.SetRedraw(true);
  RunCheckFieldScript(table, -1, &fields);
  host_.InvalidateLists();

  DBListBox& pinned = records_->pinnedList;
  pinned.SetRedraw(false);
  pinned.ResetContent();
  const std::u16string pinnedText = layer ? layer->GetParam(u"@FieldHD", u"") : std::u16string();
  if (!pinnedText.empty()) {
    for (const std::u16string& name : PinnedNames(pinnedText)) {
      const int field = table ? table->FindField(name.c_str()) : -1;
      if (field < 0) continue;
      // There is no break at a match: a field held by two groups gets a pinned row for each. Rows
      // follow the order of the names in the text, and m + 1 keeps to the field list's numbering.
      for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t m = 0; m < groups[g].members.size(); ++m) {
          if (groups[g].members[m] == field) {
            pinned.AddRow(FieldRowCode(static_cast<int>(g), static_cast<int>(m + 1)));
          }
        }
      }
    }
    pinned.SetCurSel(0);
    host_.LayoutControls();
  }
  pinned.SetRedraw(true);
  host_.InvalidateLists();
}

int DbListWnd::GetPinnedListHeight() const {
  const DBListBox& pinned = records_->pinnedList;
  return pinned.GetCount() > 0 ? pinned.GetTotalHeight() : 0;
}

int DbListWnd::SaveGroupCloseState() {
  OrvLayer* layer = GetSurveyLayer();
  if (!layer) return 0;
  const std::u16string text = GroupCloseList(records_->groups);
  // Equal text leaves the layer alone, so it is marked modified, and 1 returned, just when the
  // stored state differs.
  if (text == layer->GetParam(u"@FDCloseList", u"")) return 0;
  layer->SetParam(u"@FDCloseList", text.c_str());
  layer->SetModified(1);
  return 1;
}
