// What the map commands ask of their surroundings: the map view, its
// project, the map window and the application with its main dialog. Each is
// a small interface so that the executor, the state query and the commands
// run without windows; the map window and the application provide them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"
#include "mapview/staff_table.h"

class OrvDispMode;
class OrvLayer;
class OrvMgr;
class OrvWai;
class OrvWebTileMember;
class RenderParams;
class MapCommandShell;
struct GpsTracePoint;
class ZQShape;
struct SketchToolStart;

// A layer as the layer display menu lists it.
struct MapLayerChoice {
  int index = 0;  // the project's layer index
  std::u16string title;
  bool shown = false;
  bool current = false;
};

// A slot of the background line container.
struct MapLineSlot {
  std::u16string title;
  int dataCount = 0;
  bool visible = false;
};

// The project shown in the main map view.
class MapCommandProject {
 public:
  virtual ~MapCommandProject() = default;
  virtual int GetParamInt(const char16_t* key, int defaultValue) const = 0;
  virtual void SetParamInt(const char16_t* key, int value) = 0;
  // Appends the area, unnamed and in the current layer's coordinate system,
  // to the bookmarks and takes it as the bookmark in use: the project's
  // initial view. False when the project keeps no bookmarks.
  virtual bool StoreInitialView(const QyRotRect& area) = 0;
  // Reloads the project's objects from their files.
  virtual void RefreshObjects() = 0;
  // The current display mode and the web-tile background; null when the
  // project has none.
  virtual OrvDispMode* GetDispMode() { return nullptr; }
  virtual OrvWebTileMember* GetWebTileBackground() { return nullptr; }
  // The wide-area image set (the pre-imported background images), or null.
  virtual OrvWai* GetWai() { return nullptr; }
  // Elevation layers (map_hmesh_commands.cpp): an elevation file imported
  // into the project's first mesh manager (made when there is none), 1 when
  // it was read and taken; whether the layers are shown (-1 without any);
  // and showing or hiding them (on -1 flips), 0 without any.
  virtual int ImportHMesh(const std::u16string& /*path*/) { return 0; }
  virtual int HMeshShown() { return -1; }
  virtual int SetHMeshShown(int /*on*/) { return 0; }
  // The title of the mesh an export writes (the first layer's current mesh,
  // else its first one), false without one; and its export by the path's
  // extension, 1 when the file was written.
  virtual bool HMeshToExport(std::u16string* /*title*/) { return false; }
  virtual int ExportHMesh(const std::u16string& /*path*/) { return 0; }
  // Writes the project's sketches as Shapefile sets beside the project;
  // 1 when at least one set was written, -3 otherwise.
  virtual int SaveSketchesAsShp() { return -3; }
  // "HusenKml" and its state (see map_sticky_notes.h).
  virtual int SaveStickyNotesAsKml(const std::vector<std::u16string>& /*args*/, MapCommandShell& /*shell*/) {
    return -3;
  }
  virtual int StickyNoteKmlState(const std::vector<std::u16string>& /*args*/) { return -1; }
  // The layers whose title does not begin with "@", in the project's order.
  virtual std::vector<MapLayerChoice> DisplayLayers() { return {}; }
  // Shows a hidden layer or hides a shown one (the project's layer index).
  virtual void ToggleLayerShown(int /*index*/) {}
  // The records of the staff table "M_Staff": id and name.
  virtual std::vector<StaffEntry> StaffList() { return {}; }
  // The selection commands: the layer of that title (or folder path), null
  // when the project has none.
  virtual OrvLayer* FindLayer(const std::u16string& /*name*/) { return nullptr; }
  // "CopyUpdate": the path of the project's file, empty while it has none.
  virtual std::u16string GetFilePath() const { return {}; }
  // Routes and patrol tours: removes the live elements of that name from the
  // first sketch shape (purging its deleted elements afterwards when asked)
  // and answers how many were removed.
  virtual int RemoveSketchElements(const std::u16string& /*name*/, bool /*purge*/) { return 0; }
  // The layer with the title at any depth of the layer folders, or null.
  virtual OrvLayer* FindLayerInFolders(const std::u16string& /*title*/) { return nullptr; }
  // Solves the patrol tour from the start over the targets (point numbers of
  // the survey layer) on the road network: the visiting order (positions in
  // targets) and the leg lengths in metres, one to each target and one back
  // to the start. False when it cannot be solved.
  virtual bool SolveTour(double /*startX*/, double /*startY*/, OrvLayer& /*survey*/, const std::vector<int>& /*targets*/,
                         OrvLayer& /*network*/, std::vector<int>& /*order*/, std::vector<double>& /*legs*/) {
    return false;
  }
  // The display commands. The slots of the background line container.
  virtual std::vector<MapLineSlot> LineSlots() { return {}; }
  virtual void SetLineSlotVisible(int /*index*/, bool /*visible*/) {}
  // Pictures: the index of the first picture with the title (without regard
  // to case), -1 for none; their count; a picture's display flag.
  virtual int FindPictureByName(const std::u16string& /*title*/) { return -1; }
  virtual int GetPictureCount() { return 0; }
  virtual void SetPictureShown(int /*index*/, bool /*shown*/) {}
  // The title of the current display mode; copies the display mode of the
  // title (exact) into the current one, false when there is none.
  virtual std::u16string GetDispModeTitle() { return {}; }
  virtual bool ApplyDisplayModeByName(const std::u16string& /*title*/) { return false; }
  // Every layer in the project's depth-first order.
  virtual std::vector<OrvLayer*> LayersInOrder() { return {}; }
  // True when a symbol table (rendering parameters) has the title.
  virtual bool HasRenderParams(const std::u16string& /*title*/) { return false; }
  // The project's current layer, or null.
  virtual OrvLayer* GetCurrentLayer() { return nullptr; }
  // The GPS trace layer "@GPS" (made when missing, shown): appends the
  // points, leaving out those it holds already with the same time and
  // position; answers how many were added, the layer's object id and the
  // bounding rectangle of its points (empty without points).
  virtual int AppendGpsTrace(const std::vector<GpsTracePoint>& /*points*/, int* /*layerId*/, QyDRect* /*bounds*/) {
    return 0;
  }
  // Empties the GPS trace layer when the project has one.
  virtual void ClearGpsTrace() {}
  // The titles of the modified survey layers that reopening without saving
  // would lose (see "RefreshMgr").
  virtual std::vector<std::u16string> ModifiedSurveyLayerTitles() { return {}; }
};

// The main map view.
class MapCommandView {
 public:
  virtual ~MapCommandView() = default;
  // The attached project, or null.
  virtual MapCommandProject* Project() const = 0;
  // True when the view's window exists and is visible.
  virtual bool IsWindowVisible() const = 0;
  // False before a visible area is established.
  virtual bool GetViewRect(QyRotRect& area) const = 0;
  virtual void SetViewRect(const QyRotRect& area) = 0;
  // True when the view cannot zoom further that way: the scale limits of the
  // system settings, or an area too small to shrink.
  virtual bool IsAtZoomLimit(bool zoomIn) const = 0;
  // Shows the whole extent of the project.
  virtual void ZoomToExtent() = 0;
  // Gives the project to the view again, which puts back its initial view.
  virtual void ReattachProject() = 0;
  // Sets the scale keeping the centre.
  virtual void SetScaleDenominator(double scale) = 0;
  virtual double GetRotation() const = 0;
  virtual void SetRotation(double degrees) = 0;
  // Starts the view tool in the mode with the arguments; answers 4 started,
  // 0 refused, -2 without a project.
  virtual int StartZoomTool(int mode, const std::vector<std::u16string>& args) = 0;
  virtual void Redraw() = 0;
  // Makes the layer with this object id the project's current layer; false
  // when the project has no such layer.
  virtual bool MakeLayerCurrent(int /*layerId*/) { return false; }
  // Starts the survey point tool in the mode with the arguments; answers as
  // StartZoomTool.
  virtual int StartPointTool(int /*mode*/, const std::vector<std::u16string>& /*args*/) { return -2; }
  // The outside web-map links: the centre of the visible area in degrees of
  // longitude and latitude (false when it cannot be converted), and the
  // current scale denominator.
  virtual bool GetCentreLonLat(double& /*lon*/, double& /*lat*/) const { return false; }
  virtual double GetScaleDenominator() const { return 0; }
  // Starts the measuring tool with the arguments; answers as StartZoomTool.
  virtual int StartRangeTool(const std::vector<std::u16string>& /*args*/) { return -2; }
  // Shows the data rectangle; an empty one shows the default extent.
  virtual void ZoomToDataRect(const QyDRect& /*rect*/) {}
  // The sketch commands (map_sketch_commands.h): starts the sketch tool as
  // described, a longitude/latitude layer made current first; answers 4
  // started, 0 refused by the tool stack, -2 without a project.
  virtual int StartSketchTool(const SketchToolStart& /*start*/) { return -2; }
  // The project's first sketch, or null.
  virtual ZQShape* FirstSketch() { return nullptr; }
  // ---- For the sticky-note and stamp commands ----
  // The project document itself, whose pictures and sketches they change;
  // null without a project.
  virtual OrvMgr* Document() const { return nullptr; }
  // The client size in pixels; false when unknown.
  virtual bool GetClientPixels(int& /*width*/, int& /*height*/) const { return false; }
  // A length of pixels at the view's centre as a data length along x or y.
  virtual double PixelsToDataLength(double /*pixels*/, bool /*alongX*/) const { return 0; }
  virtual void RedrawNow() {}
  // Centres the view on the point of the current layer's system and redraws.
  virtual void PanTo(double /*x*/, double /*y*/) {}
  // Starts the sticky-note tool: mode 0 adjusts the note just pasted (its
  // object id), 1 moves, 2 deletes. 4 started, -3 refused.
  virtual int StartStickyNoteTool(int /*mode*/, const std::vector<std::u16string>& /*args*/, uint32_t /*pictureId*/) {
    return -3;
  }
  // Starts the sketch tool placing stamps of the class code at the size
  // value, one or (continuing) many. 1 started, -3 refused.
  virtual int StartStampTool(int /*classCode*/, double /*size*/, bool /*continuing*/) { return -3; }
};

// An item of a popup menu of the map window; id 0 is a separator.
struct MapMenuItem {
  int id = 0;
  std::u16string text;
  bool checked = false;
  bool greyed = false;  // shown, but cannot be chosen
};



// The map window around the view.
class MapCommandWindow {
 public:
  virtual ~MapCommandWindow() = default;
  // Lays out the views and button bars again.
  virtual void LayoutChildren() = 0;
  // Copies the visible area of one view into the other (0: from the main
  // view into the second, 1: the other way).
  virtual void SyncSlaveView(int direction) = 0;
  // True while the map view is shown (the record list view hidden).
  virtual bool IsMapViewShown() const = 0;
  // Shows the map view and hides the record list view, or the other way.
  virtual void ShowMapView(bool show) = 0;
  virtual void ReloadRecordList() = 0;
  virtual void UpdateButtonStates() = 0;
  // Shows the items as a popup menu under the button with the command's id
  // (else at the mouse; upwards in the lower half of the window) and answers
  // the id chosen, 0 for none.
  virtual int PopupMenu(const std::vector<MapMenuItem>& /*items*/, int32_t /*commandId*/) { return 0; }
  // The same menu opened with its bottom right corner at the mouse.
  virtual int PopupMenuAtCursor(const std::vector<MapMenuItem>& /*items*/) { return 0; }
  // The management tool with the restart question afterwards; 1 when it ran.
  virtual int RunManagementTool() { return 0; }
  // ---- For the sticky-note and stamp commands ----
  // The sticky-note manager over the view's project, modal.
  virtual void RunStickyNoteManager() {}
  // The image editor on a white picture of the size; true when closed with OK.
  virtual bool RunImageEditor(int /*width*/, int /*height*/) { return false; }
  // The stamp chooser over the palette's stamps (class codes from 10000 up);
  // true with the chosen code and size choice (0, 1, 2) on OK.
  virtual bool ChooseStamp(RenderParams& /*palette*/, int& /*code*/, int& /*sizeChoice*/) { return false; }
};

// The application and its main dialog.
class MapCommandShell {
 public:
  virtual ~MapCommandShell() = default;
  // False in read-only mode.
  virtual bool IsEditable() const = 0;
  // Saves the open project in its own file; false when that fails.
  virtual bool SaveProject() = 0;
  // False when the program cannot restart.
  virtual bool Restart() = 0;
  // Ends every tool on the tool stack.
  virtual void KillAllTracks() = 0;
  // Appends the commands of a command string / the tokens of one command;
  // answers the list's size.
  virtual int SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands) = 0;
  virtual int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) = 0;
  virtual void ShowPopupNotice(const std::u16string& text, int seconds) = 0;
  // Opens a document with the desktop's default program.
  virtual void OpenDocument(const std::u16string& /*path*/) {}
  // A message box with the information icon.
  virtual void ShowInformation(const std::u16string& /*text*/) {}
  virtual void SetProjectModified() = 0;
  // Posts the main dialog a request to close: the program then ends through
  // the dialog's own closing, after the command has returned.
  virtual void PostCloseMainDialog() {}
  // True while the record pane is hidden.
  virtual bool IsRecordPaneHidden() const = 0;
  // The current staff member's id; setting it also keeps it in the settings.
  virtual int GetStaffId() const { return 0; }
  virtual void SetStaffId(int /*id*/) {}
  // Resizes the record pane: -999 hides it, 999 restores its configured size.
  virtual void CalcDbPaneSize(int code) = 0;
  // The rotation dialog, modal, starting at the angle; false unless closed
  // with OK, else the angle is the dialog's.
  virtual bool AskRotation(double& degrees) = 0;
  // Takes a snapshot of the area (1 the screen, 2 the main window, 3 the
  // active window; held modifier keys choose another) and, in mode 9, opens
  // the snapshot print and save dialog on it; mode 0 copies it to the
  // clipboard. Answers 1 or the clipboard's result when the snapshot was
  // used, 0 otherwise.
  virtual int PrintSnapshotImage(int /*mode*/, int /*area*/) { return 0; }
  // The management tool's sheet, modal; false when the program has none.
  virtual bool ShowManagementSheet() { return false; }
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::u16string& /*text*/) { return false; }
  // After the management tool: the program's DPI again from App/DpiMul and,
  // when the splitter width changed, the panes laid out again.
  virtual void ApplyDisplaySettings(bool /*splitterChanged*/) {}
  // The outside web-map links: the address as a QR code in an image window
  // titled with it (1 shown, 0 when no code could be made); the address the
  // main dialog's web pane shows, empty while it has none or it is hidden;
  // the pane that the web pane replaced put back.
  virtual int ShowUrlQrCode(const std::u16string& /*text*/) { return 0; }
  virtual std::u16string WebPaneAddress() const { return {}; }
  virtual void RestoreWebPane() {}
  // "Exec" and "HandMemo": starts the program (argv[0], a full path or a
  // name on the PATH) with the arguments, without a shell and without
  // waiting; false when it could not be started.
  virtual bool StartProgram(const std::vector<std::u16string>& /*argv*/) { return false; }
  // "CopyUpdate": copies the source folder into the destination (subfolders,
  // newer files only) in a child process whose output a window shows,
  // retrying a failed copy; false when the copy could not be started.
  virtual bool StartFolderCopy(const std::u16string& /*source*/, const std::u16string& /*destination*/) {
    return false;
  }
  // The survey layers of the main view's project in the order of their
  // index, the index of the current one and the current one itself.
  virtual std::vector<OrvLayer*> CollectSurveyLayers() { return {}; }
  // The program was started in the jop mode.
  virtual bool IsJopMode() const { return false; }
  virtual int GetSurveyLayerIndex() const { return 0; }
  virtual OrvLayer* GetSurveyLayer() const { return nullptr; }
  // Stores the index; true when it changed.
  virtual bool SetSurveyLayerIndex(int /*index*/) { return false; }
  // The record pane loads the current survey layer again.
  virtual void ReloadSurveyLayer() {}
  // The list-choice dialog with the title over the entries, the current one
  // preselected: the position chosen, -1 when cancelled.
  virtual int ChooseFromList(const std::u16string& /*title*/, const std::vector<std::u16string>& /*entries*/,
                             int /*current*/) {
    return -1;
  }
  // Application functions: the search over all layers (true while its
  // window is open, and shown again when hidden), the update check, the
  // magnetic compass, the address search (false without its database), the
  // wait window left open.
  virtual bool IsSearchWindowOpen() const { return false; }
  virtual void ShowSearchWindow() {}
  virtual void RunUpdateCheck() {}
  virtual void ShowMagnetCompass() {}
  virtual int ShowAddressSearch() { return -3; }
  virtual void ShowWaitWindow(const std::u16string& /*caption*/, const std::u16string& /*text*/) {}
  // "PalWnd": the palette windows of the point symbols of a symbol table.
  virtual bool IsPaletteOpen(const std::u16string& /*title*/) const { return false; }
  virtual void ClosePalettes(const std::u16string& /*title*/) {}
  virtual bool OpenPalette(const std::u16string& /*title*/) { return false; }
  // The file-open dialog with the default extension, the proposed path and
  // the filter ("description|patterns||"); empty when nothing was chosen.
  virtual std::u16string AskOpenFileName(const std::u16string& /*defaultExtension*/,
                                         const std::u16string& /*proposed*/, const std::u16string& /*filter*/) {
    return {};
  }
  // The file-save dialog, the same way.
  virtual std::u16string AskSaveFileName(const std::u16string& /*defaultExtension*/,
                                         const std::u16string& /*proposed*/, const std::u16string& /*filter*/) {
    return {};
  }
  // The GPS window's daily log closed for the time another reader needs it,
  // and opened again (nothing without a GPS window).
  virtual void CloseGpsLog() {}
  virtual void OpenGpsLog() {}
  // Waits the time while the program's messages are handled.
  virtual void WaitPumping(unsigned /*ms*/) {}
  // The record pane writes its changed survey data now.
  virtual void SaveChangedSurveyData() {}
  // The main dialog reopens the project (0 saving fully, 1 saving the survey
  // layers only, 2 without saving); false when reopening fails.
  virtual bool ReopenProject(int /*mode*/) { return false; }
};
