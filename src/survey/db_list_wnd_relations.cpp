// The pane's record relations: a relation text opened on the desktop the
// shell gives, and the DoRelation command over the edit row.
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/field_check_script.h"
#include "survey/record_relations.h"

namespace {
constexpr int kRelationFieldTextLength = 4095;
}  // namespace

int DbListWnd::RunRelation(const std::u16string& text, OrvDb* table, int field) {
  RelationContext context;
  context.desktop = shell_.GetRelationDesktop();
  if (OrvMgr* project = GetProject()) context.projectPath = project->GetPathName();
  return ::RunRelation(text, table, field, context);
}

int DbListWnd::OnDoRelation(const std::vector<std::u16string>& args) {
  OrvLayer* layer = GetSurveyLayer();
  if (layer == nullptr) return -1;
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  if (table == nullptr) return 1;
  const std::u16string* only = args.empty() ? nullptr : &args.front();
  for (int field = 0; field < table->GetFieldCount(); ++field) {
    const OrvDbField* f = table->GetField(field);
    if (f == nullptr || (f->DispFlags & kOrvDispRelation) == 0) continue;
    const char16_t* name = table->GetFieldName(field);
    if (only != nullptr && std::u16string(name != nullptr ? name : u"").find(*only) == std::u16string::npos) continue;
    std::u16string text(kRelationFieldTextLength + 1, u'\0');
    table->GetCellText(field, kEditRowRecord, text.data(), kRelationFieldTextLength + 1, 0);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    RunRelation(text, table, field);
  }
  return 1;
}
