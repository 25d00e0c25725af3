/*
 * Shows a small window with the state of an operation that other code carries out. The caller sets
 * the options, calls Create once, then reports through SetPos or StepIt and asks Cancelled, since
 * the button only sets a flag. Text changes are repainted at once, but a click arrives only when
 * events are processed. Destroy closes the window without deleting it; WaitEx ties the whole
 * sequence to its own lifetime.
 */
#include "app/gui/progress_wnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

#include "app/app_images.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_desktop_programs.h"
#include "platform/plat_logfont.h"
#include "ui/gui/qy_log_font.h"

namespace {
constexpr char16_t kSection[] = u"Settings";
constexpr int kLineHeight = 18;
}  // namespace

CProgressWnd::CProgressWnd() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("CProgressWnd");
  setAttribute(Qt::WA_ShowWithoutActivating);
}

CProgressWnd::~CProgressWnd() = default;

int CProgressWnd::Percent(int position, int lower, int upper) {
  if (upper <= lower) return 0;
  // Adding 0.5 before the cut rounds to the nearest: 2 of 0 to 3 gives 66.67 + 0.5, so 67. The
  // result is not limited, so 110 of 0 to 100 gives 110.
  return static_cast<int>((position - lower) * 100.0 / (upper - lower) + 0.5);
}

QString CProgressWnd::CancelCaption() {
  return plat::UserDefaultLanguageId() == plat::kLanguageJapanese ? QString::fromUtf16(u" キャンセル ") : QStringLiteral(" Cancel ");
}

bool CProgressWnd::Create(QWidget* owner, const std::u16string& caption, bool smooth) {
  LOGFONTW font{};
  GetVelunorUiFont(&font, 1.0);
  setFont(QyFontFromLogFont(font));
  setWindowTitle(QString::fromStdU16String(caption));
  if (topMost >= 1) setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* column = new QVBoxLayout(this);
  message_ = new QLabel(this);
  message_->setObjectName("ProgressMessage");
  message_->setWordWrap(lineCount > 1);
  // Each message line reserves 18 pixels, and values below 1 count as one line. With lineCount 3
  // the label gets at least 54, and the window grows by 36 to 166 further down.
  message_->setMinimumHeight(kLineHeight * std::max(1, lineCount));
  column->addWidget(message_);
  percent_ = new QLabel(this);
  percent_->setObjectName("ProgressPercent");
  percent_->setAlignment(Qt::AlignCenter);
  percent_->setVisible(showPercent);
  column->addWidget(percent_);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  if (barMode == 2) bar_->setRange(0, 0);  // the running bar
  else bar_->setRange(0, 100);
  bar_->setVisible(barMode != 0);
  if (!smooth) bar_->setStyleSheet(QString());
  column->addWidget(bar_);
  cancel_ = new QPushButton(CancelCaption(), this);
  cancel_->setObjectName("ProgressCancel");
  cancel_->setVisible(showCancel);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
  column->addWidget(cancel_, 0, Qt::AlignHCenter);
  resize(kWidth, kHeight + kLineHeight * (std::max(1, lineCount) - 1));
  // shownPercent_ starts at -1, so the 0 percent of a new window differs from it and the label
  // gets its first text.
  SetPos(position_);
  // Placing needs the final size, so it follows resize.
  Place(owner);
  show();
  if (topMost == 2) raise();
  // Lets the window appear before the caller goes on with its work.
  QCoreApplication::processEvents();
  return true;
}

void CProgressWnd::Place(QWidget* owner) {
  const QSize size = frameGeometry().size();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (rememberPosition && screen != nullptr) {
    const int x = QyGetProfileInt(kSection, u"X", -1), y = QyGetProfileInt(kSection, u"Y", -1);
    const QRect area = screen->geometry();
    // The default -1 fails this test, as does a place outside the primary screen, for example x
    // 1920 on a screen 1920 wide; the window is then centred instead.
    if (x >= 0 && x < area.width() && y >= 0 && y < area.height()) {
      move(x, y);
      return;
    }
  }
  // A window owner by its frame; a control inside a window (a sheet's
  // page) by its place on the screen.
  const QRect over = owner == nullptr      ? (screen != nullptr ? screen->availableGeometry() : QRect())
                     : owner->isWindow() ? owner->frameGeometry()
                                         : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
  move(over.center().x() - size.width() / 2, over.center().y() - size.height() / 2);
}

void CProgressWnd::SetText(const std::u16string& text) {
  if (message_ == nullptr) return;
  message_->setText(QString::fromStdU16String(text));
  message_->repaint();
}

// The position is kept and measured anew: 50 shows 50% in 0 to 100 and 25% after a change to 0 to
// 200.
void CProgressWnd::SetRange(int lower, int upper, int step) {
  lower_ = lower, upper_ = upper, step_ = step;
  SetPos(position_);
}

void CProgressWnd::SetPos(int position) {
  position_ = position;
  const int percent = Percent(position_, lower_, upper_);
  // Only the bar is limited to 0 to 100; the label shows the percentage as computed.
  if (bar_ != nullptr && barMode == 1) bar_->setValue(std::clamp(percent, 0, 100));
  // Many small steps share one percentage, so the label is repainted only when the number changes.
  if (percent == shownPercent_ || percent_ == nullptr) return;
  shownPercent_ = percent;
  percent_->setText(PercentText());
  percent_->repaint();
}

void CProgressWnd::StepIt() { SetPos(position_ + step_); }

QString CProgressWnd::PercentText() const { return QString("%1%").arg(Percent(position_, lower_, upper_)); }

void CProgressWnd::Destroy() {
  // A second call neither stores the position again nor closes again.
  if (destroyed_) return;
  destroyed_ = true;
  if (rememberPosition) {
    QyWriteProfileInt(kSection, u"X", frameGeometry().left());
    QyWriteProfileInt(kSection, u"Y", frameGeometry().top());
  }
  close();
}

WaitEx::WaitEx(const std::u16string& caption, const std::u16string& message) : window_(new CProgressWnd) {
  window_->Create(nullptr, caption);
  window_->SetText(message);
  // Events are processed once more so that the message is on the screen before the work begins.
  QCoreApplication::processEvents();
}

WaitEx::~WaitEx() {
  window_->Destroy();
  // Deletion waits for the event loop, so events still pending for the window meet a live object.
  // Window() must not be used once the WaitEx is gone.
  window_->deleteLater();
}
