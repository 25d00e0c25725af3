#include "gps/gui/gps_log_play_dlg.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "foundation/qy_profile_values.h"
#include "gps/gui/gps_ctrl_wnd.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_browse_edits.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"GpsLogPlayDlg";
constexpr unsigned kIconInformation = 0x40;
// Trackbar notifications other than the end of a move change the speed.
constexpr int kSpeedMax = 29;

constexpr int kWidth = 420, kHeight = 168, kMargin = 8, kRow = 24, kButtonWidth = 90;
constexpr int kLabelWidth = 100;
constexpr int kScrollTop = kMargin + kRow + 8;
constexpr int kSpeedTop = kScrollTop + kRow + 8;
constexpr int kButtonTop = kHeight - kMargin - kRow;

QPointer<CGpsLogPlayDlg> g_player;

GpsLogPlayTarget& Target() {
  static GpsLogPlayTarget target;
  return target;
}

}  // namespace

GpsLogPlayTarget SetGpsLogPlayTarget(GpsLogPlayTarget target) {
  GpsLogPlayTarget previous = std::move(Target());
  Target() = std::move(target);
  return previous;
}

CGpsLogPlayDlg::CGpsLogPlayDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent), playTimer_(new QTimer(this)) {
  setObjectName("CGpsLogPlayDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  // The map repaints after every followed fix and pumps events meanwhile,
  // dropping the timer ticks that arrive then. A one-second playback beside
  // one-second updating would lose every tick: this timer's ticks are let
  // through (they only post lines to the GPS window).
  playTimer_->setProperty("velunorBusyInput", true);
  connect(playTimer_, &QTimer::timeout, this, [this] { OnTimer(kPlayTimer); });
}

CGpsLogPlayDlg::~CGpsLogPlayDlg() { player_.Close(); }

void CGpsLogPlayDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"GPSログからのプレイバック";
  t.width = kWidth;
  t.height = kHeight;
  const int fieldLeft = kMargin + kLabelWidth;
  const int speedWidth = 180;
  t.items = {
      QyMakeDialogItem(-1, QyDialogItemKind::kStatic, u"GPSログファイル", kMargin, kMargin + 4, kLabelWidth, kRow),
      QyMakeDialogItem(kFileId, QyDialogItemKind::kEdit, u"", fieldLeft, kMargin, kWidth - fieldLeft - kMargin, kRow),
      QyMakeDialogItem(-1, QyDialogItemKind::kStatic, u"シミュレーション速度　　　低", kMargin, kSpeedTop + 4, 190,
                       kRow),
      QyMakeDialogItem(-1, QyDialogItemKind::kStatic, u"高", kMargin + 190 + speedWidth + 4, kSpeedTop + 4, 30,
                       kRow),
      QyMakeDialogItem(kStartId, QyDialogItemKind::kPushButton, u"スタート", kMargin, kButtonTop, kButtonWidth, kRow),
      QyMakeDialogItem(kStopId, QyDialogItemKind::kPushButton, u"停止", kMargin + kButtonWidth + 6, kButtonTop,
                       kButtonWidth, kRow),
      QyMakeDialogItem(kPauseId, QyDialogItemKind::kPushButton, u"一時停止", kMargin + 2 * (kButtonWidth + 6),
                       kButtonTop, kButtonWidth, kRow),
      QyMakeDialogItem(kCloseId, QyDialogItemKind::kPushButton, u"閉じる", kWidth - kMargin - kButtonWidth,
                       kButtonTop, kButtonWidth, kRow),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

bool CGpsLogPlayDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachBrowseFileEdit(kFileId, u"GPSログファイル(*.log, *.txt)|*.log;*.txt||", u"GPSログファイル", 1, u"log",
                       kSection);
  SetDlgItemText(kFileId, QyGetProfileString(kSection, u"FromLogFile", u""));

  // The position in the file, in bytes, and the speed 0..29.
  position_ = new QScrollBar(Qt::Horizontal, this);
  position_->setObjectName("GpsLogPosition");
  position_->setGeometry(kMargin, kScrollTop, kWidth - 2 * kMargin, 18);
  position_->setRange(0, 0);
  connect(position_, &QScrollBar::actionTriggered, this, [this](int action) {
    using A = QAbstractSlider::SliderAction;
    switch (action) {
      case A::SliderSingleStepAdd: Scroll(gps_scroll::kLineRight); break;
      case A::SliderSingleStepSub: Scroll(gps_scroll::kLineLeft); break;
      case A::SliderPageStepAdd: Scroll(gps_scroll::kPageRight); break;
      case A::SliderPageStepSub: Scroll(gps_scroll::kPageLeft); break;
      case A::SliderToMinimum: Scroll(gps_scroll::kLeft); break;
      case A::SliderToMaximum: Scroll(gps_scroll::kRight); break;
      case A::SliderMove: Scroll(gps_scroll::kThumbTrack, position_->sliderPosition()); break;
      default: break;
    }
  });
  speedBar_ = new QSlider(Qt::Horizontal, this);
  speedBar_->setObjectName("GpsLogSpeed");
  speedBar_->setGeometry(kMargin + 190, kSpeedTop, 180, kRow);
  speedBar_->setRange(0, kSpeedMax);
  speed_ = std::clamp(QyGetProfileInt(kSection, u"FromLogSpeed", 10), 0, kSpeedMax);
  speedBar_->setValue(speed_);
  connect(speedBar_, &QSlider::valueChanged, this, [this](int value) { SetSpeed(value); });
  ShowIdle();
  return true;
}

void CGpsLogPlayDlg::ShowIdle() {
  if (position_ != nullptr) position_->setValue(0);
  if (QWidget* start = GetDlgItem(kStartId)) start->setEnabled(true);
  if (QWidget* stop = GetDlgItem(kStopId)) stop->setEnabled(false);
  if (QWidget* pause = GetDlgItem(kPauseId)) pause->setEnabled(false);
}

void CGpsLogPlayDlg::StartTimer(unsigned period) {
  timerPeriod_ = period;
  playTimer_->start(static_cast<int>(period));
}

void CGpsLogPlayDlg::StopTimer() {
  timerPeriod_ = 0;
  playTimer_->stop();
}

void CGpsLogPlayDlg::Start() {
  if (player_.IsOpen()) return;
  const std::u16string path = GetDlgItemText(kFileId);
  if (!player_.Open(path)) {
    plat::MessageBox(this, QString::fromStdU16String(path + u"を開くことができません"), QString(), kIconInformation);
    return;
  }
  QyWriteProfileString(kSection, u"FromLogFile", path.c_str());
  paused_ = false;
  SetDlgItemText(kPauseId, u"一時停止");
  position_->setRange(0, static_cast<int>(std::min<int64_t>(player_.Size(), INT32_MAX)));
  position_->setValue(0);
  StartTimer(static_cast<unsigned>(GpsLogPlayPeriodMs(speed_, false)));
  GetDlgItem(kStartId)->setEnabled(false);
  GetDlgItem(kStopId)->setEnabled(true);
  GetDlgItem(kPauseId)->setEnabled(true);
}

void CGpsLogPlayDlg::Stop() {
  if (!player_.IsOpen()) return;
  StopTimer();
  player_.Close();
  ShowIdle();
}

void CGpsLogPlayDlg::TogglePause() {
  paused_ = !paused_;
  SetDlgItemText(kPauseId, paused_ ? u"再開" : u"一時停止");
}

void CGpsLogPlayDlg::SetSpeed(int speed) {
  speed_ = std::clamp(speed, 0, kSpeedMax);
  if (player_.IsOpen()) StartTimer(static_cast<unsigned>(GpsLogPlayPeriodMs(speed_, true)));
}

void CGpsLogPlayDlg::Scroll(int request, int thumb) {
  if (!player_.IsOpen()) return;
  const int64_t target = GpsLogScrollTarget(request, thumb, position_->value(), position_->maximum());
  const QSignalBlocker quiet(position_);
  position_->setValue(static_cast<int>(target));
  player_.Seek(target);
}

void CGpsLogPlayDlg::OnTimer(plat::UINT id) {
  if (id != kPlayTimer || !player_.IsOpen() || paused_) return;
  GpsCtrlWnd* window = Target() ? Target()() : nullptr;
  const bool more = player_.Tick([window](int kind, const std::string& line) {
    // Without a GPS window the lines have nowhere to go.
    if (window != nullptr) window->PostLine(kind, line);
  });
  if (!more) {
    StopTimer();
    ShowIdle();
    return;
  }
  const QSignalBlocker quiet(position_);
  position_->setValue(static_cast<int>(std::min<int64_t>(player_.Position(), INT32_MAX)));
}

bool CGpsLogPlayDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kStartId: Start(); return true;
    case kStopId: Stop(); return true;
    case kPauseId: TogglePause(); return true;
    case kCloseId:
    case plat::IDCANCEL:
      DestroyWindow();
      return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CGpsLogPlayDlg::OnDestroy() {
  StopTimer();
  player_.Close();
  QyDialogBase::OnDestroy();
  if (g_player == this) g_player = nullptr;
  deleteLater();
}

void GpsToggleLogPlay(QWidget* parent) {
  if (g_player) {
    g_player->DestroyWindow();
    return;
  }
  CGpsLogPlayDlg::RegisterTemplate();
  g_player = new CGpsLogPlayDlg(parent);
  g_player->Create(CGpsLogPlayDlg::kTemplateId, parent);
}

CGpsLogPlayDlg* GpsLogPlayDlg() { return g_player; }
