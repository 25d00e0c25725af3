// DbListWnd: the survey-record pane as plain state and operations. It knows
// which project and survey layer it walks, which record is current, whether
// the edit row holds unregistered input and which records wait for the
// delayed save, and it runs the record commands. Its window is
// DbListWndWidget (gui/), which implements DbListHost; the application
// implements DbListShell.
//
// The operations are grouped by the file that holds them; each group below
// names its files.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mapview/map_record_pane.h"

class CommandDefs;
class DbListHost;
class DbListShell;
class DBListBox;
class FieldInputUi;
class MapCtrlView;
class OrvDb;
class OrvLayer;
class OrvMgr;
class UIDListBox;
struct FieldGroup;

class DbListWnd : public MapRecordPane {
 public:
  // Reads the pane's settings (App/HideUIDList, App/DelayedUpdate,
  // App/CameraNoDateTime) through the shell. The definitions are the
  // program's Command.prm; host and shell outlive the pane.
  DbListWnd(const CommandDefs& defs, DbListHost& host, DbListShell& shell);
  ~DbListWnd() override;
  DbListWnd(const DbListWnd&) = delete;
  DbListWnd& operator=(const DbListWnd&) = delete;

  // ---- pane: binding, UIDs, edit flag (db_list_wnd.cpp) ----
  // Binds the pane to a newly opened project and its survey layer.
  void SetProject(OrvMgr* project);
  // Binds the pane again to its project's survey layer.
  void ReloadSurveyLayer();
  // Walks this layer (null: none; the lists stay as they were).
  void SetSurveyLayer(OrvLayer* layer);
  OrvMgr* GetProject() const;
  OrvLayer* GetSurveyLayer() const override;
  std::u16string GetPointDisplayName(int record) const override { return FindFriendlyNameField(record); }
  int GetSurveyLayerId() const { return surveyLayerId_; }
  // The record number shown in the row; 0 for a negative row or a row past
  // the row records.
  int GetRecordAtRow(int row) const;
  int GetCurrentRecord() const { return GetRecordAtRow(currentRow_); }
  int GetCurrentRow() const { return currentRow_; }
  // The point table's "UID" text of the record (field 0 where the table has
  // no such field or its text is empty); "" for a record below 1.
  std::u16string GetRecordUid(int record) const;
  std::u16string GetRowUid(int row) const;
  std::u16string GetCurrentUid() const override { return GetRowUid(currentRow_); }
  int GetEditFlag() const { return editFlag_; }
  void SetEditFlag(int flag) { editFlag_ = flag; }
  bool IsEditing() const override { return editFlag_ != 0; }
  // Repaints the record list, the field list and the pinned-field list.
  void InvalidateLists();
  // A navigation button (1010-1015) was pressed: the two resize buttons
  // narrow or widen the pane; answers the scroll code for the field list
  // (0 line up, 1 line down, 2 page up, 3 page down), -1 for another id.
  int OnNavigationButton(int id);
  // An attachment button (1030-1034) was pressed; refused with a beep in
  // read-only mode.
  void OnAttachmentButton(int id);
  // Button 1032: the map as shown, saved into the current record's folder as
  // "<UID>-YYYYMMDD-HHMMSS.png"; the strip shows the folder again.
  void SaveMapSnapshot();
  // The CopyPic command: the information sheet picture of the current
  // record saved into its folder as "<UID>-YYYYMMDD-HHMMSS.png" (the next
  // free "-2", "-3", ... when that is taken) and the strip shown again; 1
  // with a current record, -1 without a survey layer, current record or
  // live point. The first argument names the workbook.
  int OnCopyPic(const std::vector<std::u16string>& args);
  // The record list view in place of the field list (on) or the field
  // list again; the buttons' states follow. 1.
  int ShowRecordListView(bool on);
  int IsRecordListViewShown() const;
  // Opens what a relation text of the table's field refers to (the
  // desktop the shell gives, the open project as a base of relative
  // names); 0 when nothing was opened.
  int RunRelation(const std::u16string& text, OrvDb* table, int field);
  // The DoRelation command: the relation of every relation field of the
  // edit row, in field order (with an argument, only the fields whose name
  // holds it); -1 without a survey layer, else 1.
  int OnDoRelation(const std::vector<std::u16string>& args);
  // Button 1031: the voice memo recorder on "<UID>-YYYYMMDD-HHMMSS.wav" in
  // the current record's folder; a memo kept with OK is renamed to the time
  // the recorder closed and the strip shows the folder again.
  void RecordVoiceMemo();
  // Button 1033: starts the hand-memo program (App/HandMemo) and the
  // clipboard watch, which saves the drawing it copies as
  // "<UID>-YYYYMMDD-HHMMSS-M.png".
  void StartHandMemo();
  // The strip's shooting-direction entries for a photo of the current record
  // (its name in the record folder): the survey point tool draws or moves
  // the photo's direction arc, whose arc record names the UID and the
  // photo's full path; deleting removes the arc.
  void StartPhotoDirection(const std::u16string& photo);
  void DeletePhotoDirection(const std::u16string& photo);
  // The board dialog on the photo of the current record with the board of
  // the workbook; true when its "-<n>-BM" copy was written.
  bool PasteInfoSheetOnPhoto(const std::u16string& photo, const std::u16string& workbook);
  int GetHideRecordList() const { return hideRecordList_; }
  void SetHideRecordList(int hide) { hideRecordList_ = hide; }
  int GetDelayedUpdate() const { return delayedUpdate_; }
  int GetCameraNoDateTime() const { return cameraNoDateTime_; }
  const CommandDefs& Defs() const { return defs_; }
  DbListHost& Host() const { return host_; }
  DbListShell& Shell() const { return shell_; }

  // ---- pane: record commands (db_list_wnd.cpp, db_list_command_executor.cpp,
  // db_list_state_query.cpp) ----
  // Every command of the string in order; the result of the last, 0 for a
  // string without commands.
  int RunCommandString(int32_t id, const std::u16string& text);
  // tokens[0] is the name; it is removed for the handler and put back in
  // front only when the command is handed to the map pane. Answers a
  // command_result code.
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) override;
  // As ExecuteCommand; answers a command_state value.
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) override;

  // ---- records: record list, field list, navigation, folders ----
  // (record_list.cpp, db_list_box.cpp, record_navigation.cpp, ...)
  UIDListBox* GetRecordList() const;
  DBListBox* GetFieldList() const;
  DBListBox* GetPinnedFieldList() const;
  // The summed row heights of the pinned-field list; 0 while it has no rows.
  int GetPinnedListHeight() const;
  // Fills the field list from the groups (the header and member rows, the
  // attachment strip cleared, the check script run for no field) and the
  // pinned-field list from the layer's @FieldHD; asks for a layout when
  // @FieldHD names fields.
  void FillFieldLists(OrvLayer* layer);
  // The groups of the field list, rebuilt by FillFieldLists.
  std::vector<FieldGroup>& GetFieldGroups() const;
  void RefreshRecordList(int flags) override;
  void OnRecordListSelChange();
  std::u16string FindFriendlyNameField(int record) const;
  int SelectByUid(const std::u16string& uid, int centre);
  int SelectByUidNumber(int64_t number, int centre);
  int SelectByUidOrNumber(const std::u16string& uid, int centre);
  int BuildFieldList(OrvLayer* layer, std::vector<FieldGroup>& groups);
  int SaveGroupCloseState();
  void GoToRecord(int record) override;
  int ConfirmDiscardEdit() override;
  void AppendNewRecord(int record) override;
  void ApplyBasePolygonLayer(int record) override;
  void ShowCurrentPoint(int flags);
  int SelectRecord(int record);
  int SelectNextRecord();

  // ---- records: filters, sort and searches (record_filter.cpp,
  // record_search_commands.cpp) ----
  // The record commands SelDisp, ClearSel, Sort, FindByAttr, FindByCsv and
  // UidFind: the flags word is the id of the pane button that ran the
  // command, the arguments come without the command name.
  int OnSelDisp(int32_t flags, const std::vector<std::u16string>& args);
  int OnClearSel(int32_t flags, const std::vector<std::u16string>& args);
  int OnSort(int32_t flags, const std::vector<std::u16string>& args);
  int OnFindByAttr(int32_t flags, const std::vector<std::u16string>& args);
  int OnFindByCsv(int32_t flags, const std::vector<std::u16string>& args);
  int OnUidFind(int32_t flags, const std::vector<std::u16string>& args);
  // The list filters of SelDisp: the marks and hidden flags cleared, then
  // the points not asked for hidden (surveyed: 0 keeps the records not
  // surveyed, 1 the surveyed ones); -1 without a survey layer, else 1.
  int ShowAllRecords();
  int FilterBySurveyStatus(int surveyed);
  int FilterToMapView();

 private:
  // SelectByUid and SelectByUidNumber once the discard question is answered.
  int SelectByUidConfirmed(const std::u16string& uid, int centre);
  int SelectByUidNumberConfirmed(int64_t number, int centre);
  // Makes the row current: its record copied into the edit row, the edit
  // flag cleared, its point shown.
  void MakeRowCurrent(int row, int centre);
  // Appends the record as a row of the record list; its row.
  int AppendRecordRow(int record);
  // Copies the values of the @BasePolLayer polygon under the record's point
  // into the record and the edit row; whether a polygon was found.
  bool TakeOverBasePolygon(int record);
  struct RecordsState;
  struct RecordsStateDeleter {
    void operator()(RecordsState* state) const;
  };
  // The record list rebuilt and the map redrawn after a filter.
  void AfterFilter();
  // Creates the records state; called once by the constructor.
  void InitRecordsState();
  std::unique_ptr<RecordsState, RecordsStateDeleter> records_;

 public:
  // ---- register: delayed save, field check scripts, registration, photo intake ----
  // (delayed_save.cpp, db_list_wnd_save.cpp, field_check_script.cpp,
  // record_registration.cpp, photo_intake.cpp, db_list_wnd_photos.cpp)
  void QueueRecordSave(int record);
  void MarkRecordChanged(int record) override;
  // Makes the survey layer's file image here, in slices between events
  // (the image-slice timer), and hands it to the pane's background writer
  // (the disk work leaves this thread); the outcome comes back through the
  // write-done timer.
  void SaveChangedData();
  // Takes in the outcomes of finished background writes: a written image
  // empties the queues of what it held, a failed one shows the failure
  // message and leaves them queued. Answers true when no write is left.
  bool CollectBackgroundSaves();
  // Waits at most the time given for the background writes, then takes in
  // their outcomes; a write still running then is reported with the failure
  // message. False when it was still running.
  bool WaitForBackgroundSaves(int timeoutMs);
  // SaveChangedData and the bounded wait: what closing the pane, the project
  // or the program does so that no change is lost.
  bool SaveChangedDataAndWait(int timeoutMs);
  // The records waiting for the delayed save (edited records, attachment
  // changes).
  const std::set<int>& GetEditedQueue() const;
  const std::set<int>& GetAttachmentQueue() const;
  // Timers 1 and 2 (delayed save), 3 (background writes done), 4 (the next
  // slice of the save's image), 900 and 901
  // (camera intake).
  void OnTimer(unsigned id);
  int RunCheckFieldScript(OrvDb* table, int field, DBListBox* fieldList);
  // Whether the table's script may run: the first run of a script of a
  // project asks the user, and the answer is kept by the project's file and
  // the script's text (TableScriptTrustKey; a project without a file is
  // asked once in each run of the program).
  bool AllowTableScript(OrvDb* table);
  int ValidateRecord(OrvDb* table, int options, const std::u16string& folder);
  // The AttachAttr command (option tokens without the name).
  int OnAttachAttr(int callerId, const std::vector<std::u16string>& options);
  void TakePhoto(int field, int record) override;
  // The photo through the camera dialog (App/CameraMode other than 0 and 1).
  void TakePhotoWithCaptureDialog(const std::u16string& uid, int current, int field, int record);
  int StartCameraWatch(const std::u16string& uid, const std::u16string& folder);
  // True while the camera-folder watch runs.
  bool IsCameraWatchRunning() const;
  int ScanCameraFolder(const std::u16string& folder, std::map<std::u16string, int64_t>& files, int64_t bound,
                       int depth);
  int IntakeRecentCameraFiles(const std::u16string& uid, int record, const std::u16string& folder,
                              int lookBackSeconds, int targetField, int targetRecord);
  int StartClipboardWatch(const std::u16string& uid, int record);
  void OnPhotoTaken(OrvDb* table, int record, const std::u16string& path);
  int MakeAutoBoardPhoto(OrvDb* table, int record, const std::u16string& photo, std::u16string& board);
  // The DoCamera, SetCameraFHD and AutoCameraBoard commands (arguments
  // without the name).
  int OnDoCamera(const std::vector<std::u16string>& args);
  int OnSetCameraFHD(const std::vector<std::u16string>& args);
  int OnAutoCameraBoard(const std::vector<std::u16string>& args);
  // True while automatic board copies of photos are on.
  bool IsAutoCameraBoardOn() const;
  // The photo button's tooltip ("写真を撮る " and the photo-name tag).
  std::u16string GetPhotoButtonTip() const;
  // The pause between two tries of a photo move (tests replace it).
  using PhotoMovePause = void (*)();
  void SetPhotoMovePause(PhotoMovePause pause);
  // The time one slice of the save's image may hold this thread (0: it gives
  // way at every point, negative: the image is made whole); tests set it.
  void SetSaveSliceMs(int sliceMs);

 private:
  struct RegisterState;
  struct RegisterStateDeleter {
    void operator()(RegisterState* state) const;
  };
  // Creates the register state; called once by the constructor.
  void InitRegisterState();
  bool TakeInCameraFile(const std::u16string& path, int64_t writeTimeMs, const std::u16string& destination,
                        bool watch);
  void EndCameraWatch();
  void OnCameraWatchTick();
  void OnCameraQuietWaitEnd();
  void TakeInWatchedFiles();
  void OnClipboardWatchTick();
  void EndClipboardWatch() override;
  void ShowSaveFailure(const std::u16string& drive);
  // The next slice of the save's image (the image-slice timer), and the
  // finished image handed to the background writer.
  void ContinueSaveImage();
  void HandOverSaveImage();
  std::unique_ptr<RegisterState, RegisterStateDeleter> register_;

  // ---- field input: taps on the field list (field_input.cpp, dictionary_input.cpp) ----
 public:
  // The field list's selection notification: a tap on the selected row opens
  // or closes its group, switches a choice or opens the field's input; the
  // values go into the edit row.
  void OnFieldListClick();
  // The dictionary choice of a dictionary field (menu or list dialog, with
  // the typed-text entry of DbListWnd/DicOther); 1 when a value was written.
  int InputFromDictionary(OrvDb* table, int field, int record, FieldInputUi& ui);

 private:
  // The field list's rows again from the groups, keeping its top row.
  void RebuildFieldRows();
  // The text dialog on the field; 1 when the text was stored.
  int InputFieldText(OrvDb* table, int field, int record, int fileButton, FieldInputUi& ui);
  // A member of a multiple-choice group: 1 changed, 0 not, -1 a dictionary
  // choice that wrote nothing.
  int InputMultipleChoiceMember(OrvDb* table, int field, FieldInputUi& ui);

  // ---- pane: state (db_list_wnd.cpp) ----
 private:
  const CommandDefs& defs_;
  DbListHost& host_;
  DbListShell& shell_;
  int hideRecordList_ = 0;    // App/HideUIDList
  int delayedUpdate_ = 0;     // App/DelayedUpdate
  int cameraNoDateTime_ = 0;  // App/CameraNoDateTime
  int editFlag_ = 0;
  int surveyLayerId_ = 0;
  int projectId_ = 0;

 protected:
  // Written by the record list: the current row (-1 when none) and the
  // record number shown in each row, in row order.
  int currentRow_ = -1;
  std::vector<int> rowRecords_;
};
