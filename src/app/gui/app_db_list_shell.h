// The application's services to the survey-record pane: the survey layer,
// read-only mode, message boxes and notices, the pane-width steps, settings,
// command strings, the map window and the voice recorder program.
#pragma once
#include <memory>

#include "survey/db_list_shell.h"
#include "survey/relation_desktop.h"

class MapCtrlWnd;
class VelunorDlgProgress;

class AppDbListShell : public DbListShell {
 public:
  void SetMapWindow(MapCtrlWnd* map) { map_ = map; }

  OrvLayer* GetSurveyLayer(OrvMgr* project) override;
  bool IsEditable() const override;
  bool IsAdmin() const override;
  bool IsFormToolMode() const override;
  int MessageBox(const std::u16string& text, unsigned flags, const std::u16string& caption) override;
  void ShowPopupNotice(const std::u16string& text, unsigned flags, int seconds) override;
  // Through the main dialog's status bar, as the map's read-outs.
  void StatusProgress(int pane, const std::u16string& text, uint32_t colorRef) override;
  void CalcDbPaneSize(int step) override;
  int GetProfileInt(const std::u16string& section, const std::u16string& key, int defaultValue) override;
  void WriteProfileInt(const std::u16string& section, const std::u16string& key, int value) override;
  std::u16string GetProfileString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& defaultValue) override;
  void WriteProfileString(const std::u16string& section, const std::u16string& key,
                          const std::u16string& value) override;
  std::vector<std::u16string> SplitCommandString(const std::u16string& text) override;
  std::vector<std::u16string> TokenizeCommand(const std::u16string& command) override;
  int ExecuteMapCommand(int32_t id, std::vector<std::u16string>& tokens) override;
  int QueryMapCommandState(int32_t id, std::vector<std::u16string>& tokens) override;
  MapCtrlView* GetMapView() override;
  bool IsMapToolActive() const override;
  int GetUiFont(LOGFONTW* font, double scale) override;
  std::u16string FindImageFile(const std::u16string& name) override;
  // "OrvRec" in the program folder, started with the arguments as a list
  // (App/OrvRec cut at blanks when there are none).
  int RunRecorderProgram(int flags, const std::vector<std::u16string>& args) override;
  // Asks for the report definition (".exdef", the folder kept in
  // ExcelToolDlg/DefFolder) and fills the report from the table.
  void RunExcelReportTool(OrvDb* table) override;
  // The attribute database dialog over the main dialog.
  bool RunAttributeDatabase(DbListWnd& pane) override;
  // The information sheet services (app_info_sheet_board.cpp).
  bool SaveInfoSheetPicture(DbListWnd& pane, OrvDb* table, const std::u16string* workbook,
                            const std::u16string& path) override;
  std::vector<std::u16string> FindInfoSheetWorkbooks() override;
  std::u16string PlaceBoardOnPhoto(DbListWnd& pane, OrvDb* table, const std::u16string& photo,
                                   const std::u16string& workbook) override;
  int AutoBoardOnPhoto(DbListWnd& pane, OrvDb* table, const std::u16string& photo, std::u16string* copy) override;
  // The main view's picture as it is shown.
  bool SaveMapPicture(const std::u16string& path) override;
  // The keyboard program of App/OSK (App/TTK the other, App/OSKFirst which
  // comes first), started to show and ended to close.
  int ShowOnScreenKeyboard(int show) override;
  void SetProjectModified() override;
  // Through the main dialog's SaveEverythingNow.
  bool SaveEverythingNow() override;
  // The long-text message dialog.
  void ShowTextDialog(const std::u16string& text) override;
  std::vector<std::u16string> ChooseFilesToOpen(const std::u16string& start, const std::u16string& defaultExtension,
                                                const std::u16string& filter) override;
  // Through the photo metadata reader.
  bool ReadPhotoGps(const std::u16string& path, PhotoGps* gps) override;
  // The main dialog's status-bar progress.
  void BeginProgress(int flags) override;
  bool StepProgress(int done, int total) override;
  void EndProgress() override;
  // The snapshot print dialog (mode 9) on the area.
  void PrintSnapshot(int area) override;
  bool IsShiftDown() const override;
  void CloseMainDialog() override;

  // Relations open on the desktop; their command strings run in the map
  // window.
  RelationDesktop* GetRelationDesktop() override { return &relations_; }

  AppDbListShell();
  ~AppDbListShell() override;

 private:
  class MapRelationDesktop : public ShellRelationDesktop {
   public:
    explicit MapRelationDesktop(AppDbListShell& shell) : shell_(shell) {}
    void RunMapCommandString(const std::u16string& command) override;

   private:
    AppDbListShell& shell_;
  };

  MapCtrlWnd* map_ = nullptr;
  MapRelationDesktop relations_{*this};
  std::unique_ptr<VelunorDlgProgress> progress_;
};
