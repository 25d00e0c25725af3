// What the project tools ask of the application while they run: questions
// and information boxes, file choices, passwords, self-closing notices, a
// progress text with a cancel request, and a turn of the message loop. The application
// (or a test) supplies it; the default answers leave every question
// unanswered and show nothing.
#pragma once
#include <string>

class ProjectToolHost {
 public:
  virtual ~ProjectToolHost() = default;
  // An information box.
  virtual void Inform(const std::u16string& /*text*/) {}
  // A yes/no question, No the default button; true for yes.
  virtual bool AskYesNo(const std::u16string& /*text*/) { return false; }
  // A self-closing notice.
  virtual void Notice(const std::u16string& text, int /*seconds*/) { Inform(text); }
  // The password of a protected project, asked with its path as the text;
  // false when the user cancelled.
  virtual bool AskPassword(const std::u16string& /*path*/, std::u16string* /*password*/) { return false; }
  // The confirmation of a new project's password, typed again; false when
  // the user cancelled.
  virtual bool ConfirmPassword(std::u16string* /*confirmation*/) { return false; }
  // The progress of a long run, shown from BeginProgress to EndProgress
  // with a way to stop it: a text, a step of a total; true when the user
  // asked to stop.
  virtual void BeginProgress() {}
  virtual void EndProgress() {}
  virtual void SetProgressText(const std::u16string& /*text*/) {}
  virtual bool Progress(long long /*done*/, long long /*total*/) { return false; }
  // Withdraws the user's request to stop (the run goes on).
  virtual void ClearCancel() {}
  // A wait window over the main window, with its caption and text, shown
  // until CloseWaitWindow.
  virtual void ShowWaitWindow(const std::u16string& /*caption*/, const std::u16string& /*text*/) {}
  virtual void CloseWaitWindow() {}
  // A file to open, chosen in a file dialog (default extension, filter as
  // "description|patterns||", title) that starts in the folder remembered
  // under (section, key) and keeps the chosen one there; empty when the
  // user cancelled.
  virtual std::u16string ChooseOpenFile(const std::u16string& /*defaultExtension*/, const std::u16string& /*filter*/,
                                        const std::u16string& /*title*/, const std::u16string& /*section*/,
                                        const std::u16string& /*key*/) {
    return {};
  }
  // Lets waiting window messages run between steps.
  virtual void PumpMessages() {}
};
