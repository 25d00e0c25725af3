// Do-nothing bodies of the record list, field list, navigation and folder
// operations until their own files hold them.
#include "survey/db_list_wnd.h"

struct DbListWnd::RecordsState {};
void DbListWnd::RecordsStateDeleter::operator()(RecordsState* state) const { delete state; }
void DbListWnd::InitRecordsState() { records_.reset(new RecordsState); }

UIDListBox* DbListWnd::GetRecordList() const { return nullptr; }
DBListBox* DbListWnd::GetFieldList() const { return nullptr; }
DBListBox* DbListWnd::GetPinnedFieldList() const { return nullptr; }
int DbListWnd::GetPinnedListHeight() const { return 0; }
void DbListWnd::FillFieldLists(OrvLayer*) {}
void DbListWnd::RefreshRecordList(int) {}
void DbListWnd::OnRecordListSelChange() {}
std::u16string DbListWnd::FindFriendlyNameField(int) { return {}; }
int DbListWnd::SelectByUid(const std::u16string&, int) { return -1; }
int DbListWnd::SelectByUidNumber(int64_t, int) { return -1; }
int DbListWnd::SelectByUidOrNumber(const std::u16string&, int) { return -1; }
int DbListWnd::BuildFieldList(OrvLayer*, std::vector<FieldGroup>&) { return 0; }
int DbListWnd::SaveGroupCloseState() { return 0; }
void DbListWnd::GoToRecord(int) {}
int DbListWnd::ConfirmDiscardEdit() { return 1; }
void DbListWnd::AppendNewRecord(int) {}
void DbListWnd::ApplyBasePolygonLayer(int) {}
void DbListWnd::ShowCurrentPoint(int) {}
int DbListWnd::SelectRecord(int) { return -1; }
int DbListWnd::SelectNextRecord() { return -1; }
