// The progress window of a project tool run without the main dialog (the
// tool modes of the program): the progress text, a bar of the fraction done
// and a cancel button, where the main dialog would show them in its status
// bar. A click on the button marks the progress cancelled.
#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;
class QyProgress;

class ToolProgressWindow : public QWidget {
 public:
  explicit ToolProgressWindow(QyProgress& progress);
  void SetText(const QString& text);
  // percent 0 to 100.
  void SetPercent(int percent);

  QString Text() const;
  int Percent() const;

 private:
  QLabel* text_;
  QProgressBar* bar_;
};
