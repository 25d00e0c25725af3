#include "app/gui/app_map_shell.h"
#include "app/app_images.h"
#include "app/app_outside_programs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include "app/app_message_box.h"
#include "app/command_string.h"
#include "app/gui/app_map_windows.h"
#include "app/gui/app_gps_window.h"
#include "app/gui/app_panes.h"
#include "app/gui/app_snapshot_print.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "app/app_geocoding_db.h"
#include "app/gui/on_screen_keyboard.h"
#include "gps/gui/addr_jump_dlg.h"
#include "gps/gui/magnet_compass_dlg.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/gui/palette_wnd.h"
#include "mapview/gui/search_all_dlg.h"
#include "mapview/gui/zoom_rot_dlg.h"
#include "mapview/map_view_host.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "mapview/map_ctrl_view.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_run_program.h"
#include "layers/orv_layer.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/qy_track.h"

bool AppMapShell::IsSearchWindowOpen() const { return SearchAllDialog() != nullptr; }

void AppMapShell::ShowSearchWindow() {
  if (CSearchAllDlg* dialog = SearchAllDialog()) {
    dialog->show();
    dialog->raise();
  }
}

bool AppMapShell::IsPaletteOpen(const std::u16string& title) const { return IsPaletteWindowOpen(title); }

void AppMapShell::ClosePalettes(const std::u16string& title) { ClosePaletteWindow(title); }

bool AppMapShell::OpenPalette(const std::u16string& title) {
  CVelunorDlg* dialog = GetVelunorDlg();
  OrvMgr* project = dialog != nullptr ? dialog->GetProject() : nullptr;
  RenderParams* symbols = project != nullptr ? project->FindRenderParams(title.c_str()) : nullptr;
  if (symbols == nullptr) return false;
  auto* window = new CPaletteWnd(dialog);
  if (window->Show(*symbols)) return true;
  delete window;
  return false;
}

bool AppMapShell::IsEditable() const { return GetVelunorApp().IsEditable(); }

bool AppMapShell::SaveProject() {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (!dialog || !dialog->GetProject()) return false;
  if (dialog->SaveProject(nullptr, 0, 0)) return true;
  VelunorMessageBox(u"プロジェクトを保存できませんでした\r\n" + dialog->Session().LastSaveError(),
                    mb::kOk | mb::kIconExclamation);
  return false;
}

bool AppMapShell::Restart() {
  if (!GetVelunorApp().Restart()) return false;
  // Every running loop ends, the main dialog's too.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  return true;
}

bool AppMapShell::ShowManagementSheet() {
  RunKanriSheet(GetVelunorDlg());
  return true;
}

bool AppMapShell::AskYesNo(const std::u16string& text) { return VelunorMessageBox(text, mb::kYesNo) == mb::kIdYes; }

void AppMapShell::ApplyDisplaySettings(bool splitterChanged) {
  CVelunorApp& app = GetVelunorApp();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double logical = screen ? screen->logicalDotsPerInchX() : 96.0;
  app.SetScreenDpi(static_cast<int>(logical * QyGetProfileDouble(u"App", u"DpiMul", 1.0) + 0.5));
  if (splitterChanged) {
    if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->ApplySplitterWidth();
  }
}

void AppMapShell::KillAllTracks() { QyTrackKillAll(); }

int AppMapShell::SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands) {
  return ::SplitCommandString(text, commands);
}

int AppMapShell::TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) {
  return ::TokenizeCommand(command, tokens);
}

void AppMapShell::ShowPopupNotice(const std::u16string& text, int seconds) { ::ShowPopupNotice(text, 0, seconds); }

void AppMapShell::OpenDocument(const std::u16string& path) { plat::ShellOpen(path); }

void AppMapShell::ShowInformation(const std::u16string& text) { VelunorMessageBox(text, mb::kIconInformation); }

void AppMapShell::SetProjectModified() {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->SetProjectModified(true);
}

void AppMapShell::PostCloseMainDialog() {
  if (CVelunorDlg* dialog = GetVelunorDlg()) QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
}

int AppMapShell::GetStaffId() const { return GetVelunorApp().GetStaffId(); }

void AppMapShell::SetStaffId(int id) { GetVelunorApp().SetStaffId(id); }

bool AppMapShell::IsRecordPaneHidden() const {
  CVelunorDlg* dialog = GetVelunorDlg();
  const QWidget* records = dialog ? dialog->GetDbListWnd() : nullptr;
  return records && (records->isHidden() || records->width() <= 0 || records->height() <= 0);
}

void AppMapShell::CalcDbPaneSize(int code) {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->CalcDbPaneSize(code);
}

bool AppMapShell::AskRotation(double& degrees) {
  CVelunorDlg* main = GetVelunorDlg();
  CZoomRotDlg dialog(main);
  dialog.angle = degrees;
  dialog.findImage = [](const std::u16string& name) { return FindAppImageFile(name); };
  dialog.view = main && main->GetMapCtrlWnd() ? main->GetMapCtrlWnd()->GetView() : nullptr;
  dialog.markModified = [] {
    if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->SetProjectModified(true);
  };
  if (dialog.DoModal() != plat::IDOK) return false;
  degrees = dialog.angle;
  return true;
}

int AppMapShell::PrintSnapshotImage(int mode, int area) { return ::PrintSnapshotImage(mode, area); }

int AppMapShell::ShowUrlQrCode(const std::u16string& text) { return ShowUrlQrWindow(GetVelunorDlg(), text) ? 1 : 0; }

std::u16string AppMapShell::WebPaneAddress() const {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (dialog == nullptr) return {};
  const QWidget* pane = dialog->findChild<QWidget*>(QStringLiteral("HtmlWnd"));
  if (pane == nullptr || pane->isHidden()) return {};
  return dialog->GetHtmlPaneUrl();
}

void AppMapShell::RestoreWebPane() {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->ShowHtmlPane(false);
}

bool AppMapShell::StartProgram(const std::vector<std::u16string>& argv) {
  return StartProgramOrShell(argv) != 0;
}

bool AppMapShell::StartFolderCopy(const std::u16string& source, const std::u16string& destination) {
  return StartFolderCopyWindow(GetVelunorDlg(), source, destination);
}

namespace {
OrvMgr* MainProject() {
  CVelunorDlg* dialog = GetVelunorDlg();
  return dialog ? dialog->GetProject() : nullptr;
}
}  // namespace

std::vector<OrvLayer*> AppMapShell::CollectSurveyLayers() {
  std::vector<int> ids;
  GetVelunorApp().CollectSurveyLayers(MainProject(), ids);
  std::vector<OrvLayer*> layers;
  for (int id : ids)
    if (OrvLayer* layer = OrvFindLayerById(id)) layers.push_back(layer);
  return layers;
}

bool AppMapShell::IsJopMode() const { return GetVelunorApp().IsJopMode(); }

int AppMapShell::GetSurveyLayerIndex() const { return GetVelunorApp().GetSurveyLayerIndex(); }

OrvLayer* AppMapShell::GetSurveyLayer() const { return GetVelunorApp().GetSurveyLayer(MainProject()); }

bool AppMapShell::SetSurveyLayerIndex(int index) {
  return GetVelunorApp().SetSurveyLayerIndex(MainProject(), index) != 0;
}

void AppMapShell::ReloadSurveyLayer() {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (dialog && dialog->GetDbListWnd()) dialog->GetDbListWnd()->Pane().ReloadSurveyLayer();
}

int AppMapShell::ChooseFromList(const std::u16string& title, const std::vector<std::u16string>& entries,
                                int current) {
  return ChooseFromListDialog(GetVelunorDlg(), title, entries, current);
}

void AppMapShell::ShowMagnetCompass() {
  CVelunorDlg* dialog = GetVelunorDlg();
  auto rotate = [](double degrees) {
    CVelunorDlg* main = GetVelunorDlg();
    MapCtrlView* view = main && main->GetMapCtrlWnd() ? main->GetMapCtrlWnd()->GetView() : nullptr;
    if (view == nullptr) return;
    view->SetRotation(degrees);
    view->Redraw(kRedrawLater);
  };
  if (!::ShowMagnetCompass(dialog, rotate)) VelunorMessageBox(kNoCompassSensor, mb::kIconInformation);
}

namespace {

constexpr double kAddressScale = 5000;

MapCtrlView* MainMapView() {
  CVelunorDlg* main = GetVelunorDlg();
  return main && main->GetMapCtrlWnd() ? main->GetMapCtrlWnd()->GetView() : nullptr;
}

// Centres the main map on the longitude and latitude, converted into the
// system of the project's current layer, at 1:5000 or closer.
bool CentreMainMapOn(double lon, double lat) {
  MapCtrlView* view = MainMapView();
  OrvMgr* project = view ? view->GetProject() : nullptr;
  OrvLayer* layer = project ? project->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return false;
  _FPOINT place;
  int zone = 0;
  if (!layer->FromLonLat(_FPOINT(lon, lat, 0), place, zone)) return false;
  view->PanTo(place, 0);
  if (view->GetScaleDenominator() > kAddressScale) {
    view->SetScaleDenominator(kAddressScale, 0, 0);
    view->PanTo(place, 0);
  }
  view->Redraw(kRedrawLater);
  return true;
}

}  // namespace

int AppMapShell::ShowAddressSearch() {
  CVelunorDlg* dialog = GetVelunorDlg();
  MapCtrlWnd* window = dialog ? dialog->GetMapCtrlWnd() : nullptr;
  MapCtrlView* view = window ? window->GetView() : nullptr;
  if (view == nullptr || view->GetProject() == nullptr || !window->isVisible()) return -3;
  if (AddrJumpWindow() == nullptr && GetGeocodingDb() == nullptr) return -3;
  AddrJumpHooks hooks;
  hooks.dictionary = [] { return GetGeocodingDb(); };
  hooks.centre = &CentreMainMapOn;
  hooks.notice = [](const std::u16string& text) { ::ShowPopupNotice(text, mb::kIconInformation, 7); };
  hooks.keyboard = [](bool show) {
    OnScreenKeyboard& keyboard = ApplicationKeyboard();
    if (!show) {
      keyboard.Hide();
      return false;
    }
    return keyboard.Show(QyGetProfileString(u"App", u"OSK", u"onboard"));
  };
  hooks.findImage = &FindAppImageFile;
  return ShowAddrJumpDlg(window, std::move(hooks));
}

void AppMapShell::RunUpdateCheck() {
  if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->CheckForUpdate();
}

void AppMapShell::ShowWaitWindow(const std::u16string& caption, const std::u16string& text) {
  ShowWaitMessageWindow(caption, text);
}

std::u16string AppMapShell::AskOpenFileName(const std::u16string& defaultExtension, const std::u16string& proposed,
                                            const std::u16string& filter) {
  const std::u16string folder =
      proposed.empty() ? std::u16string() : QFileInfo(QString::fromStdU16String(proposed)).absolutePath().toStdU16String();
  return QyFileDialogRemembered(1, defaultExtension, proposed, filter, u"", folder, u"", u"", 0, GetVelunorDlg());
}

std::u16string AppMapShell::AskSaveFileName(const std::u16string& defaultExtension, const std::u16string& proposed,
                                            const std::u16string& filter) {
  return QyFileDialogRemembered(0, defaultExtension, proposed, filter, u"", u"", u"", u"", 0, GetVelunorDlg());
}

void AppMapShell::CloseGpsLog() { SetMainGpsLogOpen(false); }

void AppMapShell::OpenGpsLog() { SetMainGpsLogOpen(true); }

void AppMapShell::WaitPumping(unsigned ms) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
  loop.exec();
}

void AppMapShell::SaveChangedSurveyData() {
  CVelunorDlg* dialog = GetVelunorDlg();
  if (dialog != nullptr && dialog->GetDbListWnd() != nullptr) dialog->GetDbListWnd()->Pane().SaveChangedData();
}

bool AppMapShell::ReopenProject(int mode) {
  CVelunorDlg* dialog = GetVelunorDlg();
  return dialog != nullptr && dialog->ReopenProject(mode) != 0;
}
