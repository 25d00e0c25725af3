// CVelunorDlg: the program's main window. It reads Command.prm, lays out the
// survey-record pane and the map window with a splitter bar and a five-pane
// status bar, opens the start project, keeps the record pane's share of the
// window and asks before the program ends.
#pragma once
#include <memory>
#include <string>

#include "ui/command_defs.h"
#include "app/command_string.h"
#include "app/gui/split_dialog.h"
#include "app/project_delayed_save.h"
#include "app/project_session.h"
#include "app/status_panes.h"
#include "app/velunor_dlg_progress.h"

class DbListWndWidget;
class MapCtrlWnd;
class QTimer;
class OrvMgr;
class ZqStatusBar;

class CVelunorDlg : public CSplitDialog, public CommandTokenSource, public ProjectSessionHost {
 public:
  // The progress object of long operations, drawing into the status bar.
  using Progress = VelunorDlgProgress;

  // Application steps posted to the dialog (the wparam of its message).
  enum Step { kArrangeAndContinue = 0, kArrange = 1, kCancelPainting = 3, kOpenStartProject = 10 };

  explicit CVelunorDlg(QWidget* parent = nullptr);
  ~CVelunorDlg() override;

  // The main dialog's template: a resizable window without items of its own.
  static constexpr unsigned kTemplateId = 1001;

  // Builds the window from its template and everything in it; false (after
  // its message) when the dialog must end.
  bool OnInitDialog() override;
  // OnInitDialog, then the modal loop; the dialog's result.
  int Run();

  OrvMgr* GetProject() const { return session_.GetProject(); }
  OrvMgr* GetSlaveProject() const { return session_.GetSlaveProject(); }
  MapCtrlWnd* GetMapCtrlWnd() const { return map_; }
  DbListWndWidget* GetDbListWnd() const { return records_; }
  ZqStatusBar* GetStatusBar() const { return statusBar_; }
  const CommandDefs& GetCommandDefs() const { return defs_; }
  void SetProjectModified(bool modified) { session_.SetProjectModified(modified); }
  bool IsProjectModified() const { return session_.IsProjectModified(); }
  ProjectSession& Session() { return session_; }

  void ArrangePanes();
  // The pane tree laid out into the rectangle (left, top, right, bottom) of
  // the client area, the rectangle kept as margins from the client edges for
  // later resizes; nothing happens before the pane tree exists.
  void SetPaneRect(int left, int top, int right, int bottom);
  void SetPaneArea(int x, int y, int width, int height) { SetPaneRect(x, y, x + width, y + height); }
  void Relayout();
  void CalcDbPaneSize(int step);
  bool CanShrinkDbPane() const;
  void ShowHtmlPane(bool show);
  // The address the HTML pane shows (empty without one).
  std::u16string GetHtmlPaneUrl() const;
  // Opening and saving the project (see ProjectSession).
  int OpenProject(const std::u16string& path, std::u16string& error) { return session_.OpenProject(path, error); }
  // The writes on their way land first, so that none lands over the project
  // written for the reopening.
  int ReopenProject(int type);
  int OpenSlaveProject(const std::u16string& path) { return session_.OpenSlaveProject(path); }
  // Saves the project (after the record pane's and the project's background
  // writes, so that none of them lands over the files written here).
  int SaveProject(const std::u16string* path, int force, int flags);
  // 保存: the records waiting for their delayed save, then everything else
  // the project holds that changed, written at once; the status bar says so
  // once it is on the disk, a message box when it could not be written.
  // True when everything was written.
  bool SaveEverythingNow();
  // The delayed save of the project file and the sketch files.
  ProjectDelayedSave& DelayedSave() { return delayedSave_; }
  // The menu of the window's tools: the command pad, the project tools and,
  // in No.11 mode, the No.11 tools.
  void ShowSystemMenu();
  // A command of the system menu (SystemMenuEntries); other ids do nothing.
  void RunSystemCommand(int id);
  // Asks the update server for a newer version and stages it (DownloadUpdate);
  // after a download the user may save the project and restart at once.
  void CheckForUpdate();
  // Asks, saves and ends the dialog (the close box, Alt+F4, every close command).
  void OnCancel() override;
  // SIGTERM or SIGHUP: the dialogs over the window close, then the exit
  // steps run as after the question (records and project saved, placement
  // kept), once.
  void OnTerminationRequest();

  // The application steps (WM_USER+514 by wparam).
  void OnAppStep(int step);

  // CommandTokenSource.
  std::u16string CurrentItemUid() const override;
  OrvMgr* MapProject() const override { return session_.GetProject(); }

  // What the program's slots reach of the main dialog (active_main_dialog.h):
  // its tokens from its construction, its status panes once its status bar
  // exists and its ownership of the message boxes once it is built, each
  // until its closing begins.
  const CommandTokenSource* ActiveTokenSource() const { return closing_ ? nullptr : this; }
  StatusPaneSink* ActivePanes() const;
  bool OwnsMessageBoxes() const { return initialised_ && !closing_; }

  // ProjectSessionHost.
  bool AskPassword(const std::u16string& path, std::u16string& password) override;
  void EndSplash() override;
  void BeginAttach() override;
  void DetachProjects() override;
  void AttachProject(OrvMgr* project, OrvMgr* slave) override;
  void StoreGroupStates() override;
  void SetProjectTitle(const std::u16string& title) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // WM_COMMAND: 101-300 a box "Button <id>"; 3100-3199 the status-bar pane
  // clicks and the notice's copy command.
  bool OnCommand(int commandId) override;
  void reject() override { OnCancel(); }
  void accept() override {}
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void OnPaneShareChanged() override { SavePaneShare(true); }

 public:
  // The splitter width again from App/SplitterWidth at the program's DPI,
  // and the panes laid out again.
  void ApplySplitterWidth();

 private:
  void PostStep(int step);
  // The start project of the settings; false when the dialog must end.
  bool OpenStartProject();
  // Aborts a paint running in the map view.
  void CancelRunningWork();
  void SavePaneShare(bool store);
  void OnStatusCommand(int id);
  void RestorePlacement();
  void StorePlacement();
  bool Landscape() const { return width() >= height(); }

  std::u16string baseTitle_;
  CommandDefs defs_;
  ZqStatusBar* statusBar_ = nullptr;
  MapCtrlWnd* map_ = nullptr;
  DbListWndWidget* records_ = nullptr;
  QWidget* html_ = nullptr;
  ProjectSession session_{*this};
  ProjectDelayedSave delayedSave_{session_};
  QTimer* delayedSaveTimer_ = nullptr;
  bool initialised_ = false;
  // The record pane's share of the width (or height) before 全画面 hid it.
  double paneShareBeforeHide_ = 0.0;
  bool closing_ = false;
  bool terminating_ = false;
  // The window that was the program's main window before this one.
  QWidget* previousMainWindow_ = nullptr;
  bool mainWindowSet_ = false;
};

// The main dialog while its window exists, else null.
CVelunorDlg* GetVelunorDlg();
