// The main dialog's status panes as the rest of the program reaches them:
// the start-up installs a sink that answers for the main dialog while its
// status bar exists. Without a sink, or while the sink has no panes, every
// call does nothing (start-up, tools without a main dialog, tests that
// install none).
#pragma once
#include <string>

class StatusPaneSink {
 public:
  virtual ~StatusPaneSink() = default;
  // Sets the pane's text colour (a COLORREF), then its text, and redraws.
  virtual void SetPaneText(int pane, const std::u16string& text, unsigned colorRef) = 0;
  // A total above 0 turns the pane into a progress bar of that total at
  // position 0; 0 turns it back into a text pane.
  virtual void SetPaneProgressTotal(int pane, int total) = 0;
  virtual void SetPaneProgressPos(int pane, int position) = 0;
  // Remembers the active window and activates it again (around a question
  // asked in the middle of long work).
  virtual void SaveForegroundWindow() {}
  virtual void RestoreForegroundWindow() {}
  // False while the panes the sink stands for do not exist.
  virtual bool HasPanes() const { return true; }
};

// Installs the sink (null: none) and answers the one installed before.
StatusPaneSink* SetStatusPaneSink(StatusPaneSink* sink);
// The sink, or null when none is installed or it has no panes now.
StatusPaneSink* GetStatusPaneSink();

// Colour and text of a pane when the main dialog's status bar exists;
// otherwise nothing. Pane 0 with an empty text clears the message line.
void SetStatusPaneText(int pane, const std::u16string& text, unsigned colorRef);
// Counts the texts put into the panes through SetStatusPaneText: a writer
// can tell whether the text it put is still the last one.
unsigned StatusPaneTextSerial();
