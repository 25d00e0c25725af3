/*
 * Answers the record pane's requests by passing them on to the application object, the main
 * dialog, the map window, the profile settings and the tool dialogs. The map window comes from
 * SetMapWindow and is not owned; until one is set, map commands answer with a "no such command" or
 * "unknown" code and the view is null. The main dialog is looked up at each use, and several calls
 * do nothing while there is none. A progress runs as BeginProgress, StepProgress and EndProgress
 * over one object held here.
 */
#include "app/gui/app_db_list_shell.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QProcess>
#include <QStringList>

#include <memory>

#include "app/app_images.h"
#include "app/app_message_box.h"
#include "app/gui/app_excel_report.h"
#include "app/gui/app_snapshot_print.h"
#include "app/gui/on_screen_keyboard.h"
#include "app/velunor_dlg_progress.h"
#include "media/jpeg_info.h"
#include "ui/gui/qy_file_dialogs.h"
#include "app/command_string.h"
#include "app/status_panes.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "survey/gui/attr_db_dlg.h"
#include "mapview/map_command_codes.h"
#include "ui/qy_track.h"

OrvLayer* AppDbListShell::GetSurveyLayer(OrvMgr* project) { return GetVelunorApp().GetSurveyLayer(project); }

bool AppDbListShell::IsEditable() const { return GetVelunorApp().IsEditable(); }

bool AppDbListShell::IsAdmin() const { return GetVelunorApp().IsAdmin(); }

bool AppDbListShell::IsFormToolMode() const { return GetVelunorApp().IsJopMode(); }

// The leading :: selects the free function; without it the method would call itself. The same
// holds for the notice and command string methods below.
int AppDbListShell::ShowOnScreenKeyboard(int show) { return ::ShowOnScreenKeyboard(show); }

bool AppDbListShell::RunAttributeDatabase(DbListWnd& pane) {
  RunAttrDbDlg(pane, GetVelunorDlg());
  return true;
}

int AppDbListShell::MessageBox(const std::u16string& text, unsigned flags, const std::u16string& caption) {
  return VelunorMessageBox(text, flags, 0, caption);
}

void AppDbListShell::ShowPopupNotice(const std::u16string& text, unsigned flags, int seconds) {
  ::ShowPopupNotice(text, flags, seconds);
}

void AppDbListShell::StatusProgress(int pane, const std::u16string& text, uint32_t colorRef) {
  SetStatusPaneText(pane, text, colorRef);
}

void AppDbListShell::CalcDbPaneSize(int step) {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->CalcDbPaneSize(step);
}

int AppDbListShell::GetProfileInt(const std::u16string& section, const std::u16string& key, int defaultValue) {
  return QyGetProfileInt(section.c_str(), key.c_str(), defaultValue);
}

void AppDbListShell::WriteProfileInt(const std::u16string& section, const std::u16string& key, int value) {
  QyWriteProfileInt(section.c_str(), key.c_str(), value);
}

std::u16string AppDbListShell::GetProfileString(const std::u16string& section, const std::u16string& key,
                                                const std::u16string& defaultValue) {
  return QyGetProfileString(section.c_str(), key.c_str(), defaultValue.c_str());
}

void AppDbListShell::WriteProfileString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& value) {
  QyWriteProfileString(section.c_str(), key.c_str(), value.c_str());
}

std::vector<std::u16string> AppDbListShell::SplitCommandString(const std::u16string& text) {
  std::vector<std::u16string> commands;
  ::SplitCommandString(text, commands);
  return commands;
}

std::vector<std::u16string> AppDbListShell::TokenizeCommand(const std::u16string& command) {
  std::vector<std::u16string> tokens;
  ::TokenizeCommand(command, tokens);
  return tokens;
}

void AppDbListShell::MapRelationDesktop::RunMapCommandString(const std::u16string& command) {
  // Reads the shell's map pointer when the command runs, so relations_ can be built before
  // SetMapWindow is called. Without a map the command is dropped.
  if (shell_.map_ != nullptr) shell_.map_->RunCommandString(command, 0);
}

int AppDbListShell::ExecuteMapCommand(int32_t id, std::vector<std::u16string>& tokens) {
  return map_ ? map_->ExecuteCommand(id, tokens) : command_result::kNoSuchCommand;
}

int AppDbListShell::QueryMapCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  return map_ ? map_->QueryCommandState(id, tokens) : command_state::kUnknown;
}

MapCtrlView* AppDbListShell::GetMapView() { return map_ ? map_->GetView() : nullptr; }

bool AppDbListShell::IsMapToolActive() const { return QyTrackGetCurrent() != nullptr; }

int AppDbListShell::GetUiFont(LOGFONTW* font, double scale) { return GetVelunorUiFont(font, scale); }

std::u16string AppDbListShell::FindImageFile(const std::u16string& name) { return FindAppImageFile(name); }

// Returns 1 when the program was started, or merely found if bit 0 of flags is set, and 0
// otherwise. With flags = 1 the method stops after the check for an executable file, so a caller
// can ask whether recording is available without starting anything.
int AppDbListShell::RunRecorderProgram(int flags, const std::vector<std::u16string>& args) {
  const QString program = QCoreApplication::applicationDirPath() + "/OrvRec";
  if (!QFileInfo(program).isExecutable()) return 0;
  if (flags & 1) return 1;
  QStringList arguments;
  for (const std::u16string& arg : args) arguments << QString::fromStdU16String(arg);
  if (arguments.isEmpty()) {
    const std::u16string setting = QyGetProfileString(u"App", u"OrvRec", u"");
    // Runs of blanks count as one separator: a setting of "-a  b" gives the two arguments "-a" and
    // "b". Quotes have no effect here, so an argument that contains a blank can be passed only
    // through args.
    arguments = QString::fromStdU16String(setting).split(' ', Qt::SkipEmptyParts);
  }
  return QProcess::startDetached(program, arguments) ? 1 : 0;
}

bool AppDbListShell::SaveMapPicture(const std::u16string& path) {
  MapCtrlView* view = GetMapView();
  // A view that is not null implies that map_ is set, so the visibility test may use map_
  // directly.
  if (view == nullptr || !map_->isVisible()) return false;
  // By its C++ type: the widget class has no meta-object of its own, so a
  // search by Qt's type would answer every child widget.
  for (QWidget* child : map_->findChildren<QWidget*>()) {
    auto* widget = dynamic_cast<MapCtrlViewWidget*>(child);
    // The cast gives null for child widgets of other types, and the view comparison passes over a
    // view widget that shows a different view.
    if (widget == nullptr || widget->View() != view) continue;
    const QImage picture = widget->Picture();
    if (picture.isNull()) return false;
    // The unique_ptr takes over the converted image and frees it on each way out. The screen
    // resolution is handed to the conversion together with the pixels.
    std::unique_ptr<OrvImage> image(OrvImageFromQImage(picture, GetVelunorApp().GetScreenDpi()));
    int code = 0;
    return image != nullptr && image->SaveFile(path, &code, nullptr) != 0;
  }
  return false;
}

void AppDbListShell::RunExcelReportTool(OrvDb* table) {
  if (table == nullptr) {
    MessageBox(u"調査レイヤーがありません", mb::kIconInformation, {});
    return;
  }
  AppRunExcelToolDialog(table, map_ != nullptr ? map_->window() : nullptr);
}

// Constructor and destructor are defined here because the header only forward-declares
// VelunorDlgProgress, and destroying the unique_ptr member needs the complete type.
AppDbListShell::AppDbListShell() = default;
AppDbListShell::~AppDbListShell() = default;

void AppDbListShell::SetProjectModified() {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->SetProjectModified(true);
}

// True tells that a main dialog was there and was asked to save; it does not report how the saving
// went.
bool AppDbListShell::SaveEverythingNow() {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (dialog == nullptr) return false;
  dialog->SaveEverythingNow();
  return true;
}

void AppDbListShell::ShowTextDialog(const std::u16string& text) { VelunorMessageBox(text, mb::kIconInformation); }

std::vector<std::u16string> AppDbListShell::ChooseFilesToOpen(const std::u16string& start, const std::u16string&,
                                                              const std::u16string& filter) {
  // start is passed as the directory argument and the caption is left to Qt. Cancelling gives an
  // empty list and so an empty vector.
  const QStringList chosen = QFileDialog::getOpenFileNames(GetVelunorDlg(), QString(), QString::fromStdU16String(start),
                                                           QyQtFileFilter(filter));
  std::vector<std::u16string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdU16String());
  return paths;
}

bool AppDbListShell::ReadPhotoGps(const std::u16string& path, PhotoGps* gps) {
  JpegExifRecord record;
  // Only a result of 1 counts as a position. On any other result gps is left as the caller had it.
  if (JpegReadGps(path, &record, 0) != 1) return false;
  gps->latitude = record.latitude;
  gps->longitude = record.longitude;
  gps->altitude = record.altitude;
  // Callers must test hasDirection before using imageDirection, which is copied whether or not the
  // flag is set.
  gps->hasDirection = (record.exifFlags & jpeg_exif_flag::kImageDirection) != 0;
  gps->imageDirection = record.imageDirection;
  return true;
}

void AppDbListShell::BeginProgress(int flags) {
  // The object lives until EndProgress, so steps can arrive from separate calls of the pane.
  progress_ = std::make_unique<VelunorDlgProgress>();
  progress_->Begin(flags);
}

bool AppDbListShell::StepProgress(int done, int total) {
  // False has two causes: no progress is open, or SetPosRatio returned 0.
  return progress_ != nullptr && progress_->SetPosRatio(done, total) != 0;
}

void AppDbListShell::EndProgress() {
  // End must come before the reset, which destroys the object. A second EndProgress finds the
  // pointer null and does nothing.
  if (progress_) progress_->End();
  progress_.reset();
}

void AppDbListShell::PrintSnapshot(int area) { PrintSnapshotImage(9, area); }

bool AppDbListShell::IsShiftDown() const {
  // Asks for the keys held at this moment, not for the state recorded with the last input event.
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

void AppDbListShell::CloseMainDialog() {
  // The close runs from the event loop, after the pane code that asked for it has returned. With
  // the dialog as the timer's context, the call is dropped if the dialog is destroyed first, so
  // the captured pointer is not used after that.
  if (CVelunorDlg* dialog = GetVelunorDlg()) QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
}
