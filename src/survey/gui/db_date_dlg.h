// CDbDateDlg: the date (template 1008, "日付設定") or date and time
// (template 1023, "日付時刻設定") of a DateTime field, in one large date-time
// control whose date changes through its drop-down calendar and the
// dialog's buttons; "今日" sets now, "クリアー" stores 0.
#pragma once
#include <QWidget>

#include <string>

#include "ui/gui/qy_dialog_base.h"

class DbListShell;
class QDate;
class QDateTime;
class QDateTimeEdit;

// Day serials: days since 1899-12-30, the time of day as fraction.
double DateTimeToSerial(const QDateTime& when);
QDateTime SerialToDateTime(double serial);

class CDbDateDlg : public QyDialogBase {
 public:
  static constexpr int kTodayId = 3302;
  static constexpr int kClearId = 3303;
  static constexpr int kControlId = 3305;

  // The date-time control: the date shown in a large font, changed only
  // through its calendar button (no typing, no spin buttons).
  class dateTimeCtrl : public QWidget {
   public:
    dateTimeCtrl(bool withTime, QWidget* parent);
    void SetValue(double serial);
    double GetValue() const;
    void SetBigFont(const QFont& font);
    QDateTimeEdit* Edit() const { return edit_; }
    // Opens the calendar below the control at its left edge, with the
    // buttons "OK", "Cancel" and "今日".
    void ShowCalendar();

   protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    QDateTimeEdit* edit_;
    class QToolButton* drop_;
  };

  CDbDateDlg(unsigned templateId, DbListShell& shell, QWidget* parent);

  std::u16string title;
  double value = 0;  // the day serial, in and out
  int withTime = 0;

  void OnToday();
  void OnClear();
  dateTimeCtrl* Control() const { return control_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  // Registers both templates (once); the id given.
  static unsigned RegisterTemplates(unsigned templateId);
  DbListShell& shell_;
  dateTimeCtrl* control_ = nullptr;
};
