/*
 * Shows a live camera picture in a dialog and saves one frame of it as a still. OnInitDialog lists
 * the devices, starts the capture and starts a timer; each tick copies the source's latest frame
 * into the view, which paints it scaled. The shutter saves the frame the view holds, adds a
 * position if a fresh one is available, and closes the dialog. Choosing a device restarts the
 * capture in place, whereas choosing a resolution stores it in the profile and ends the dialog
 * with kResultReopen. Device and size pass through the profile, so the next dialog starts with
 * them.
 */
#include "media/gui/video_capture_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_point.h"
#include "media/gui/video_frame_source.h"
#include "media/jpeg_info.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_sound.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

using namespace video_capture;

namespace {

constexpr char16_t kNoDevice[] = u"ビデオキャプチャデバイスは存在しません\n";
constexpr char16_t kNoFormat[] = u"適切なフォーマットをサポートするビデオキャプチャデバイスは存在しません";
constexpr int kMarginAt96Dpi = 12;
constexpr unsigned kIconInformation = 0x40;
// Asked for when the dialog opens and the profile holds no size yet.
constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;
// Asked for instead after a change of device, again only without a stored size.
constexpr int kChangedWidth = 640, kChangedHeight = 480;

void RegisterTemplate() {
  // Registers once; later dialogs find the template by its id.
  if (QyFindDialogTemplate(CVideoCaptureDxDlg::kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = CVideoCaptureDxDlg::kTemplateId;
  t.caption = u"ビデオキャプチャーコントロール";
  t.width = 640;
  t.height = 520;
  t.sizingBorder = true;
  constexpr auto kButton = QyDialogItemKind::kPushButton;
  t.items = {QyMakeDialogItem(CVideoCaptureDxDlg::kFrame, QyDialogItemKind::kStatic, u"", 0, 0, 640, 466),
             QyMakeDialogItem(CVideoCaptureDxDlg::kResolution, kButton, u"解像度...", 8, 478, 110, 34),
             QyMakeDialogItem(CVideoCaptureDxDlg::kDevice, kButton, u"カメラ選択", 330, 478, 120, 34),
             QyMakeDialogItem(CVideoCaptureDxDlg::kShutter, kButton, u"キャプチャー", 460, 478, 100, 34),
             QyMakeDialogItem(plat::IDCANCEL, kButton, u"閉じる", 566, 478, 66, 34)};
  QyAddDialogTemplate(kQyMainModule, t);
}

// The default for clock_: wall-clock milliseconds since the epoch, from which OnCapture builds the
// still's time stamps.
int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int ReadSetting(const char16_t* key, int defaultValue) { return QyGetProfileInt(kSection, key, defaultValue); }

}  // namespace

DxVideoWnd::DxVideoWnd(CVideoCaptureDxDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
  // Qt does not clear the background, so paintEvent has to fill the margins itself, and returning
  // early leaves the old picture standing.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DxVideoWnd::paintEvent(QPaintEvent*) {
  if (window()->isMinimized() || frame_.isNull() || rect().isEmpty() || !dialog_.IsRunning()) return;
  // Skips a single paint after SetFirstPaint(true); the next tick repaints.
  if (firstPaint_) {
    firstPaint_ = false;
    return;
  }
  QPainter painter(this);
  // Fits the frame into the view without enlarging it. A 1280x720 frame in a 640x466 view gets the
  // smaller factor, 0.5, and is drawn as 640x360 with 53 rows of margin above.
  const double scale = std::min(1.0, std::min(static_cast<double>(height()) / frame_.height(),
                                              static_cast<double>(width()) / frame_.width()));
  const int w = static_cast<int>(frame_.width() * scale), h = static_cast<int>(frame_.height() * scale);
  drawn_ = QRect((width() - w) / 2, (height() - h) / 2, w, h);
  // White margins around the picture.
  const QRegion margins = QRegion(rect()).subtracted(QRegion(drawn_));
  for (const QRect& r : margins) painter.fillRect(r, Qt::white);
  painter.drawImage(drawn_, frame_);
}

CVideoCaptureDxDlg::CVideoCaptureDxDlg(QWidget* parent, VideoFrameSource& source)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), source_(source), clock_(SystemNowMs) {
  setObjectName("CVideoCaptureDxDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
  currentDevice_ = QyGetProfileString(kSection, u"DevName", u"");
}

CVideoCaptureDxDlg::~CVideoCaptureDxDlg() { StopCapture(); }

void CVideoCaptureDxDlg::OnDestroy() {
  // The camera stops before the base class tears the window down. The destructor's second call
  // then finds running_ false and does nothing.
  StopCapture();
  QyDialogBase::OnDestroy();
}

void CVideoCaptureDxDlg::EndDuringSetUp(int result) {
  initResult_ = result;
  // The modal loop starts after the set-up: it ends at its first turn.
  QTimer::singleShot(0, this, [this, result] { EndDialog(result); });
}

bool CVideoCaptureDxDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  if (QWidget* frame = GetDlgItem(kFrame)) {
    frame->hide();
    // The template's static item gives the place; the view takes it over and the item stays
    // hidden.
    view_ = new DxVideoWnd(*this, this);
    view_->setObjectName("DxVideoWnd");
    view_->setProperty("controlId", static_cast<int>(kLiveView));
    view_->setGeometry(frame->geometry());
    view_->show();
  }
  LayoutVideo();
  AddLayoutAnchor(kShutter, 3, 0);
  AddLayoutAnchor(plat::IDCANCEL, 3, 0);
  AddLayoutAnchor(kResolution, 2, 0);
  AddLayoutAnchor(kDevice, 3, 0, {90, 100});
  raise();

  devices_ = source_.DeviceNames();
  if (devices_.empty()) {
    plat::MessageBox(this, QString::fromStdU16String(kNoDevice), QString(), kIconInformation);
    EndDuringSetUp(kResultNoDevice);
    // The set-up itself still reports success; the result reaches the caller through
    // EndDuringSetUp.
    return true;
  }
  if (!StartCapture(ReadSetting(u"W", kDefaultWidth), ReadSetting(u"H", kDefaultHeight), ReadSetting(u"SubMode", 0))) {
    plat::MessageBox(this, QString::fromStdU16String(failureText_), QString(), kIconInformation);
    EndDuringSetUp(plat::IDCANCEL);
    return true;
  }
  if (view_) view_->SetFirstPaint(true);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnLiveViewTick(); });
  timer_->start(periodMs_);
  // With fewer than two formats there is nothing to choose, and BuildResolutionMenu would return
  // null.
  if (BuildFormatList(source_.Formats(deviceIndex_)).size() < 2) {
    if (QWidget* button = GetDlgItem(kResolution)) {
      button->setEnabled(false);
      button->hide();
    }
  }
  if (devices_.size() < 2) {
    currentDevice_ = devices_.front();
    if (QWidget* button = GetDlgItem(kDevice)) button->hide();
  }
  return true;
}

// Returns 1 once the source runs, else 0. running_ is set last, so a failure leaves the dialog
// idle and StopCapture has nothing to undo. A capture already running also answers 0; stop it
// first.
int CVideoCaptureDxDlg::StartCapture(int width, int height, int /*subMode*/) {
  if (running_) return 0;
  const int device = FindDevice(devices_, currentDevice_);
  if (device < 0) return 0;
  deviceIndex_ = device;
  // From here on the name is that of the device really opened.
  currentDevice_ = devices_[static_cast<size_t>(device)];
  const std::vector<VideoFormat> list = BuildFormatList(source_.Formats(device));
  const int picked = PickFormat(list, width, height);
  if (picked < 0) {
    failureText_ = kNoFormat;
    return 0;
  }
  format_ = list[static_cast<size_t>(picked)];
  failureText_.clear();
  if (!source_.Start(device, format_)) return 0;
  // A black picture of the chosen size gives the view something to draw until the first camera
  // frame arrives, and its size marks the current entry in the resolution menu.
  if (view_) view_->Frame() = QImage(format_.width, format_.height, QImage::Format_RGB32);
  if (view_) view_->Frame().fill(Qt::black);
  periodMs_ = ::video_capture::LiveViewPeriodMs(format_.minFrameMs);
  running_ = true;
  return 1;
}

void CVideoCaptureDxDlg::StopCapture() {
  if (!running_) return;
  // Cleared before the source stops, so paints and ticks from here on leave the source alone.
  running_ = false;
  source_.Stop();
}

void CVideoCaptureDxDlg::OnLiveViewTick() {
  if (!running_ || !view_) return;
  const QImage latest = source_.LatestFrame();
  // Without a new frame the previous one stays on view.
  if (!latest.isNull()) view_->Frame() = latest.convertToFormat(QImage::Format_RGB32);
  // repaint() draws at once, where update() would wait for the event loop.
  view_->repaint();
}

void CVideoCaptureDxDlg::OnCapture() {
  if (!view_ || view_->Frame().isNull()) return;
  // The frame last shown stays the still.
  if (timer_) timer_->stop();
  // The shutter's sound: the program's own "camera_wav" (type WAVE), else a beep.
  const QyResourceData* sound = QyResources::FindResourceData(u"camera_wav", u"WAVE");
  // A player set from outside takes the place of the default one.
  const SoundPlayer play = soundPlayer_ ? soundPlayer_ : SoundPlayer(&plat::PlaySoundFileAsync);
  if (sound == nullptr || !play(sound->path)) QApplication::beep();
  std::unique_ptr<OrvImage> still(OrvImageFromQImage(view_->Frame(), 0));
  if (!still) return;
  int code = 0;
  if (!still->SaveFile(targetPath_, &code, nullptr)) {
    // A still that was not written is not reported as taken; the view goes on.
    if (timer_) timer_->start(periodMs_);
    return;
  }
  StillFix fix;
  // Without a fix source, a fix, or a fresh enough one, the still keeps no position.
  if (fixSource_ && fixSource_(&fix) && IsFixFreshForStill(fix)) {
    const StillStamp stamp = StillStampAt(clock_());
    // Longitude comes before latitude here.
    const _FPOINT position(fix.longitude, fix.latitude, fix.altitude);
    // Works on the file by its path, so the still has to be saved first.
    JpegWriteGpsExif(targetPath_, &position, fix.course, stamp.gpsUtc.c_str(), stamp.measureDateTime.c_str(),
                     nullptr);
  }
  stillTaken_ = 1;
  // Closing waits until this command has returned. The dialog ends through OnCancel, so
  // stillTaken_, and not the result, tells that a still exists.
  QTimer::singleShot(0, this, [this] { OnCancel(); });
}

// Each entry carries kFirstMenuId plus its index, which PopUp turns back into the index. The
// caller owns the menu; null means there is no choice to offer.
QMenu* CVideoCaptureDxDlg::BuildDeviceMenu() {
  if (devices_.size() < 2) return nullptr;
  auto* menu = new QMenu(this);
  for (size_t i = 0; i < devices_.size(); ++i)
    menu->addAction(QString::fromStdU16String(devices_[i]))->setData(kFirstMenuId + static_cast<int>(i));
  return menu;
}

QMenu* CVideoCaptureDxDlg::BuildResolutionMenu() {
  if (!running_) return nullptr;
  // OnResolutionChosen builds this list again from the same device, so an entry's index has to
  // mean the same format in both.
  const std::vector<VideoFormat> list = BuildFormatList(source_.Formats(deviceIndex_));
  if (list.size() < 2) return nullptr;
  auto* menu = new QMenu(this);
  const QSize frame = view_ ? view_->Frame().size() : QSize();
  for (size_t i = 0; i < list.size(); ++i) {
    QAction* action = menu->addAction(QString::fromStdU16String(ResolutionMenuText(list[i].width, list[i].height)));
    action->setData(kFirstMenuId + static_cast<int>(i));
    action->setCheckable(true);
    action->setChecked(frame == QSize(list[i].width, list[i].height));
  }
  return menu;
}

void CVideoCaptureDxDlg::OnDeviceChosen(int index) {
  if (index < 0 || index >= static_cast<int>(devices_.size())) return;
  const std::u16string& chosen = devices_[static_cast<size_t>(index)];
  if (chosen == currentDevice_) return;
  currentDevice_ = chosen;
  // Stored before the restart, so the choice is kept even if the new camera does not start.
  QyWriteProfileString(kSection, u"DevName", chosen.c_str());
  if (!running_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // StartCapture refuses to run while a capture is active.
  StopCapture();
  // A failed restart leaves the dialog idle, the last frame frozen.
  StartCapture(ReadSetting(u"W", kChangedWidth), ReadSetting(u"H", kChangedHeight), ReadSetting(u"SubMode", 0));
  QApplication::restoreOverrideCursor();
}

void CVideoCaptureDxDlg::OnResolutionChosen(int index) {
  const std::vector<VideoFormat> list = BuildFormatList(source_.Formats(deviceIndex_));
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  if (timer_) timer_->stop();
  StopCapture();
  const VideoFormat& chosen = list[static_cast<size_t>(index)];
  QyWriteProfileInt(kSection, u"W", chosen.width);
  QyWriteProfileInt(kSection, u"H", chosen.height);
  QyWriteProfileInt(kSection, u"SubMode", chosen.subtype == u"MJPG" ? 1 : 0);
  // Nothing restarts here. The stored size takes effect when a dialog next runs OnInitDialog.
  EndDialog(kResultReopen);
}

void CVideoCaptureDxDlg::PopUp(QMenu* menu, int buttonId, bool byTopEdge) {
  // Takes over the menu first, so it is deleted on each way out, including when the button is
  // missing.
  std::unique_ptr<QMenu> owned(menu);
  QWidget* button = GetDlgItem(buttonId);
  if (!menu || !button) return;
  QPoint at = button->mapToGlobal(QPoint(0, button->height()));
  const int edge = byTopEdge ? button->geometry().top() : button->geometry().bottom();
  // Below the dialog's middle the menu opens upwards from the button's top.
  if (edge > height() / 2) at = button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
  // exec() blocks until the menu closes and returns null if nothing was picked.
  QAction* chosen = menu->exec(at);
  if (!chosen) return;
  const int index = chosen->data().toInt() - kFirstMenuId;
  if (buttonId == kDevice) OnDeviceChosen(index);
  else OnResolutionChosen(index);
}

bool CVideoCaptureDxDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kShutter: OnCapture(); return true;
    case kDevice: PopUp(BuildDeviceMenu(), kDevice, false); return true;
    case kResolution: PopUp(BuildResolutionMenu(), kResolution, true); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CVideoCaptureDxDlg::LayoutVideo() {
  // OnSize can call this before OnInitDialog has made the view.
  if (!view_) return;
  QWidget* button = GetDlgItem(kResolution);
  const int buttonHeight = button ? button->height() : 0;
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // The margin grows with the screen's resolution: 12 pixels at 96 dpi, 18 at 144. A dialog 520
  // high with a 34-pixel button leaves the view 474 at 96 dpi.
  view_->setGeometry(view_->x(), view_->y(), width(), height() - buttonHeight - kMarginAt96Dpi * dpi / 96);
}

void CVideoCaptureDxDlg::OnSize(plat::UINT type, int cx, int cy) {
  QyDialogBase::OnSize(type, cx, cy);
  LayoutVideo();
}
