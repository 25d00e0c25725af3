// The progress-and-cancel interface that every long operation accepts as an
// optional pointer. The base keeps the position and maximum, the cancel flag,
// a text log and a stopwatch, and draws nothing; display classes of the
// dialogs derive from it. The order of the virtual operations is fixed.
//
// Callers test the pointer before each call and stop, reporting failure,
// when SetProgress, SetPos, StepBy, OnProgress, QueryCancel or CheckCancel
// returns non-zero. Texts are null-terminated UTF-16; the operations whose
// names end in F take a printf-style wide format ("%s" takes a UTF-16 text).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class QyIntervalCounter;

class QyProgress {
 public:
  QyProgress();
  virtual ~QyProgress();
  QyProgress(const QyProgress&) = delete;
  QyProgress& operator=(const QyProgress&) = delete;

  // A new progress object for a nested operation, owned by the caller; the
  // base has none.
  virtual QyProgress* CreateSubProgress();
  virtual int ReservedA(int value);
  // Starts an operation; flag bit 0x10 asks for confirmation of a cancel.
  virtual int Begin(int flags, int arg1, int arg2, int arg3, int arg4);
  virtual void End();
  // The mask with which loops AND their item counter to report about a
  // hundred times per operation; a non-zero limit caps it.
  virtual unsigned GetUpdateMask(uint64_t total, unsigned limit);
  virtual void ReservedB(int value);
  virtual int SetProgress(int64_t done, int64_t total);
  // Hook of display classes: draw the fraction, return non-zero to stop.
  virtual int OnProgress(double fraction);
  virtual int SetPos(double position);
  virtual int StepBy(double delta);
  virtual void SetMax(double maximum);
  virtual double GetMax();
  virtual double GetPos();
  virtual void SetDetailText(const char16_t* text);
  // The base answers 0 without looking at the flag.
  virtual int QueryCancel();
  virtual int IsCancelled();
  virtual void SetCancelled(int cancelled);
  virtual void SetConfirmCancel(int confirm);
  virtual void ReservedC(int arg1, int arg2);
  virtual void ReservedD(int arg1, int arg2);
  virtual void SetInnerState1(int state);
  virtual int GetInnerState1();
  virtual int ShowMessage(const char16_t* text, int style);
  virtual int ShowMessageF(int style, const char16_t* format, ...);
  virtual void SetLabel1(const char16_t* text);
  virtual void SetLabel2(const char16_t* text);
  virtual void SetLabel1F(const char16_t* format, ...);
  virtual void SetLabel2F(const char16_t* format, ...);
  virtual void SetText(const char16_t* text);
  virtual void SetTextF(const char16_t* format, ...);
  virtual int ReservedE(int value);
  virtual void SetInnerState2(int state);
  virtual int GetInnerState2();
  // Appends CR LF and the formatted text to the log.
  virtual void AppendLogF(const char16_t* format, ...);
  // A null or empty format clears the log; otherwise it becomes the text.
  virtual void SetLogF(const char16_t* format, ...);
  virtual std::u16string GetLog();
  // Starts a fresh stopwatch; earlier laps are dropped.
  virtual void StartTiming();
  // Records a lap labelled with the formatted text (also appended to the
  // log when not empty); 0 when timing was not started.
  virtual int LapF(const char16_t* format, ...);
  virtual std::u16string GetTimingReport(int flags);
  virtual void ReservedF();
  virtual void ReservedG();
  // Throttled peek of the message queue: at most once every 2,000 ms.
  virtual void PumpMessages();
  // Throttled peek plus the Escape test; returns the cancelled flag.
  virtual int CheckCancel();

 protected:
  // The interval of the throttled polling, in milliseconds.
  static constexpr uint64_t kPollInterval = 2000;

  // True (and the last poll moved to now) when more than the poll interval
  // has passed since the previous poll; then the message queue is peeked.
  bool PollDue();

  std::u16string log_;
  double maximum_ = 1.0;
  double position_ = 0.0;
  int cancelled_ = 0;
  int confirm_cancel_ = 0;
  std::unique_ptr<QyIntervalCounter> stopwatch_;
  uint64_t last_poll_;
};
