#include "app/gui/velunor_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <map>

#include "app/app_file_path.h"
#include "app/app_images.h"
#include "app/gui/app_layer_server.h"
#include "app/gui/close_key_dlg.h"
#include "app/gui/html_pane.h"
#include "app/gui/menu_dlg.h"
#include "app/gui/passwd_dlg.h"
#include "app/app_message_box.h"
#include "app/gui/about_dlg.h"
#include "app/gui/app_panes.h"
#include "app/gui/app_window_services.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/project_tool_host.h"
#include "platform/plat_logfont.h"
#include "platform/plat_termination_request.h"
#include "survey/db_list_wnd.h"
#include "survey/delayed_save.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/color_ref.h"
#include "ui/gui/owner_draw_menu.h"
#include "ui/gui/qy_log_font.h"
#include "ui/qy_dialog_template.h"
#include "app/gui/command_pad_dlg.h"
#include "app/gui/velunor_splash.h"
#include "app/gui/zq_status_bar.h"
#include "app/status_panes.h"
#include "app/main_dialog_rules.h"
#include "app/status_choices.h"
#include "app/velunor_app.h"
#include "foundation/qy_rect.h"
#include "mapview/map_ctrl_view.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "platform/plat_wformat.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "tools/gui/project_def_window.h"
#include "tools/no11_forms.h"
#include "tools/project_def_template.h"

namespace {

CVelunorDlg* g_dialog = nullptr;

constexpr int kSplashTimerMs = 500;
constexpr int kPaneMinHeight = 100;
constexpr unsigned kAppIconId = 128;
constexpr char16_t kSection[] = u"VelunorDlg";
// The dialog's command ranges: buttons that only name themselves, and the
// status-bar panes and notices.
constexpr int kFirstButtonCommand = 101, kLastButtonCommand = 300;
constexpr int kFirstStatusCommand = 3100, kLastStatusCommand = 3199;

}  // namespace

CVelunorDlg* GetVelunorDlg() { return g_dialog; }

namespace {

// The template is registered before the first main dialog looks it up.
unsigned MainDialogTemplate() {
  static const bool registered = [] {
    QyDialogTemplate dialogTemplate;
    dialogTemplate.id = CVelunorDlg::kTemplateId;
    dialogTemplate.caption = u"Velunor";
    dialogTemplate.width = 1024;
    dialogTemplate.height = 720;
    dialogTemplate.sizingBorder = true;
    QyAddDialogTemplate(kQyMainModule, dialogTemplate);
    return true;
  }();
  (void)registered;
  return CVelunorDlg::kTemplateId;
}

}  // namespace

CVelunorDlg::CVelunorDlg(QWidget* parent) : CSplitDialog(MainDialogTemplate(), parent) {
  setObjectName("CVelunorDlg");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // The first start shows the window maximised.
  if (QyGetProfileInt(kSection, u"XPos", -1) == -1) QyWriteProfileInt(kSection, u"Zoom", 1);
  g_dialog = this;
}

CVelunorDlg::~CVelunorDlg() {
  closing_ = true;
  if (mainWindowSet_) plat::SetMainWindow(previousMainWindow_);
  // The map window lets go of the projects before they are deleted.
  DetachProjects();
  session_.CloseProjects();
  if (g_dialog == this) g_dialog = nullptr;
}

StatusPaneSink* CVelunorDlg::ActivePanes() const { return closing_ ? nullptr : statusBar_; }

int CVelunorDlg::Run() {
  if (!OnInitDialog()) return 0;
  QyTrace(u"main dialog shown");
  // SIGTERM and SIGHUP (a logout, a shutdown, kill) close the window through
  // the exit steps, without the question nobody is there to answer.
  plat::InstallTerminationRequest([this] { OnTerminationRequest(); });
  const int result = exec();
  plat::RemoveTerminationRequest();
  return result;
}

void CVelunorDlg::OnTerminationRequest() {
  if (terminating_) return;
  terminating_ = true;
  QyTrace(u"exit: termination signal");
  // The dialogs and menus over the window close as if cancelled, so that
  // their loops have ended when the exit steps run.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != this && top->isVisible() && (top->isModal() || top->windowType() == Qt::Popup))
      top->close();
  QTimer::singleShot(0, this, [this] {
    records_->Pane().SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
    if (!SaveProject(nullptr, 0, 0))
      QyTrace(u"exit: the project could not be saved: %s", session_.LastSaveError().c_str());
    StorePlacement();
    done(0);
  });
}

bool CVelunorDlg::OnInitDialog() {
  if (!BuildWindow()) return false;
  QyDialogBase::OnInitDialog();
  // The split tree, not the template, gives the window its minimum size.
  SetMinimumTrackSize(0, 0, false, false);
  CVelunorApp& app = GetVelunorApp();
  const int noRestore = QyGetProfileInt(u"App", u"NORESTORESIZE", 0);
  Qt::WindowFlags flags = windowFlags();
  if (QyGetProfileInt(u"App", u"NOMINIMIZE", 0)) flags &= ~Qt::WindowMinimizeButtonHint;
  if (QyGetProfileInt(u"App", u"NOMAXIMIZE", 0)) flags &= ~Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  baseTitle_ = plat::Format(u"Velunor %s", app.GetVersionText().c_str());
  setWindowTitle(QString::fromStdU16String(baseTitle_));
  SetDialogIcon(kAppIconId);

  std::u16string path;
  const std::u16string problem = LoadCommandDefinitions(defs_, path);
  if (!problem.empty()) {
    EndSplash();
    QyTrace(u"main dialog: %s", problem.c_str());
    VelunorMessageBoxF(u"%s", problem.c_str());
    return false;
  }
  QyTrace(u"main dialog: command definitions %s", path.c_str());

  statusBar_ = new ZqStatusBar(this);
  statusBar_->Setup();
  statusBar_->SetCommandHandler([this](int id) { OnStatusCommand(id); });
  const double splitterMm = QyGetProfileDouble(u"App", u"SplitterWidth", 5.0);
  SetSplitterWidth(static_cast<int>(splitterMm / 25.4 * app.GetScreenDpi()));

  records_ = CreateDbListWnd(defs_, app.GetScreenDpi(), this);
  // The windows of the panes find the application's windows.
  VelunorInstallWindowServices();
  map_ = CreateMapCtrlWnd(defs_, app.GetScreenDpi(), records_, this);
  html_ = CreateHtmlPane(this);

  const int minSS = QyGetProfileInt(u"App", u"MinSS", 100);
  SplitNode* root = AddSplitNode(SplitNode::kSideBySide, nullptr, 0, 1);
  AttachPane(root, records_, 1, minSS, kPaneMinHeight);
  AttachPane(root, map_, 2, minSS, kPaneMinHeight);
  CSplitDialog::Relayout();
  RestorePlacement();
  if (noRestore) setWindowState(windowState() | Qt::WindowMaximized);
  // The program's main window: the tool stack's clicks on its caption bar
  // and its Shift+F5 command, the other windows' placement and owner.
  previousMainWindow_ = plat::SetMainWindow(this);
  mainWindowSet_ = true;
  // The project's changes reach the disk about a second after the last one.
  delayedSaveTimer_ = new QTimer(this);
  delayedSaveTimer_->setInterval(ProjectDelayedSave::kPollMs);
  connect(delayedSaveTimer_, &QTimer::timeout, this, [this] {
    // One steady clock for every window: the delayed save only compares
    // its readings with one another.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    if (!closing_ && !terminating_) delayedSave_.Poll(clock.elapsed());
  });
  delayedSaveTimer_->start();
  initialised_ = true;
  PostStep(kArrangeAndContinue);
  return true;
}

void CVelunorDlg::RestorePlacement() {
  QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int x = QyGetProfileInt(kSection, u"XPos", -1);
  if (QyGetProfileInt(kSection, u"Zoom", 0) == 1 || x == -1) {
    setGeometry(area);
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  setGeometry(x, QyGetProfileInt(kSection, u"YPos", 0), QyGetProfileInt(kSection, u"XSize", 1024),
              QyGetProfileInt(kSection, u"YSize", 720));
}

void CVelunorDlg::StorePlacement() {
  const bool maximised = isMaximized();
  QyWriteProfileInt(kSection, u"Zoom", maximised ? 1 : 0);
  if (maximised) return;
  const QRect frame = geometry();
  QyWriteProfileInt(kSection, u"XPos", frame.x());
  QyWriteProfileInt(kSection, u"YPos", frame.y());
  QyWriteProfileInt(kSection, u"XSize", frame.width());
  QyWriteProfileInt(kSection, u"YSize", frame.height());
}

void CVelunorDlg::PostStep(int step) {
  QTimer::singleShot(0, this, [this, step] { OnAppStep(step); });
}

void CVelunorDlg::OnAppStep(int step) {
  switch (step) {
    case kArrangeAndContinue:
      ArrangePanes();
      PostStep(kOpenStartProject);
      break;
    case kArrange:
      ArrangePanes();
      break;
    case kCancelPainting:
      CancelRunningWork();
      CancelGlobalProgress();
      break;
    case kOpenStartProject:
      QCoreApplication::processEvents();
      if (OpenStartProject())
        QTimer::singleShot(kSplashTimerMs, this, [] { ::EndSplash(); });
      else
        done(0);
      break;
    default:
      break;
  }
}

bool CVelunorDlg::OpenStartProject() {
  std::u16string name = QyGetProfileString(u"App", u"Project", u"");
  if (name.empty()) name = QyGetProfileString(kSection, u"Project", u"VelunorPrj.orv");
  std::u16string error;
  if (OpenProject(name, error)) return true;
  QyTrace(u"main dialog: start project %s not opened", name.c_str());
  if (!error.empty()) {
    const std::u16string question = error + u"\r\n  管理ツールを開いて起動プロジェクトを変更しますか？";
    if (VelunorMessageBox(question, mb::kYesNo) == mb::kIdYes && RunKanriSheet(this) == plat::IDOK) {
      // A new start project takes a new run of the program.
      const std::u16string chosen = QyGetProfileString(u"App", u"Project", u"");
      if (chosen != name && GetVelunorApp().Restart()) QyTrace(u"main dialog: restarting with %s", chosen.c_str());
    }
  }
  return false;
}

bool CVelunorDlg::AskPassword(const std::u16string& path, std::u16string& password) {
  CPasswdDlg dialog(this);
  dialog.name = path;
  if (dialog.DoModal() != plat::IDOK) return false;
  password = dialog.Password();
  return true;
}

void CVelunorDlg::EndSplash() { ::EndSplash(); }

void CVelunorDlg::BeginAttach() { map_->setUpdatesEnabled(false); }

int CVelunorDlg::SaveProject(const std::u16string* path, int force, int flags) {
  if (records_ != nullptr) records_->Pane().WaitForBackgroundSaves(delayed_save::kCloseWaitMs);
  delayedSave_.WaitForWrites(delayed_save::kCloseWaitMs);
  return session_.SaveProject(path, force, flags);
}

int CVelunorDlg::ReopenProject(int type) {
  if (records_ != nullptr) records_->Pane().WaitForBackgroundSaves(delayed_save::kCloseWaitMs);
  delayedSave_.WaitForWrites(delayed_save::kCloseWaitMs);
  return session_.ReopenProject(type);
}

namespace {
constexpr char16_t kSavedText[] = u"保存しました";
}  // namespace

bool CVelunorDlg::SaveEverythingNow() {
  bool saved = true;
  if (records_ != nullptr) saved = records_->Pane().SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
  delayedSave_.TakeFailure();
  if (!delayedSave_.SaveNow()) saved = false;
  if (!delayedSave_.WaitForWrites(delayed_save::kCloseWaitMs)) saved = false;
  const std::u16string failure = delayedSave_.TakeFailure();
  if (!failure.empty()) {
    saved = false;
    VelunorMessageBox(u"プロジェクトを保存できませんでした\r\n" + failure, mb::kOk | mb::kIconExclamation);
  }
  if (saved) {
    SetStatusPaneText(0, kSavedText, 0);
    QyTrace(u"project: saved on request");
  }
  return saved;
}

void CVelunorDlg::DetachProjects() {
  // The layer server lets go of the project's layers first.
  StopLayerServer();
  // Queued records are written while their layer still exists.
  if (records_ != nullptr) records_->Pane().SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
  delayedSave_.Forget();
  if (map_ == nullptr) return;
  map_->AttachSlaveProject(nullptr);
  map_->AttachProject(nullptr);
  GetVelunorApp().SetMainProject(nullptr);
}

void CVelunorDlg::AttachProject(OrvMgr* project, OrvMgr* slave) {
  GetVelunorApp().SetMainProject(project);
  map_->AttachProject(project);
  if (slave != nullptr) {
    map_->AttachSlaveProject(slave);
    ArrangePanes();
    map_->SyncSlaveView(0);
  }
  records_->Pane().SetProject(project);
  // With App/InitViewMode the view keeps the area it showed before.
  QyRotRect area;
  const bool hadArea = map_->GetView() != nullptr && map_->GetView()->GetViewRect(&area) != 0;
  if (hadArea && QyGetProfileInt(u"App", u"InitViewMode", 0) != 0) map_->GetView()->SetViewRect(area, 0);
  map_->setUpdatesEnabled(true);
  map_->update();
  StartLayerServer(this);
  for (QWidget* child : map_->findChildren<QWidget*>()) child->update();
}

void CVelunorDlg::StoreGroupStates() {
  // A change of the closed groups alone marks the survey layer changed, so
  // that the save that follows writes it.
  if (records_ != nullptr) records_->Pane().SaveGroupCloseState();
}

void CVelunorDlg::SetProjectTitle(const std::u16string& title) {
  setWindowTitle(QString::fromStdU16String(baseTitle_ + u" - " + title));
}

void CVelunorDlg::CancelRunningWork() {
  if (map_ == nullptr) return;
  for (MapCtrlView* view : {map_->GetView(), map_->GetSecondView()})
    if (view != nullptr) view->AbortPaint();
}

void CVelunorDlg::SetPaneRect(int left, int top, int right, int bottom) {
  if (!Root()) return;
  SetSplitArea(left, top, right - left, bottom - top);
}

void CVelunorDlg::ArrangePanes() {
  if (!initialised_ || isMinimized() || width() <= 0 || height() <= 0) return;
  const int barHeight = statusBar_->BarHeight();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
  SetPaneArea(0, 0, width(), height() - barHeight);
  SplitNode* root = Root();
  if (Landscape()) {
    root->SetOrientation(SplitNode::kSideBySide);
    root->SetFirstPaneWidth(static_cast<int>(root->Width() * QyGetProfileDouble(kSection, u"PanePerV", 0.4)));
  } else {
    root->SetOrientation(SplitNode::kStacked);
    root->SetFirstPaneHeight(static_cast<int>(root->Height() * QyGetProfileDouble(kSection, u"PanePerH", 0.4)));
  }
  map_->LayoutChildren();
  CSplitDialog::Relayout();
  update();
}

void CVelunorDlg::Relayout() {
  CSplitDialog::Relayout();
  ArrangePanes();
}

void CVelunorDlg::SavePaneShare(bool store) {
  SplitNode* root = Root();
  if (store && root) {
    if (root->Orientation() == SplitNode::kSideBySide && root->Width() > 0)
      QyWriteProfileDouble(kSection, u"PanePerV", static_cast<double>(root->FirstPaneWidth()) / root->Width());
    else if (root->Orientation() == SplitNode::kStacked && root->Height() > 0)
      QyWriteProfileDouble(kSection, u"PanePerH", static_cast<double>(root->FirstPaneHeight()) / root->Height());
  }
  update();
  CSplitDialog::Relayout();
}

void CVelunorDlg::CalcDbPaneSize(int step) {
  SplitNode* root = Root();
  if (!root) return;
  const bool landscape = Landscape();
  PaneSizeStep s;
  s.step = step;
  s.current = landscape ? root->FirstPaneWidth() : root->FirstPaneHeight();
  s.minimum = landscape ? QyGetProfileInt(u"App", u"MinSS", 100) : kPaneMinHeight;
  s.extent = landscape ? width() : height();
  s.dbPaneMode = QyGetProfileInt(kSection, u"DbPaneMode", 0);
  s.dbPanePer = QyGetProfileDouble(kSection, u"DbPanePer", 30.0);
  s.shareBeforeHide = paneShareBeforeHide_;
  const int size = NextDbPaneSize(s);
  if (size < 0) return;
  if (step == kPaneHide && s.current > 0 && s.extent > 0)
    paneShareBeforeHide_ = static_cast<double>(s.current) / s.extent;
  if (landscape)
    root->SetFirstPaneWidth(size);
  else
    root->SetFirstPaneHeight(size);
  SavePaneShare(true);
}

bool CVelunorDlg::CanShrinkDbPane() const {
  SplitNode* root = Root();
  if (!root) return false;
  return Landscape() ? ::CanShrinkDbPane(root->FirstPaneWidth(), QyGetProfileInt(u"App", u"MinSS", 100), width())
                     : ::CanShrinkDbPane(root->FirstPaneHeight(), kPaneMinHeight, height());
}

void CVelunorDlg::ShowHtmlPane(bool show) {
  if (!html_ || !Root()) return;
  QWidget* shown = show ? html_ : static_cast<QWidget*>(records_);
  QWidget* hidden = show ? static_cast<QWidget*>(records_) : html_;
  shown->setGeometry(hidden->geometry());
  shown->show();
  hidden->hide();
  Root()->SwitchWindow(1, WindowOf(shown));
  CSplitDialog::Relayout();
  shown->update();
}

std::u16string CVelunorDlg::GetHtmlPaneUrl() const {
  const auto* pane = dynamic_cast<const HtmlPane*>(html_);
  return pane ? pane->GetUrl() : std::u16string();
}

std::u16string CVelunorDlg::CurrentItemUid() const {
  return records_ ? records_->Pane().GetCurrentUid() : std::u16string();
}

void CVelunorDlg::OnCancel() {
  const std::u16string& exitCode = defs_.ExitCode();
  if (exitCode.empty()) {
    const DbListWnd* pane = records_ ? &records_->Pane() : nullptr;
    const std::u16string uid = pane && pane->IsEditing() ? pane->GetCurrentUid() : std::u16string();
    if (VelunorMessageBox(ExitQuestion(uid), mb::kYesNo | mb::kDefButton2) != mb::kIdYes) return;
  } else {
    // The program ends only when the exit code is typed exactly.
    if (!ConfirmExitKey(this, exitCode)) return;
  }
  // The records waiting for the delayed save are written before the pane goes.
  records_->Pane().SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
  SaveBeforeExit([this](std::u16string& error) {
    if (SaveProject(nullptr, 0, 0)) return true;
    error = session_.LastSaveError();
    return false;
  });
  StorePlacement();
  done(0);
}

namespace {

// Offers the choices as a touch menu at the mouse (the current one checked,
// its lower right corner at the pointer, in the dialog font scaled) or as a
// list dialog (in its tree form when asked); the chosen index, or -1.
int ChooseFrom(QWidget* owner, ChoiceWay way, const QStringList& items, int current, const QString& title,
               double fontScale, bool tree = false) {
  if (way == ChoiceWay::kPopupMenu) {
    constexpr int kFirstItem = 10000;
    COwnerDrawMenu menu(owner);
    std::map<int, std::u16string> texts;
    for (int i = 0; i < items.size(); ++i) {
      menu.AppendItem(kFirstItem + i, i == current);
      texts[kFirstItem + i] = items[i].toStdU16String();
    }
    menu.SetCheckImage(QPixmap(QString::fromStdU16String(FindAppImageFile(u"Ok.png"))));
    LOGFONTW font{};
    GetVelunorUiFont(&font, fontScale);
    menu.MeasureItems(QyFontFromLogFont(font), texts);
    const int chosen = menu.ChooseAtBottomRight(QCursor::pos());
    return chosen >= kFirstItem ? chosen - kFirstItem : -1;
  }
  if (way == ChoiceWay::kListDialog) {
    std::vector<std::u16string> list;
    for (const QString& item : items) list.push_back(item.toStdU16String());
    return ChooseFromList(owner, list, current, title.toStdU16String(), tree);
  }
  return -1;
}

}  // namespace

bool CVelunorDlg::OnCommand(int commandId) {
  if (commandId >= kFirstButtonCommand && commandId <= kLastButtonCommand) {
    VelunorMessageBox(plat::Format(u"Button %d", commandId), mb::kOk | mb::kIconInformation);
    return true;
  }
  if (commandId >= kFirstStatusCommand && commandId <= kLastStatusCommand) {
    OnStatusCommand(commandId);
    return true;
  }
  return CSplitDialog::OnCommand(commandId);
}

void CVelunorDlg::OnStatusCommand(int id) {
  CVelunorApp& app = GetVelunorApp();
  if (id == 3101) {
    const std::vector<StaffEntry> staff = ReadStaffList(GetProject());
    QStringList names;
    int current = -1;
    for (size_t i = 0; i < staff.size(); ++i) {
      names << QString::fromStdU16String(staff[i].name);
      if (staff[i].id == app.GetStaffId()) current = static_cast<int>(i);
    }
    const int chosen =
        ChooseFrom(this, StaffChoiceWay(names.size()), names, current, QString::fromUtf16(u"調査員選択"), 1.5);
    if (chosen < 0) return;
    app.SetStaffId(staff[chosen].id);
    SetStatusPaneText(1, staff[chosen].name, 0x800000);
  } else if (id == 3102) {
    std::vector<int> ids;
    app.CollectSurveyLayers(GetProject(), ids);
    QStringList titles;
    for (int layerId : ids)
      if (OrvLayer* layer = OrvFindLayerById(layerId)) titles << QString::fromStdU16String(layer->GetTitle());
    const int chosen = ChooseFrom(this, SurveyLayerChoiceWay(titles.size(), app.IsJopMode()), titles,
                                  app.GetSurveyLayerIndex(), QString::fromUtf16(u"調査対象レイヤー選択"), 2,
                                  app.IsJopMode());
    // The record pane is asked to leave its record; the new layer then fills
    // the record pane and the record views and becomes the current layer.
    if (chosen >= 0 && map_ != nullptr) map_->SwitchSurveyLayer(chosen);
  } else if (id == 3199 && !LastPopupNoticeText().empty()) {
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(LastPopupNoticeText()));
  }
}

void CVelunorDlg::ApplySplitterWidth() {
  const double splitterMm = QyGetProfileDouble(u"App", u"SplitterWidth", 5.0);
  SetSplitterWidth(static_cast<int>(splitterMm / 25.4 * GetVelunorApp().GetScreenDpi()));
  PostStep(kArrange);
}

void CVelunorDlg::ShowSystemMenu() {
  // The window's own menu of tools, opened with Alt+Space at the window's
  // top-left corner.
  QMenu menu(this);
  for (const SystemMenuEntry& entry : SystemMenuEntries(GetVelunorApp().IsJopMode())) {
    if (entry.id == 0) {
      if (!menu.isEmpty()) menu.addSeparator();
      continue;
    }
    menu.addAction(QString::fromUtf16(entry.text))->setData(entry.id);
  }
  if (QAction* chosen = menu.exec(mapToGlobal(QPoint(0, 0)))) RunSystemCommand(chosen->data().toInt());
}

void CVelunorDlg::RunSystemCommand(int id) {
  CVelunorApp& app = GetVelunorApp();
  AppProjectToolHost host;
  OrvMgr* system = app.GetSystemProject();
  switch (id) {
    case 112: ShowCommandPad(); break;
    case 128: No11TemplateToDefinition(host); break;
    case 144: No11ExcelExport(GetProject(), host); break;
    case 48:
    case 96:
      if (!system) break;
      AddSurveyTemplate(*system);
      if (id == 48) RunNewProjectWindow(*system, system->GetPathName(), host, this);
      else RunUpdateProjectWindow(*system, host, this);
      break;
    case 64: RunMergeProjectWindow(host, this); break;
    case 80: CheckForUpdate(); break;
    case 32:
      if (map_) map_->RunManagementTool();
      break;
    case 16: {
      CAboutDlg::RegisterTemplate();
      CAboutDlg about(this);
      about.DoModal();
      break;
    }
    default: break;
  }
}

void CVelunorDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
    ShowSystemMenu();
    return;
  }
  // Neither Escape nor Enter closes the main window.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  CSplitDialog::keyPressEvent(event);
}

void CVelunorDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromColorRef(defs_.BackgroundColor()));
  if (SplitNode* root = Root()) {
    const SplitRect& bar = root->Bar();
    if (!bar.IsEmpty()) painter.fillRect(bar.left, bar.top, bar.Width(), bar.Height(), FromColorRef(defs_.SplitterColor()));
  }
}

void CVelunorDlg::resizeEvent(QResizeEvent* event) {
  if (isMinimized()) return;
  CSplitDialog::resizeEvent(event);
  if (initialised_ && width() > 0 && height() > 0) PostStep(kArrange);
}

namespace {

int RuleState(Qt::WindowStates states) {
  return (states & Qt::WindowMinimized ? kWindowMinimised : 0) | (states & Qt::WindowMaximized ? kWindowMaximised : 0);
}

}  // namespace

void CVelunorDlg::changeEvent(QEvent* event) {
  CSplitDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !initialised_) return;
  // App/NORESTORESIZE keeps the window maximised, App/NOMINIMIZE keeps it on
  // the screen: a request against them is undone.
  const int old = RuleState(static_cast<QWindowStateChangeEvent*>(event)->oldState());
  const int current = RuleState(windowState());
  const int kept = KeptWindowState(old, current, QyGetProfileInt(u"App", u"NORESTORESIZE", 0) != 0,
                                   QyGetProfileInt(u"App", u"NOMINIMIZE", 0) != 0);
  if (kept == current) return;
  Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (kept & kWindowMinimised) states |= Qt::WindowMinimized;
  if (kept & kWindowMaximised) states |= Qt::WindowMaximized;
  QTimer::singleShot(0, this, [this, states] { setWindowState(states); });
}
