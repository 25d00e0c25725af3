/*
 * Lets the user pick a date, or a date with time, and returns it as a day serial. The two free
 * functions convert between serials and QDateTime. The dialog registers its templates before its
 * base class is built, then swaps a placeholder button for the date-time control in OnInitDialog.
 * DoDataExchange carries value to the control and back, while the today and clear buttons set both
 * directly.
 */
#include "survey/gui/db_date_dlg.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "platform/gui/plat_controls.h"
#include "survey/field_input.h"
#include "survey/gui/field_dialog_kit.h"

namespace {
using field_dialog_kit::Item;
using K = QyDialogItemKind;

constexpr char16_t kSection[] = u"DbDateDlg";
constexpr double kBigFontFactor = 2.75;
constexpr int kFontPoint = 16;
constexpr int kButtonsDrop = 10;
constexpr double kSecondsPerDay = 86400.0;

// Serial 0 is this day at midnight, so 1900-01-01 has serial 2.
const QDate& SerialOrigin() {
  static const QDate origin(1899, 12, 30);
  return origin;
}

// The time part in the user's preferred 24-hour or 12-hour form.
QString TimeFormat() {
  // Qt marks a 12-hour format with a, ap or AP, so one letter in either case tells the two forms
  // apart.
  const QString system = QLocale::system().timeFormat(QLocale::LongFormat);
  const bool twelve = system.contains('a', Qt::CaseInsensitive);
  return twelve ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss");
}

// The parameters today, clear, ok and cancel are the left edges of four buttons in one row. In the
// date dialog the first starts at 2 and is 44 wide, so it ends at 46, just before the next at 47.
QyDialogTemplate DateTemplate(unsigned id, const char16_t* caption, int width, int today, const char16_t* todayText,
                              int todayWidth, int clear, int ok, int cancel) {
  QyDialogTemplate t = field_dialog_kit::Template(id, caption, width, 60);
  t.fontFace = u"MS UI Gothic";
  t.fontPoint = kFontPoint;
  // Only a placeholder: OnInitDialog puts the date-time control in its place.
  t.items.push_back(Item(CDbDateDlg::kControlId, K::kPushButton, u"Button5", 2, 3, width - 4, 27));
  t.items.push_back(Item(CDbDateDlg::kTodayId, K::kPushButton, todayText, today, 32, todayWidth, 26));
  t.items.push_back(Item(CDbDateDlg::kClearId, K::kPushButton, u"クリアー", clear, 32, 44, 26));
  t.items.push_back(Item(plat::IDOK, K::kDefPushButton, u"決定", ok, 32, 52, 26));
  t.items.push_back(Item(plat::IDCANCEL, K::kPushButton, u"閉じる", cancel, 32, 52, 26));
  return t;
}
}  // namespace

double DateTimeToSerial(const QDateTime& when) {
  const double days = static_cast<double>(SerialOrigin().daysTo(when.date()));
  // The division by 1000 is in integers and drops milliseconds. Noon on 1900-01-01 gives 2 + 43200
  // / 86400 = 2.5.
  return days + when.time().msecsSinceStartOfDay() / 1000 / kSecondsPerDay;
}

QDateTime SerialToDateTime(double serial) {
  // Rounding down, not towards zero, keeps the fraction from being negative: -0.25 becomes day -1
  // plus 0.75, that is 18:00 on 1899-12-29.
  const double days = std::floor(serial);
  const int seconds = static_cast<int>(std::lround((serial - days) * kSecondsPerDay));
  // Rounding can yield a full 86400 seconds. Adding them to midnight carries into the next day,
  // where a QTime built from them would be invalid.
  return QDateTime(SerialOrigin().addDays(static_cast<qint64>(days)), QTime(0, 0)).addSecs(seconds);
}

CDbDateDlg::dateTimeCtrl::dateTimeCtrl(bool withTime, QWidget* parent)
    : QWidget(parent), edit_(new QDateTimeEdit(this)), drop_(new QToolButton(this)) {
  setObjectName("DateTimeCtrl");
  edit_->setObjectName("DateTimeEdit");
  // Months as numbers; the time with seconds only for date-and-time fields.
  edit_->setDisplayFormat(withTime ? QStringLiteral("yyyy/MM/dd ") + TimeFormat() : QStringLiteral("yyyy/MM/dd"));
  edit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  edit_->installEventFilter(this);
  // The earliest value is serial 0, the one OnClear stores.
  edit_->setMinimumDateTime(QDateTime(SerialOrigin(), QTime(0, 0)));
  drop_->setObjectName("CalendarButton");
  drop_->setArrowType(Qt::DownArrow);
  connect(drop_, &QToolButton::clicked, this, [this] { ShowCalendar(); });
}

void CDbDateDlg::dateTimeCtrl::SetValue(double serial) { edit_->setDateTime(SerialToDateTime(serial)); }

double CDbDateDlg::dateTimeCtrl::GetValue() const { return DateTimeToSerial(edit_->dateTime()); }

void CDbDateDlg::dateTimeCtrl::SetBigFont(const QFont& font) {
  edit_->setFont(font);
  // Lays the parts out again at once; the null event is harmless because resizeEvent does not read
  // it.
  resizeEvent(nullptr);
}

void CDbDateDlg::dateTimeCtrl::resizeEvent(QResizeEvent*) {
  // The calendar button is a square as high as the control: at 200 by 30 the edit gets 170 and the
  // button the last 30. A control narrower than its height leaves the edit no width.
  const int button = height();
  edit_->setGeometry(0, 0, std::max(0, width() - button), height());
  drop_->setGeometry(width() - button, 0, button, height());
}

// Typed digits and the wheel do not change the date: the calendar does.
bool CDbDateDlg::dateTimeCtrl::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the event. Tab, Enter and Escape are let through so that the keyboard
  // can still leave the field and close the dialog.
  if (watched == edit_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel) return true;
    if (type == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter &&
          key != Qt::Key_Escape)
        return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CDbDateDlg::dateTimeCtrl::ShowCalendar() {
  QDialog popup(this, Qt::Popup);
  popup.setObjectName("CalendarPopup");
  auto* calendar = new QCalendarWidget(&popup);
  // The calendar gets the edit's own limits, so a day picked there is one the edit accepts.
  calendar->setMinimumDate(edit_->minimumDate());
  calendar->setMaximumDate(edit_->maximumDate());
  calendar->setSelectedDate(edit_->date());
  auto* rows = new QVBoxLayout(&popup);
  rows->addWidget(calendar);
  auto* buttons = new QHBoxLayout;
  // The drop-down calendar keeps the kit's own OK and Cancel beside 今日.
  auto* ok = new QPushButton(QStringLiteral("OK"), &popup);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &popup);
  auto* today = new QPushButton(QStringLiteral("今日"), &popup);
  for (QPushButton* b : {ok, cancel, today}) buttons->addWidget(b);
  rows->addLayout(buttons);
  connect(ok, &QPushButton::clicked, &popup, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &popup, &QDialog::reject);
  // Only moves the selection; the popup stays open until it is confirmed.
  connect(today, &QPushButton::clicked, &popup, [calendar] { calendar->setSelectedDate(QDate::currentDate()); });
  connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
  // The popup needs its final width here, because the right-to-left position below is computed
  // from it.
  popup.adjustSize();
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  // Right to left, the right edges line up: a control 200 wide and a popup 260 wide give an offset
  // of -60.
  const QPoint below = mapToGlobal(QPoint(rightToLeft ? width() - popup.width() : 0, height()));
  popup.move(below);
  if (popup.exec() != QDialog::Accepted) return;
  // Replaces the date alone; the time of day in the edit stays.
  edit_->setDate(calendar->selectedDate());
  update();
}

// RegisterTemplates is static because it runs before the base class exists, which is handed the id
// of a template registered by then. The title and withTime are read in OnInitDialog, so the caller
// sets them between construction and showing.
CDbDateDlg::CDbDateDlg(unsigned templateId, DbListShell& shell, QWidget* parent)
    : QyDialogBase(RegisterTemplates(templateId), parent), shell_(shell) {
  setObjectName("CDbDateDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  value = DateTimeToSerial(QDateTime::currentDateTime());
}

unsigned CDbDateDlg::RegisterTemplates(unsigned templateId) {
  // Testing one template is enough, since both are added together.
  if (QyFindDialogTemplate(kDateDialogTemplate)) return templateId;
  QyAddDialogTemplate(kQyMainModule, DateTemplate(kDateDialogTemplate, u"日付設定", 203, 2, u"今日", 44, 47, 95, 149));
  QyAddDialogTemplate(kQyMainModule,
                      DateTemplate(kDateTimeDialogTemplate, u"日付時刻設定", 279, 2, u"現在の日時", 74, 80, 171, 225));
  return templateId;
}

bool CDbDateDlg::OnInitDialog() {
  // The template's push button 3305 becomes the date-time control.
  if (QWidget* placeholder = GetDlgItem(kControlId)) {
    // Made before the base class initialises, because DoDataExchange does nothing while control_
    // is null.
    control_ = new dateTimeCtrl(withTime != 0, this);
    control_->setGeometry(placeholder->geometry());
    // The placeholder goes before its id passes to the new control, so two children never hold the
    // same id.
    delete placeholder;
    plat::SetControlId(control_, kControlId);
  }
  QyDialogBase::OnInitDialog();
  const QFont uiFont = field_dialog_kit::UiFont(shell_, 1.0, font());
  field_dialog_kit::DecorateOkCancel(shell_, this, uiFont);
  for (int id : {kTodayId, kClearId})
    if (QWidget* button = GetDlgItem(id)) button->setFont(uiFont);
  setWindowTitle(QString::fromStdU16String(title));
  if (control_) {
    QFont big = field_dialog_kit::UiFont(shell_, kBigFontFactor, font());
    // The enlarged control keeps its place; the buttons go down below it.
    const int grow = kButtonsDrop;
    control_->SetBigFont(big);
    for (int id : {plat::IDOK, plat::IDCANCEL, kTodayId, kClearId})
      if (QWidget* button = GetDlgItem(id)) button->move(button->x(), button->y() + grow);
    control_->resize(control_->width(), control_->height() + grow);
    // The control, the buttons' positions and the dialog all grow by the same 10 pixels, which
    // keeps the gaps between them.
    setFixedSize(width(), height() + grow);
  }
  update();
  return true;
}

void CDbDateDlg::DoDataExchange(QyDataExchange* pDX) {
  if (!control_) return;
  if (pDX->m_bSaveAndValidate) {
    value = control_->GetValue();
    return;
  }
  // A value of 0 means no date, so the dialog opens at the present moment. The member itself is
  // overwritten and no longer holds 0 from here on.
  if (value == 0.0) value = DateTimeToSerial(QDateTime::currentDateTime());
  control_->SetValue(value);
}

bool CDbDateDlg::OnCommand(int commandId) {
  if (commandId == kTodayId) {
    OnToday();
    return true;
  }
  if (commandId == kClearId) {
    OnClear();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CDbDateDlg::OnToday() {
  value = DateTimeToSerial(QDateTime::currentDateTime());
  if (control_) control_->SetValue(value);
}

void CDbDateDlg::OnClear() {
  value = 0.0;
  // The control now reads back as 0 too, so taking the value from it gives the same result as
  // value.
  if (control_) control_->SetValue(0.0);
  EndDialog(plat::IDOK);
}
