// The application's services to the map commands: read-only mode, saving
// the project, the tool stack, command strings, popup notices, the record
// pane's size and the rotation dialog, all through the main dialog.
#pragma once
#include "mapview/map_command_services.h"

class AppMapShell : public MapCommandShell {
 public:
  bool IsEditable() const override;
  // Saves through the main dialog; a failure is shown to the user.
  bool SaveProject() override;
  // Starts the program again and ends this run; false when it cannot start.
  bool Restart() override;
  void KillAllTracks() override;
  int SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands) override;
  int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) override;
  void ShowPopupNotice(const std::u16string& text, int seconds) override;
  void OpenDocument(const std::u16string& path) override;
  void ShowInformation(const std::u16string& text) override;
  void SetProjectModified() override;
  void PostCloseMainDialog() override;
  bool IsRecordPaneHidden() const override;
  int GetStaffId() const override;
  void SetStaffId(int id) override;
  void CalcDbPaneSize(int code) override;
  bool AskRotation(double& degrees) override;
  int PrintSnapshotImage(int mode, int area) override;
  bool ShowManagementSheet() override;
  bool AskYesNo(const std::u16string& text) override;
  void ApplyDisplaySettings(bool splitterChanged) override;
  int ShowUrlQrCode(const std::u16string& text) override;
  // The address the main dialog's HTML pane shows while it is shown in the
  // place of the record pane; empty otherwise.
  std::u16string WebPaneAddress() const override;
  void RestoreWebPane() override;
  // Through the PATH when argv[0] has no folder.
  bool StartProgram(const std::vector<std::u16string>& argv) override;
  bool StartFolderCopy(const std::u16string& source, const std::u16string& destination) override;
  std::vector<OrvLayer*> CollectSurveyLayers() override;
  bool IsJopMode() const override;
  int GetSurveyLayerIndex() const override;
  OrvLayer* GetSurveyLayer() const override;
  bool SetSurveyLayerIndex(int index) override;
  void ReloadSurveyLayer() override;
  int ChooseFromList(const std::u16string& title, const std::vector<std::u16string>& entries, int current) override;
  // The compass turns the main map view; without a heading sensor the user
  // is told so.
  void ShowMagnetCompass() override;
  // The address search box over the main map: -3 without a shown map with a
  // project or without the address dictionary; 1 shown again, 4 opened.
  int ShowAddressSearch() override;
  void RunUpdateCheck() override;
  bool IsSearchWindowOpen() const override;
  void ShowSearchWindow() override;
  // The legend windows of a symbol set of the main dialog's project.
  bool IsPaletteOpen(const std::u16string& title) const override;
  void ClosePalettes(const std::u16string& title) override;
  bool OpenPalette(const std::u16string& title) override;
  void ShowWaitWindow(const std::u16string& caption, const std::u16string& text) override;
  std::u16string AskSaveFileName(const std::u16string& defaultExtension, const std::u16string& proposed,
                                 const std::u16string& filter) override;
  std::u16string AskOpenFileName(const std::u16string& defaultExtension, const std::u16string& proposed,
                                 const std::u16string& filter) override;
  void CloseGpsLog() override;
  void OpenGpsLog() override;
  void WaitPumping(unsigned ms) override;
  void SaveChangedSurveyData() override;
  bool ReopenProject(int mode) override;
};
