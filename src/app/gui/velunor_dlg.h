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

class DbListWnd;
class MapCtrlWnd;
class OrvMgr;
class ZqStatusBar;

class CVelunorDlg : public CSplitDialog, public CommandTokenSource {
 public:
  // Application steps posted to the dialog (the wparam of its message).
  enum Step { kArrangeAndContinue = 0, kArrange = 1, kCancelPainting = 3, kOpenStartProject = 10 };

  explicit CVelunorDlg(QWidget* parent = nullptr);
  ~CVelunorDlg() override;

  // Builds everything; false (after its message) when the dialog must end.
  bool OnInitDialog();
  // OnInitDialog, then the modal loop; the dialog's result.
  int Run();

  OrvMgr* GetProject() const { return project_.get(); }
  MapCtrlWnd* GetMapCtrlWnd() const { return map_; }
  DbListWnd* GetDbListWnd() const { return records_; }
  ZqStatusBar* GetStatusBar() const { return statusBar_; }
  const CommandDefs& GetCommandDefs() const { return defs_; }
  void SetProjectModified(bool modified) { modified_ = modified; }
  bool IsProjectModified() const { return modified_; }

  void ArrangePanes();
  void Relayout();
  void CalcDbPaneSize(int step);
  bool CanShrinkDbPane() const;
  void ShowHtmlPane(bool show);
  // Saves the open project to its file; false with the error text on failure.
  bool SaveProject(std::u16string& error);
  // The menu of the window's tools (the command pad).
  void ShowSystemMenu();
  // Asks, saves and ends the dialog (the close box, Alt+F4, every close command).
  void OnCancel();

  // CommandTokenSource.
  std::u16string CurrentItemUid() const override;
  OrvMgr* MapProject() const override { return project_.get(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { OnCancel(); }
  void accept() override {}
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void OnPaneShareChanged() override { SavePaneShare(true); }

 private:
  void PostStep(int step);
  void OnAppStep(int step);
  void OpenStartProject();
  void SavePaneShare(bool store);
  void OnStatusCommand(int id);
  void RestorePlacement();
  void StorePlacement();
  bool Landscape() const { return width() >= height(); }

  std::u16string baseTitle_;
  CommandDefs defs_;
  ZqStatusBar* statusBar_ = nullptr;
  MapCtrlWnd* map_ = nullptr;
  DbListWnd* records_ = nullptr;
  QWidget* html_ = nullptr;
  std::unique_ptr<OrvMgr> project_;
  bool modified_ = false;
  bool initialised_ = false;
  CommandTokenSource* previousTokenSource_ = nullptr;
};

// The main dialog while its window exists, else null.
CVelunorDlg* GetVelunorDlg();
