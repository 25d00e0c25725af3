// CProgressWnd: the small captioned progress window of long operations: a
// message, a percentage, a bar and a cancel button, in the program's dialog
// font; and WaitEx, the wait window shown while the object lives.
#pragma once
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressWnd : public QWidget {
 public:
  static constexpr int kWidth = 390, kHeight = 130;
  static constexpr unsigned kDestroyTimer = 999;

  CProgressWnd();
  ~CProgressWnd() override;

  // Settings before Create.
  bool showCancel = true;
  bool showPercent = true;
  int barMode = 1;  // 0 no bar, 1 a bar, 2 a running bar
  int topMost = 0;  // 1 top-most, 2 also raised afterwards
  int lineCount = 1;
  bool rememberPosition = false;

  // Builds and shows the window (without activating it) over the owner (or
  // centred on the screen without one).
  bool Create(QWidget* owner, const std::u16string& caption, bool smooth = false);
  void SetText(const std::u16string& text);
  void SetRange(int lower, int upper, int step = 1);
  void SetPos(int position);
  void StepIt();
  bool Cancelled() const { return cancelled_; }
  // Saves the position when remembered, re-enables the owner and closes.
  void Destroy();

  QString PercentText() const;
  QLabel* Message() const { return message_; }
  QPushButton* CancelButton() const { return cancel_; }

  // "%d%%" of int((position - lower) x 100 / (upper - lower) + 0.5); 0 when
  // upper is not above lower.
  static int Percent(int position, int lower, int upper);
  // The cancel caption for the user's language.
  static QString CancelCaption();

 private:
  void Place(QWidget* owner);

  QLabel* message_ = nullptr;
  QLabel* percent_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int lower_ = 0, upper_ = 100, step_ = 1, position_ = 0;
  int shownPercent_ = -1;
  bool cancelled_ = false;
  bool destroyed_ = false;
};

// The wait window: a progress window without owner, with the caption and
// the message, shown from construction to destruction.
class WaitEx {
 public:
  WaitEx(const std::u16string& caption, const std::u16string& message);
  ~WaitEx();
  WaitEx(const WaitEx&) = delete;
  WaitEx& operator=(const WaitEx&) = delete;
  CProgressWnd* Window() const { return window_; }

 private:
  CProgressWnd* window_;
};
