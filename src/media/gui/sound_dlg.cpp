/*
 * Runs the voice memo dialog as a small state machine: idle, recording or playing, with pause as a
 * flag within playing. Button commands arrive in OnCommand and go to the handlers, which drive
 * audio_ and then set the buttons, the progress bar and the caption to match. A timer moves the
 * bar during playback and calls OnStop at the end, the same path as the Stop button. OnStop is
 * also where a recording gets written to waveFile_, which OnPlay opens afterwards. OnInitDialog
 * must have run before the handlers, as it creates the progress bar they use.
 */
#include "media/gui/sound_dlg.h"

#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"SoundDlg";
constexpr unsigned kIconInformation = 0x40;
constexpr char16_t kRecordingSuffix[] = u" 録音中";
constexpr char16_t kPlayingSuffix[] = u" 再生中";
constexpr char16_t kPausedSuffix[] = u" 再生中断";
constexpr char16_t kRecordedSuffix[] = u" 録音済み";

void RegisterTemplate() {
  // The template is registered once; later dialogs find it by its id.
  if (QyFindDialogTemplate(CSoundDlg::kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = CSoundDlg::kTemplateId;
  t.caption = u"ボイスメモ";
  t.width = 340;
  t.height = 150;
  constexpr auto kButton = QyDialogItemKind::kPushButton;
  t.items = {QyMakeDialogItem(CSoundDlg::kPlay, kButton, u"Play", 10, 10, 74, 44),
             QyMakeDialogItem(CSoundDlg::kPause, kButton, u"Pause", 90, 10, 74, 44),
             QyMakeDialogItem(CSoundDlg::kStop, kButton, u"Stop", 170, 10, 74, 44),
             QyMakeDialogItem(CSoundDlg::kRec, kButton, u"Rec", 250, 10, 80, 44),
             QyMakeDialogItem(CSoundDlg::kProgress, QyDialogItemKind::kStatic, u"", 10, 64, 320, 18),
             QyMakeDialogItem(CSoundDlg::kSaveClose, kButton, u"保存して閉じる", 130, 104, 110, 34),
             QyMakeDialogItem(CSoundDlg::kCancel, kButton, u"キャンセル", 246, 104, 84, 34)};
  QyAddDialogTemplate(kQyMainModule, t);
}

// The progress bar's normal look on its grey background, and the paused one
// (a yellow bar, as a paused progress reads on the desktop).
constexpr char kNormalStyle[] = "QProgressBar { background: rgb(220,220,220); border: 1px solid gray; }"
                                "QProgressBar::chunk { background: rgb(6,176,37); }";
constexpr char kPausedStyle[] = "QProgressBar { background: rgb(220,220,220); border: 1px solid gray; }"
                                "QProgressBar::chunk { background: rgb(218,203,38); }";

}  // namespace

namespace {

// Gives the current time as local calendar fields, written into the caller's struct.
void NoteLocalTime(std::tm* out) {
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, out);
}

}  // namespace

CSoundDlg::CSoundDlg(QWidget* parent, plat::AudioDevices& devices)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), audio_(devices) {
  setObjectName("CSoundDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  // Gives RecordStartTime a real time even when nothing gets recorded.
  NoteLocalTime(&recordStarted_);
}

// Ends whatever is still open when the dialog goes away. Saving happens in OnStop alone, so a
// recording under way is not written from here.
CSoundDlg::~CSoundDlg() { audio_.CloseAll(); }

bool CSoundDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  const std::pair<int, QStyle::StandardPixmap> icons[] = {
      {kPlay, QStyle::SP_MediaPlay}, {kStop, QStyle::SP_MediaStop}, {kPause, QStyle::SP_MediaPause}};
  for (int id : {kPlay, kPause, kStop, kRec, kSaveClose, kCancel}) {
    auto* button = qobject_cast<QPushButton*>(GetDlgItem(id));
    if (!button) continue;
    // Enter presses no button: the dialog's OK does nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(QApplication::font());
  }
  for (const auto& [id, icon] : icons) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
      button->setIcon(style()->standardIcon(icon));
      button->setIconSize(QSize(32, 32));
    }
  }
  if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(kRec))) {
    // A red dot for recording.
    QPixmap dot(32, 32);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(6, 6, 20, 20);
    // Painting has to end before the pixmap is shared with the icon.
    painter.end();
    button->setIcon(QIcon(dot));
    button->setIconSize(QSize(32, 32));
  }
  // The bar takes the place and id of its template item.
  if (QWidget* place = GetDlgItem(kProgress)) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName("SoundProgress");
    progress_->setGeometry(place->geometry());
    progress_->setTextVisible(false);
    progress_->setStyleSheet(kNormalStyle);
    place->hide();
  }
  progress_->hide();
  // playAllowed_ starts at 0, so Play is disabled until a recording has been stopped, even if the
  // caller has set a wave file.
  SetButtons(playAllowed_ != 0, false, recordAllowed_ != 0, false);
  GetDlgItem(kSaveClose)->hide();
  GetDlgItem(kCancel)->hide();
  // Kept without a suffix, so that each state's suffix replaces the previous one instead of adding
  // to it.
  baseCaption_ = windowTitle().toStdU16String();
  return true;
}

// Overrides the base handler with nothing, which leaves kSaveClose as the way to end with OK.
void CSoundDlg::OnOK() {}

bool CSoundDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kPlay: OnPlay(); return true;
    case kPause: OnPause(); return true;
    case kStop: OnStop(); return true;
    case kRec: OnRecord(); return true;
    case kSaveClose: EndDialog(plat::IDOK); return true;
    case kCancel: OnCancel(); return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

// The text comes from audio_ and describes its error, so call this before closing the device. The
// suffix adds details such as the path.
void CSoundDlg::ShowAudioError(const std::u16string& suffix) {
  plat::MessageBox(this, QString::fromStdU16String(audio_.GetErrorText() + suffix), QString(), kIconInformation);
}

void CSoundDlg::SetButtons(bool play, bool stop, bool rec, bool pause) {
  GetDlgItem(kPlay)->setEnabled(play);
  GetDlgItem(kStop)->setEnabled(stop);
  GetDlgItem(kRec)->setEnabled(rec);
  GetDlgItem(kPause)->setEnabled(pause);
}

void CSoundDlg::SetPausedLook(bool paused) { progress_->setStyleSheet(paused ? kPausedStyle : kNormalStyle); }

void CSoundDlg::SetCaptionSuffix(const std::u16string& suffix) {
  setWindowTitle(QString::fromStdU16String(baseCaption_ + suffix));
}

// Opens the input, starts it, and changes the state and controls only once both have worked. A
// failure leaves the dialog idle with its buttons as they were.
void CSoundDlg::OnRecord() {
  if (state_ != kIdle) return;
  if (audio_.OpenRecord() != 0) return ShowAudioError();
  if (audio_.Record() != 0) {
    ShowAudioError();
    audio_.CloseRecord();
    return;
  }
  // Taken after Record has succeeded, so a failed attempt keeps the earlier start time.
  NoteLocalTime(&recordStarted_);
  state_ = kRecording;
  SetButtons(false, true, false, false);
  GetDlgItem(kSaveClose)->hide();
  GetDlgItem(kCancel)->hide();
  // A moving marquee while recording.
  SetPausedLook(false);
  // A range of 0 to 0 makes QProgressBar show a busy animation, as a recording has no known end.
  progress_->setRange(0, 0);
  progress_->show();
  SetCaptionSuffix(kRecordingSuffix);
  SetTimer(kTimerId, kTimerPeriodMs);
}

void CSoundDlg::OnPlay() {
  // While paused, the Play button means resume, and OnPause does that because it toggles.
  if (state_ == kPlaying && paused_) return OnPause();
  if (state_ != kIdle) return;
  if (audio_.OpenPlay(waveFile_) != 0) return ShowAudioError();
  // The length is asked for only if Play succeeded. OnTimer needs it to work out the percentage,
  // so playback without a known length is given up.
  if (audio_.Play() != 0 || audio_.GetPlayLength(&playLengthMs_) != 0) {
    ShowAudioError();
    audio_.ClosePlay();
    return;
  }
  state_ = kPlaying;
  paused_ = 0;
  SetButtons(false, true, false, true);
  GetDlgItem(kSaveClose)->hide();
  GetDlgItem(kCancel)->hide();
  progress_->setRange(0, 100);
  progress_->setValue(0);
  SetPausedLook(false);
  progress_->show();
  SetCaptionSuffix(kPlayingSuffix);
  SetTimer(kTimerId, kTimerPeriodMs);
}

// Toggles between paused and playing. Exactly one of the two buttons leads onwards: Play while
// paused, Pause while playing. The timer keeps running in both cases.
void CSoundDlg::OnPause() {
  if (state_ != kPlaying) return;
  if (!paused_) {
    SetPausedLook(true);
    audio_.Pause();
    paused_ = 1;
    GetDlgItem(kPlay)->setEnabled(playAllowed_ != 0);
    GetDlgItem(kPause)->setEnabled(false);
    SetCaptionSuffix(kPausedSuffix);
  } else {
    SetPausedLook(false);
    audio_.Resume();
    paused_ = 0;
    GetDlgItem(kPlay)->setEnabled(false);
    GetDlgItem(kPause)->setEnabled(true);
    SetCaptionSuffix(kPlayingSuffix);
  }
}

void CSoundDlg::OnTimer(plat::UINT id) {
  if (id != kTimerId) return QyDialogBase::OnTimer(id);
  // Ticks during a recording change nothing; it goes on until OnStop.
  if (state_ != kPlaying) return;
  int position = 0;
  // At 1500 of 6000 ms the bar shows 25. Reaching the end or failing to read the position both
  // lead to OnStop. A length of 0 fails the comparison as well, so the division below never sees
  // it.
  if (audio_.GetPlayPosition(&position) == 0 && position < playLengthMs_) {
    progress_->setValue(static_cast<int>(position * 100.0 / playLengthMs_));
    return;
  }
  OnStop();
}

void CSoundDlg::OnStop() {
  progress_->hide();
  GetDlgItem(kStop)->setEnabled(false);
  // Stopped before the audio is closed, so no later tick asks a closed player for its position.
  KillTimer(kTimerId);
  if (state_ == kPlaying) {
    audio_.Stop();
    audio_.ClosePlay();
    paused_ = 0;
    state_ = kIdle;
  } else if (state_ == kRecording) {
    audio_.StopRecord();
    audio_.GetRecordLength(&savedLengthMs_);
    // A generated path is kept in waveFile_, so later recordings go to the same file and Play
    // finds it.
    if (waveFile_.empty()) {
      const std::u16string ext = QyGetProfileString(kSection, u"Format", u".wav");
      waveFile_ = QyMakeUniquePath(u"orv_snd", ext);
    }
    if (audio_.Save(waveFile_) != 0) ShowAudioError(u"\r\n (" + waveFile_ + u")");
    audio_.CloseRecord();
    playAllowed_ = 1;
    savedPath_ = waveFile_;
    saved_ = 1;
    state_ = kIdle;
  }
  ShowStoppedRow();
}

void CSoundDlg::ShowStoppedRow() {
  SetButtons(playAllowed_ != 0, false, recordAllowed_ != 0, false);
  // saved_ is not cleared again, so once a recording has been stopped these two buttons return
  // after each later stop, including the end of playback.
  GetDlgItem(kSaveClose)->setVisible(saved_ != 0);
  GetDlgItem(kCancel)->setVisible(saved_ != 0);
  SetPausedLook(false);
  SetCaptionSuffix(saved_ ? kRecordedSuffix : u"");
}
