// What the plain record pane (DbListWnd) asks of the application: the survey
// layer of a project, whether editing is allowed, message boxes and popup
// notices, the pane-width steps of the main dialog, settings, the command
// string splitter and tokenizer, and the map pane (its executor, its state
// query and its view). src/app implements it; tests hand in a fake.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_logfont_fwd.h"

class DbListWnd;
class MapCtrlView;
class OrvDb;
class RelationDesktop;
class OrvLayer;
class OrvMgr;

// A photo's GPS record as the record commands use it: degrees and metres,
// the image direction in degrees clockwise from north.
struct PhotoGps {
  double latitude = 0, longitude = 0, altitude = 0;
  bool hasDirection = false;
  double imageDirection = 0;
};

class DbListShell {
 public:
  virtual ~DbListShell() = default;
  // The project's survey layer, or null.
  virtual OrvLayer* GetSurveyLayer(OrvMgr* project) = 0;
  // False in read-only mode.
  virtual bool IsEditable() const = 0;
  // True in administrator mode.
  virtual bool IsAdmin() const { return false; }
  // True while the program runs as the form tool.
  virtual bool IsFormToolMode() const { return false; }
  // The button chosen (the mb:: answers of app_message_box.h).
  virtual int MessageBox(const std::u16string& text, unsigned flags, const std::u16string& caption = {}) = 0;
  virtual void ShowPopupNotice(const std::u16string& /*text*/, unsigned /*flags*/, int /*seconds*/) {}
  // Text and colour (0x00BBGGRR) of a pane of the main status bar; an empty
  // text clears it.
  virtual void StatusProgress(int /*pane*/, const std::u16string& /*text*/, uint32_t /*colorRef*/) {}
  // Narrows (-1) or widens (+1) the record pane one step.
  virtual void CalcDbPaneSize(int /*step*/) {}

  // The program's settings.
  virtual int GetProfileInt(const std::u16string& section, const std::u16string& key, int defaultValue) = 0;
  virtual void WriteProfileInt(const std::u16string& section, const std::u16string& key, int value) = 0;
  virtual std::u16string GetProfileString(const std::u16string& section, const std::u16string& key,
                                          const std::u16string& defaultValue) = 0;
  virtual void WriteProfileString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& value) = 0;

  // The commands of a command string, and the expanded tokens of one command
  // ("%CurItemUid%" becomes the pane's current UID).
  virtual std::vector<std::u16string> SplitCommandString(const std::u16string& text) = 0;
  virtual std::vector<std::u16string> TokenizeCommand(const std::u16string& command) = 0;

  // The map pane's executor and state query; the id comes with the
  // hand-over bit set. Without a map pane: 0 and -2.
  virtual int ExecuteMapCommand(int32_t id, std::vector<std::u16string>& tokens) = 0;
  virtual int QueryMapCommandState(int32_t id, std::vector<std::u16string>& tokens) = 0;
  // The map pane's view, or null.
  virtual MapCtrlView* GetMapView() = 0;
  // True while a map tool runs (the tool stack is not empty).
  virtual bool IsMapToolActive() const { return false; }
  // The dialog font scaled by the factor; 0 (the font untouched) when the
  // application gives none.
  virtual int GetUiFont(LOGFONTW* /*font*/, double /*scale*/) { return 0; }
  // The file of a program picture (the name, then with ".png", then with
  // ".jpg"); empty when none exists.
  virtual std::u16string FindImageFile(const std::u16string& /*name*/) { return {}; }
  // The voice recorder program beside the executable: 0 when it does not
  // exist; flag 1 answers 1 without starting it; otherwise starts it with
  // the arguments without waiting and answers whether it started.
  virtual int RunRecorderProgram(int /*flags*/, const std::vector<std::u16string>& /*args*/) { return 0; }
  // Renders the visible map view into an image and saves it as PNG at the
  // path; false when no picture could be made or saved.
  virtual bool SaveMapPicture(const std::u16string& /*path*/) { return false; }
  // The Excel report tool over the table (the survey layer's point table,
  // or null without one); answers when the tool has closed.
  virtual void RunExcelReportTool(OrvDb* /*table*/) {}
  // The attribute database dialog over the pane's records, run modally;
  // false when the application has none.
  virtual bool RunAttributeDatabase(DbListWnd& /*pane*/) { return false; }
  // The information sheet picture of the pane's current record (the
  // workbook given, else the one beside the program) saved as a PNG at the
  // path; false when no picture came (the notices are the application's).
  virtual bool SaveInfoSheetPicture(DbListWnd& /*pane*/, OrvDb* /*table*/, const std::u16string* /*workbook*/,
                                    const std::u16string& /*path*/) {
    return false;
  }
  // The information-sheet workbooks beside the program ("情報シート*.xlsx",
  // then "情報シート*.xls", each in name order), as full paths.
  virtual std::vector<std::u16string> FindInfoSheetWorkbooks() { return {}; }
  // The board dialog on the photo with the record's board of the workbook;
  // the "-<n>-BM" copy written on 確定, empty when none was.
  virtual std::u16string PlaceBoardOnPhoto(DbListWnd& /*pane*/, OrvDb* /*table*/, const std::u16string& /*photo*/,
                                           const std::u16string& /*workbook*/) {
    return {};
  }
  // The automatic board: with the automatic mode on, the photo composed with
  // the placement last chosen and saved as its "-BM" copy (the path in
  // copy); 1 once the record's board and the photo were loaded (even when
  // composing them failed), 0 otherwise.
  virtual int AutoBoardOnPhoto(DbListWnd& /*pane*/, OrvDb* /*table*/, const std::u16string& /*photo*/,
                               std::u16string* /*copy*/) {
    return 0;
  }
  // The desktop relations open things on; null (nothing opens) when the
  // application gives none.
  virtual RelationDesktop* GetRelationDesktop() { return nullptr; }
  // Shows (1) or closes (0) the on-screen keyboard; 0 when none was shown.
  virtual int ShowOnScreenKeyboard(int /*show*/) { return 0; }

  // Marks the open project changed (it asks to be saved on closing).
  virtual void SetProjectModified() {}
  // 保存 (DoUpdate): the program writes its records now and with them the
  // rest of what the project holds that changed; false when it leaves the
  // pane to write its records alone.
  virtual bool SaveEverythingNow() { return false; }
  // The program's message dialog for a longer text (a list to read or copy).
  virtual void ShowTextDialog(const std::u16string& text) { MessageBox(text, 0x40); }
  // The file dialog for opening several files, starting at the path; the
  // chosen paths, none when cancelled.
  virtual std::vector<std::u16string> ChooseFilesToOpen(const std::u16string& /*start*/,
                                                        const std::u16string& /*defaultExtension*/,
                                                        const std::u16string& /*filter*/) {
    return {};
  }
  // The photo's GPS record; false when it has no position.
  virtual bool ReadPhotoGps(const std::u16string& /*path*/, PhotoGps* /*gps*/) { return false; }
  // The progress display of the status bar (flags as the main dialog's
  // progress takes them); a step answers true once the user cancelled.
  virtual void BeginProgress(int /*flags*/) {}
  virtual bool StepProgress(int /*done*/, int /*total*/) { return false; }
  virtual void EndProgress() {}
  // A picture of the active window (area 3) or of the main window (area 2)
  // handed to the image print dialog.
  virtual void PrintSnapshot(int /*area*/) {}
  virtual bool IsShiftDown() const { return false; }
  // Closes the main dialog as its close button does (after the command).
  virtual void CloseMainDialog() {}
};
