// MapCtrlWnd: the map pane of the main dialog. It owns the main map view and
// a second view for comparison, the record list view that can replace the
// map, and two bars of up to 50 command buttons built from the command
// definitions (ids 101-150 along the top edge, 201-250 along the bottom, both
// laid out from the right). A button runs its command string through the map
// command executor or opens a drop-down menu of further command strings.
#pragma once
#include <functional>
#include <QPoint>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"
#include "mapview/map_help_texts.h"
#include "mapview/map_layer_stack.h"
#include "ui/gui/command_button.h"

class CommandDefs;
class MapCommandExecutor;
class MapCtrlViewWidget;
class MapCtrlView;
class MapCtrlWndGps;
class MapGpsFollow;
class MapGpsSource;
struct MapGpsFix;
class MapRecordPane;
class MapStateQuery;
class MapViewCommands;
class OrvMgr;
class QFrame;
class QMenu;
class QPushButton;
class QyBalloonTip;
struct CommandButtonEntry;

class MapCtrlWnd : public QWidget, public MapCommandWindow {
 public:
  static constexpr int kControlId = 1000;
  static constexpr int kFirstMenuItemId = 10000;

  // The shell stays alive as long as the window; images are looked up with
  // findImage.
  MapCtrlWnd(const CommandDefs& defs, int screenDpi, CommandImageFinder findImage, MapCommandShell& shell,
             QWidget* parent);
  ~MapCtrlWnd() override;

  void SetRecordPane(MapRecordPane* records);

  // The executor, the state query and the runner of whole command strings.
  int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens);
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens);
  int RunCommandString(const std::u16string& text, int buttonId);
  // The state of a whole command string for the button with that id.
  int QueryCommandStringState(int id, const std::u16string& command);
  // Sets the button's check state from the state of the command's tokens and
  // enables it unless the state is -1: 1; -1 without tokens or without such
  // a button, -3 while the button is hidden.
  int SetButtonState(int id, std::vector<std::u16string> tokens);

  MapCtrlView* GetView() const { return main_.get(); }
  MapCtrlView* GetSecondView() const { return second_.get(); }
  OrvMgr* GetProject() const;
  // Shows the project in the main view (the caller keeps it), refreshes the
  // button states.
  void AttachProject(OrvMgr* project);
  void SetProject(OrvMgr* project) { AttachProject(project); }
  // Shows a project in the second view (the caller keeps it).
  void AttachSlaveProject(OrvMgr* project);
  void SetViewSync(int on) { viewSync_ = on != 0; }
  // Makes a layer of the main view's project current (an id with byIndex 0,
  // an index with 1).
  void MakeLayerCurrent(uint32_t key, int byIndex);
  // The layer stack of the sketch commands.
  void PushCurrentLayer(uint32_t layerId);
  void PopCurrentLayer();
  void RefreshRecordViews() { ReloadRecordList(); }
  // Makes the survey layer at index the one surveyed (the record pane
  // asked first); false when nothing changed.
  bool SwitchSurveyLayer(int index);

  // MapCommandWindow.
  void LayoutChildren() override;
  void SyncSlaveView(int fromSecond) override;
  bool IsMapViewShown() const override { return mapShown_; }
  void ShowMapView(bool show) override;
  void ReloadRecordList() override {
    if (reloadRecordList_) reloadRecordList_();
  }
  // The record list view shown in place of the map (the map command DbView),
  // with what loads it; the window takes the view as its child.
  void SetRecordListView(QWidget* view, std::function<void()> reload);
  QWidget* RecordListView() const { return recordList_; }
  void UpdateButtonStates() override;
  int PopupMenu(const std::vector<MapMenuItem>& items, int32_t commandId) override;
  int PopupMenuAtCursor(const std::vector<MapMenuItem>& items) override;
  // The management tool, then the restart question when the start project
  // changed, else the display settings applied and the GPS restarted.
  int RunManagementTool() override;
  // The sticky-note manager, the image editor and the stamp chooser
  // (map_husen_window.cpp).
  void RunStickyNoteManager() override;
  bool RunImageEditor(int width, int height) override;
  bool ChooseStamp(RenderParams& palette, int& code, int& sizeChoice) override;

  // A notice of the GPS window (WM_USER + 341): kind 1 a fix from the
  // source, 2 reception stopped. The "GpsMenu" buttons change their picture
  // and pane 0 of the status bar tells what happened.
  void OnGpsNotice(int kind, int source);
  const std::vector<int>& GpsMenuButtons() const { return gpsMenuButtons_; }
  // The follow step of the GPS and its commands.
  MapGpsFollow& GpsFollow();
  // (Re)creates and starts the hidden GPS window; answers its source flags.
  int GpsStart();
  // The GPS window's last fix; false while it has none or does not run.
  bool GetGpsFix(MapGpsFix* fix) const;
  // The GPS window (MapCtrlWnd::GetGpsCtrl), null until started.
  MapGpsSource* GetGpsCtrl() const;

  // The button of an id, or null (also for "@None").
  QPushButton* Button(int id) const;
  const MapHelpTexts& HelpTexts() const { return help_; }
  // The command strings of the last drop-down menu by item id.
  const std::map<int, std::u16string>& MenuCommands() const { return menuCommands_; }
  // The balloon that shows a drop-down item's help.
  const QyBalloonTip& ItemHelpBalloon() const { return *balloon_; }
  // Builds the drop-down menu of a button with several entries (the caller
  // owns it); the chosen item runs its command.
  QMenu* BuildDropDown(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class MapCtrlWndGps;
  void CreateBar(int firstId, int lastId);
  void OnButton(int id);
  void OpenQuickMenu(int id, const std::vector<std::u16string>& firstTokens);
  void RunMenuItem(int itemId);
  // The GPS-log menu at the view's client point (a quick right click).
  void OnGpsLogMenu(QPoint viewPoint);
  void ShowItemHelp(QMenu* menu, QAction* action);

  const CommandDefs& defs_;
  int screenDpi_;
  CommandImageFinder findImage_;
  MapCommandShell& shell_;
  MapRecordPane* records_ = nullptr;

  std::unique_ptr<MapCtrlView> main_;
  std::unique_ptr<MapCtrlView> second_;
  MapCtrlViewWidget* mainWidget_ = nullptr;
  QFrame* mainFrame_ = nullptr;
  QFrame* secondFrame_ = nullptr;
  QWidget* recordList_ = nullptr;
  std::function<void()> reloadRecordList_;
  std::unique_ptr<MapViewCommands> viewCommands_;
  std::unique_ptr<MapCommandExecutor> executor_;
  std::unique_ptr<MapStateQuery> stateQuery_;
  std::unique_ptr<QyBalloonTip> balloon_;
  std::unique_ptr<MapCtrlWndGps> gps_;

  std::map<int, QPushButton*> buttons_;
  std::vector<int> gpsMenuButtons_;  // ids of the buttons whose command is "GpsMenu"
  MapHelpTexts help_;
  MapLayerStack layerStack_;
  std::map<int, std::u16string> menuCommands_;
  bool mapShown_ = true;
  bool viewSync_ = true;
  bool syncing_ = false;
};
