// Do-nothing bodies of the delayed save, field check script, registration
// and photo intake operations until their own files hold them.
#include "survey/db_list_wnd.h"

struct DbListWnd::RegisterState {};
void DbListWnd::RegisterStateDeleter::operator()(RegisterState* state) const { delete state; }
void DbListWnd::InitRegisterState() { register_.reset(new RegisterState); }

void DbListWnd::QueueRecordSave(int) {}
void DbListWnd::MarkRecordChanged(int) {}
void DbListWnd::SaveChangedData() {}
void DbListWnd::OnTimer(unsigned) {}
int DbListWnd::RunCheckFieldScript(OrvDb*, int, DBListBox*) { return 0; }
int DbListWnd::ValidateRecord(OrvDb*, int, const std::u16string&) { return 0; }
int DbListWnd::OnAttachAttr(int, const std::vector<std::u16string>&) { return 0; }
void DbListWnd::TakePhoto(int, int) {}
int DbListWnd::StartCameraWatch(const std::u16string&, const std::u16string&) { return 0; }
int DbListWnd::ScanCameraFolder(const std::u16string&, std::map<std::u16string, int64_t>& files, int64_t, int) {
  return static_cast<int>(files.size());
}
int DbListWnd::IntakeRecentCameraFiles(const std::u16string&, int, const std::u16string&, int, int, int) {
  return 0;
}
int DbListWnd::StartClipboardWatch(const std::u16string&, int) { return 0; }
void DbListWnd::OnPhotoTaken(OrvDb*, int, const std::u16string&) {}
int DbListWnd::MakeAutoBoardPhoto(OrvDb*, int, const std::u16string&, std::u16string&) { return 0; }
int DbListWnd::OnDoCamera(const std::vector<std::u16string>&) { return 0; }
int DbListWnd::OnSetCameraFHD(const std::vector<std::u16string>&) { return 0; }
int DbListWnd::OnAutoCameraBoard(const std::vector<std::u16string>&) { return 0; }
bool DbListWnd::IsAutoCameraBoardOn() const { return false; }
